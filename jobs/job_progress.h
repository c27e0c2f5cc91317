// What the running job is doing, for front ends that show a step, a group, throughput and
// time left. The jobs write it; a front end may read it at any time. ui_setProgress carries
// the percentage of the current item (one image or one code group).
#pragma once
#include <atomic>
#include <cstdint>

enum JobStep {
    JobStepNone,   // not begun, or between jobs
    JobStepLoader, // uploading and starting the RAM loader
    JobStepErase,  // the erase step: no percentages of its own
    JobStepWrite,  // writing code groups
    JobStepRead,   // reading code groups out
    JobStepVerify, // reading written groups back
};

struct JobProgress {
    std::atomic<uint64_t> totalBytes{0};    // every item of the step's count of bytes
    std::atomic<uint64_t> finishedBytes{0}; // items done before the current one
    std::atomic<uint64_t> itemBytes{0};     // the current item; 0 when unknown
    std::atomic<unsigned> generation{0};    // counts the byte counts begun
    std::atomic<int> step{JobStepNone};
    std::atomic<uint32_t> itemAddress{0}; // start address of the current image or group
    std::atomic<int> itemIndex{0};        // 1-based place of the current item; 0: none
    std::atomic<int> itemCount{0};        // items of the step; 0: the step has no items
};

extern JobProgress jobProgress;

// A new count of bytes (a job, or its read-back) begins.
void jobProgress_begin(uint64_t totalBytes);
// The step the job is in now, and how many items it has.
void jobProgress_step(JobStep step, int itemCount = 0);
// The current item: its bytes, its address and its 1-based place (0: none).
void jobProgress_item(uint64_t bytes, uint32_t address = 0, int index = 0);
void jobProgress_itemDone();
// The job has ended: no step.
void jobProgress_end();
