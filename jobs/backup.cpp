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

JobOutcome checkSettings(const std::string& outFile, int blockSize) {
    if (job_checkPath(appState.installPath) != 0 || job_checkBlockSize(blockSize) != 0)
        return outcome_refused(RefusedSettings);
    if (job_checkPath(appState.workDir) != 0)
        return outcome_refused(RefusedWorkFolder);
    if (checkLoader() != 0)
        return outcome_refused(RefusedSettings);
    if (job_checkPath(outFile) != 0 || checkTarget(outFile) != 0)
        return outcome_refused(RefusedTarget);
    return outcome_done();
}

// A backup of no code group would write a superfile of the loader alone, which no update
// can write back. 0, or -1 after the warning.
int checkRows(const BackupRows& rows) {
    for (bool ticked : rows.ticked)
        if (ticked)
            return 0;
    msg_warn(SlotBackupNothingTicked);
    return -1;
}

JobOutcome backupSteps(const std::string& outFile, const BackupRows& rows, int blockSize) {
    if (outFile.empty()) {
        msg_warn(SlotBackupNoFile);
        return outcome_refused(RefusedTarget);
    }
    if (checkRows(rows) != 0)
        return outcome_refused(RefusedSettings);
    JobOutcome outcome = checkSettings(outFile, blockSize);
    if (!outcome_isDone(outcome))
        return outcome;
    FolderLock lock;
    if (job_takeWorkFolder(appState.workDir, &lock) != 0)
        return outcome_refused(RefusedWorkFolder);
    if (!link_waitForPhone()) {
        msg_warn(SlotBackupNoPhone);
        return outcome_noPhone();
    }
    link_takePhone();
    // One failure, one box: what the link finds waits for the job's own word on it.
    msg_holdErrors(true);
    outcome = backup_readGroups(outFile, rows, blockSize);
    msg_holdErrors(false);
    link_releasePhone();
    return outcome;
}

} // namespace

JobOutcome backup_checkBeforeWait(const std::string& outFile, int blockSize) {
    if (checkRows(backup_tickedRows()) != 0)
        return outcome_refused(RefusedSettings);
    JobOutcome outcome = checkSettings(outFile, blockSize);
    FolderLock lock;
    if (outcome_isDone(outcome) && job_takeWorkFolder(appState.workDir, &lock) != 0)
        return outcome_refused(RefusedWorkFolder);
    return outcome;
}

BackupRows backup_tickedRows() {
    BackupRows rows{};
    for (int row = 0; row < OfferedRowCount; ++row)
        rows.ticked[row] = ui_isGroupTicked(row);
    return rows;
}

JobOutcome backup_readGroups(const std::string& outFile, const BackupRows& rows, int blockSize) {
    CodeGroup groups[OfferedRowCount] = {};
    uint64_t total = 0;
    int ticked = 0;
    for (int row = 0; row < OfferedRowCount; ++row) {
        if (!rows.ticked[row])
            continue;
        if (catalogue_lookup(OfferedGroups[row], &groups[row]) != 0)
            return outcome_refused(RefusedSettings);
        total += readOutBytes(groups[row]);
        ++ticked;
    }
    jobProgress_begin(total);

    // The loader as a step of its own, so the progress shows it as such.
    if (ticked > 0 && !flash_loaderRunning()) {
        jobProgress_step(JobStepLoader);
        jobProgress_item(0, LoaderAddress, 0);
        if (flash_startReadLoader(blockSize) != 0) {
            job_reportStop(SlotBackupStopLoader, "", SlotStateBackup);
            return outcome_failed(PhoneInBootLoader);
        }
    }
    jobProgress_step(JobStepRead, ticked);

    CodeGroupSelection selection;
    selection_clear(&selection);
    int count = 0;
    for (int row = 0; row < OfferedRowCount; ++row) {
        if (!rows.ticked[row])
            continue;
        const CodeGroup& group = groups[row];
        selection_set(&selection, group.number);
        jobProgress_item(readOutBytes(group), group.start, count + 1);
        // A failed read-out has shown its own message where it has one; the phone keeps
        // running the loader and nothing is built.
        if (flash_readRange(group.start, catalogue_endAddress(group), row, blockSize) != 0) {
            if (!flash_loaderRunning()) {
                job_reportStop(SlotBackupStopLoader, "", SlotStateBackup);
                return outcome_failed(PhoneInBootLoader);
            }
            job_reportStop(SlotBackupStopRead, job_placeName(group.start), SlotStateBackup);
            return outcome_failed(PhoneReadOutStopped);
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
        return outcome_failed(PhoneReadOutStopped);
    }
    jobProgress_end();
    ui_setProgress(0);
    // The file it wrote under the words, which also gives the box room for its caption.
    const char* complete = appState.texts.slots[SlotBackupDone];
    std::string text = std::string(complete) + "\n" + outFile;
    ui_showMessage(text.c_str(), complete, MessagePlain);
    flash_powerDown();
    return outcome_done();
}

JobOutcome backup_run(const std::string& outFile, const BackupRows& rows, int blockSize) {
    ui_setJobRunning(true);
    JobOutcome outcome = backupSteps(outFile, rows, blockSize);
    jobProgress_end();
    ui_setJobRunning(false);
    return outcome;
}

JobOutcome backup_run(const std::string& outFile, const BackupRows& rows) {
    return backup_run(outFile, rows, appState.writeSpeed);
}

JobOutcome backup_thread() {
    std::string outFile = appState.selectedFile;
    return backup_run(outFile, backup_tickedRows());
}

int backup_start(std::function<void(JobOutcome)> done) {
    // Copies taken here, on the thread that changes them (Options writes writeSpeed).
    std::string outFile = appState.selectedFile;
    int blockSize = appState.writeSpeed;
    BackupRows rows = backup_tickedRows();
    return thread_start(
        [outFile, rows, blockSize, done = std::move(done)] {
            JobOutcome outcome = backup_run(outFile, rows, blockSize);
            if (done)
                done(outcome);
        },
        true);
}
