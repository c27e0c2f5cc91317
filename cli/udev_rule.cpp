#include "cli/udev_rule.h"

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "platform/platform.h"

const std::vector<std::string>& udev_ruleFolders() {
    static const std::vector<std::string> folders = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                                     "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
    return folders;
}

std::string udev_findRule(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::string path = path_join(folder, UdevRuleFileName);
        if (file_isRegular(path.c_str()))
            return path;
    }
    return "";
}

std::vector<std::string> udev_accessHint(const std::string& installedRule) {
    // A rule already in place does its part once the user is in plugdev (after a new
    // login) or, through uaccess, once the phone is plugged in again.
    if (!installedRule.empty())
        return {cli_format(SlotCliAccessHintInstalled, installedRule)};
    return {cli_text(SlotCliAccessHint), std::string("  ") + UdevRule};
}
