// An outcome handed from a thread to the thread that waits for it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "jobs/outcome.h"

struct Completion {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    JobOutcome result;

    void finish(JobOutcome value) {
        std::lock_guard<std::mutex> guard(lock);
        result = value;
        done = true;
        changed.notify_all();
    }
    bool waitFor(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [this] { return done; });
    }
};
