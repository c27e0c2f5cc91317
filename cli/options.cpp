/*
 * Parses the command line into CliOptions from one table of option rows. Each row gives a long and
 * short spelling, whether the option takes a value, the commands it belongs to and the setter that
 * checks and stores it. cli_parseOptions walks argv, records each option's long name in given and
 * calls the row's setter. A failure goes through fail, which stores the message slot and detail
 * for cli_usageError to print. cli_optionNotFor later checks given against the chosen command.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/cli.h"
#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "app/block_sizes.h"

namespace {

// A whole decimal number in [low, high]; 0 or -1.
int parseNumber(const std::string& text, long low, long high, int* out) {
    if (text.empty())
        return -1;
    char* end = nullptr;
    errno = 0;
    // strtol accepts leading blanks and a sign, so "+7" passes; the end check rejects trailing
    // text such as "7s", and errno catches overflow of long. *out is written only on success.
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

int fail(CliOptions* options, int slot, const std::string& detail = "") {
    options->errorSlot = slot;
    options->errorDetail = detail;
    return -1;
}

// "BUS:DEV" as two decimal numbers, the way 'vantrel devices' prints them.
bool isDeviceName(const std::string& text) {
    // Example: "3:12" passes; "3:" fails on the empty device part, and "1:2:3" fails because "2:3"
    // is not a whole number.
    size_t colon = text.find(':');
    int number;
    return colon != std::string::npos &&
           parseNumber(text.substr(0, colon), 0, 999999, &number) == 0 &&
           parseNumber(text.substr(colon + 1), 0, 999, &number) == 0;
}

// What the rows set.
template <bool CliOptions::*Field>
int setFlag(CliOptions* options, const char*, const std::string&) {
    options->*Field = true;
    return 0;
}

template <std::string CliOptions::*Field>
int setText(CliOptions* options, const char* name, const std::string& value) {
    // An empty value, as from --log=, is refused and names the option.
    if (value.empty())
        return fail(options, SlotCliErrNeedsValue, name);
    options->*Field = value;
    return 0;
}

int setBlockSize(CliOptions* options, const char*, const std::string& value) {
    // The number must be in range and also one blocksize_isAllowed accepts; either failure gives
    // the same message.
    if (parseNumber(value, 1, 1 << 20, &options->blockSize) != 0 ||
        !blocksize_isAllowed(options->blockSize))
        return fail(options, SlotCliErrBlockSize);
    return 0;
}

int setWait(CliOptions* options, const char*, const std::string& value) {
    if (parseNumber(value, -1, 86400, &options->waitSeconds) != 0)
        return fail(options, SlotCliErrWait);
    return 0;
}

int setDevice(CliOptions* options, const char*, const std::string& value) {
    if (!isDeviceName(value))
        return fail(options, SlotCliErrDevice);
    options->device = value;
    return 0;
}

int setGroups(CliOptions* options, const char*, const std::string& value) {
    if (cli_parseGroups(value, &options->groups) != 0)
        return fail(options, SlotCliErrGroups);
    options->groupsGiven = true;
    return 0;
}

} // namespace

// A row whose command list is nullptr is accepted with any command. Every other row must list the
// command's name, space-separated, as cli_optionNotFor checks.
const CliOption CliOptionTable[] = {
    {"--install-dir", nullptr, "DIR", SlotCliOptInstallDir, nullptr,
     setText<&CliOptions::installDir>},
    {"--work-dir", nullptr, "DIR", SlotCliOptWorkDir, nullptr, setText<&CliOptions::workDir>,
     "update backup split build"},
    {"--language", nullptr, "LANG", SlotCliOptLanguage, nullptr, setText<&CliOptions::language>},
    {"--block-size", nullptr, "N", SlotCliOptBlockSize, nullptr, setBlockSize, "update"},
    {"--wait", nullptr, "SECONDS", SlotCliOptWait, nullptr, setWait, "update backup"},
    {"--device", nullptr, "BUS:DEV", SlotCliOptDevice, "update backup monitor", setDevice},
    {"--json", nullptr, nullptr, SlotCliOptJson, "devices", setFlag<&CliOptions::json>},
    {"--once", nullptr, nullptr, SlotCliOptOnce, "monitor", setFlag<&CliOptions::once>},
    {"--force", nullptr, nullptr, SlotCliOptForce, "update backup build convert",
     setFlag<&CliOptions::force>},
    {"--no-verify", nullptr, nullptr, SlotCliOptNoVerify, "update", setFlag<&CliOptions::noVerify>},
    {"--quiet", "-q", nullptr, SlotCliOptQuiet, nullptr, setFlag<&CliOptions::quiet>},
    {"--verbose", "-v", nullptr, SlotCliOptVerbose, nullptr, setFlag<&CliOptions::verbose>},
    {"--log", nullptr, "FILE", SlotCliOptLog, nullptr, setText<&CliOptions::logFile>},
    {"--help", "-h", nullptr, SlotCliOptHelp, nullptr, setFlag<&CliOptions::help>},
    {"--version", "-V", nullptr, SlotCliOptVersion, nullptr, setFlag<&CliOptions::version>},
    // Last, as the completions list it after the others.
    {"--groups", nullptr, "LIST", SlotCliListLine, "backup build", setGroups},
};
// Derived from the array's size, so adding a row needs no change here.
const int CliOptionCount = sizeof CliOptionTable / sizeof CliOptionTable[0];

const CliOption* cli_findOption(const std::string& name) {
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        if (name == option.name || (option.shortName && name == option.shortName))
            return &option;
    }
    return nullptr;
}

// Matches whole words only: in "update backup", "back" is found inside backup, but the byte after
// it is neither a space nor the end, so the search moves on and returns false. A null list holds
// nothing.
bool cli_listHas(const char* list, const char* word) {
    if (!list)
        return false;
    size_t length = std::strlen(word);
    for (const char* at = list; (at = std::strstr(at, word)) != nullptr; at += length) {
        bool starts = at == list || at[-1] == ' ';
        bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

int cli_parseGroups(const std::string& list, CodeGroupSelection* selection) {
    // Cleared first, so on failure the selection holds only the groups before the bad item, and an
    // empty list succeeds with none selected.
    selection_clear(selection);
    size_t at = 0;
    while (at < list.size()) {
        size_t comma = list.find(',', at);
        std::string item =
            list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        int number;
        // An empty item, as in "1,,3" or after a leading comma, fails here. So does a number
        // outside 1..18 or one the catalogue has no row for.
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

int cli_parseOptions(int argc, char** argv, CliOptions* options) {
    // Every offered group starts selected, so a run without --groups covers them all; --groups
    // replaces this selection.
    selectAllOffered(&options->groups);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" and everything after "--" count as words: the first becomes the command, the
        // rest its arguments.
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
        // The build's own: the manual page and the completions, from the tables.
        if (arg == "--help-man" || arg == "--help-bash" || arg == "--help-zsh") {
            // Drops the seven characters of "--help-", leaving man, bash or zsh.
            options->buildFile = arg.substr(7);
            continue;
        }
        // Short flags may be bundled: -qv is -q -v.
        if (arg[1] != '-' && arg.size() > 2) {
            for (size_t k = 1; k < arg.size(); ++k) {
                const CliOption* flag = cli_findOption(std::string("-") + arg[k]);
                if (!flag || flag->value)
                    return fail(options, SlotCliErrUnknownOption, arg);
                options->given.push_back(flag->name);
                flag->set(options, flag->name, "");
            }
            continue;
        }
        // "--name VALUE" or "--name=VALUE".
        std::string name = arg, value;
        size_t equals = arg.find('=');
        // Only arguments starting with "--" split at '='; for any other, the whole argument is the
        // name.
        bool inlineValue = equals != std::string::npos && arg.rfind("--", 0) == 0;
        if (inlineValue) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        const CliOption* option = cli_findOption(name);
        if (!option)
            return fail(options, SlotCliErrUnknownOption, name);
        // The long name is recorded however the option was spelled, for cli_optionNotFor.
        options->given.push_back(option->name);
        if (!option->value) {
            if (inlineValue)
                return fail(options, SlotCliErrUnknownOption, arg);
        } else if (!inlineValue) {
            if (i + 1 >= argc)
                return fail(options, SlotCliErrNeedsValue, option->name);
            // The next word is taken as the value even if it starts with '-'.
            value = argv[++i];
        }
        if (option->set(options, option->name, value) != 0)
            return -1;
    }
    return 0;
}

const CliCommand* cli_findCommand(const std::string& name) {
    for (int i = 0; i < CliCommandCount; ++i)
        if (name == CliCommands[i].name)
            return &CliCommands[i];
    return nullptr;
}

std::string cli_optionNotFor(const CliOptions& options, const CliCommand& command) {
    for (const std::string& name : options.given) {
        const CliOption* option = cli_findOption(name);
        // Returns the long name of the first given option whose row lists commands without this
        // one.
        if (option && option->commands && !cli_listHas(option->commands, command.name))
            return name;
    }
    return "";
}

int cli_usageError(const CliOptions& options, int slot, const std::string& detail) {
    const std::string& name = cli_programName();
    std::string reason = cli_format(slot, name);
    if (!detail.empty())
        reason += " " + detail;
    // With a known command, the message names it and shows its usage line; otherwise it points to
    // the help. Both paths give ExitUsage.
    if (const CliCommand* command = cli_findCommand(options.command)) {
        output_line(stderr, name + " " + command->name + ": " + reason);
        output_line(stderr, std::string(cli_text(SlotCliUsage)) + " " + name + " [OPTIONS] " +
                                command->usage);
        return ExitUsage;
    }
    output_line(stderr, name + ": " + reason);
    output_line(stderr, cli_format(SlotCliTryHelp, name));
    return ExitUsage;
}
