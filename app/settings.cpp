#include <cstdlib>

#include "app/app_state.h"
#include "app/block_sizes.h"
#include "platform/platform.h"

namespace {

std::string readSetting(const char* name, const std::string& missing) {
    std::string value;
    if (settings_read(name, &value) != 0)
        return missing;
    return value;
}

} // namespace

void app_loadSettings() {
    appState.moduleInstance = process_instance();
    std::string startDirectory = dir_current();

    // Missing values: the program's own folder, the Italian texts, the largest block size.
    // Kept whole: a job refuses a path that is too long rather than use a cut one.
    appState.installPath = readSetting("InstallPath", path_programDir());
    appState.workDir = appState.installPath;
    std::string language = readSetting("Language", DefaultLanguageFile);
    std::string languagePath = path_join(appState.installPath, language);
    std::string speed;
    appState.writeSpeed =
        settings_read("WriteSpeed", &speed) == 0 ? std::atoi(speed.c_str()) : DefaultBlockSize;
    // Reading back after writing is on unless switched off with "0".
    std::string verify;
    appState.verifyAfterWrite = settings_read("Verify", &verify) != 0 || verify != "0";

    // A folder (an empty Language value, say) is no language file.
    if (!file_isRegular(languagePath.c_str()))
        languagePath = path_join(startDirectory, DefaultLanguageFile);
    lang_load(languagePath.c_str());
}
