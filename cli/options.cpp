#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "cli/cli.h"
#include "platform/platform.h"

namespace {

const char* const OptionsHelp =
    "Options:\n"
    "  --install-dir DIR   installation folder (Default.ldr, language files); default from the "
    "settings\n"
    "  --work-dir DIR      folder for work files; default: the installation folder\n"
    "  --language FILE     language file in the installation folder\n"
    "  --block-size N      write block size: 8192, 4096 or 1280\n"
    "  --wait SECONDS      how long update and backup wait for a phone (default 30)\n"
    "  --force             update: write a file that failed its check (experts only)\n"
    "  --no-verify         update: do not read back what was written\n"
    "  --help, --version\n"
    "LIST: code-group numbers among 1,2,4,5,8,15,17,18, comma-separated; empty for none "
    "(default: all eight)\n"
    "Exit status: 0 done, 1 the job failed (its message was printed), 2 usage error\n";

// A whole decimal number in [low, high]; 0 or -1.
int parseNumber(const std::string& text, long low, long high, int* out) {
    if (text.empty())
        return -1;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return -1;
    *out = int(value);
    return 0;
}

void selectAllOffered(CodeGroupSelection* selection) {
    selection_clear(selection);
    for (int row = 0; row < OfferedRowCount; ++row)
        selection_set(selection, OfferedGroups[row]);
}

} // namespace

int cli_parseGroups(const std::string& list, CodeGroupSelection* selection) {
    selection_clear(selection);
    size_t at = 0;
    while (at < list.size()) {
        size_t comma = list.find(',', at);
        std::string item =
            list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        int number;
        if (parseNumber(item, 1, 18, &number) != 0 || catalogue_rowOfGroup(number) < 0)
            return -1;
        selection_set(selection, number);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
        if (at == list.size())
            return -1; // a trailing comma names nothing
    }
    return 0;
}

int cli_parseOptions(int argc, char** argv, CliOptions* options, std::string* error) {
    selectAllOffered(&options->groups);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (options->command.empty())
                options->command = arg;
            else
                options->args.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options->help = true;
            continue;
        }
        if (arg == "--version") {
            options->version = true;
            continue;
        }
        if (arg == "--force" || arg == "--no-verify") {
            (arg == "--force" ? options->force : options->noVerify) = true;
            continue;
        }
        // Every other option takes a value: "--name VALUE" or "--name=VALUE".
        std::string name = arg, value;
        size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        static const char* const valued[] = {"--install-dir", "--work-dir", "--language",
                                             "--block-size",  "--wait",     "--groups"};
        bool known = false;
        for (const char* option : valued)
            known = known || name == option;
        if (!known) {
            *error = "unknown option " + name;
            return -1;
        }
        if (equals == std::string::npos) {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return -1;
            }
            value = argv[++i];
        }
        if (name == "--install-dir" || name == "--work-dir" || name == "--language") {
            if (value.empty()) {
                *error = name + " needs a value";
                return -1;
            }
            (name == "--install-dir" ? options->installDir
             : name == "--work-dir"  ? options->workDir
                                     : options->language) = value;
        } else if (name == "--block-size") {
            if (parseNumber(value, 1, 1 << 20, &options->blockSize) != 0 ||
                (options->blockSize != 8192 && options->blockSize != 4096 &&
                 options->blockSize != 1280)) {
                *error = "--block-size must be 8192, 4096 or 1280";
                return -1;
            }
        } else if (name == "--wait") {
            if (parseNumber(value, 0, 86400, &options->waitSeconds) != 0) {
                *error = "--wait needs a number of seconds";
                return -1;
            }
        } else {
            if (cli_parseGroups(value, &options->groups) != 0) {
                *error = "--groups takes code-group numbers among 1,2,4,5,8,15,17,18";
                return -1;
            }
            options->groupsGiven = true;
        }
    }
    return 0;
}

void cli_applySettings(const CliOptions& options) {
    app_loadSettings();
    if (!options.installDir.empty()) {
        appState.installPath = options.installDir;
        appState.workDir = options.installDir;
    }
    if (!options.workDir.empty())
        appState.workDir = options.workDir;
    if (options.blockSize != 0)
        appState.writeSpeed = options.blockSize;
    appState.phoneWaitSeconds = options.waitSeconds;

    // A different folder or file means a different language file.
    if (!options.installDir.empty() || !options.language.empty()) {
        std::string language = options.language;
        if (language.empty() && settings_read("Language", &language) != 0)
            language = "LangIt.lng";
        std::string path = path_join(appState.installPath, language);
        if (lang_load(path.c_str()) != 0 && !options.language.empty())
            std::fprintf(stderr, "vantrel: cannot read the language file %s\n", path.c_str());
    }
}

std::string cli_helpText() {
    std::string text = "Usage: vantrel [OPTIONS] COMMAND [ARGS]\nCommands:\n";
    for (int i = 0; i < CliCommandCount; ++i) {
        char line[256];
        std::snprintf(line, sizeof line, "  %-32s %s\n", CliCommands[i].usage,
                      CliCommands[i].summary);
        text += line;
    }
    return text + OptionsHelp;
}

const char* cli_text(TextSlot slot, const char* fallback) {
    if (slot < 0 || slot >= TextSlotCount || appState.texts.slots[slot][0] == '\0')
        return fallback;
    return appState.texts.slots[slot];
}

int cli_usageError(const CliOptions& options, const char* reason) {
    for (int i = 0; i < CliCommandCount; ++i)
        if (options.command == CliCommands[i].name) {
            std::fprintf(stderr, "vantrel %s: %s\nUsage: vantrel [OPTIONS] %s\n",
                         options.command.c_str(), reason, CliCommands[i].usage);
            return ExitUsage;
        }
    std::fprintf(stderr, "vantrel: %s\nTry 'vantrel --help'.\n", reason);
    return ExitUsage;
}
