#include <signal.h>

#include "platform/platform.h"

int clock_utc(time_t when, struct tm* fields) {
    return gmtime_r(&when, fields) != nullptr ? 0 : -1;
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
}
