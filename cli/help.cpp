// The help texts and the manual page, all made from the command and option tables.
#include <cstdio>
#include <string>

#include "app/block_sizes.h"
#include "cli/cli.h"
#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "cli/progress.h"

namespace {

// Pairs an exit status with the slot of its description text.
struct ExitRow {
    int status;
    int slot;
};
// The general help, each command's help and the manual page all list the exit statuses in this
// order.
const ExitRow ExitRows[] = {
    {ExitDone, SlotCliExitDone},       {ExitFailed, SlotCliExitFailed},
    {ExitUsage, SlotCliExitUsage},     {ExitNoPhone, SlotCliExitNoPhone},
    {ExitRefused, SlotCliExitRefused}, {ExitInterrupted, SlotCliExitInterrupted},
};

const char* summaryOf(const CliCommand& command) {
    return cli_text(command.summary);
}

// Whether the list line after the options says what the row means (--groups LIST).
bool describedByListLine(const CliOption& option) {
    return option.slot == SlotCliListLine;
}

// True when an option described by the list line names this command among its commands, so that
// command's help ends with the list line.
bool takesList(const CliCommand& command) {
    for (int i = 0; i < CliOptionCount; ++i)
        if (describedByListLine(CliOptionTable[i]) &&
            cli_listHas(CliOptionTable[i].commands, command.name))
            return true;
    return false;
}

// The short name comes first with a comma, and a value name follows after a space, e.g. "-q,
// --quiet" or "--groups LIST".
std::string optionSynopsis(const CliOption& option) {
    std::string text = option.shortName ? std::string(option.shortName) + ", " : "";
    text += option.name;
    if (option.value)
        text += std::string(" ") + option.value;
    return text;
}

// Help lines fit an 80-column console: a console breaks a line mid-word, not between words.
constexpr int HelpColumns = 80;

// The words of text from column `at` on, wrapped at HelpColumns; further lines start at
// column `indent`. A word longer than a line stays whole.
std::string wrapped(const std::string& text, int at, int indent) {
    std::string out;
    // Starts at `at` because the caller has already filled that many columns of the current line.
    int column = at;
    bool lineEmpty = true;
    size_t pos = 0;
    while (pos < text.size()) {
        // Words are split at single spaces; runs of spaces give empty words, which are skipped
        // below, so they collapse into one space.
        size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty())
            continue;
        int width = progress_width(word);
        // A break happens only after a word is already on the line, so a word wider than the line
        // still goes out whole; e.g. at column 75 a 5-wide word needs 75 + 1 + 5 = 81 > 80 and
        // moves to column indent.
        if (!lineEmpty && column + 1 + width > HelpColumns) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += width;
        lineEmpty = false;
    }
    // The result always ends with a newline, even when the text has no words.
    return out + "\n";
}

// "  LEFT  right", the right column from 2 + width + 1 on; a longer left stands alone on
// its line and the right column starts below it.
std::string line(const std::string& left, int width, const std::string& right) {
    // With width 20 the right column starts at 23, e.g. a 10-wide left gets 23 - 2 - 10 = 11
    // spaces after it.
    int column = 2 + width + 1;
    std::string text = "  " + left;
    int leftWidth = progress_width(left);
    // A left exactly width wide still fits, e.g. 20 wide with width 20 leaves one space before the
    // right column.
    if (leftWidth > width)
        text += "\n" + std::string(column, ' ');
    else
        text += std::string(column - 2 - leftWidth, ' ');
    return text + wrapped(right, column, column);
}

// The options a command uses; every option for the general help (command nullptr).
std::string optionLines(const CliCommand* command) {
    std::string text = std::string(cli_text(SlotCliOptions)) + "\n";
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        // When usedBy is set it replaces commands in deciding which command's help shows the
        // option; an option with neither shows in every command's help.
        const char* usedBy = option.usedBy ? option.usedBy : option.commands;
        // The list-line row never gets a table row; its text is printed after the options instead.
        if (describedByListLine(option) ||
            (command && usedBy && !cli_listHas(usedBy, command->name)))
            continue;
        // Option texts are formats filled with the program name.
        std::string right = cli_format(option.slot, cli_programName());
        // Rows every command takes say in their own words which commands use them.
        if (!command && option.commands)
            right += " (" + std::string(option.commands) + ")";
        // Synopses up to 20 columns wide share their line with the description, which starts at
        // column 23.
        text += line(optionSynopsis(option), 20, right);
    }
    return text;
}

