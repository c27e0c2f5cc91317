// Each option's spelling lands in its own field of the parsed options, and nowhere else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_options.h"

namespace {

// The program name is added as argv[0], and argv points into the strings' own buffers. Because
// words is taken by value, those buffers outlive the parse. argv has no terminating null pointer,
// so only its count is passed.
CliOptions parse(std::vector<std::string> words) {
    words.insert(words.begin(), "vantrel");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    CliOptions options;
    cli_parseOptions(int(argv.size()), argv.data(), &options);
    return options;
}

// The flags that are set, in a fixed order, so that one row setting another's is seen.
std::string flagsOf(const CliOptions& o) {
    // The set flags are joined with single spaces. The result is empty when no flag is set.
    std::string text;
    const std::pair<bool, const char*> flags[] = {
        {o.json, "json"},       {o.once, "once"},       {o.quiet, "quiet"},
        {o.verbose, "verbose"}, {o.force, "force"},     {o.noVerify, "no-verify"},
        {o.help, "help"},       {o.version, "version"}, {o.groupsGiven, "groups"},
    };
    for (const auto& flag : flags)
        if (flag.first)
            text += std::string(text.empty() ? "" : " ") + flag.second;
    return text;
}

// The values other than the flags, in one line.
std::string valuesOf(const CliOptions& o) {
    // Groups are listed in OfferedGroups order, each followed by a comma, whatever order they were
    // given in. So "18,1" gives "1,18,", and the default is all eight groups.
    std::string groups;
    for (int row = 0; row < OfferedRowCount; ++row)
        if (selection_test(&o.groups, OfferedGroups[row]))
            groups += std::to_string(OfferedGroups[row]) + ",";
    return "install=" + o.installDir + " work=" + o.workDir + " lang=" + o.language +
           " log=" + o.logFile + " block=" + std::to_string(o.blockSize) +
           " wait=" + std::to_string(o.waitSeconds) + " device=" + o.device + " groups=" + groups;
}

// These are the values of a parse that sets no value option, which is what the flag-only rows
// expect.
const std::string Defaults = "install= work= lang= log= block=0 wait=30 device= "
                             "groups=1,2,4,5,8,15,17,18,";

} // namespace

TEST(CliOptions, EachSpellingSetsItsOwnField) {
    struct Case {
        std::vector<std::string> words;
        std::string flags;
        std::string values;
    } cases[] = {
        {{"--install-dir", "/a"}, "", "install=/a work= lang= log= block=0 wait=30 device= "},
        {{"--work-dir=/b"}, "", "install= work=/b lang= log= block=0 wait=30 device= "},
        {{"--language", "it"}, "", "install= work= lang=it log= block=0 wait=30 device= "},
        {{"--log", "run.txt"}, "", "install= work= lang= log=run.txt block=0 wait=30 device= "},
        {{"--block-size", "4096"}, "", "install= work= lang= log= block=4096 wait=30 device= "},
        {{"--block-size=1280"}, "", "install= work= lang= log= block=1280 wait=30 device= "},
        {{"--wait=-1"}, "", "install= work= lang= log= block=0 wait=-1 device= "},
        {{"--device", "3:7"}, "", "install= work= lang= log= block=0 wait=30 device=3:7 "},
        {{"--json"}, "json", ""},
        {{"--once"}, "once", ""},
        {{"-q"}, "quiet", ""},
        {{"--verbose"}, "verbose", ""},
        {{"-qv"}, "quiet verbose", ""},
        {{"--force"}, "force", ""},
        {{"--no-verify"}, "no-verify", ""},
        {{"-h"}, "help", ""},
        {{"-V"}, "version", ""},
        {{"--groups", "18,1"}, "groups", "groups=1,18,"},
        {{"--groups="}, "groups", "groups="},
    };
    // A row is compared in one of three ways. A "groups=" row checks only the groups tail. Any
    // other non-empty row gets the default groups appended. An empty row must match Defaults
    // exactly.
    for (const Case& c : cases) {
        std::string spelled = c.words[0];
        CliOptions options = parse(c.words);
        EXPECT_EQ(options.errorSlot, 0) << spelled << " " << options.errorDetail;
        EXPECT_EQ(flagsOf(options), c.flags) << spelled;
        std::string values = valuesOf(options);
        if (c.values.rfind("groups=", 0) == 0)
            EXPECT_EQ(values.substr(values.find(" groups=") + 1), c.values) << spelled;
        else if (!c.values.empty())
            EXPECT_EQ(values, c.values + "groups=1,2,4,5,8,15,17,18,") << spelled;
        else
            EXPECT_EQ(values, Defaults) << spelled;
    }
}

// For a missing value, errorDetail holds the option name. For an unknown option, it holds the
// word. "--bogus=1" is reported as its name only, while "--json=1" keeps its "=1" because --json
// exists but takes no value.
TEST(CliOptions, RefusalsNameTheirError) {
    struct Case {
        std::vector<std::string> words;
        int slot;
        std::string detail;
    } cases[] = {
        {{"--block-size", "1000"}, SlotCliErrBlockSize, ""},
        {{"--wait", "soon"}, SlotCliErrWait, ""},
        {{"--device", "1-2"}, SlotCliErrDevice, ""},
        {{"--groups", "3"}, SlotCliErrGroups, ""},
        {{"--groups", "1,"}, SlotCliErrGroups, ""},
        {{"--groups"}, SlotCliErrNeedsValue, "--groups"},
        {{"--install-dir="}, SlotCliErrNeedsValue, "--install-dir"},
        {{"--json=1"}, SlotCliErrUnknownOption, "--json=1"},
        {{"-qx"}, SlotCliErrUnknownOption, "-qx"},
        {{"--bogus=1"}, SlotCliErrUnknownOption, "--bogus"},
    };
    for (const Case& c : cases) {
        CliOptions options = parse(c.words);
        EXPECT_EQ(options.errorSlot, c.slot) << c.words[0];
        EXPECT_EQ(options.errorDetail, c.detail) << c.words[0];
    }
}

// cli_optionNotFor returns the name of a given option that the command does not read, or "" when
// every given option fits. Of the commands tried, only backup and build accept --groups.
TEST(CliOptions, GroupsGoOnlyWithTheCommandsThatReadThem) {
    for (const char* command : {"backup", "build"})
        EXPECT_EQ(cli_optionNotFor(parse({"--groups", "1"}), *cli_findCommand(command)), "")
            << command;
    for (const char* command : {"update", "info", "split", "monitor"})
        EXPECT_EQ(cli_optionNotFor(parse({"--groups", "1"}), *cli_findCommand(command)), "--groups")
            << command;
}
