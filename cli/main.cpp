// vantrel: the command-line front end. Parses the options, loads the settings and the
// language, and runs one command from the table.
#include <cstdio>
#include <string>

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/terminal_size.h"
#include "cli/terminal_ui.h"
#include "cli/wire_log.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "0"
#endif

namespace {

// -q, -v and --log: where the run's lines go. 0, or an exit status.
int setUpOutput(const CliOptions& options, int argc, char** argv) {
    progress_configure(terminal_isTerminal(), options.quiet);
    terminal_setQuiet(options.quiet);
    if (!options.logFile.empty()) {
        if (output_openLog(options.logFile) != 0) {
            std::fprintf(stderr, "%s: %s %s\n", cli_programName().c_str(),
                         cli_text(SlotCliLogUnwritable), options.logFile.c_str());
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
        std::fputs(options.buildFile == "man"    ? cli_manPage(VANTREL_VERSION).c_str()
                   : options.buildFile == "bash" ? cli_bashCompletion().c_str()
                                                 : cli_zshCompletion().c_str(),
                   stdout);
        return ExitDone;
    }
    if (options.version) {
        std::printf("vantrel %s\n", VANTREL_VERSION);
        return ExitDone;
    }
    const CliCommand* command = cli_findCommand(options.command);
    if (options.help) {
        std::fputs(command ? cli_commandHelp(*command).c_str() : cli_helpText().c_str(), stdout);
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
