// The help texts and the manual page, all made from the command and option tables.
#include <cstdio>
#include <string>

#include "cli/cli.h"
#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/output.h"

namespace {

struct ExitRow {
    int status;
    int slot;
};
const ExitRow ExitRows[] = {
    {ExitDone, SlotCliExitDone},       {ExitFailed, SlotCliExitFailed},
    {ExitUsage, SlotCliExitUsage},     {ExitNoPhone, SlotCliExitNoPhone},
    {ExitRefused, SlotCliExitRefused}, {ExitInterrupted, SlotCliExitInterrupted},
};

const char* summaryOf(const CliCommand& command) {
    return cli_text(command.summary);
}

std::string optionSynopsis(const CliOption& option) {
    std::string text = option.shortName ? std::string(option.shortName) + ", " : "";
    text += option.name;
    if (option.value)
        text += std::string(" ") + option.value;
    return text;
}

std::string line(const std::string& left, int width, const char* right) {
    char text[1024];
    std::snprintf(text, sizeof text, "  %-*s %s\n", width, left.c_str(), right);
    return text;
}

// The options a command takes; every option for the general help (command nullptr).
std::string optionLines(const CliCommand* command) {
    std::string text = std::string(cli_text(SlotCliOptions)) + "\n";
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        if (command && option.commands && !cli_listHas(option.commands, command->name))
            continue;
        std::string right = cli_text(option.slot);
        if (!command && option.commands)
            right += " (" + std::string(option.commands) + ")";
        text += line(optionSynopsis(option), 20, right.c_str());
    }
    return text;
}

std::string exitLines() {
    std::string text = std::string(cli_text(SlotCliExitStatus)) + "\n";
    for (const ExitRow& row : ExitRows)
        text += line(std::to_string(row.status), 4, cli_text(row.slot));
    return text;
}

// roff: a leading dot or quote would be read as a request, backslashes and minus signs
// as escapes.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

} // namespace

std::string cli_helpText() {
    std::string text = std::string(cli_text(SlotCliUsage)) + " vantrel [OPTIONS] COMMAND [ARGS]\n" +
                       cli_text(SlotCliCommands) + "\n";
    for (int i = 0; i < CliCommandCount; ++i)
        text += line(CliCommands[i].usage, 32, summaryOf(CliCommands[i]));
    text += optionLines(nullptr);
    text += std::string(cli_text(SlotCliListLine)) + "\n";
    return text + exitLines();
}

std::string cli_commandHelp(const CliCommand& command) {
    std::string text = std::string(cli_text(SlotCliUsage)) + " vantrel [OPTIONS] " + command.usage +
                       "\n  " + summaryOf(command) + "\n";
    text += optionLines(&command);
    if (command.takesGroups)
        text += std::string(cli_text(SlotCliListLine)) + "\n";
    return text + exitLines();
}

std::string cli_manPage(const char* version) {
    std::string page =
        ".TH VANTREL 1 \"\" \"vantrel " + std::string(version) +
        "\" \"User Commands\"\n"
        ".SH NAME\nvantrel \\- flash and back up P2K phones in flash mode\n"
        ".SH SYNOPSIS\n.B vantrel\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR]\n"
        ".SH COMMANDS\n";
    for (int i = 0; i < CliCommandCount; ++i)
        page +=
            ".TP\n.B " + roff(CliCommands[i].usage) + "\n" + roff(summaryOf(CliCommands[i])) + "\n";
    page += ".SH OPTIONS\n";
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        std::string text = cli_text(option.slot);
        if (option.commands)
            text += " (" + std::string(option.commands) + ")";
        page += ".TP\n.B " + roff(optionSynopsis(option)) + "\n" + roff(text) + "\n";
    }
    page += ".PP\n" + roff(cli_text(SlotCliListLine)) + "\n.SH EXIT STATUS\n";
    for (const ExitRow& row : ExitRows)
        page += ".TP\n.B " + std::to_string(row.status) + "\n" + roff(cli_text(row.slot)) + "\n";
    page += ".SH FILES\n.TP\n.I /usr/share/vantrel\n"
            "Default.ldr and the language files LangEn.lng and LangIt.lng.\n"
            ".TP\n.I $XDG_DATA_HOME/vantrel\nA user's own Default.ldr.\n"
            ".TP\n.I $XDG_CONFIG_HOME/vantrel/settings\n"
            "Settings: lines InstallPath=, Language=, WriteSpeed=.\n"
            ".TP\n.I /lib/udev/rules.d/70-vantrel.rules\n"
            "Gives the group plugdev the phone in flash mode (22b8:1801).\n";
    return page;
}

