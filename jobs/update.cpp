#include "jobs/update.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "jobs/file_check.h"
#include "jobs/job_checks.h"
#include "jobs/job_messages.h"
#include "jobs/job_progress.h"
#include "jobs/split_flash.h"
#include "jobs/verify_write.h"
#include "jobs/work_folder.h"
#include "link/commands.h"
#include "link/monitor.h"
#include "link/transfer.h"
#include "link/transport.h"
#include "platform/platform.h"
#include "superfile/imageset.h"
#include "superfile/info.h"
#include "superfile/layout.h"

namespace {

std::string imagePath(uint32_t address) {
    return imageset_imagePath(appState.workDir, address);
}

uint64_t fileSize(const std::string& path) {
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

// While the erase step waits (up to 50 s for the answer to ERASE) the user sees that it
// is erasing and for how long, in status part 1, which the monitor leaves alone meanwhile.
class EraseClock {
  public:
    EraseClock() : began(std::chrono::steady_clock::now()), ticker([this] { run(); }) {}
    ~EraseClock() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
        }
        changed.notify_all();
        ticker.join();
        // The erase is answered (or given up): the wait is over, whatever step follows.
        ui_setStatus(1, "");
    }

  private:
    void show(long seconds) {
        std::string text = appState.texts.slots[SlotErasing];
        text += " " + std::to_string(seconds) + " s";
        ui_setStatus(1, text.c_str());
    }
    void run() {
        std::unique_lock<std::mutex> guard(lock);
        for (long seconds = 0;; seconds += TickSeconds) {
            show(seconds);
            if (changed.wait_until(guard, began + std::chrono::seconds(seconds + TickSeconds),
                                   [this] { return stop; }))
                return;
        }
    }
    static constexpr long TickSeconds = 5;
    std::chrono::steady_clock::time_point began;
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    std::thread ticker; // last: it starts once the rest is set up
};

// Bytes of the code-group images (all but the first) that lie outside the loader's
// range: what the update writes into flash once it has erased it.
uint64_t codeGroupBytes(const std::vector<uint32_t>& addresses,
                        const std::vector<uint64_t>& lengths) {
    const uint64_t loaderEnd = uint64_t(LoaderLastAddress) + 1;
    uint64_t bytes = 0;
    for (size_t i = 1; i < addresses.size(); ++i) {
        uint64_t first = addresses[i];
        uint64_t end = first + lengths[i];
        uint64_t inside = 0;
        if (first < loaderEnd && end > LoaderAddress)
            inside = (end < loaderEnd ? end : loaderEnd) -
                     (first > LoaderAddress ? first : LoaderAddress);
        bytes += end - first - inside;
    }
    return bytes;
}

// The loader image first, inside the loader's range, and at least one code-group byte
// behind it; anything else would erase the phone and write nothing, or jump into a code
// group. 0, or -1 after the message.
int checkImages(const std::vector<uint32_t>& addresses, const std::vector<uint64_t>& lengths) {
    if (!addresses.empty() && (addresses[0] < LoaderAddress || addresses[0] > LoaderLastAddress)) {
        msg_error(SlotLoaderNotFirst);
        return -1;
    }
    if (codeGroupBytes(addresses, lengths) == 0) {
        msg_error(SlotNothingToWrite);
        return -1;
    }
    return 0;
}

int checkSet(const std::vector<uint32_t>& addresses) {
    std::vector<uint64_t> lengths;
    for (uint32_t address : addresses)
        lengths.push_back(fileSize(imagePath(address)));
    return checkImages(addresses, lengths);
}

// The image set the splitter wrote, judged before any wait for the phone.
JobOutcome checkWrittenSet() {
    std::vector<uint32_t> addresses;
    if (imageset_readList(appState.workDir, &addresses) != 0) {
        msg_error(SlotListOpen);
        return outcome_refused(RefusedWorkFolder);
    }
    return checkSet(addresses) == 0 ? outcome_done() : outcome_refused(RefusedFile);
}

