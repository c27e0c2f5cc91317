// Threads and sleeps in the page: one thread, the page's own. A job runs inline as a
// page task; a wait yields to the page (ASYNCIFY) so it keeps drawing and the USB
// transfers' promises can settle.
#include <emscripten.h>
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdint>

#include "platform/platform.h"

int thread_start(std::function<void()> fn, bool aboveNormal) {
    (void)aboveNormal;
    fn();
    return 0;
}

extern "C" {

// std::this_thread::sleep_for ends here: the page sleeps without blocking its event loop.
int nanosleep(const struct timespec* request, struct timespec* remain) {
    if (!request || request->tv_nsec < 0 || request->tv_nsec >= 1000000000L) {
        errno = EINVAL;
        return -1;
    }
    emscripten_sleep(static_cast<unsigned>(request->tv_sec * 1000 + request->tv_nsec / 1000000));
    if (remain)
        remain->tv_sec = remain->tv_nsec = 0;
    return 0;
}

// A helper thread of the core (the erase step's ticking clock) cannot run beside the
// job here: it is accepted and never started, and joining it returns at once.
int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*)(void*), void*) {
    // Not null, so that std::thread takes it as a thread to join.
    *thread = reinterpret_cast<pthread_t>(static_cast<uintptr_t>(1));
    return 0;
}

int pthread_join(pthread_t, void**) {
    return 0;
}

int pthread_detach(pthread_t) {
    return 0;
}
}
