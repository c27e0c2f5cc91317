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
int checkWrittenSet() {
    std::vector<uint32_t> addresses;
    if (imageset_readList(appState.workDir, &addresses) != 0) {
        msg_error(SlotListOpen);
        return -1;
    }
    return checkSet(addresses);
}

int eraseStep(uint32_t firstGroup) {
    EraseClock clock;
    return flash_eraseAndWriteMap(firstGroup);
}

int checkSettings(int blockSize) {
    return job_checkPath(appState.installPath) != 0 || job_checkPath(appState.workDir) != 0 ||
                   job_checkBlockSize(blockSize) != 0
               ? -1
               : 0;
}

int updateSteps(const std::string& flashFile, int blockSize) {
    // Everything that can be judged without the phone is judged before the wait for it.
    if (checkSettings(blockSize) != 0)
        return -1;
    // Held to the end: a split or build into the same folder meanwhile would change the
    // set under the writes.
    FolderLock lock;
    if (job_takeWorkFolder(appState.workDir, &lock) != 0)
        return -1;
    if (flashFile.empty() || !file_exists(flashFile.c_str())) {
        msg_warn(SlotUpdateNoFile);
        return -1;
    }
    if (filecheck_beforeUpdate(flashFile) != 0)
        return -1;
    if (job_splitFlashFile(flashFile) != 0) {
        msg_warn(SlotSplitFailed);
        return -1;
    }
    if (checkWrittenSet() != 0)
        return -1;
    if (!link_waitForPhone()) {
        msg_warn(SlotUpdateNoPhone);
        return -1;
    }
    link_takePhone();
    int result = update_flash(blockSize);
    link_releasePhone();
    return result;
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

int update_checkBeforeWait(int blockSize) {
    FolderLock lock;
    return checkSettings(blockSize) != 0 || job_takeWorkFolder(appState.workDir, &lock) != 0 ? -1
                                                                                             : 0;
}

namespace {

int flashSteps(int blockSize);

} // namespace

int update_flash(int blockSize) {
    int result = flashSteps(blockSize);
    flash_endWrite();
    return result;
}

namespace {

int flashSteps(int blockSize) {
    // The whole list is read before anything is sent, so a damaged list writes nothing.
    std::vector<uint32_t> addresses;
    if (imageset_readList(appState.workDir, &addresses) != 0) {
        msg_error(SlotListOpen);
        return -1;
    }
    if (checkSet(addresses) != 0)
        return -1;

    uint64_t total = 0;
    for (uint32_t address : addresses)
        total += fileSize(imagePath(address));
    jobProgress_begin(total);

    for (size_t i = 0; i < addresses.size(); ++i) {
        std::string path = imagePath(addresses[i]);
        jobProgress_item(fileSize(path));
        if (i == 0) {
            msg_log(SlotLoaderUpload);
            if (flash_startLoader(path.c_str(), addresses[i], blockSize) != 0) {
                job_reportStop(SlotUpdateStopLoader, "", SlotStateBootLoader);
                return -1;
            }
            jobProgress_itemDone();
            continue;
        }
        if (i == 1) {
            // From here to RESTART the phone is being written: a stop would leave it
            // unusable, so none is taken; one asked before now ends the update here.
            if (!flash_beginWrite())
                return -1;
            msg_log(SlotEraseBegin);
            // Writing over memory that was not erased would leave the phone neither old
            // nor new: a failed erase step ends the update with the set kept for a rerun.
            if (eraseStep(addresses[i]) != 0) {
                job_reportStop(SlotUpdateStopErase, "", SlotStateLoaderRunning);
                return -1;
            }
            msg_log(SlotEraseDone);
        }
        if (flash_writeImage(path.c_str(), addresses[i], blockSize) != 0) {
            job_reportStop(SlotUpdateStopImage, job_placeName(addresses[i]), SlotStateErased);
            return -1;
        }
        jobProgress_itemDone();
    }

    // Read back before the set is removed and the phone restarted.
    if (appState.verifyAfterWrite && verify_writtenImages(addresses, blockSize) != 0)
        return -1;
    // Said only when it is so; files left behind are named, but the phone is updated.
    if (imageset_remove(appState.workDir) == 0)
        msg_log(SlotGroupsWritten);
    else
        msg_errorWithPath(SlotSetNotRemoved, appState.workDir);
    if (flash_restart() != 0) {
        // Written and read back, but still in flash mode: not a finished update.
        msg_error(SlotRestartRefused);
        return -1;
    }
    msg_log(SlotPhoneRestarted);
    ui_setProgress(0);
    return 0;
}

} // namespace

int update_run(const std::string& flashFile, int blockSize) {
    ui_setJobRunning(true);
    int result = updateSteps(flashFile, blockSize);
    ui_setJobRunning(false);
    return result;
}

int update_run(const std::string& flashFile) {
    return update_run(flashFile, appState.writeSpeed);
}

int update_thread() {
    std::string flashFile = appState.selectedFile;
    return update_run(flashFile);
}

int update_start(std::function<void(int)> done) {
    // Copies taken here, on the thread that changes them (Options writes writeSpeed).
    std::string flashFile = appState.selectedFile;
    int blockSize = appState.writeSpeed;
    return thread_start(
        [flashFile, blockSize, done = std::move(done)] {
            int result = update_run(flashFile, blockSize);
            if (done)
                done(result);
        },
        true);
}
