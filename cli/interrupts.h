// Ctrl-C and a hang-up as a value the commands look at: neither may end the program
// between two blocks of a write, so the handler only records it.
#pragma once
#include <atomic>

// From now on an interrupt or a hang-up is recorded instead of ending the program; a
// closed output pipe only stops the output.
void interrupt_catch();
// The signal that came last, or 0.
const std::atomic<int>& interrupt_signal();
// Forgets the interrupt that was taken care of.
void interrupt_clear();
