#include <thread>

#include "platform/platform.h"

int thread_start(std::function<void()> fn, bool aboveNormal) {
    // Raising a thread's priority needs privileges most users lack here; the
    // worker keeps up with the phone at normal priority.
    (void)aboveNormal;
    std::thread(std::move(fn)).detach();
    return 0;
}
