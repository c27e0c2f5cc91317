#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "superfile/imageset.h"
#include "superfile/split.h"

std::string cli_splitFailureText(SplitFailure why, bool shx, const std::string& path) {
    int slot = msg_splitFailureSlot(why, shx);
    if (slot >= 0) {
        const char* english = slot == SlotShxOpen ? "The SHX file cannot be opened."
                              : slot == SlotNotSuperfile
                                  ? "The file does not begin with \"P2K Superfile\"."
                                  : "The flash file is damaged.";
        return std::string(cli_text(static_cast<TextSlot>(slot), english)) + " " + path;
    }
    if (why == SplitWriteFailed)
        return "The image set cannot be written in " + appState.workDir;
    return "The flash file cannot be read: " + path;
}

int cmd_split(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, "give one flash file");
    const std::string& path = options.args[0];
    bool shx = split_isShxName(path);
    SplitFailure why = SplitOk;
    int result =
        shx ? shx_split(path, appState.workDir, &why) : sbf_split(path, appState.workDir, &why);
    if (result != 0) {
        ui_showMessage(cli_splitFailureText(why, shx, path).c_str(),
                       cli_text(SlotErrorCaption, "Error"), MessageError);
        ui_showMessage(cli_text(SlotSplitFailed, "The flash file could not be split."),
                       cli_text(SlotWarningCaption, "Warning"), MessageWarning);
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