// "Writing CG1 (Firmware), 1 of 8, 25.8 MB": in the log and, while it runs, the status bar.
void showImageStep(uint32_t address, size_t number, size_t count, uint64_t bytes) {
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(bytes) / 1e6);
    std::string step = msg_fill(SlotWritingImage, job_groupLabel(address), std::to_string(number),
                                std::to_string(count), megabytes);
    ui_appendLog(step.c_str());
    ui_setStatus(1, step.c_str());
}

int eraseStep(uint32_t firstGroup) {
    EraseClock clock;
    return flash_eraseAndWriteMap(firstGroup);
}

JobOutcome checkSettings(int blockSize) {
    if (job_checkPath(appState.installPath) != 0 || job_checkBlockSize(blockSize) != 0)
        return outcome_refused(RefusedSettings);
    if (job_checkPath(appState.workDir) != 0)
        return outcome_refused(RefusedWorkFolder);
    return outcome_done();
}

JobOutcome updateSteps(const std::string& flashFile, int blockSize) {
    // Everything that can be judged without the phone is judged before the wait for it.
    JobOutcome outcome = checkSettings(blockSize);
    if (!outcome_isDone(outcome))
        return outcome;
    // Held to the end: a split or build into the same folder meanwhile would change the
    // set under the writes.
    FolderLock lock;
    if (job_takeWorkFolder(appState.workDir, &lock) != 0)
        return outcome_refused(RefusedWorkFolder);
    if (flashFile.empty() || !file_exists(flashFile.c_str())) {
        msg_warn(SlotUpdateNoFile);
        return outcome_refused(RefusedFile);
    }
    if (filecheck_beforeUpdate(flashFile) != 0)
        return outcome_refused(RefusedFile);
    SplitFailure why = SplitOk;
    if (job_splitFlashFile(flashFile, &why) != 0) {
        msg_warn(SlotSplitFailed);
        return outcome_refused(why == SplitWriteFailed ? RefusedWorkFolder : RefusedFile);
    }
    outcome = checkWrittenSet();
    if (!outcome_isDone(outcome))
        return outcome;
    if (!link_waitForPhone()) {
        msg_warn(SlotUpdateNoPhone);
        return outcome_noPhone();
    }
    link_takePhone();
    // One failure, one box: what the link finds waits for the job's own word on it.
    msg_holdErrors(true);
    outcome = update_flash(blockSize);
    msg_holdErrors(false);
    link_releasePhone();
    return outcome;
}

} // namespace

int update_checkFile(const std::string& flashFile) {
    FlashFileInfo info;
    SplitFailure why = SplitOk;
    if (flashfile_info(flashFile, &info, &why) != 0)
        return 0; // the split refuses it, with its own words
    std::vector<uint32_t> addresses;
    std::vector<uint64_t> lengths;
    for (const ImageInfo& image : info.images) {
        addresses.push_back(image.address);
        lengths.push_back(image.length);
    }
    return checkImages(addresses, lengths);
}

JobOutcome update_checkBeforeWait(int blockSize) {
    JobOutcome outcome = checkSettings(blockSize);
    FolderLock lock;
    if (outcome_isDone(outcome) && job_takeWorkFolder(appState.workDir, &lock) != 0)
        return outcome_refused(RefusedWorkFolder);
    return outcome;
}

namespace {

JobOutcome flashSteps(int blockSize);

} // namespace

JobOutcome update_flash(int blockSize) {
    JobOutcome outcome = flashSteps(blockSize);
    flash_endWrite();
    return outcome;
}

