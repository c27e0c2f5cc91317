// Help, per-command help and the manual page come from the same tables.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/cli.h"
#include "cli/cli_options.h"

namespace {

std::string output(const std::string& args) {
    std::string command = "VANTREL_SETTINGS=/nonexistent LANG=C '" VANTREL_PROGRAM "' " + args;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    size_t n;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        text.append(buffer, n);
    return text;
}

TEST(CliHelp, HelpAndManualPageNameEveryCommandOptionAndStatus) {
    std::string help = output("--help");
    std::string man = output("--help-man");
    for (int i = 0; i < CliCommandCount; ++i) {
        EXPECT_NE(help.find(std::string("  ") + CliCommands[i].usage), std::string::npos)
            << CliCommands[i].name;
        EXPECT_NE(man.find(std::string(".B ") + CliCommands[i].name), std::string::npos)
            << CliCommands[i].name;
    }
    for (int i = 0; i < CliOptionCount; ++i) {
        std::string name = CliOptionTable[i].name;
        EXPECT_NE(help.find(name), std::string::npos) << name;
        std::string escaped;
        for (char c : name)
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(escaped), std::string::npos) << name;
    }
    for (int status :
         {ExitDone, ExitFailed, ExitUsage, ExitNoPhone, ExitRefused, ExitInterrupted}) {
        EXPECT_NE(help.find("\n  " + std::to_string(status) + " "), std::string::npos) << status;
        EXPECT_NE(man.find(".B " + std::to_string(status) + "\n"), std::string::npos) << status;
    }
    EXPECT_EQ(man.rfind(".TH VANTREL 1", 0), 0u);
}

TEST(CliHelp, PerCommandHelpBothWays) {
    std::string one = output("help update");
    EXPECT_EQ(one, output("update --help"));
    EXPECT_NE(one.find("vantrel [OPTIONS] update FILE"), std::string::npos) << one;
    EXPECT_NE(one.find("--device"), std::string::npos);
    EXPECT_EQ(one.find("--json"), std::string::npos); // devices' own
    EXPECT_EQ(one.find("LIST:"), std::string::npos);  // update takes no groups
    std::string backup = output("help backup");
    EXPECT_NE(backup.find("LIST:"), std::string::npos);
    EXPECT_EQ(output("-V"), output("--version"));
    EXPECT_EQ(output("-V").rfind("vantrel ", 0), 0u);
}

} // namespace
