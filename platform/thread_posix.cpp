#include <pthread.h>

#include <memory>

#include "platform/platform.h"

namespace {
void* threadEntry(void* argument) {
    std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(argument));
    (*fn)();
    return nullptr;
}
} // namespace

int thread_start(std::function<void()> fn, bool aboveNormal) {
    // Raising a thread's priority needs privileges most users lack here; the
    // worker keeps up with the phone at normal priority.
    (void)aboveNormal;
    // pthread directly: a thread the system refuses is -1 here, not an exception.
    auto owned = std::make_unique<std::function<void()>>(std::move(fn));
    pthread_t thread;
    if (pthread_create(&thread, nullptr, threadEntry, owned.get()) != 0)
        return -1;
    owned.release();
    pthread_detach(thread);
    return 0;
}
