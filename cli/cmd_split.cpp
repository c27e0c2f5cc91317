#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "superfile/imageset.h"
#include "superfile/split.h"

namespace {
void reportFailure(const std::string& path, bool shx, SplitFailure why) {
    const char* errorCaption = cli_text(SlotErrorCaption, "Error");
    switch (why) {
    case SplitCannotOpen:
        ui_showMessage(shx ? cli_text(SlotShxOpen, "The SHX file cannot be opened.")
                           : ("The flash file cannot be read: " + path).c_str(),
                       errorCaption, MessageError);
        break;
    case SplitNotSuperfile:
        ui_showMessage(
            cli_text(SlotNotSuperfile, "The file does not begin with \"P2K Superfile\"."),
            errorCaption, MessageError);
        break;
    case SplitDamaged:
        ui_showMessage(cli_text(SlotFileDamaged, "The flash file is damaged."), errorCaption,
                       MessageError);
        break;
    default:
        ui_showMessage(("The image set cannot be written in " + appState.workDir).c_str(),
                       errorCaption, MessageError);
        break;
    }
    ui_showMessage(cli_text(SlotSplitFailed, "The flash file could not be split."),
                   cli_text(SlotWarningCaption, "Warning"), MessageWarning);
}
} // namespace

int cmd_split(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, "give one flash file");
    const std::string& path = options.args[0];
    bool shx = split_isShxName(path);
    SplitFailure why = SplitOk;
    int result =
        shx ? shx_split(path, appState.workDir, &why) : sbf_split(path, appState.workDir, &why);
    if (result != 0) {
        reportFailure(path, shx, why);
        return ExitFailed;
    }
    if (shx)
        ui_appendLog(cli_text(SlotShxSplit, "The SHX file has been split into images."));
    std::vector<uint32_t> addresses;
    if (imageset_readList(appState.workDir, &addresses) != 0) {
        ui_showMessage("The image list cannot be read back.", cli_text(SlotErrorCaption, "Error"),
                       MessageError);
        return ExitFailed;
    }
    std::printf("%zu images in %s:\n", addresses.size(), appState.workDir.c_str());
    for (uint32_t address : addresses)
        std::printf("  %s\n", imageset_imagePath(appState.workDir, address).c_str());
    return ExitDone;
}