// Statuses are at most 4 columns wide, so their descriptions start at column 7.
std::string exitLines() {
    std::string text = std::string(cli_text(SlotCliExitStatus)) + "\n";
    for (const ExitRow& row : ExitRows)
        text += line(std::to_string(row.status), 4, cli_text(row.slot));
    return text;
}

// roff: a leading dot or quote would be read as a request, backslashes and minus signs
// as escapes.
std::string roff(const std::string& text) {
    // E.g. "-v" becomes "\-v", and "a\b" becomes "a\eb".
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Checked after escaping: only a backslash or minus changes the first character, and neither
    // is a dot or quote, so a leading dot or quote is still the original's.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

} // namespace

// General help: the usage line, every command with its summary from column 35 (2 + 32 + 1), every
// option except the list-line row, then the list line and the exit statuses.
std::string cli_helpText() {
    const std::string& name = cli_programName();
    std::string text = std::string(cli_text(SlotCliUsage)) + " " + name +
                       " [OPTIONS] COMMAND [ARGS]\n" + cli_text(SlotCliCommands) + "\n";
    for (int i = 0; i < CliCommandCount; ++i)
        text += line(CliCommands[i].usage, 32, summaryOf(CliCommands[i]));
    text += optionLines(nullptr);
    // Printed where the skipped list-line option row would be, from column 0 with continuation
    // lines indented by 2.
    text += wrapped(cli_text(SlotCliListLine), 0, 2);
    return text + exitLines();
}

// Help for one command: its usage, its summary, only the options it uses, the list line when it
// takes a list, then the exit statuses.
std::string cli_commandHelp(const CliCommand& command) {
    std::string text = wrapped(std::string(cli_text(SlotCliUsage)) + " " + cli_programName() +
                                   " [OPTIONS] " + command.usage,
                               0, 2);
    // The two leading spaces are written here, so wrapped starts counting at column 2 and keeps
    // continuation lines at the same indent.
    text += "  " + wrapped(summaryOf(command), 2, 2);
    text += optionLines(&command);
    if (takesList(command))
        text += wrapped(cli_text(SlotCliListLine), 0, 2);
    return text + exitLines();
}

