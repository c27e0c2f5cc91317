// Byte counts of the running job, for front ends that show throughput and time left.
// The jobs write them; a front end may read them at any time. ui_setProgress carries
// the percentage of the current item (one image or one code group).
#pragma once
#include <atomic>
#include <cstdint>

struct JobProgress {
    std::atomic<uint64_t> totalBytes{0};    // every item of the job
    std::atomic<uint64_t> finishedBytes{0}; // items done before the current one
    std::atomic<uint64_t> itemBytes{0};     // the current item; 0 when unknown
    std::atomic<unsigned> generation{0};    // counts the jobs begun
};

extern JobProgress jobProgress;

void jobProgress_begin(uint64_t totalBytes);
void jobProgress_item(uint64_t bytes);
void jobProgress_itemDone();
