#include <windows.h>

#include <csignal>

#include "platform/platform.h"

int clock_utc(time_t when, struct tm* fields) {
    return gmtime_s(fields, &when) == 0 ? 0 : -1;
}

int clock_local(time_t when, struct tm* fields) {
    return localtime_s(fields, &when) == 0 ? 0 : -1;
}

void* process_instance() {
    return GetModuleHandleA(nullptr);
}

void process_onInterrupt(void (*handler)(int signalNumber)) {
    // No sigaction here; the C runtime's signal() serves Ctrl+C the same way.
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
}

bool process_outputReaderGone() {
    // A closed pipe shows itself at the next write there.
    return false;
}

bool usb_accessByDriver() {
    return true;
}
