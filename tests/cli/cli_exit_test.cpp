// Exit status of the command-line program: 0 done, 2 usage error, 4 a file refused
// (nothing is ever sent by these commands).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace {
// Runs the program through the shell from inside the temporary folder, with its own settings file
// and installation folder, and discards all output. Args are pasted in unquoted, so the shell
// splits them and handles quoting such as '' itself.
int runVantrel(const TempDir& dir, const std::string& args) {
    // A settings file of its own, so the user's settings play no part.
    std::string command = "cd '" + dir.str() + "' && VANTREL_SETTINGS='" + dir.file("settings") +
                          "' '" VANTREL_PROGRAM "' --install-dir '" + dir.str() + "' " + args +
                          " >/dev/null 2>&1";
    // std::system returns a wait status; a run ended by a signal, or one the shell could not
    // start, gives -1 so it never matches an expected status.
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

// The only file in the folder is the non-superfile text written below, besides settings; so absent
// names, unreadable input and the missing Default.ldr all reach the file checks and must give 4,
// while malformed command lines give 2 before any file is opened.
TEST(CliExit, StatusTellsUsageErrorsFromFailures) {
    struct Case {
        const char* args;
        int status;
    } cases[] = {
        {"--help", 0},
        {"--version", 0},
        {"", 2},
        {"flash", 2},
        {"--bogus info x.sbf", 2},
        {"split", 2},
        {"split a.sbf b.sbf", 2},
        {"info", 2},
        {"build", 2},
        {"build out.sbf --groups 3", 2},
        {"build out.sbf --groups 1,,2", 2},
        {"info x.sbf --groups 1", 2},
        {"--block-size 1000 split x.sbf", 2},
        {"--wait soon split x.sbf", 2},
        {"--work-dir", 2},
        {"split absent.sbf", 4},
        {"split absent.shx", 4},
        {"split not-a-superfile.sbf", 4},
        {"info not-a-superfile.sbf", 4},
        {"build out.sbf", 4}, // no Default.ldr in the installation folder
        {"build out.sbf --groups ''", 4},
        {"-V", 0},
        {"help", 0},
        {"help update", 0},
        {"update --help", 0},
        {"help bogus", 2},
        {"devices --once", 2}, // an option of another command
        {"info x.sbf --json", 2},
        {"--device 1-2 update x.sbf", 2},
        {"--wait -2 update x.sbf", 2},
        {"--quiet=yes info x.sbf", 2}, // a flag takes no value
        {"-qV", 0},                    // short flags bundled
        {"-qx info x.sbf", 2},
        {"-qh info", 0},
        {"update absent.sbf", 4}, // refused before any look for a phone
        {"update not-a-superfile.sbf", 4},
        {"backup out.sbf", 4}, // no Default.ldr to start the read-out with
    };
    TempDir dir;
    testbytes_writeText(dir.file("not-a-superfile.sbf"), "plain text");
    for (const Case& c : cases)
        EXPECT_EQ(runVantrel(dir, c.args), c.status) << c.args;
}

TEST(CliExit, BuildInfoAndSplitSucceedOnAFixture) {
    TempDir dir;
    // The loader and the images for groups 8 and 18 give build what the usage table lacked, so the
    // same commands now return 0.
    ASSERT_EQ(fixture_writeLoader(dir.str()), 0);
    CodeGroupSelection selection{};
    selection_set(&selection, 8);
    selection_set(&selection, 18);
    ASSERT_EQ(fixture_writeImages(dir.str(), 64, selection), 0);
    EXPECT_EQ(runVantrel(dir, "build out.sbf --groups 8,18"), 0);
    EXPECT_EQ(runVantrel(dir, "info out.sbf"), 0);
    // A folder that cannot be made (its parent is a file) is refused; a missing one is made.
    EXPECT_EQ(runVantrel(dir, "--work-dir out.sbf/under split out.sbf"), 4);
    EXPECT_EQ(runVantrel(dir, "--work-dir split-here split out.sbf"), 0);
    // The split writes its group list with CRLF line ends; the exact text is compared byte for
    // byte.
    EXPECT_EQ(testbytes_readText(dir.file("split-here/CodeGroups.dat")),
              "08000000\r\n13f40000\r\n11dbf800\r\n");
}

TEST(CliExit, ConvertChecksItsInputFirstAndLeavesNoPartialFile) {
    TempDir dir;
    ASSERT_EQ(fixture_writeLoader(dir.str()), 0);
    CodeGroupSelection selection{};
    selection_set(&selection, 8);
    selection_set(&selection, 18);
    ASSERT_EQ(fixture_writeImages(dir.str(), 64, selection), 0);
    // Each conversion direction is followed by verify, so both .shx and .sbf output must be
    // readable as well as written.
    ASSERT_EQ(runVantrel(dir, "build out.sbf --groups 8,18"), 0);
    EXPECT_EQ(runVantrel(dir, "convert out.sbf out.shx"), 0);
    EXPECT_EQ(runVantrel(dir, "verify out.shx"), 0);
    EXPECT_EQ(runVantrel(dir, "convert out.shx back.sbf"), 0);
    EXPECT_EQ(runVantrel(dir, "verify back.sbf"), 0);

    std::vector<uint8_t> damaged = testbytes_read(dir.file("out.sbf"));
    // Flipping bit 0x20 of the byte 100 from the end damages the file's content without changing
    // its size.
    damaged[damaged.size() - 100] ^= 0x20;
    ASSERT_EQ(testbytes_write(dir.file("damaged.sbf"), damaged), 0);
    EXPECT_EQ(runVantrel(dir, "verify damaged.sbf"), 4);
    EXPECT_EQ(runVantrel(dir, "convert damaged.sbf damaged.shx"), 4);
    // A refused conversion leaves neither the target nor its .partial working file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("damaged.shx")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("damaged.shx.partial")));

    struct Case {
        const char* args;
        int status;
    } cases[] = {
        {"convert absent.sbf x.shx", 4},
        {"convert out.sbf same.sbf", 2},
        {"convert out.sbf", 2},
        {"convert out.shx out.txt", 2},
        {"verify", 2},
        {"verify absent.sbf", 4},
    };
    // A missing input is a file failure (4); same-format targets, a missing target or an unknown
    // target extension are usage errors (2).
    for (const Case& c : cases)
        EXPECT_EQ(runVantrel(dir, c.args), c.status) << c.args;
    // The refused same-format conversion writes no output file at all.
    EXPECT_FALSE(std::filesystem::exists(dir.file("same.sbf")));
}
