#include "jobs/backup.h"

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "jobs/job_progress.h"
#include "link/commands.h"
#include "link/monitor.h"
#include "link/transfer.h"
#include "platform/platform.h"
#include "superfile/build.h"

namespace {

// The read-out goes in whole 1024-byte steps.
uint64_t readOutBytes(const CodeGroup& group) {
    return (static_cast<uint64_t>(group.size) + 1023) / 1024 * 1024;
}

int backupSteps(const std::string& outFile, const BackupRows& rows) {
    if (outFile.empty()) {
        msg_warn(SlotBackupNoFile);
        return -1;
    }
    if (!link_waitForPhone()) {
        msg_warn(SlotBackupNoPhone);
        return -1;
    }
    link_takePhone();
    int result = backup_readGroups(outFile, rows);
    link_releasePhone();
    return result;
}

} // namespace

BackupRows backup_tickedRows() {
    BackupRows rows{};
    for (int row = 0; row < OfferedRowCount; ++row)
        rows.ticked[row] = ui_isGroupTicked(row);
    return rows;
}

int backup_readGroups(const std::string& outFile, const BackupRows& rows) {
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
        if (flash_readRange(group.start, catalogue_endAddress(group), row) != 0)
            return -1;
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

int backup_run(const std::string& outFile, const BackupRows& rows) {
    ui_setJobRunning(true);
    int result = backupSteps(outFile, rows);
    ui_setJobRunning(false);
    return result;
}

int backup_thread() {
    std::string outFile = appState.selectedFile;
    return backup_run(outFile, backup_tickedRows());
}

int backup_start(std::function<void(int)> done) {
    std::string outFile = appState.selectedFile;
    BackupRows rows = backup_tickedRows();
    return thread_start(
        [outFile, rows, done = std::move(done)] {
            int result = backup_run(outFile, rows);
            if (done)
                done(result);
        },
        true);
}
