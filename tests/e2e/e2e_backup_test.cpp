#include <filesystem>

#include "superfile/catalogue.h"
#include "tests/e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t CodeGroupMemory = 0x10040000;
constexpr size_t CodeGroupMemorySize = 0x13F80000 - 0x10040000;

size_t readOutSize(const CodeGroup& g) {
    return (static_cast<size_t>(g.size) + 1023) / 1024 * 1024;
}

class E2eBackup : public E2eTest {};

TEST_F(E2eBackup, AllEightGroupsComeBackByteForByte) {
    seedPhone(CodeGroupMemory, pattern(CodeGroupMemorySize, 5));
    std::string out = root + "/backup.sbf";
    RunResult result = run({"backup", out});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE((result.out + result.err).find(text(SlotBackupDone)), std::string::npos);
    EXPECT_EQ(sentCount("POWER_DOWN"), 1);

    std::string splitDir = root + "/split";
    fs::create_directories(splitDir);
    workDir = splitDir;
    RunResult split = run({"split", out});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    for (int row = 0; row < OfferedRowCount; ++row) {
        CodeGroup g{};
        catalogue_lookup(OfferedGroups[row], &g);
        char name[16];
        std::snprintf(name, sizeof name, "%08X.smg", g.start);
        std::vector<uint8_t> image = readFile(splitDir + "/" + name);
        EXPECT_EQ(image.size(), readOutSize(g)) << name;
        EXPECT_TRUE(image == phoneMemory(g.start, readOutSize(g))) << name;
    }
}

TEST_F(E2eBackup, NoAnswerInTheThirdGroupLeavesNoSuperfileAndThePhoneOn) {
    // CG8 takes 256 READs and CG17 200, so READ 457 is the first of CG18.
    std::string out = root + "/backup.sbf";
    RunResult result = run({"backup", out, "--groups", "8,17,18"}, "silent 457 READ");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(sentCount("READ"), 457);
    EXPECT_EQ(sentCount("POWER_DOWN"), 0);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ((result.out + result.err).find(text(SlotBackupDone)), std::string::npos);
}

TEST_F(E2eBackup, GroupsListPicksTheGroupsAndBadListsAreUsageErrors) {
    RunResult none = run({"backup", root + "/none.sbf", "--groups", ""});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(sentCount("READ"), 0);
    EXPECT_EQ(sentCount("POWER_DOWN"), 1);

    for (const char* list : {"3", "0", "19", "1,x", "1;2", "1,,2", "-1", "1,2,"}) {
        RunResult bad = run({"backup", root + "/bad.sbf", "--groups", list});
        EXPECT_EQ(bad.exitCode, 2) << list;
        EXPECT_FALSE(fs::exists(root + "/bad.sbf"));
    }
}

} // namespace
