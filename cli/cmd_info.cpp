#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "superfile/catalogue.h"
#include "superfile/info.h"
#include "superfile/layout.h"
#include "superfile/split.h"

namespace {
const char* groupName(uint32_t address) {
    if (address == LoaderAddress)
        return "RAM loader";
    for (int n = 1; n < CodeGroupCount; ++n) {
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (group.size != 0 && group.start == address)
            return group.label ? group.label : "";
    }
    return "-";
}
} // namespace

int cmd_info(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, "give one flash file");
    const std::string& path = options.args[0];
    FlashFileInfo info;
    SplitFailure why = SplitOk;
    if (flashfile_info(path, &info, &why) != 0) {
        ui_showMessage(cli_splitFailureText(why, split_isShxName(path), path).c_str(),
                       cli_text(SlotErrorCaption, "Error"), MessageError);
        return ExitFailed;
    }
    if (info.shx)
        std::printf("%s: SHX file, %zu images\n", path.c_str(), info.images.size());
    else
        std::printf("%s: superfile, %zu records (header says %u)\n", path.c_str(),
                    info.images.size(), unsigned(info.recordCount));
    std::printf("%-10s %10s  %-22s %-6s%s\n", "address", "length", "code group", "check",
                info.shx ? "" : "  descriptor");
    int differing = 0;
    for (const ImageInfo& image : info.images) {
        const char* descriptor = "";
        if (!info.shx) {
            descriptor = image.descriptor == DescriptorMatches   ? "  matches"
                         : image.descriptor == DescriptorDiffers ? "  DIFFERS"
                                                                 : "  none";
            differing += image.descriptor == DescriptorDiffers ? 1 : 0;
        }
        std::printf("0x%08X %10u  %-22s 0x%04X%s\n", unsigned(image.address),
                    unsigned(image.length), groupName(image.address), unsigned(image.checksum),
                    descriptor);
    }
    if (differing > 0)
        std::printf("%i descriptor check values differ from their records\n", differing);
    return ExitDone;
}
