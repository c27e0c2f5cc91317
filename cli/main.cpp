// vantrel: the command-line front end. Parses the options, loads the settings and runs
// one command from the table.
#include <cstdio>
#include <string>

#include "cli/cli.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "0"
#endif

int main(int argc, char** argv) {
    CliOptions options;
    std::string error;
    if (cli_parseOptions(argc, argv, &options, &error) != 0)
        return cli_usageError(options, error.c_str());
    if (options.help) {
        std::fputs(cli_helpText().c_str(), stdout);
        return ExitDone;
    }
    if (options.version) {
        std::printf("vantrel %s\n", VANTREL_VERSION);
        return ExitDone;
    }
    if (options.command.empty())
        return cli_usageError(options, "no command given");
    for (int i = 0; i < CliCommandCount; ++i) {
        const CliCommand& command = CliCommands[i];
        if (options.command != command.name)
            continue;
        if (options.groupsGiven && !command.takesGroups)
            return cli_usageError(options, "--groups does not apply to this command");
        cli_applySettings(options);
        int status = command.run(options);
        std::fflush(stdout);
        return status;
    }
    return cli_usageError(options, ("unknown command " + options.command).c_str());
}