int cmd_help(const CliOptions& options) {
    if (options.args.empty()) {
        output_text(stdout, cli_helpText());
        return ExitDone;
    }
    const CliCommand* command =
        options.args.size() == 1 ? cli_findCommand(options.args[0]) : nullptr;
    if (!command)
        return cli_usageError(options, SlotCliErrUnknownCommand, options.args[0]);
    output_text(stdout, cli_commandHelp(*command));
    return ExitDone;
}

namespace {

// Words of a shell script: what the option table and the command table hold.
std::string commandNames() {
    std::string names;
    for (int i = 0; i < CliCommandCount; ++i)
        names += std::string(i ? " " : "") + CliCommands[i].name;
    return names;
}

std::string optionNames(bool valued) {
    std::string names;
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        if (bool(option.value) != valued)
            continue;
        names += std::string(names.empty() ? "" : " ") + option.name;
        if (option.shortName)
            names += std::string(" ") + option.shortName;
    }
    return valued ? names + " --groups" : names;
}

// A description inside zsh's brackets and single quotes.
std::string zshText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '[' || c == ']')
            continue;
        if (c == '\'')
            out += "'\\''";
        else if (c == ':')
            out += " -";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string cli_bashCompletion() {
    std::string valued = optionNames(true);
    std::string valuedCase = valued;
    for (char& c : valuedCase)
        if (c == ' ')
            c = '|';
    return "# bash completion for vantrel\n"
           "_vantrel() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    case $prev in\n"
           "    --install-dir|--work-dir) COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
           "    --log|--language) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
           "    --block-size) COMPREPLY=($(compgen -W '8192 4096 1280' -- \"$cur\")); return ;;\n"
           "    " +
           valuedCase +
           ") return ;;\n"
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           optionNames(false) + " " + valued +
           "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local i command=\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case ${COMP_WORDS[i]} in\n"
           "        " +
           valuedCase +
           ") ((i++)) ;;\n"
           "        -*) ;;\n"
           "        *) command=${COMP_WORDS[i]}; break ;;\n"
           "        esac\n"
           "    done\n"
           "    if [[ -z $command || $command == help ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           commandNames() +
           "' -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -F _vantrel vantrel\n";
}

std::string cli_zshCompletion() {
    std::string script = "#compdef vantrel\n# zsh completion for vantrel\n_arguments -s \\\n";
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        std::string action;
        if (option.value) {
            std::string value = option.value;
            action = ":" + zshText(value) + ":" +
                     (value == "DIR"    ? "_files -/"
                      : value == "FILE" ? "_files"
                      : value == "LANG" ? "(en it)"
                      : value == "N"    ? "(8192 4096 1280)"
                                        : " ");
        }
        std::string described = "[" + zshText(cli_text(option.slot)) + "]" + action;
        // zsh expands {-q,--quiet} outside the quotes into both names.
        if (option.shortName)
            script += "    {" + std::string(option.shortName) + "," + option.name + "}'" +
                      described + "' \\\n";
        else
            script += "    '" + std::string(option.name) + described + "' \\\n";
    }
    script += "    '--groups[code groups]:LIST: ' \\\n    '1:command:((";
    for (int i = 0; i < CliCommandCount; ++i)
        script += std::string(i ? " " : "") + CliCommands[i].name + "\\:\"" +
                  zshText(cli_text(CliCommands[i].summary)) + "\"";
    return script + "))' \\\n    '*:file:_files'\n";
}