// Builds the manual page in roff: fixed description text, then one tagged paragraph per command,
// per option except the list-line row, and per exit status. The fixed environment, files, examples
// and see-also sections follow.
std::string cli_manPage(const char* version) {
    std::string page =
        ".TH VANTREL 1 \"\" \"vantrel " + std::string(version) +
        "\" \"User Commands\"\n"
        ".SH NAME\nvantrel \\- flash and back up P2K phones in flash mode\n"
        ".SH SYNOPSIS\n.B vantrel\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR]\n"
        ".SH DESCRIPTION\n"
        ".B vantrel\n"
        "talks to a P2K phone attached by USB while it runs its boot loader (flash mode, USB "
        "22b8:1801).\n"
        ".B update\n"
        "writes a superfile (.sbf) or an S\\-record file (.shx) into the phone: it checks the "
        "file, starts the RAM loader from it, erases, writes every code group, reads each "
        "group back to compare, and restarts the phone.\n"
        ".B backup\n"
        "uploads the RAM loader Default.ldr from the installation folder, reads the chosen "
        "code groups out of the phone and builds a superfile from them that\n"
        ".B update\n"
        "can write back.\n"
        ".PP\n"
        "The other commands work on flash files without a phone, or show the phones "
        "attached. Every text comes from the language file in use.\n"
        ".SH COMMANDS\n";
    // Usage and summary both pass through roff, so a minus in a usage like "--force" is printed as
    // a minus sign rather than read as a hyphen.
    for (int i = 0; i < CliCommandCount; ++i)
        page +=
            ".TP\n.B " + roff(CliCommands[i].usage) + "\n" + roff(summaryOf(CliCommands[i])) + "\n";
    page += ".SH OPTIONS\n";
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        if (describedByListLine(option))
            continue;
        // Unlike the help, option texts here are filled with the fixed name vantrel and always
        // show their usedBy or commands list when there is one.
        std::string text = cli_format(option.slot, "vantrel");
        const char* usedBy = option.usedBy ? option.usedBy : option.commands;
        if (usedBy)
            text += " (" + std::string(usedBy) + ")";
        page += ".TP\n.B " + roff(optionSynopsis(option)) + "\n" + roff(text) + "\n";
    }
    // The list line follows the options as a plain paragraph, in the same place the help prints
    // it.
    page += ".PP\n" + roff(cli_text(SlotCliListLine)) + "\n.SH EXIT STATUS\n";
    for (const ExitRow& row : ExitRows)
        page += ".TP\n.B " + std::to_string(row.status) + "\n" + roff(cli_text(row.slot)) + "\n";
    page += ".SH ENVIRONMENT\n"
            ".TP\n.B VANTREL_SETTINGS\n"
            "The settings file to use in place of the one under XDG_CONFIG_HOME.\n"
            ".TP\n.B XDG_CONFIG_HOME\n"
            "Holds vantrel/settings; default ~/.config.\n"
            ".TP\n.B XDG_DATA_HOME\n"
            "Holds vantrel/, a user's own Default.ldr; default ~/.local/share.\n"
            ".TP\n.B HOME\n"
            "The base of the two defaults above.\n"
            ".TP\n.BR LC_ALL \", \" LC_MESSAGES \", \" LANG\n"
            "The language when neither \\-\\-language nor the Language setting names one: it* "
            "speaks Italian, anything else English; a UTF\\-8 locale gets UTF\\-8 texts.\n"
            ".TP\n.B TMPDIR\n"
            "Where update and backup make their private work folder; default /tmp.\n"
            ".TP\n.B COLUMNS\n"
            "The width of the progress bar when the terminal does not tell it.\n"
            ".SH FILES\n"
            ".TP\n.I /usr/bin/vantrel\nThe program.\n"
            ".TP\n.I /usr/share/vantrel\n"
            "The language files LangEn.lng and LangIt.lng; Default.ldr may be put here too.\n"
            ".TP\n.I $XDG_DATA_HOME/vantrel/Default.ldr\nA user's own RAM loader.\n"
            ".TP\n.I $XDG_CONFIG_HOME/vantrel/settings\n"
            "Settings, one per line: InstallPath=DIR (the installation folder), Language=FILE "
            "(en, it, a language file or a path), WriteSpeed=N (" +
            blocksize_list(", ", " or ") +
            "), Verify=1 or 0 (read back after an update; default 1).\n"
            ".TP\n.I /usr/lib/udev/rules.d/70\\-vantrel.rules\n"
            "Gives the logged\\-in user (uaccess) and the group plugdev the phone in flash mode "
            "(22b8:1801).\n"
            ".TP\n.I /usr/share/bash\\-completion/completions/vantrel\n"
            ".TQ\n.I /usr/share/zsh/vendor\\-completions/_vantrel\n"
            "Completion for bash and zsh.\n"
            ".SH EXAMPLES\n"
            "List the phones in flash mode and whether they can be opened:\n"
            ".PP\n.RS\n.B vantrel devices\n.RE\n"
            ".PP\n"
            "Check a flash file, then write it into the phone:\n"
            ".PP\n.RS\n.B vantrel verify flash.sbf\n.br\n.B vantrel update flash.sbf\n.RE\n"
            ".PP\n"
            "Back up the firmware, the flex and the RSA signature:\n"
            ".PP\n.RS\n.B vantrel backup ~/phone.sbf \\-\\-groups 1,2,18\n.RE\n"
            ".PP\n"
            "Turn a superfile into an S\\-record file:\n"
            ".PP\n.RS\n.B vantrel convert flash.sbf flash.shx\n.RE\n"
            ".SH SEE ALSO\n"
            ".BR udev (7)\n";
    return page;
}

// With no arguments, prints the general help; with exactly one known command name, prints that
// command's help; anything else is a usage error.
int cmd_help(const CliOptions& options) {
    if (options.args.empty()) {
        output_text(stdout, cli_helpText());
        return ExitDone;
    }
    // Two or more arguments also leave command null, so the error names only the first argument.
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
    // Space-separated in table order, e.g. "update backup split ...".
    std::string names;
    for (int i = 0; i < CliCommandCount; ++i)
        names += std::string(i ? " " : "") + CliCommands[i].name;
    return names;
}

