#include "cli/folders.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/platform.h"

namespace fs = std::filesystem;

std::vector<std::string> folders_installCandidates(const std::string& installOption) {
    if (!installOption.empty())
        return {installOption};
    std::string setting;
    if (settings_read("InstallPath", &setting) == 0 && !setting.empty())
        return {setting};
    std::vector<std::string> candidates;
    std::string programDir = path_programDir();
#ifndef _WIN32
    fs::path packaged = (fs::path(programDir) / ".." / "share" / "vantrel").lexically_normal();
    candidates.push_back(packaged.string());
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome)
        candidates.push_back(path_join(dataHome, "vantrel"));
    else if (home && *home)
        candidates.push_back(path_join(home, ".local/share/vantrel"));
#endif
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
#ifndef _WIN32
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = path_join(tmp && *tmp ? tmp : "/tmp", "vantrel-XXXXXX");
    if (!mkdtemp(pattern.data()))
        return "";
    return pattern;
#else
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error)
        return "";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path dir = base / ("vantrel-" + std::to_string(random() % 1000000000u));
        if (fs::create_directory(dir, error))
            return dir.string();
    }
    return "";
#endif
}

void folders_removeWorkDir(const std::string& dir) {
    if (dir.empty())
        return;
    std::error_code error;
    fs::remove_all(dir, error);
}
