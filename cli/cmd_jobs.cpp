// The commands that talk to the phone: update, backup and monitor. Each runs the device
// monitor on a thread of its own, as the window program does, and a job on a worker.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/app_state.h"
#include "cli/cli.h"
#include "cli/cmd_jobs_progress.h"
#include "cli/terminal_ui.h"
#include "jobs/backup.h"
#include "jobs/file_check.h"
#include "jobs/update.h"
#include "link/monitor.h"
#include "platform/platform.h"

namespace {

using namespace std::chrono_literals;

// Lock-free, so the handler may set it.
std::atomic<int> interruptSignal{0};

void onInterrupt(int signalNumber) {
    interruptSignal = signalNumber;
}

void catchInterrupts() {
    process_onInterrupt(onInterrupt);
}

// A result handed from a thread to the main thread.
struct Completion {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    int result = -1;

    void finish(int value) {
        std::lock_guard<std::mutex> guard(lock);
        result = value;
        done = true;
        changed.notify_all();
    }
    bool waitFor(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [this] { return done; });
    }
};

Completion monitorEnded;

void startMonitor() {
    appState.monitorStop = false;
    thread_start(
        [] {
            monitor_run();
            monitorEnded.finish(0);
        },
        false);
}

// Stops the monitor, waits a while for it to end, and lets go of the phone.
void stopMonitor() {
    monitor_stop();
    monitorEnded.waitFor(5s);
    link_closeAtExit(1000);
}

// Waits for a job while keeping Ctrl-C from cutting a transfer in half: before the job
// owns the phone an interrupt ends the program, afterwards it is refused once with a word.
int waitForJob(Completion& job) {
    bool told = false;
    while (!job.waitFor(100ms)) {
        if (interruptSignal == 0)
            continue;
        if (!appState.monitorPaused) {
            progress_breakLine();
            std::fprintf(stderr, "vantrel: interrupted\n");
            std::fflush(stdout);
            std::_Exit(ExitFailed);
        }
        interruptSignal = 0;
        if (!told) {
            progress_breakLine();
            std::fprintf(stderr, "vantrel: the phone is being written or read; stopping now "
                                 "could leave it unusable, so the job goes on\n");
            told = true;
        }
    }
    return job.result;
}

int runJob(int (*start)(std::function<void(int)>)) {
    catchInterrupts();
    startMonitor();
    Completion job;
    int result = -1;
    if (start([&job](int value) { job.finish(value); }) == 0)
        result = waitForJob(job);
    progress_breakLine();
    stopMonitor();
    return result == 0 ? ExitDone : ExitFailed;
}

} // namespace

int cmd_update(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, "give one flash file");
    appState.selectedFile = options.args[0];
    filecheck_setForce(options.force);
    if (options.noVerify)
        appState.verifyAfterWrite = false;
    // Checked before the monitor starts, so a refused file sends not even a query. The job
    // checks again; with --force it logs the findings there.
    if (!options.force && file_exists(options.args[0].c_str()) &&
        filecheck_beforeUpdate(options.args[0]) != 0)
        return ExitFailed;
    return runJob(update_start);
}

int cmd_backup(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, "give one output file");
    appState.selectedFile = options.args[0];
    for (int row = 0; row < OfferedRowCount; ++row)
        terminal_setTicked(row, selection_test(&options.groups, OfferedGroups[row]));
    return runJob(backup_start);
}

int cmd_monitor(const CliOptions& options) {
    if (!options.args.empty())
        return cli_usageError(options, "takes no arguments");
    catchInterrupts();
    startMonitor();
    while (interruptSignal == 0 && !monitorEnded.waitFor(100ms)) {
    }
    stopMonitor();
    return ExitDone;
}
