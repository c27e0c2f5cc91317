#include "jobs/update.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "jobs/file_check.h"
#include "jobs/job_progress.h"
#include "jobs/split_flash.h"
#include "jobs/verify_write.h"
#include "link/commands.h"
#include "link/monitor.h"
#include "link/transfer.h"
#include "platform/platform.h"
#include "superfile/imageset.h"

namespace {

std::string imagePath(uint32_t address) {
    return imageset_imagePath(appState.workDir, address);
}

uint64_t fileSize(const std::string& path) {
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

int updateSteps(const std::string& flashFile) {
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
    if (!link_waitForPhone()) {
        msg_warn(SlotUpdateNoPhone);
        return -1;
    }
    link_takePhone();
    int result = update_flash();
    link_releasePhone();
    return result;
}

} // namespace

int update_flash() {
    // The whole list is read before anything is sent, so a damaged list writes nothing.
    std::vector<uint32_t> addresses;
    if (imageset_readList(appState.workDir, &addresses) != 0) {
        msg_error(SlotListOpen);
        return -1;
    }

    uint64_t total = 0;
    for (uint32_t address : addresses)
        total += fileSize(imagePath(address));
    jobProgress_begin(total);

    int result = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::string path = imagePath(addresses[i]);
        jobProgress_item(fileSize(path));
        if (i == 0) {
            msg_log(SlotLoaderUpload);
            if (flash_startLoader(path.c_str(), addresses[i]) != 0)
                return -1;
            jobProgress_itemDone();
            continue;
        }
        if (i == 1) {
            char firstGroup[16];
            std::snprintf(firstGroup, sizeof firstGroup, "0x%08x", addresses[i]);
            msg_log(SlotEraseBegin);
            // The writes go on after a failed erase step (it has shown its message), but
            // the job no longer counts as done.
            if (flash_eraseAndWriteMap(firstGroup) != 0)
                result = -1;
            msg_log(SlotEraseDone);
        }
        if (flash_writeImage(path.c_str(), addresses[i]) != 0)
            return -1;
        jobProgress_itemDone();
    }

    // Read back before the set is removed and the phone restarted.
    if (appState.verifyAfterWrite && verify_writtenImages(addresses) != 0)
        return -1;
    imageset_remove(appState.workDir);

    msg_log(SlotGroupsWritten);
    flash_restart();
    msg_log(SlotPhoneRestarted);
    ui_setProgress(0);
    return result;
}

int update_run(const std::string& flashFile) {
    ui_setJobRunning(true);
    int result = updateSteps(flashFile);
    ui_setJobRunning(false);
    return result;
}

int update_thread() {
    std::string flashFile = appState.selectedFile;
    return update_run(flashFile);
}

int update_start(std::function<void(int)> done) {
    std::string flashFile = appState.selectedFile;
    return thread_start(
        [flashFile, done = std::move(done)] {
            int result = update_run(flashFile);
            if (done)
                done(result);
        },
        true);
}
