/*
 * Implements the split command. It takes the work folder's lock and splits one flash file into
 * appState.workDir, using the .shx or superfile splitter chosen by the file name. It then prints
 * how many images the folder's list holds and the path of each.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "jobs/work_folder.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "superfile/imageset.h"
#include "superfile/split.h"

int cmd_split(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneFlashFile);
    const std::string& path = options.args[0];
    FolderLock lock;
    // A nonzero result means the folder could not be taken, and the command stops with
    // ExitRefused.
    if (job_takeWorkFolder(appState.workDir, &lock) != 0)
        return ExitRefused;
    bool shx = split_isShxName(path);
    SplitFailure why = SplitOk;
    int result =
        shx ? shx_split(path, appState.workDir, &why) : sbf_split(path, appState.workDir, &why);
    // On failure, the reason stored in why yields a specific error first, then a general warning
    // follows.
    if (result != 0) {
        ui_showMessage(msg_splitFailureText(why, shx, path).c_str(), cli_text(SlotErrorCaption),
                       MessageError);
        ui_showMessage(cli_text(SlotSplitFailed), cli_text(SlotWarningCaption), MessageWarning);
        return ExitRefused;
    }
    if (shx)
        ui_appendLog(cli_text(SlotShxSplit));
    std::vector<uint32_t> addresses;
    // The count and paths come from the list read back from the folder, not from the splitter's
    // return value.
    if (imageset_readList(appState.workDir, &addresses) != 0) {
        ui_showMessage(cli_text(SlotCliListUnreadable), cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    output_line(stdout,
                cli_format(SlotCliSplitDone, std::to_string(addresses.size()), appState.workDir));
    for (uint32_t address : addresses)
        output_line(stdout, "  " + imageset_imagePath(appState.workDir, address));
    return ExitDone;
}
