/*
 * Joins the image files in the work folder for the selected code groups into one superfile named
 * by the single argument. It refuses to overwrite an existing file without --force and takes the
 * work folder's lock, which stays in scope until the function returns. It also refuses when every
 * selected image is present but all of them are empty. When sbf_build fails, it names the missing
 * inputs, the loader first and then each absent image, before the failure message. It prints the
 * output name and the group count on success.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/cli.h"
#include "jobs/work_folder.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "platform/platform.h"
#include "superfile/build.h"
#include "superfile/imageset.h"
#include "superfile/layout.h"
#include "app/app_state.h"
#include "app/ui_ops.h"

int cmd_build(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneOutput);
    const std::string& out = options.args[0];
    const CodeGroupSelection& selection = options.groups;
    int count = selection_count(&selection);
    // A typo must not cost the user the file it names (a backup, often).
    if (!options.force && file_exists(out.c_str())) {
        std::string text = std::string(cli_text(SlotOutputExists)) + " " + out;
        ui_showMessage(text.c_str(), cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    // The images must not change while they are joined.
    FolderLock lock;
    if (job_takeWorkFolder(appState.workDir, &lock) != 0)
        return ExitRefused;

    // A superfile whose groups are all empty would erase a phone and write nothing into it.
    uint64_t groupBytes = 0;
    // allThere turns false on the first absent image, and an absent file adds 0 through the error
    // code. For example, groups 1 and 2 with two empty files are refused here. If group 2's file
    // is missing, the build is attempted, and its failure path names that file.
    bool allThere = true;
    for (int n = 1; n < CodeGroupCount; ++n) {
        CodeGroup group;
        // Groups that are not selected, or that have no catalogue entry, add nothing; numbering
        // starts at 1.
        if (!selection_test(&selection, n) || catalogue_lookup(n, &group) != 0)
            continue;
        std::string image = imageset_imagePath(appState.workDir, group.start);
        allThere = allThere && file_isRegular(image.c_str());
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(image, error);
        groupBytes += error ? 0 : uint64_t(size);
    }
    if (allThere && groupBytes == 0) {
        std::string text = std::string(cli_text(SlotBuildNothing)) + " " + out;
        ui_showMessage(text.c_str(), cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    if (sbf_build(out, uint16_t(count), selection, appState.installPath, appState.workDir) != 0) {
        // Say which input is missing, where that is the cause.
        cli_checkLoader();
        for (int n = 1; n < CodeGroupCount; ++n) {
            CodeGroup group;
            if (!selection_test(&selection, n) || catalogue_lookup(n, &group) != 0)
                continue;
            std::string image = imageset_imagePath(appState.workDir, group.start);
            if (!file_isRegular(image.c_str()))
                output_line(stderr, std::string(cli_text(SlotCliMissing)) + " " + image);
        }
        std::string text = std::string(cli_text(SlotBuildFailed)) + " " + out;
        ui_showMessage(text.c_str(), cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    output_line(stdout, cli_format(SlotCliBuildDone, out, std::to_string(count)));
    return ExitDone;
}
