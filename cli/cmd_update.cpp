// update FILE: writes a flash file into the phone.
#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/job_folder.h"
#include "cli/job_runner.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "jobs/file_check.h"
#include "jobs/update.h"
#include "platform/platform.h"
#include "superfile/info.h"
#include "superfile/split.h"

namespace {

// Refuses a flash file that cannot be split, with the words the job would use, before
// any wait for the phone.
int checkFlashFile(const std::string& path, FlashFileInfo* info) {
    bool shx = split_isShxName(path);
    // Anything but a file (nothing, a folder, a device) is refused as one that cannot be opened.
    if (!file_isRegular(path.c_str())) {
        ui_showMessage(msg_splitFailureText(SplitCannotOpen, shx, path).c_str(),
                       cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    SplitFailure why = SplitOk;
    if (flashfile_info(path, info, &why) == 0)
        return ExitDone;
    std::string text = msg_splitFailureText(why, shx, path);
    if (!text.empty())
        ui_showMessage(text.c_str(), cli_text(SlotErrorCaption), MessageError);
    ui_showMessage(cli_text(SlotSplitFailed), cli_text(SlotWarningCaption), MessageWarning);
    return ExitRefused;
}

} // namespace

int cmd_update(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneFlashFile);
    appState.selectedFile = options.args[0];
    filecheck_setForce(options.force);
    if (options.noVerify)
        appState.verifyAfterWrite = false;
    // Checked before the monitor starts, so a refused file sends not even a query. The job
    // checks again; with --force it logs the findings there.
    if (!options.force && file_isRegular(options.args[0].c_str()) &&
        filecheck_beforeUpdate(options.args[0]) != 0)
        return ExitRefused;
    FlashFileInfo info;
    int status = checkFlashFile(options.args[0], &info);
    if (status != ExitDone)
        return status;
    JobFolder work;
    if ((status = jobfolder_prepare(options, &work)) != ExitDone)
        return status;
    if (update_checkFile(options.args[0]) != 0)
        return cli_exitStatus(outcome_refused(RefusedFile));
    JobOutcome outcome;
    double seconds = 0;
    status = runner_run(options, {ProgressJob::Update, SlotUpdateNoPhone, update_start},
                        update_checkBeforeWait(appState.writeSpeed), work, &seconds, &outcome);
    // What was written; a read-back after it counts its own bytes.
    uint64_t bytes = 0;
    for (const ImageInfo& image : info.images)
        bytes += image.length;
    if (status == ExitDone)
        output_line(stdout,
                    cli_format(SlotCliUpdateSummary, std::to_string(info.images.size()),
                               progress_formatBytes(bytes), progress_formatDuration(seconds),
                               runner_rate(bytes, seconds)));
    else if (outcome.kind == OutcomeFailed)
        ui_showMessage(cli_text(SlotCliUpdateStopped), cli_text(SlotErrorCaption), MessageError);
    else if (status == ExitInterrupted)
        output_line(stderr, cli_programName() + ": " + cli_text(SlotStateBootLoader));
    // A message that points to the image set in the work folder finds it there.
    if (status == ExitFailed)
        jobfolder_keepWork(&work);
    return status;
}
