// vantrel: the command-line front end. Parses the options, loads the settings and the
// language, and runs one command from the table.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/terminal_ui.h"
#include "cli/wire_log.h"
#include "platform/console.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "0"
#endif

namespace {

// Whether two paths name one file, existing or not.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error) && !error)
        return true;
    std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    if (error)
        return false;
    std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    return !error && first == second;
}

// -q, -v and --log: where the run's lines go. 0, or an exit status.
int setUpOutput(const CliOptions& options, int argc, char** argv) {
    progress_configure(console_isTerminal(false), options.quiet);
    terminal_setQuiet(options.quiet);
    // A log written into the flash file or the backup would destroy what the run works on.
    for (const std::string& file : options.args)
        if (!options.logFile.empty() && sameFile(file, options.logFile))
            return cli_usageError(options, SlotCliErrLogIsJobFile, options.logFile);
    if (!options.logFile.empty()) {
        if (output_openLog(options.logFile) != 0) {
            output_line(stderr, cli_programName() + ": " + cli_text(SlotCliLogUnwritable) + " " +
                                    options.logFile);
            return ExitRefused;
        }
        std::string command = cli_programName() + " " VANTREL_VERSION ":";
        for (int i = 1; i < argc; ++i)
            command += std::string(" ") + argv[i];
        output_logOnly(command);
    }
    if (options.verbose || !options.logFile.empty())
        wire_start(options.verbose);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    cli_setProgramName(argc > 0 ? argv[0] : nullptr);
    CliOptions options;
    int parsed = cli_parseOptions(argc, argv, &options);
    // The language is known before anything is said, so every line speaks it.
    cli_applySettings(options);
    if (parsed != 0)
        return cli_usageError(options, options.errorSlot, options.errorDetail);
    if (!options.buildFile.empty()) {
        output_text(stdout, options.buildFile == "man"    ? cli_manPage(VANTREL_VERSION)
                            : options.buildFile == "bash" ? cli_bashCompletion()
                                                          : cli_zshCompletion());
        return ExitDone;
    }
    if (options.version) {
        output_line(stdout, "vantrel " VANTREL_VERSION);
        return ExitDone;
    }
    const CliCommand* command = cli_findCommand(options.command);
    if (options.help) {
        output_text(stdout, command ? cli_commandHelp(*command) : cli_helpText());
        return ExitDone;
    }
    if (options.command.empty())
        return cli_usageError(options, SlotCliErrNoCommand);
    if (!command)
        return cli_usageError(options, SlotCliErrUnknownCommand, options.command);
    std::string misplaced = cli_optionNotFor(options, *command);
    if (!misplaced.empty())
        return cli_usageError(options, SlotCliErrNotForCommand, misplaced);
    int status = setUpOutput(options, argc, argv);
    if (status != 0)
        return status;
    status = command->run(options);
    std::fflush(stdout);
    output_closeLog();
    return status;
}
