/*
 * Runs the device monitor on its own thread and lets callers wait for it to end: monitorEnded is
 * finished when monitor_run returns, and monitorthread_stop and monitorthread_ended both wait on
 * it.
 */
#include "cli/monitor_thread.h"

#include "app/app_state.h"
#include "cli/completion.h"
#include "link/monitor.h"
#include "link/transport.h"
#include "platform/platform.h"

namespace {
Completion monitorEnded;
} // namespace

void monitorthread_start() {
    appState.monitorStop = false;
    thread_start(
        [] {
            monitor_run();
            monitorEnded.finish(outcome_done());
        },
        false);
}

void monitorthread_stop() {
    using namespace std::chrono_literals;
    monitor_stop();
    monitorEnded.waitFor(5s);
    link_closeAtExit(1000);
}

bool monitorthread_ended(std::chrono::milliseconds timeout) {
    return monitorEnded.waitFor(timeout);
}
