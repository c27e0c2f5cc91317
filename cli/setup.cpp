// Start-up of a run: the settings, the installation folder and the language texts.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "cli/folders.h"
#include "cli/language.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "superfile/layout.h"
#include "app/app_state.h"

namespace {

std::vector<std::string> candidates;
bool utf8Output = false;

// Window texts that tell the user to use a control; the command line says it its own way.
const struct {
    int windowSlot;
    int cliSlot;
} CommandLineWording[] = {
    {SlotBackupNoFile, SlotCliNoTarget},     {SlotUpdateNoFile, SlotCliNoFile},
    {SlotUsbMissing, SlotCliUsbMissing},     {SlotPhoneNotOpened, SlotCliPhoneNotOpened},
    {SlotBadBlockSize, SlotCliBadBlockSize},
};

void useCommandLineWording() {
    for (const auto& pair : CommandLineWording)
        std::snprintf(appState.texts.slots[pair.windowSlot], TextSlotSize, "%s",
                      cli_format(pair.cliSlot, cli_programName()).c_str());
}

// Loads the language file; "" when loaded, else the path tried.
std::string loadLanguage(const CliOptions& options) {
    std::string setting;
    if (options.language.empty())
        settings_read("Language", &setting);
    std::string name = language_fileFor(options.language, setting, language_localeName());
    std::string path = name;
    if (!language_isPath(name)) {
        std::string dir = folders_find(candidates, name);
        path = path_join(dir.empty() ? candidates.front() : dir, name);
    }
    std::memset(&appState.texts, 0, sizeof appState.texts);
    return lang_load(path.c_str()) == 0 ? "" : path;
}

} // namespace

void cli_applySettings(const CliOptions& options) {
    // The window program's start-up reads the settings store and the write speed.
    app_loadSettings();
    candidates = folders_installCandidates(options.installDir);
    std::string withLoader = folders_find(candidates, LoaderFileName);
    appState.installPath = withLoader.empty() ? candidates.front() : withLoader;
    // Made by the command that works in it, when it takes it (job_takeWorkFolder).
    appState.workDir = options.workDir.empty() ? "." : options.workDir;
    if (options.blockSize != 0)
        appState.writeSpeed = options.blockSize;
    appState.phoneWaitSeconds = options.waitSeconds;

    std::string unread = options.buildFile.empty() ? loadLanguage(options) : "";
    // The installed files are English, whatever the build machine's locale.
    if (!options.buildFile.empty())
        std::memset(&appState.texts, 0, sizeof appState.texts);
    utf8Output = console_useUtf8();
    if (utf8Output)
        language_tableToUtf8(&appState.texts);
    useCommandLineWording();
    // Only a language asked for by name is worth a word; the defaults fall back quietly.
    if (!unread.empty() && !options.language.empty())
        output_line(stderr, cli_programName() + ": " + cli_text(SlotCliErrLanguage) + " " + unread);
}

bool cli_outputUtf8() {
    return utf8Output;
}

const std::vector<std::string>& cli_installCandidates() {
    return candidates;
}

bool cli_checkLoader() {
    if (file_isRegular(path_join(appState.installPath, LoaderFileName).c_str()))
        return true;
    output_line(stderr, cli_programName() + ": " + cli_text(SlotCliLoaderLookedIn));
    for (const std::string& dir : candidates)
        output_line(stderr, "  " + dir);
    return false;
}
