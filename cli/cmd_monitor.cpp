// monitor: watches for a phone in flash mode and tells its state, once or until Ctrl-C.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "cli/cli.h"
#include "cli/interrupts.h"
#include "cli/monitor_thread.h"
#include "cli/output.h"
#include "cli/phone_wait.h"
#include "cli/terminal_ui.h"

int cmd_monitor(const CliOptions& options) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    if (!options.args.empty())
        return cli_usageError(options, SlotCliErrNoArguments);
    if (!options.device.empty())
        phone_select(options); // watching needs no single phone, but one may be asked for
    terminal_setStamped(true);
    interrupt_catch();
    if (options.once) {
        // One look, the versions if a phone answers, then the state as it stands.
        terminal_setStatusShown(false);
        monitorthread_start();
        Clock::time_point began = Clock::now();
        while (terminal_statusWrites() == 0 && Clock::now() - began < 15s &&
               interrupt_signal() == 0)
            std::this_thread::sleep_for(50ms);
        began = Clock::now();
        while (appState.phoneConnected && terminal_status(1).empty() && Clock::now() - began < 5s &&
               interrupt_signal() == 0)
            std::this_thread::sleep_for(50ms);
        bool connected = appState.phoneConnected;
        monitorthread_stop();
        std::string stamp = terminal_stamp();
        output_line(stdout, stamp + terminal_status(0));
        if (connected && !terminal_status(1).empty())
            output_line(stdout, stamp + terminal_status(1));
        return connected ? ExitDone : ExitNoPhone;
    }
    monitorthread_start();
    // Watching ends with Ctrl-C, or when nobody reads the output any more (exit 0).
    while (interrupt_signal() == 0 && !output_stdoutGone() && !monitorthread_ended(100ms)) {
    }
    monitorthread_stop();
    return ExitDone;
}
