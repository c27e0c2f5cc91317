// The command-line program: its options, its command table and the shared helpers of
// the commands. Each command lives in a file of its own and has one row in the table.
#pragma once
#include <string>
#include <vector>

#include "app/text_slots.h"
#include "jobs/outcome.h"
#include "superfile/catalogue.h"

// What the program's exit status tells a script.
enum ExitStatus {
    ExitDone = 0,          // the job is done
    ExitFailed = 1,        // failed after the phone was touched; the message says its state
    ExitUsage = 2,         // the command line is wrong
    ExitNoPhone = 3,       // no phone in flash mode, or it cannot be opened
    ExitRefused = 4,       // the flash file or a work file was refused; nothing was sent
    ExitInterrupted = 130, // interrupted before the phone was taken
};

// The exit status that tells a script how a job ended.
int cli_exitStatus(const JobOutcome& outcome);

struct CliOptions {
    std::string command;
    std::vector<std::string> args; // the command's own arguments, in order
    std::string installDir;        // empty: from the settings, then the packaged folders
    std::string workDir;           // empty: a private temporary folder (jobs), "." otherwise
    std::string language;          // empty: from the settings, then the locale
    int blockSize = 0;             // 0: from the settings
    int waitSeconds = 30;          // -1: no limit
    bool groupsGiven = false;
    CodeGroupSelection groups{}; // all eight offered groups unless --groups says otherwise
    std::string device;          // "BUS:DEV", empty for any
    std::string logFile;
    bool json = false;
    bool once = false;
    bool quiet = false;
    bool verbose = false;
    bool force = false;    // update: write a file that failed its check; backup: replace the target
    bool noVerify = false; // update: do not read back what was written
    bool help = false;
    bool version = false;
    std::string buildFile;          // --help-man, -bash, -zsh: a file the build installs
    std::vector<std::string> given; // long names of the options given, in order
    int errorSlot = 0;              // a usage error found while parsing, or 0
    std::string errorDetail;        // what it is about (an option's name, say)
};

struct CliCommand {
    const char* name;
    int (*run)(const CliOptions& options); // an ExitStatus
    const char* usage;                     // synopsis, e.g. "build OUT.sbf [--groups LIST]"
    TextSlot summary;                      // one line for --help
};

extern const CliCommand CliCommands[];
extern const int CliCommandCount;

int cmd_split(const CliOptions& options);
int cmd_build(const CliOptions& options);
int cmd_info(const CliOptions& options);
int cmd_update(const CliOptions& options);
int cmd_backup(const CliOptions& options);
int cmd_monitor(const CliOptions& options);
int cmd_devices(const CliOptions& options);
int cmd_help(const CliOptions& options);
int cmd_verify(const CliOptions& options);
int cmd_convert(const CliOptions& options);

// The name the program was started as (argv[0] without folder and .exe); "vantrel" until set.
void cli_setProgramName(const char* argv0);
const std::string& cli_programName();

// Parses argv into options; 0, or -1 with the error in options->errorSlot/errorDetail.
int cli_parseOptions(int argc, char** argv, CliOptions* options);
// "1,2,18" or "" (none); 0, or -1 for a number that no row offers.
int cli_parseGroups(const std::string& list, CodeGroupSelection* selection);
// The command's row, or nullptr.
const CliCommand* cli_findCommand(const std::string& name);
// An option given that the command does not take, or "".
std::string cli_optionNotFor(const CliOptions& options, const CliCommand& command);
// Loads settings and language texts, then applies the folder and language options.
void cli_applySettings(const CliOptions& options);
// Folders searched for Default.ldr and the language files, in order.
const std::vector<std::string>& cli_installCandidates();
// Whether texts go out as UTF-8 (the language table has been converted).
bool cli_outputUtf8();
// Tells where Default.ldr was looked for when it is missing from the installation folder;
// true when it is there.
bool cli_checkLoader();

// The help texts made from the command table: all commands, or one command's.
std::string cli_helpText();
std::string cli_commandHelp(const CliCommand& command);
// The manual page (roff) and the shell completions made from the same tables.
std::string cli_manPage(const char* version);
std::string cli_bashCompletion();
std::string cli_zshCompletion();

// Prints a usage error (a slot and what it is about) for a command and returns ExitUsage.
int cli_usageError(const CliOptions& options, int slot, const std::string& detail = "");
