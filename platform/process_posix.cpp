#include <signal.h>

#include "platform/platform.h"

int clock_utc(time_t when, struct tm* fields) {
    return gmtime_r(&when, fields) != nullptr ? 0 : -1;
}

int clock_local(time_t when, struct tm* fields) {
    return localtime_r(&when, fields) != nullptr ? 0 : -1;
}

void* process_instance() {
    return nullptr;
}

void process_onInterrupt(void (*handler)(int signalNumber)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or ssh session is a Ctrl-C; a closed output pipe only ends output.
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}