namespace {

JobOutcome flashSteps(int blockSize) {
    // The whole list is read before anything is sent, so a damaged list writes nothing.
    std::vector<uint32_t> addresses;
    if (imageset_readList(appState.workDir, &addresses) != 0) {
        msg_error(SlotListOpen);
        return outcome_refused(RefusedWorkFolder);
    }
    if (checkSet(addresses) != 0)
        return outcome_refused(RefusedFile);

    uint64_t total = 0;
    for (uint32_t address : addresses)
        total += fileSize(imagePath(address));
    jobProgress_begin(total);
    int images = int(addresses.size());

    for (size_t i = 0; i < addresses.size(); ++i) {
        std::string path = imagePath(addresses[i]);
        jobProgress_item(fileSize(path), addresses[i], int(i) + 1);
        if (i == 0) {
            jobProgress_step(JobStepLoader, images);
            // An earlier job on this connection left the RAM loader running: it takes no
            // second JUMP, but it takes the erase step again, so the update goes on there.
            if (flash_loaderRunning()) {
                msg_log(SlotLoaderReused);
                jobProgress_itemDone();
                continue;
            }
            msg_log(SlotLoaderUpload);
            if (flash_startLoader(path.c_str(), addresses[i], blockSize) != 0) {
                job_reportStop(SlotUpdateStopLoader, "", SlotStateBootLoader);
                return outcome_failed(PhoneInBootLoader);
            }
            flash_setLoaderRunning(true);
            jobProgress_itemDone();
            continue;
        }
        if (i == 1) {
            jobProgress_step(JobStepErase);
            // From here to RESTART the phone is being written: a stop would leave it
            // unusable, so none is taken; one asked before now ends the update here.
            if (!flash_beginWrite())
                return outcome_interrupted();
            msg_log(SlotEraseBegin);
            ui_setProgress(0); // the erase has no percentages of its own
            // Writing over memory that was not erased would leave the phone neither old
            // nor new: a failed erase step ends the update with the set kept for a rerun.
            if (eraseStep(addresses[i]) != 0) {
                job_reportStop(SlotUpdateStopErase, "", SlotStateLoaderRunning);
                return outcome_failed(PhoneLoaderRunning);
            }
            flash_setPhoneErased(true);
            msg_log(SlotEraseDone);
            jobProgress_step(JobStepWrite, images);
        }
        showImageStep(addresses[i], i, addresses.size() - 1, fileSize(path));
        if (flash_writeImage(path.c_str(), addresses[i], blockSize) != 0) {
            job_reportStop(SlotUpdateStopImage, job_placeName(addresses[i]), SlotStateErased);
            return outcome_failed(PhoneErased);
        }
        jobProgress_itemDone();
    }

    // Read back before the set is removed and the phone restarted.
    if (appState.verifyAfterWrite && verify_writtenImages(addresses, blockSize) != 0)
        return outcome_failed(PhoneWrittenNotRestarted);
    // Said only when it is so; files left behind are named, but the phone is updated.
    if (imageset_remove(appState.workDir) == 0)
        msg_log(SlotGroupsWritten);
    else
        msg_errorWithPath(SlotSetNotRemoved, appState.workDir);
    if (flash_restart() != 0) {
        // Written and read back, but still in flash mode: not a finished update.
        msg_error(SlotRestartRefused);
        return outcome_failed(PhoneWrittenNotRestarted);
    }
    msg_log(SlotPhoneRestarted);
    jobProgress_end();
    ui_setProgress(0);
    return outcome_done();
}

} // namespace

JobOutcome update_run(const std::string& flashFile, int blockSize) {
    ui_setJobRunning(true);
    JobOutcome outcome = updateSteps(flashFile, blockSize);
    jobProgress_end();
    ui_setJobRunning(false);
    return outcome;
}

JobOutcome update_run(const std::string& flashFile) {
    return update_run(flashFile, appState.writeSpeed);
}

JobOutcome update_thread() {
    std::string flashFile = appState.selectedFile;
    return update_run(flashFile);
}

int update_start(std::function<void(JobOutcome)> done) {
    // Copies taken here, on the thread that changes them (Options writes writeSpeed).
    std::string flashFile = appState.selectedFile;
    int blockSize = appState.writeSpeed;
    return thread_start(
        [flashFile, blockSize, done = std::move(done)] {
            JobOutcome outcome = update_run(flashFile, blockSize);
            if (done)
                done(outcome);
        },
        true);
}
