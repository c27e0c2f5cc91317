/*
 * Setters for the shared jobProgress. begin resets the byte counts and bumps generation, and item
 * sets the current item.
 */
#include "jobs/job_progress.h"

JobProgress jobProgress;

void jobProgress_begin(uint64_t totalBytes) {
    jobProgress.itemBytes = 0;
    jobProgress.finishedBytes = 0;
    jobProgress.totalBytes = totalBytes;
    ++jobProgress.generation;
}

void jobProgress_step(JobStep step, int itemCount) {
    jobProgress.itemCount = itemCount;
    jobProgress.step = step;
}

void jobProgress_item(uint64_t bytes, uint32_t address, int index) {
    jobProgress.itemAddress = address;
    jobProgress.itemIndex = index;
    jobProgress.itemBytes = bytes;
}

void jobProgress_itemDone() {
    // exchange(0) moves the item's bytes into finishedBytes just once.
    jobProgress.finishedBytes += jobProgress.itemBytes.exchange(0);
}

void jobProgress_end() {
    jobProgress.step = JobStepNone;
}
