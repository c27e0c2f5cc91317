/*
 * Starts a detached worker thread that runs the given function, optionally at above-normal
 * priority. The function is moved to the heap, and ownership passes to threadEntry, which destroys
 * it once the call returns.
 */
#include <windows.h>

#include <process.h>

#include <memory>

#include "platform/platform.h"

static unsigned __stdcall threadEntry(void* argument) {
    std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(argument));
    (*fn)();
    return 0;
}

int thread_start(std::function<void()> fn, bool aboveNormal) {
    auto owned = std::make_unique<std::function<void()>>(std::move(fn));
    // Created suspended so that the priority is in place before the first instruction runs.
    uintptr_t handle =
        _beginthreadex(nullptr, 0, threadEntry, owned.get(), CREATE_SUSPENDED, nullptr);
    if (handle == 0)
        return -1;
    // Released only after creation succeeds. On failure the unique_ptr still frees the function.
    owned.release();
    HANDLE thread = reinterpret_cast<HANDLE>(handle);
    if (aboveNormal)
        SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
    ResumeThread(thread);
    // Closing the handle does not stop the thread; it runs on detached.
    CloseHandle(thread);
    return 0;
}
