#include "cli/progress.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "cli/cli_texts.h"
#include "cli/output.h"
#include "cli/terminal_size.h"
#include "jobs/job_progress.h"
#include "superfile/catalogue.h"
#include "superfile/imageset.h"
#include "superfile/layout.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Step { Loader, Erase, Transfer, Verify };

struct Display {
    bool terminal = false;
    bool quiet = false;
    ProgressJob job = ProgressJob::Update;
    std::vector<ProgressItem> items;
    std::string workDir;
    bool itemsRead = false; // an update's list, read once the job has split the file
    unsigned generation = 0;
    Step step = Step::Loader;
    bool loaderDone = false; // a backup: the RAM loader was started
    // An update reads its groups back after writing them: a second count of bytes begins.
    unsigned phaseGeneration = 0;
    bool verifying = false;
    bool barShown = false;
    Clock::time_point started;
    bool timing = false;
    // Piped: the last line printed, so that none repeats.
    std::string lastStepLine;
    int lastDecile = -1;
    bool lastHadItem = false;
};

// Workers draw; the main thread clears.
std::mutex displayLock;
Display display;

std::string groupLabel(uint32_t address) {
    if (address == LoaderAddress)
        return cli_text(SlotCliRamLoader);
    for (int n = 1; n < CodeGroupCount; ++n) {
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (group.size != 0 && group.start == address && group.label)
            return group.label;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(address));
    return text;
}

void readUpdateItems() {
    std::vector<uint32_t> addresses;
    display.items.clear();
    if (imageset_readList(display.workDir, &addresses) != 0)
        return;
    for (uint32_t address : addresses) {
        ProgressItem item;
        item.label = groupLabel(address);
        std::error_code error;
        item.bytes =
            std::filesystem::file_size(imageset_imagePath(display.workDir, address), error);
        if (error)
            item.bytes = 0;
        display.items.push_back(item);
    }
}

// The item whose bytes begin where the finished ones end.
int currentItem(uint64_t finished) {
    uint64_t sum = 0;
    int index = 0;
    for (size_t i = 0; i < display.items.size(); ++i) {
        if (sum + display.items[i].bytes > finished || i + 1 == display.items.size())
            return int(i);
        sum += display.items[i].bytes;
        index = int(i) + 1;
    }
    return index;
}

std::string stepName(Step step) {
    switch (step) {
    case Step::Loader:
        return cli_text(SlotCliRamLoader);
    case Step::Erase:
        return cli_text(SlotCliStepErase);
    case Step::Verify:
        return cli_text(SlotCliStepVerify);
    default:
        return cli_text(display.job == ProgressJob::Update ? SlotCliStepWrite : SlotCliStepRead);
    }
}

void eraseBar() {
    if (!display.barShown)
        return;
    std::fputs("\r\033[K", stdout);
    std::fflush(stdout);
    display.barShown = false;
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

void progress_beginJob(ProgressJob job, const std::vector<ProgressItem>& items,
                       const std::string& workDir) {
    std::lock_guard<std::mutex> guard(displayLock);
    bool terminal = display.terminal, quiet = display.quiet;
    display = Display{};
    display.terminal = terminal;
    display.quiet = quiet;
    display.job = job;
    display.items = items;
    display.workDir = workDir;
    display.itemsRead = job == ProgressJob::Backup;
    display.generation = jobProgress.generation;
}

void progress_show(int percent) {
    std::lock_guard<std::mutex> guard(displayLock);
    draw(percent);
}

void progress_noteLog(int slot) {
    std::lock_guard<std::mutex> guard(displayLock);
    if (slot == SlotLoaderUpload) {
        display.step = Step::Loader;
    } else if (slot == SlotEraseBegin) {
        display.step = Step::Erase;
        draw(0); // the erase has no percentages of its own
    } else if (slot == SlotEraseDone) {
        display.step = Step::Transfer;
    } else if (slot == SlotLoaderStarted && display.job == ProgressJob::Backup) {
        display.loaderDone = true;
    }
}

namespace {
void draw(int percent) {
    uint64_t total = jobProgress.totalBytes;
    uint64_t finished = jobProgress.finishedBytes;
    uint64_t itemBytes = jobProgress.itemBytes;
    // Before the job's byte counts exist, or the reset after its last item: nothing to draw.
    if (jobProgress.generation == display.generation || total == 0 ||
        (finished >= total && itemBytes == 0)) {
        if (total != 0 && finished >= total)
            finishPipedItem();
        eraseBar();
        return;
    }
    if (!display.itemsRead) {
        readUpdateItems();
        display.itemsRead = true;
    }
    unsigned generation = jobProgress.generation;
    if (display.phaseGeneration == 0) {
        display.phaseGeneration = generation;
    } else if (generation != display.phaseGeneration) {
        display.phaseGeneration = generation;
        if (display.job == ProgressJob::Update && !display.verifying) {
            // The read-back covers the groups, not the loader.
            finishPipedItem();
            display.verifying = true;
            if (!display.items.empty())
                display.items.erase(display.items.begin());
            display.timing = false;
        }
    }
    if (!display.timing) {
        display.timing = true;
        display.started = Clock::now();
    }

    BarState state;
    int index = currentItem(finished);
    bool loaderOfBackup = display.job == ProgressJob::Backup && !display.loaderDone;
    if (display.verifying)
        display.step = Step::Verify;
    else if (display.job == ProgressJob::Update && index == 0)
        display.step = Step::Loader;
    else if (display.job == ProgressJob::Update && display.step == Step::Loader)
        display.step = Step::Transfer;
    else if (display.job == ProgressJob::Backup)
        display.step = loaderOfBackup ? Step::Loader : Step::Transfer;
    state.step = stepName(display.step);
    state.count = display.step == Step::Erase ? 0 : int(display.items.size());
    state.index = index + 1;
    state.item = loaderOfBackup        ? cli_text(SlotCliRamLoader)
                 : index < state.count ? display.items[size_t(index)].label
                                       : "";
    if (loaderOfBackup)
        state.count = 0;
    state.total = total;
    state.done = finished + (loaderOfBackup ? 0 : itemBytes * uint64_t(percent) / 100);
    double seconds = std::chrono::duration<double>(Clock::now() - display.started).count();
    if (seconds > 0.5 && state.done > 0)
        state.rate = double(state.done) / seconds;

    pipedLine(state, percent);
    if (!display.terminal || display.quiet)
        return;
    std::string line = progress_formatBar(state, terminal_columns());
    std::fputs(("\r" + line + "\033[K").c_str(), stdout);
    std::fflush(stdout);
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
    std::string fitted = progress_cut(text, terminal_columns() - 1);
    std::fputs(("\r" + fitted + "\033[K").c_str(), stdout);
    std::fflush(stdout);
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
