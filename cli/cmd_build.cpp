#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "platform/platform.h"
#include "superfile/build.h"
#include "superfile/imageset.h"
#include "superfile/layout.h"

int cmd_build(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, "give one output file");
    const std::string& out = options.args[0];
    const CodeGroupSelection& selection = options.groups;
    int count = selection_count(&selection);

    if (sbf_build(out, uint16_t(count), selection, appState.installPath, appState.workDir) != 0) {
        // Say which input is missing, where that is the cause.
        std::string loader = path_join(appState.installPath, LoaderFileName);
        if (!file_isRegular(loader.c_str()))
            std::fprintf(stderr, "missing: %s\n", loader.c_str());
        for (int n = 1; n < CodeGroupCount; ++n) {
            CodeGroup group;
            if (!selection_test(&selection, n) || catalogue_lookup(n, &group) != 0)
                continue;
            std::string image = imageset_imagePath(appState.workDir, group.start);
            if (!file_isRegular(image.c_str()))
                std::fprintf(stderr, "missing: %s\n", image.c_str());
        }
        std::string text =
            std::string(cli_text(SlotBuildFailed, "The superfile could not be built:")) + " " + out;
        ui_showMessage(text.c_str(), cli_text(SlotErrorCaption, "Error"), MessageError);
        return ExitFailed;
    }
    std::printf("%s: superfile with the RAM loader and %i code groups\n", out.c_str(), count);
    return ExitDone;
}
