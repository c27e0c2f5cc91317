#include "jobs/backup.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "jobs/job_checks.h"
#include "jobs/job_messages.h"
#include "jobs/job_progress.h"
#include "jobs/work_folder.h"
#include "link/commands.h"
#include "link/monitor.h"
#include "link/transfer.h"
#include "link/transport.h"
#include "platform/platform.h"
#include "superfile/build.h"
#include "superfile/layout.h"

namespace {

// The read-out goes in whole 1024-byte steps.
uint64_t readOutBytes(const CodeGroup& group) {
    return (static_cast<uint64_t>(group.size) + 1023) / 1024 * 1024;
}

// A file beside the target is made and removed again before anything is read, so a target
// in a missing or read-only folder fails now, not after the read-out. 0, or -1 after the
// message.
int checkTarget(const std::string& outFile) {
    std::string probe = outFile + "." + std::to_string(process_id()) + ".check";
    FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) {
        msg_errorWithPath(SlotTargetUnusable, outFile);
        return -1;
    }
    std::fclose(file);
    std::remove(probe.c_str());
    return 0;
}

// The loader copy the superfile carries holds the group table; a shorter Default.ldr
// would fail the build only after the whole read-out. 0, or -1 after the message.
int checkLoader() {
    std::string path = path_join(appState.installPath, LoaderFileName);
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size < LoaderMinimumSize) {
        msg_errorWithPath(SlotLoaderTooShort, path);
        return -1;
    }
    return 0;
}

int checkSettings(const std::string& outFile, int blockSize) {
    return job_checkPath(appState.installPath) != 0 || job_checkPath(appState.workDir) != 0 ||
                   job_checkPath(outFile) != 0 || job_checkBlockSize(blockSize) != 0 ||
                   checkLoader() != 0 || checkTarget(outFile) != 0
               ? -1
               : 0;
}

int backupSteps(const std::string& outFile, const BackupRows& rows, int blockSize) {
    if (outFile.empty()) {
        msg_warn(SlotBackupNoFile);
        return -1;
    }
    if (checkSettings(outFile, blockSize) != 0)
        return -1;
    FolderLock lock;
    if (job_takeWorkFolder(appState.workDir, &lock) != 0)
        return -1;
    if (!link_waitForPhone()) {
        msg_warn(SlotBackupNoPhone);
        return -1;
    }
    link_takePhone();
    int result = backup_readGroups(outFile, rows, blockSize);
    link_releasePhone();
    return result;
}

} // namespace

int backup_checkBeforeWait(const std::string& outFile, int blockSize) {
    FolderLock lock;
    return checkSettings(outFile, blockSize) != 0 ||
                   job_takeWorkFolder(appState.workDir, &lock) != 0
               ? -1
               : 0;
}

BackupRows backup_tickedRows() {
    BackupRows rows{};
    for (int row = 0; row < OfferedRowCount; ++row)
        rows.ticked[row] = ui_isGroupTicked(row);
    return rows;
}

int backup_readGroups(const std::string& outFile, const BackupRows& rows, int blockSize) {
    CodeGroup groups[OfferedRowCount] = {};
    uint64_t total = 0;
    for (int row = 0; row < OfferedRowCount; ++row) {
        if (rows.ticked[row] && catalogue_lookup(OfferedGroups[row], &groups[row]) != 0)
            return -1;
        total += readOutBytes(groups[row]);
    }
    jobProgress_begin(total);

    CodeGroupSelection selection;
    selection_clear(&selection);
    int count = 0;
    for (int row = 0; row < OfferedRowCount; ++row) {
        if (!rows.ticked[row])
            continue;
        const CodeGroup& group = groups[row];
        selection_set(&selection, group.number);
        jobProgress_item(readOutBytes(group));
        // A failed read-out has shown its own message where it has one; the phone keeps
        // running the loader and nothing is built.
        if (flash_readRange(group.start, catalogue_endAddress(group), row, blockSize) != 0) {
            if (!flash_loaderRunning())
                job_reportStop(SlotBackupStopLoader, "", SlotStateBackup);
            else
                job_reportStop(SlotBackupStopRead, job_placeName(group.start), SlotStateBackup);
            return -1;
        }
        jobProgress_itemDone();
        ++count;
    }
    appState.codeGroupSelection = selection;

    if (sbf_build(outFile, static_cast<uint16_t>(count), selection, appState.installPath,
                  appState.workDir) != 0) {
        // No completion message and no POWER_DOWN: the read-out images stay in the work
        // folder and the phone stays in the loader, so the user can try again.
        msg_errorWithPath(SlotBuildFailed, outFile);
        return -1;
    }
    ui_setProgress(0);
    const char* complete = appState.texts.slots[SlotBackupDone];
    ui_showMessage(complete, complete, MessagePlain);
    flash_powerDown();
    return 0;
}

int backup_run(const std::string& outFile, const BackupRows& rows, int blockSize) {
    ui_setJobRunning(true);
    int result = backupSteps(outFile, rows, blockSize);
    ui_setJobRunning(false);
    return result;
}

int backup_run(const std::string& outFile, const BackupRows& rows) {
    return backup_run(outFile, rows, appState.writeSpeed);
}

int backup_thread() {
    std::string outFile = appState.selectedFile;
    return backup_run(outFile, backup_tickedRows());
}

int backup_start(std::function<void(int)> done) {
    // Copies taken here, on the thread that changes them (Options writes writeSpeed).
    std::string outFile = appState.selectedFile;
    int blockSize = appState.writeSpeed;
    BackupRows rows = backup_tickedRows();
    return thread_start(
        [outFile, rows, blockSize, done = std::move(done)] {
            int result = backup_run(outFile, rows, blockSize);
            if (done)
                done(result);
        },
        true);
}
