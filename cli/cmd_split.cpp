#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "jobs/work_folder.h"
#include "cli/cli_texts.h"
#include "superfile/imageset.h"
#include "superfile/split.h"
#include "app/app_state.h"
#include "app/ui_ops.h"

namespace {
void reportFailure(const std::string& path, bool shx, SplitFailure why) {
    const char* errorCaption = cli_text(SlotErrorCaption);
    switch (why) {
    case SplitCannotOpen:
        ui_showMessage(shx ? cli_text(SlotShxOpen)
                           : (std::string(cli_text(SlotCliFlashUnreadable)) + " " + path).c_str(),
                       errorCaption, MessageError);
        break;
    case SplitNotSuperfile:
        ui_showMessage(cli_text(SlotNotSuperfile), errorCaption, MessageError);
        break;
    case SplitDamaged:
        ui_showMessage(cli_text(SlotFileDamaged), errorCaption, MessageError);
        break;
    default:
        ui_showMessage(
            (std::string(cli_text(SlotCliSetNotWritten)) + " " + appState.workDir).c_str(),
            errorCaption, MessageError);
        break;
    }
    ui_showMessage(cli_text(SlotSplitFailed), cli_text(SlotWarningCaption), MessageWarning);
}
} // namespace

int cmd_split(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneFlashFile);
    const std::string& path = options.args[0];
    FolderLock lock;
    if (job_takeWorkFolder(appState.workDir, &lock) != 0)
        return ExitRefused;
    bool shx = split_isShxName(path);
    SplitFailure why = SplitOk;
    int result =
        shx ? shx_split(path, appState.workDir, &why) : sbf_split(path, appState.workDir, &why);
    if (result != 0) {
        reportFailure(path, shx, why);
        return ExitRefused;
    }
    if (shx)
        ui_appendLog(cli_text(SlotShxSplit));
    std::vector<uint32_t> addresses;
    if (imageset_readList(appState.workDir, &addresses) != 0) {
        ui_showMessage(cli_text(SlotCliListUnreadable), cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    std::printf(
        "%s\n",
        cli_format(SlotCliSplitDone, std::to_string(addresses.size()), appState.workDir).c_str());
    for (uint32_t address : addresses)
        std::printf("  %s\n", imageset_imagePath(appState.workDir, address).c_str());
    return ExitDone;
}
