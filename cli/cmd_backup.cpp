// backup OUT.sbf: reads the chosen code groups out of the phone into a superfile.
#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/job_folder.h"
#include "cli/job_runner.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/terminal_ui.h"
#include "jobs/backup.h"
#include "jobs/job_progress.h"
#include "platform/platform.h"
#include "superfile/catalogue.h"

namespace {

std::string groupList(const CodeGroupSelection& groups) {
    std::string text;
    for (int row = 0; row < OfferedRowCount; ++row)
        if (selection_test(&groups, OfferedGroups[row]))
            text += (text.empty() ? "" : ",") + std::to_string(OfferedGroups[row]);
    return text.empty() ? "-" : text;
}

} // namespace

int cmd_backup(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneOutput);
    // What is written is a superfile, and only a name that says so keeps it one.
    const std::string& target = options.args[0];
    if (target.size() < 4 || (target.compare(target.size() - 4, 4, ".sbf") != 0 &&
                              target.compare(target.size() - 4, 4, ".SBF") != 0))
        return cli_usageError(options, SlotCliErrBackupTarget, target);
    if (!cli_checkLoader())
        return ExitRefused;
    appState.selectedFile = options.args[0];
    // A backup is not written over another one unless asked to.
    if (!options.force && file_exists(appState.selectedFile.c_str())) {
        std::string text = std::string(cli_text(SlotTargetExists)) + " " + appState.selectedFile;
        ui_showMessage(text.c_str(), cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    for (int row = 0; row < OfferedRowCount; ++row)
        terminal_setTicked(row, selection_test(&options.groups, OfferedGroups[row]));
    JobFolder work;
    int status = jobfolder_prepare(options, &work);
    if (status != ExitDone)
        return status;
    JobOutcome outcome;
    double seconds = 0;
    status = runner_run(options, {ProgressJob::Backup, SlotBackupNoPhone, backup_start},
                        backup_checkBeforeWait(appState.selectedFile, appState.writeSpeed), work,
                        &seconds, &outcome);
    uint64_t bytes = jobProgress.totalBytes;
    if (status == ExitDone) {
        output_line(stdout,
                    cli_format(SlotCliBackupSummary, progress_formatBytes(bytes),
                               progress_formatDuration(seconds), runner_rate(bytes, seconds),
                               options.args[0], groupList(options.groups)));
    } else if (status == ExitInterrupted) {
        // Nothing of it stays: the private folder goes with what was read.
        output_line(stderr, cli_programName() + ": " + cli_text(SlotBackupInterrupted));
    } else if (outcome.kind == OutcomeFailed) {
        ui_showMessage(cli_text(SlotCliBackupStopped), cli_text(SlotErrorCaption), MessageError);
        // What was read out is kept, so a second try need not be the only copy.
        jobfolder_keepWork(&work);
    }
    return status;
}
