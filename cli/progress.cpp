#include "cli/progress.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "cli/cli_texts.h"
#include "cli/output.h"
#include "jobs/job_messages.h"
#include "jobs/job_progress.h"
#include "superfile/layout.h"
#include "platform/console.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Display {
    bool terminal = false;
    bool quiet = false;
    ProgressJob job = ProgressJob::Update;
    unsigned generation = 0;      // the byte counts of the job before this one
    unsigned countGeneration = 0; // the byte count being timed
    bool barShown = false;
    int shownWidth = 0; // of the line the bar or status drew last
    Clock::time_point started;
    // Piped: the last line printed, so that none repeats.
    std::string lastStepLine;
    int lastDecile = -1;
    bool lastHadItem = false;
};

// Workers draw; the main thread clears.
std::mutex displayLock;
Display display;

std::string groupLabel(uint32_t address) {
    if (address >= LoaderAddress && address <= LoaderLastAddress)
        return cli_text(SlotCliRamLoader);
    return job_groupLabel(address);
}

std::string stepName(int step) {
    switch (step) {
    case JobStepLoader:
        return cli_text(SlotCliRamLoader);
    case JobStepErase:
        return cli_text(SlotCliStepErase);
    case JobStepVerify:
        return cli_text(SlotCliStepVerify);
    case JobStepRead:
        return cli_text(SlotCliStepRead);
    default:
        return cli_text(SlotCliStepWrite);
    }
}

// Draws text in place of the bar or status shown before.
void drawLine(const std::string& text) {
    int columns = console_columns();
    std::string write = progress_redraw(text, display.shownWidth, columns);
    if (!console_writeWide(false, write))
        std::fputs(write.c_str(), stdout);
    std::fflush(stdout);
    display.shownWidth = progress_width(progress_cut(text, columns - 1));
}

void eraseBar() {
    if (!display.barShown)
        return;
    drawLine("");
    std::fputs("\r", stdout);
    std::fflush(stdout);
    display.barShown = false;
    display.shownWidth = 0;
}

// A step line: the output when it is piped, else (behind a bar, or quiet) the log file's.
void stepLine(const std::string& text) {
    if (!display.terminal && !display.quiet)
        output_line(stdout, text);
    else
        output_logOnly(text);
}

// An item that ended between two percentages the link showed still ends at 100%.
void finishPipedItem() {
    if (display.lastHadItem && display.lastDecile < 10)
        stepLine(display.lastStepLine + ": 100%");
    display.lastHadItem = false;
}

void pipedLine(const BarState& state, int percent) {
    std::string head = progress_head(state);
    int decile = percent / 10;
    if (head != display.lastStepLine) {
        finishPipedItem();
        display.lastHadItem = state.count > 0;
        display.lastStepLine = head;
        display.lastDecile = 0;
        stepLine(head);
    }
    if (decile > display.lastDecile) {
        display.lastDecile = decile;
        stepLine(head + ": " + std::to_string(decile * 10) + "%");
    }
}

void draw(int percent);

} // namespace

void progress_configure(bool terminal, bool quiet) {
    std::lock_guard<std::mutex> guard(displayLock);
    display.terminal = terminal;
    display.quiet = quiet;
}

bool progress_onTerminal() {
    std::lock_guard<std::mutex> guard(displayLock);
    return display.terminal;
}

void progress_beginJob(ProgressJob job) {
    std::lock_guard<std::mutex> guard(displayLock);
    bool terminal = display.terminal, quiet = display.quiet;
    display = Display{};
    display.terminal = terminal;
    display.quiet = quiet;
    display.job = job;
    display.generation = jobProgress.generation;
}

void progress_show(int percent) {
    std::lock_guard<std::mutex> guard(displayLock);
    draw(percent);
}

namespace {
// What the job has published, as the bar shows it.
void draw(int percent) {
    uint64_t total = jobProgress.totalBytes;
    uint64_t finished = jobProgress.finishedBytes;
    uint64_t itemBytes = jobProgress.itemBytes;
    int step = jobProgress.step;
    unsigned generation = jobProgress.generation;
    // Before the job's byte counts exist, or after its last item: nothing to draw.
    if (generation == display.generation || step == JobStepNone || total == 0 ||
        (finished >= total && itemBytes == 0)) {
        if (total != 0 && finished >= total)
            finishPipedItem();
        eraseBar();
        return;
    }
    // Each count of bytes (the transfer, the read-back) is timed on its own.
    if (generation != display.countGeneration) {
        finishPipedItem();
        display.countGeneration = generation;
        display.started = Clock::now();
    }

    BarState state;
    state.step = stepName(step);
    bool loader = step == JobStepLoader;
    if (jobProgress.itemCount > 0) {
        state.count = jobProgress.itemCount;
        state.index = jobProgress.itemIndex;
        state.item = groupLabel(jobProgress.itemAddress);
    }
    state.total = total;
    // A backup's loader is not part of what it reads out.
    bool counted = !(loader && display.job == ProgressJob::Backup);
    state.done = finished + (counted ? itemBytes * uint64_t(percent) / 100 : 0);
    double seconds = std::chrono::duration<double>(Clock::now() - display.started).count();
    if (seconds > 0.5 && state.done > 0)
        state.rate = double(state.done) / seconds;

    pipedLine(state, percent);
    if (!display.terminal || display.quiet)
        return;
    drawLine(progress_formatBar(state, console_columns()));
    display.barShown = true;
}
} // namespace

void progress_status(const std::string& text) {
    std::lock_guard<std::mutex> guard(displayLock);
    if (display.quiet)
        return;
    if (!display.terminal) {
        output_line(stdout, text);
        return;
    }
    drawLine(text);
    display.barShown = true;
}

void progress_clear() {
    std::lock_guard<std::mutex> guard(displayLock);
    eraseBar();
}

void progress_beforeLog() {
    std::lock_guard<std::mutex> guard(displayLock);
    // An item the job has finished says so before the job's next line, not after it.
    if (jobProgress.itemBytes == 0 && display.generation != jobProgress.generation)
        finishPipedItem();
    eraseBar();
}

void progress_endJob() {
    std::lock_guard<std::mutex> guard(displayLock);
    eraseBar();
    display.generation = jobProgress.generation;
}
