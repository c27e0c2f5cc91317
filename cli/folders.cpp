/*
 * Picks candidate installation folders in a fixed order, finds the first that holds a named file,
 * and makes and removes a private work folder.
 */
#include "cli/folders.h"

#include <filesystem>

#include "platform/platform.h"

namespace fs = std::filesystem;

std::vector<std::string> folders_installCandidates(const std::string& installOption) {
    // An explicit option, or else a nonempty InstallPath setting, is the only candidate; the
    // searched defaults apply only when neither is given.
    if (!installOption.empty())
        return {installOption};
    std::string setting;
    if (settings_read("InstallPath", &setting) == 0 && !setting.empty())
        return {setting};
    std::string programDir = path_programDir();
    std::vector<std::string> candidates = dir_packageData(programDir, "vantrel");
    candidates.push_back(programDir);
    return candidates;
}

std::string folders_find(const std::vector<std::string>& candidates, const std::string& name) {
    for (const std::string& dir : candidates)
        if (file_isRegular(path_join(dir, name).c_str()))
            return dir;
    return "";
}

std::string folders_makePrivateWorkDir() {
    return dir_makePrivateTemp("vantrel-");
}

void folders_removeWorkDir(const std::string& dir) {
    if (dir.empty())
        return;
    std::error_code error;
    // The error_code overload keeps a failed removal silent instead of throwing.
    fs::remove_all(dir, error);
}
