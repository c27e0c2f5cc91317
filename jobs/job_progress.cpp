#include "jobs/job_progress.h"

JobProgress jobProgress;

void jobProgress_begin(uint64_t totalBytes) {
    jobProgress.itemBytes = 0;
    jobProgress.finishedBytes = 0;
    jobProgress.totalBytes = totalBytes;
    ++jobProgress.generation;
}

void jobProgress_item(uint64_t bytes) {
    jobProgress.itemBytes = bytes;
}

void jobProgress_itemDone() {
    jobProgress.finishedBytes += jobProgress.itemBytes.exchange(0);
}
