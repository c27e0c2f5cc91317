/*
 * Shows job progress on standard output. On a terminal, progress_show redraws one line in place
 * with a bar and the percentage, and adds the throughput and the time left once they can be
 * measured. Off a terminal, it prints a bare percentage line each time the value changes. Every
 * entry point takes progressLock, so worker threads that report progress never interleave with the
 * main thread setting the label or ending the line. Throughput is counted from the first draw of
 * each job generation read from jobProgress.
 */
#include "cli/cmd_jobs_progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "jobs/job_progress.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int BarWidth = 30;

// The workers draw, the main thread may end the line.
std::mutex progressLock;
// -1 equals no real percentage, so the first report of 0 is printed off a terminal.
int lastPercent = -1;
bool lineOpen = false;
std::string label;
// Throughput is measured from the first display of a job.
unsigned jobSeen = ~0u;
Clock::time_point jobStart;
uint64_t bytesAtStart = 0;

std::string formatRate(double bytesPerSecond) {
    char text[32];
    if (bytesPerSecond >= 1024.0 * 1024.0)
        std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.0f KB/s", bytesPerSecond / 1024.0);
    return text;
}

std::string formatDuration(double seconds) {
    long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

void drawBar(int percent) {
    uint64_t total = jobProgress.totalBytes;
    uint64_t item = jobProgress.itemBytes;
    // Bytes done so far are the finished items plus this item's share, e.g. 1000 + 400 * 50 / 100
    // = 1200.
    uint64_t done = jobProgress.finishedBytes + item * static_cast<uint64_t>(percent) / 100;
    unsigned job = jobProgress.generation;
    Clock::time_point now = Clock::now();
    // A new generation restarts the baseline, so an earlier job's bytes and time never count
    // toward this job's rate.
    if (job != jobSeen) {
        jobSeen = job;
        jobStart = now;
        bytesAtStart = done;
    }

    int filled = percent * BarWidth / 100;
    std::string line = "\r";
    if (!label.empty())
        line += label + " ";
    char head[16];
    std::snprintf(head, sizeof head, "%3i%% [", percent);
    line += head;
    line += std::string(filled, '#') + std::string(BarWidth - filled, '.') + "]";

    double seconds = std::chrono::duration<double>(now - jobStart).count();
    // Waiting for 0.5 s and for bytes to advance keeps the rate above zero, so the time-left
    // division below never divides by zero.
    if (seconds > 0.5 && done > bytesAtStart) {
        double rate = static_cast<double>(done - bytesAtStart) / seconds;
        line += "  " + formatRate(rate);
        if (total > done)
            line += "  " + formatDuration(static_cast<double>(total - done) / rate) + " left";
    }
    line += "\033[K";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    lineOpen = true;
}

} // namespace

bool progress_onTerminal() {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

void progress_show(int percent) {
    std::lock_guard<std::mutex> guard(progressLock);
    if (progress_onTerminal()) {
        drawBar(percent);
        lastPercent = percent;
        return;
    }
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    std::printf("%i%%\n", percent);
    std::fflush(stdout);
}

void progress_setLabel(const char* text) {
    std::lock_guard<std::mutex> guard(progressLock);
    label = text ? text : "";
}

void progress_breakLine() {
    std::lock_guard<std::mutex> guard(progressLock);
    if (!lineOpen)
        return;
    std::fputs("\n", stdout);
    std::fflush(stdout);
    lineOpen = false;
}
