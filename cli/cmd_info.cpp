/*
 * Prints what a superfile or SHX file holds without touching a phone. flashfile_info reads it; if
 * that fails, the split failure becomes a message and the status is ExitRefused. Otherwise it
 * prints a heading line with the image count, plus the record count for a superfile. Then come
 * column titles and one row per image: address, length, code group name and checksum. Superfiles
 * also get a column saying whether each image's descriptor matches. A closing note counts the
 * differing descriptors.
 */
#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "superfile/catalogue.h"
#include "superfile/info.h"
#include "superfile/layout.h"
#include "superfile/split.h"

namespace {
// The loader's address gets its own label. Otherwise, a negative catalogue index gives "-" and an
// entry without a label gives an empty name.
const char* groupName(uint32_t address) {
    if (address == LoaderAddress)
        return cli_text(SlotCliRamLoader);
    int number = catalogue_groupAt(address);
    if (number < 0)
        return "-";
    const char* label = CodeGroupCatalogue[number].label;
    return label ? label : "";
}
} // namespace

int cmd_info(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneFlashFile);
    const std::string& path = options.args[0];
    FlashFileInfo info;
    SplitFailure why = SplitOk;
    if (flashfile_info(path, &info, &why) != 0) {
        ui_showMessage(msg_splitFailureText(why, split_isShxName(path), path).c_str(),
                       cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    std::string count = std::to_string(info.images.size());
    if (info.shx)
        output_line(stdout, cli_format(SlotCliInfoShx, path, count));
    else
        output_line(stdout, cli_format(SlotCliInfoSuperfile, path, count,
                                       std::to_string(info.recordCount)));
    // The title widths match the row format below: "0x%08X" and "0x%04X" are 10 and 6 characters
    // wide, like the %-10s and %-6s titles. SHX files drop the descriptor column and its two-space
    // gap.
    output_line(stdout, output_format("%-10s %10s  %-22s %-6s%s%s", cli_text(SlotCliInfoAddress),
                                      cli_text(SlotCliInfoLength), cli_text(SlotCliInfoGroup),
                                      cli_text(SlotCliInfoCheck), info.shx ? "" : "  ",
                                      info.shx ? "" : cli_text(SlotCliInfoDescriptor)));
    int differing = 0;
    for (const ImageInfo& image : info.images) {
        const char* descriptor = "";
        if (!info.shx) {
            // Any descriptor state other than matches or differs shows as none.
            descriptor = image.descriptor == DescriptorMatches   ? cli_text(SlotCliInfoMatches)
                         : image.descriptor == DescriptorDiffers ? cli_text(SlotCliInfoDiffers)
                                                                 : cli_text(SlotCliInfoNone);
            differing += image.descriptor == DescriptorDiffers ? 1 : 0;
        }
        output_line(stdout,
                    output_format("0x%08X %10u  %-22s 0x%04X%s%s", unsigned(image.address),
                                  unsigned(image.length), groupName(image.address),
                                  unsigned(image.checksum), info.shx ? "" : "  ", descriptor));
    }
    // The note appears only when at least one descriptor differs.
    if (differing > 0)
        output_line(stdout, cli_format(SlotCliInfoDiffering, std::to_string(differing)));
    return ExitDone;
}
