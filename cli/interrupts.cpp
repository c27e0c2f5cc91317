#include "cli/interrupts.h"

#include "platform/platform.h"

namespace {

// Lock-free, so the handler may set it.
std::atomic<int> lastSignal{0};

void onInterrupt(int signalNumber) {
    lastSignal = signalNumber;
}

} // namespace

void interrupt_catch() {
    process_onInterrupt(onInterrupt);
}

const std::atomic<int>& interrupt_signal() {
    return lastSignal;
}

void interrupt_clear() {
    lastSignal = 0;
}