// Each option adds its long name, then its short name if it has one, all separated by spaces.
std::string optionNames(bool valued) {
    std::string names;
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        // Testing whether value is present splits the table into two sets, so each option lands in
        // exactly one of the valued and unvalued lists.
        if (bool(option.value) != valued)
            continue;
        names += std::string(names.empty() ? "" : " ") + option.name;
        if (option.shortName)
            names += std::string(" ") + option.shortName;
    }
    return names;
}

// A description inside zsh's brackets and single quotes.
std::string zshText(const std::string& text) {
    // Brackets are dropped because they would end the description. A quote becomes '\'' to close,
    // escape and reopen the single-quoted word. A colon becomes " -" because zsh reads colons as
    // field separators.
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

// The bash script is built from the tables. After a valued option it completes that option's
// argument, or nothing. After a dash it offers every option. Otherwise the first non-option word,
// skipping each valued option's argument, decides between command names and file names.
std::string cli_bashCompletion() {
    std::string valued = optionNames(true);
    std::string valuedCase = valued;
    // Joined with | so the names form one case pattern, e.g. "--log|--language|...".
    for (char& c : valuedCase)
        if (c == ' ')
            c = '|';
    // The arms for --install-dir, --work-dir, --log, --language and --block-size come before the
    // catch-all pattern of every valued option; bash's case takes the first matching arm, so these
    // get folder, file or size completion.
    return "# bash completion for vantrel\n"
           "# File and folder names as bash completes them: one word per name, spaces and all,\n"
           "# quoted on the line, a slash after a folder.\n"
           "_vantrel_names() {\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    mapfile -t COMPREPLY < <(compgen \"$1\" -- \"$cur\")\n"
           "}\n"
           "_vantrel() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    case $prev in\n"
           "    --install-dir|--work-dir) _vantrel_names -d; return ;;\n"
           "    --log|--language) _vantrel_names -f; return ;;\n"
           "    --block-size) COMPREPLY=($(compgen -W '" +
           blocksize_list(" ", " ") +
           "' -- \"$cur\")); return ;;\n"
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
           "        _vantrel_names -f\n"
           "    fi\n"
           "}\n"
           "complete -F _vantrel vantrel\n";
}

// Writes one _arguments spec per option: the description in brackets, plus a completer for options
// that take a value. Then comes the command as the first argument with its summaries, and files
// for every later argument.
std::string cli_zshCompletion() {
    std::string script = "#compdef vantrel\n# zsh completion for vantrel\n_arguments -s \\\n";
    for (int i = 0; i < CliOptionCount; ++i) {
        const CliOption& option = CliOptionTable[i];
        std::string action;
        if (option.value) {
            std::string value = option.value;
            // A colon inside the value's name is escaped, so BUS:DEV reads as it is.
            std::string shown;
            for (char c : value)
                shown += c == ':' ? std::string("\\:") : std::string(1, c);
            // DIR completes folders, FILE files, LANG the words en and it, and N the block sizes;
            // any other value name gets a blank action.
            action = ":" + shown + ":" +
                     (value == "DIR"    ? "_files -/"
                      : value == "FILE" ? "_files"
                      : value == "LANG" ? "(en it)"
                      : value == "N"    ? "(" + blocksize_list(" ", " ") + ")"
                                        : " ");
        }
        // The list-line row gets the fixed description "code groups" instead of its slot text.
        std::string about =
            describedByListLine(option) ? "code groups" : cli_format(option.slot, "vantrel");
        std::string described = "[" + zshText(about) + "]" + action;
        // zsh expands {-q,--quiet} outside the quotes into both names.
        if (option.shortName)
            script += "    {" + std::string(option.shortName) + "," + option.name + "}'" +
                      described + "' \\\n";
        else
            script += "    '" + std::string(option.name) + described + "' \\\n";
    }
    // Each command name is followed by its summary, passed through zshText, inside the (( )) list
    // of the first argument.
    script += "    '1:command:((";
    for (int i = 0; i < CliCommandCount; ++i)
        script += std::string(i ? " " : "") + CliCommands[i].name + "\\:\"" +
                  zshText(cli_text(CliCommands[i].summary)) + "\"";
    // '*:file:_files' completes file names for every argument after the command.
    return script + "))' \\\n    '*:file:_files'\n";
}
