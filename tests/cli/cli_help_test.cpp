// Help, per-command help and the manual page come from the same tables.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include <filesystem>
#include <fstream>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_options.h"
#include "cli/udev_rule.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the built program through the shell and returns only its standard output, since standard
// error is not redirected. VANTREL_SETTINGS points at a path that does not exist and LANG=C is
// set, so neither a user's settings nor their locale changes the text. The program path is
// single-quoted, but args is added unquoted, so the shell splits it into words.
std::string output(const std::string& args) {
    std::string command = "VANTREL_SETTINGS=/nonexistent LANG=C '" VANTREL_PROGRAM "' " + args;
    // pclose is the deleter, so the pipe is closed when the function returns. If popen fails, the
    // pointer is null, the loop never runs and the result is an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    size_t n;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        text.append(buffer, n);
    return text;
}

// In the help, each command's usage line is indented by two spaces. In the manual page, each
// command name follows the roff bold request ".B ".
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
        // Roff writes a hyphen as "\-", so the manual page is searched for "--device" spelled
        // "\-\-device".
        std::string escaped;
        for (char c : name)
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(escaped), std::string::npos) << name;
    }
    for (int status :
         {ExitDone, ExitFailed, ExitUsage, ExitNoPhone, ExitRefused, ExitInterrupted}) {
        // In the help, an exit status starts its own line after a two-space indent and is followed
        // by a space. In the manual page, it stands alone on a ".B" line.
        EXPECT_NE(help.find("\n  " + std::to_string(status) + " "), std::string::npos) << status;
        EXPECT_NE(man.find(".B " + std::to_string(status) + "\n"), std::string::npos) << status;
    }
    // rfind(text, 0) == 0 is a starts-with test: the manual page must begin with its .TH header.
    EXPECT_EQ(man.rfind(".TH VANTREL 1", 0), 0u);
}

TEST(CliHelp, PerCommandHelpBothWays) {
    std::string one = output("help update");
    // Both spellings must produce byte-identical output.
    EXPECT_EQ(one, output("update --help"));
    EXPECT_NE(one.find("vantrel [OPTIONS] update FILE"), std::string::npos) << one;
    EXPECT_NE(one.find("--device"), std::string::npos);
    EXPECT_EQ(one.find("--json"), std::string::npos); // devices' own
    EXPECT_EQ(one.find("LIST:"), std::string::npos);  // update takes no groups
    std::string backup = output("help backup");
    EXPECT_NE(backup.find("LIST:"), std::string::npos);
    EXPECT_EQ(output("-V"), output("--version"));
    // The version line must start with the program name and a space.
    EXPECT_EQ(output("-V").rfind("vantrel ", 0), 0u);
}

// Each case shows how the name is taken from argv[0]. Directories split by '/' or '\' are dropped,
// and a trailing ".exe" is dropped in either case. The rest keeps its case, so "VANTREL-CLI.EXE"
// gives "VANTREL-CLI".
TEST(CliHelp, NamesItselfAsStarted) {
    struct Case {
        const char* argv0;
        const char* name;
    } cases[] = {
        {"vantrel", "vantrel"},
        {"/usr/bin/vantrel", "vantrel"},
        {"C:\\Program Files\\Vantrel\\vantrel-cli.exe", "vantrel-cli"},
        {"Z:\\tmp\\VANTREL-CLI.EXE", "VANTREL-CLI"},
        {"vantrel-cli", "vantrel-cli"},
    };
    for (const Case& c : cases) {
        cli_setProgramName(c.argv0);
        EXPECT_EQ(cli_programName(), c.name) << c.argv0;
    }
    cli_setProgramName("vantrel-cli.exe");
    // Once set, the name appears both in the usage line and in the hint inside each command's
    // help.
    EXPECT_EQ(cli_helpText().rfind("Usage: vantrel-cli [OPTIONS] COMMAND", 0), 0u)
        << cli_helpText();
    EXPECT_NE(cli_commandHelp(*cli_findCommand("update")).find("'vantrel-cli devices'"),
              std::string::npos);
    // The default name is restored so later tests in this process expect "vantrel" again.
    cli_setProgramName("vantrel");

    // The built program started under another name says that name in its hint.
    TempDir dir;
    std::string link = dir.str() + "/vantrel-cli";
    // Through the symlink, the real binary starts with an argv[0] that ends in "vantrel-cli".
    std::filesystem::create_symlink(VANTREL_PROGRAM, link);
    // 2>&1 merges standard error into the pipe, so the hint printed for the unknown command
    // "bogus" is captured.
    std::string command = "VANTREL_SETTINGS=/nonexistent LANG=C '" + link + "' bogus 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[4096];
    // A single read of at most 4096 bytes is enough for the short hint. When popen fails, n is 0
    // and the string is empty.
    size_t n = pipe ? std::fread(buffer, 1, sizeof buffer, pipe.get()) : 0;
    std::string said(buffer, n);
    EXPECT_NE(said.find("Try 'vantrel-cli --help'."), std::string::npos) << said;
}

TEST(CliHelp, AccessHintFitsTheInstalledRule) {
    TempDir dir;
    std::vector<std::string> folders = {dir.str() + "/etc", dir.str() + "/lib"};
    for (const std::string& folder : folders)
        std::filesystem::create_directories(folder);
    // No rule: the rule to create, with uaccess and plugdev.
    EXPECT_EQ(udev_findRule(folders), "");
    // An empty path stands for "no rule found". The hint then has two lines, and the second is the
    // rule text to create.
    std::vector<std::string> create = udev_accessHint("");
    ASSERT_EQ(create.size(), 2u);
    EXPECT_NE(create[1].find("TAG+=\"uaccess\""), std::string::npos) << create[1];
    EXPECT_NE(create[1].find("GROUP=\"plugdev\""), std::string::npos) << create[1];
    // Installed in the second folder: join plugdev or replug, and no rule to create.
    std::ofstream(folders[1] + "/70-vantrel.rules") << UdevRule << "\n";
    std::string installed = udev_findRule(folders);
    EXPECT_EQ(installed, folders[1] + "/70-vantrel.rules");
    std::vector<std::string> join = udev_accessHint(installed);
    ASSERT_EQ(join.size(), 1u);
    EXPECT_NE(join[0].find(installed), std::string::npos) << join[0];
    EXPECT_NE(join[0].find("plugdev"), std::string::npos) << join[0];
    // Once a rule is installed, the hint names its path and plugdev but does not repeat rule
    // content such as ATTR{ matches.
    EXPECT_EQ(join[0].find("ATTR{"), std::string::npos) << join[0];
    // A folder of that name is no rule.
    std::filesystem::create_directories(folders[0] + "/70-vantrel.rules");
    EXPECT_EQ(udev_findRule(folders), installed);
}

} // namespace
