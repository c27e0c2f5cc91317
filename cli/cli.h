// The command-line program: its options, its command table and the shared helpers of
// the commands. Each command lives in a file of its own and has one row in the table.
#pragma once
#include <string>
#include <vector>

#include "app/text_slots.h"
#include "superfile/catalogue.h"
#include "superfile/split.h"

enum ExitStatus { ExitDone = 0, ExitFailed = 1, ExitUsage = 2 };

struct CliOptions {
    std::string command;
    std::vector<std::string> args; // the command's own arguments, in order
    std::string installDir;        // empty: from the settings
    std::string workDir;           // empty: the installation folder
    std::string language;          // empty: from the settings
    int blockSize = 0;             // 0: from the settings
    int waitSeconds = 30;
    bool groupsGiven = false;
    CodeGroupSelection groups{}; // all eight offered groups unless --groups says otherwise
    bool force = false;          // update: write a file that failed its check
    bool noVerify = false;       // update: do not read back what was written
    bool help = false;
    bool version = false;
};

struct CliCommand {
    const char* name;
    int (*run)(const CliOptions& options); // an ExitStatus
    const char* usage;                     // synopsis, e.g. "build OUT.sbf [--groups LIST]"
    const char* summary;                   // one line for --help
    bool takesGroups;                      // accepts --groups
};

extern const CliCommand CliCommands[];
extern const int CliCommandCount;

int cmd_split(const CliOptions& options);
int cmd_build(const CliOptions& options);
int cmd_info(const CliOptions& options);
int cmd_update(const CliOptions& options);
int cmd_backup(const CliOptions& options);
int cmd_monitor(const CliOptions& options);
int cmd_verify(const CliOptions& options);
int cmd_convert(const CliOptions& options);

// Parses argv into options; 0, or -1 with a one-line reason in *error.
int cli_parseOptions(int argc, char** argv, CliOptions* options, std::string* error);
// "1,2,18" or "" (none); 0, or -1 for a number that no row offers.
int cli_parseGroups(const std::string& list, CodeGroupSelection* selection);
// Loads settings and language texts, then applies the folder and language options.
void cli_applySettings(const CliOptions& options);
// The help text made from the command table.
std::string cli_helpText();

// A language text, or the English fallback when the loaded table leaves the slot empty.
const char* cli_text(TextSlot slot, const char* fallback);
// The message for a flash file that could not be split or read, naming the path.
std::string cli_splitFailureText(SplitFailure why, bool shx, const std::string& path);
// Prints a usage error for a command and returns ExitUsage.
int cli_usageError(const CliOptions& options, const char* reason);
