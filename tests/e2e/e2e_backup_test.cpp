/*
 * Runs the backup command end to end against the simulated phone of the E2eTest fixture. seedPhone
 * fills the phone's memory, run starts the program with arguments and an optional phrase that sets
 * how the phone behaves, and sentCount counts the commands the phone received. The success test
 * splits the superfile back into images and compares each one with phone memory. The other tests
 * check each failure path for its exit code and text slots, and check that no superfile or .part
 * file is left and whether POWER_DOWN was sent.
 */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "superfile/catalogue.h"
#include "tests/e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t CodeGroupMemory = 0x10040000;
// The size spans from the start of code-group memory to 0x13F80000, so one seeded pattern covers
// every group tested.
constexpr size_t CodeGroupMemorySize = 0x13F80000 - 0x10040000;

// A group is read out in whole kilobytes, so its size is rounded up to a multiple of 1024. A size
// of 1500 gives 2048, 1024 stays 1024 and 0 stays 0.
size_t readOutSize(const CodeGroup& g) {
    return (static_cast<size_t>(g.size) + 1023) / 1024 * 1024;
}

class E2eBackup : public E2eTest {};

TEST_F(E2eBackup, AllEightGroupsComeBackByteForByte) {
    seedPhone(CodeGroupMemory, pattern(CodeGroupMemorySize, 5));
    std::string out = root + "/backup.sbf";
    RunResult result = run({"backup", out});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(text(SlotBackupDone)), std::string::npos)
        << result.out; // where the update says it
    // A completed backup powers the phone down exactly once.
    EXPECT_EQ(sentCount("POWER_DOWN"), 1);

    std::string splitDir = root + "/split";
    fs::create_directories(splitDir);
    // Switching the fixture's work folder makes split write its images into this fresh folder.
    workDir = splitDir;
    RunResult split = run({"split", out});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    for (int row = 0; row < OfferedRowCount; ++row) {
        CodeGroup g{};
        catalogue_lookup(OfferedGroups[row], &g);
        char name[16];
        // Each image is named after its group's start address, in eight uppercase hex digits with
        // ".smg".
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
    // When the phone does not answer READ 457, the run fails with 1. No superfile is written, and
    // no POWER_DOWN is sent.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(sentCount("READ"), 457);
    EXPECT_EQ(sentCount("POWER_DOWN"), 0);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ((result.out + result.err).find(text(SlotBackupDone)), std::string::npos);
}

TEST_F(E2eBackup, ExistingTargetIsKeptUnlessForced) {
    std::string out = root + "/kept.sbf";
    writeFile(out, {1, 2, 3});
    RunResult refused = run({"backup", out, "--groups", "18"});
    // The existing file is refused with 4 and left untouched, and no READ is sent, so the check
    // comes before any contact with the phone. Putting --force before the command lets the file be
    // overwritten.
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_NE(refused.err.find(std::string(text(SlotTargetExists)) + " " + out), std::string::npos)
        << refused.err;
    EXPECT_EQ(readFile(out), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(sentCount("READ"), 0);
    RunResult forced = run({"--force", "backup", out, "--groups", "18"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_GT(readFile(out).size(), 3u);
}

TEST_F(E2eBackup, UnusableTargetOrWorkFolderIsRefusedBeforeAnyWait) {
    std::string file = root + "/plain-file";
    writeFile(file, {0});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"backup", root + "/missing/out.sbf"},
         std::string(text(SlotTargetUnusable)) + " " + root + "/missing/out.sbf"},
        {{"--work-dir", file + "/work", "backup", root + "/out.sbf"},
         std::string(text(SlotFolderUnusable)) + " " + file + "/work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2]);
        std::vector<std::string> args = {"--wait", "30"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // "attached no" means no phone is present. Both cases must be refused with 4 naming the
        // bad path, and neither no-phone message may appear, which shows the checks run before the
        // wait.
        RunResult result = run(args, "attached no");
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(text(SlotBackupNoPhone)), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(text(SlotUpdateNoPhone)), std::string::npos) << result.err;
    }
}

TEST_F(E2eBackup, ReadOutCutOffByAnUnplugLeavesNoImage) {
    // The phone is unplugged after 10 READs inside CG8. Neither its image nor the .part file may
    // remain, and the error names the stop, the reason, the state and the group with its address.
    RunResult result = run({"backup", root + "/cut.sbf", "--groups", "8"}, "unplug-after 10 READ");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(workDir + "/13F40000.smg"));
    EXPECT_FALSE(fs::exists(workDir + "/13F40000.smg.part"));
    for (int slot : {SlotBackupStopRead, SlotWhyGone, SlotStateBackup})
        EXPECT_NE(result.err.find(text(slot)), std::string::npos) << slot << result.err;
    EXPECT_NE(result.err.find("CG8 at 0x13F40000"), std::string::npos) << result.err;
}

TEST_F(E2eBackup, GroupsListPicksTheGroupsAndBadListsAreUsageErrors) {
    // No group: refused before any wait, as the window refuses it.
    RunResult none = run({"backup", root + "/none.sbf", "--groups", ""});
    // An empty list parses, but backup refuses it with 4 before any JUMP is sent. The malformed or
    // unknown lists below fail with 2 as usage errors.
    EXPECT_EQ(none.exitCode, 4) << none.err;
    EXPECT_NE(none.err.find(text(SlotBackupNothingTicked)), std::string::npos) << none.err;
    EXPECT_EQ(sentCount("JUMP"), 0);
    EXPECT_EQ(sentCount("POWER_DOWN"), 0);
    EXPECT_FALSE(fs::exists(root + "/none.sbf"));

    for (const char* list : {"3", "0", "19", "1,x", "1;2", "1,,2", "-1", "1,2,"}) {
        RunResult bad = run({"backup", root + "/bad.sbf", "--groups", list});
        EXPECT_EQ(bad.exitCode, 2) << list;
        EXPECT_FALSE(fs::exists(root + "/bad.sbf"));
    }
}

TEST_F(E2eBackup, InterruptStopsTheReadOutAndLeavesNothing) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        std::string out = root + "/interrupted.sbf";
        fs::remove(logPath);
        // "usb-delay on" slows the transfer, so the signal lands while the read-out is still
        // running, after the loader-started line appears.
        startBackground({"backup", out}, "usb-delay on");
        ASSERT_TRUE(waitOutput(text(SlotLoaderStarted), 60000));
        RunResult result = interruptBackground(signalNumber, 60000);
        // For each of the three signals, the run exits with 130, no superfile exists and no .part
        // file is left in the work folder.
        EXPECT_EQ(result.exitCode, 130) << result.err;
        EXPECT_NE(result.err.find(text(SlotBackupInterrupted)), std::string::npos) << result.err;
        EXPECT_EQ(sentCount("POWER_DOWN"), 0);
        EXPECT_FALSE(fs::exists(out));
        // The error_code overload means a missing work folder just yields no entries instead of
        // throwing.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(workDir, error))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

TEST_F(E2eBackup, LoaderTooShortIsRefusedBeforeAnyWait) {
    // A 100-byte Default.ldr must be refused as too short with 4, before any wait for a phone.
    writeFile(installDir + "/Default.ldr", pattern(100, 7));
    RunResult result = run({"--wait", "30", "backup", root + "/out.sbf"}, "attached no");
    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_NE(result.err.find(text(SlotLoaderTooShort)), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(text(SlotBackupNoPhone)), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(root + "/out.sbf"));
}

TEST_F(E2eBackup, ImageFileThatCannotBeWrittenIsNamedWithTheReason) {
    fs::create_directories(workDir);
    // The .part path is a symlink to /dev/full, so writing the image fails with ENOSPC. The error
    // must name the image and the system's reason, with none of the phone-side reasons.
    fs::create_symlink("/dev/full", workDir + "/11DBF800.smg.part");
    RunResult result = run({"backup", root + "/out.sbf", "--groups", "18"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find(std::string("11DBF800.smg: ") + std::strerror(ENOSPC)),
              std::string::npos)
        << result.err;
    for (int slot : {SlotWhyNoAnswer, SlotWhyGone, SlotWhyRefused, SlotWhyNotSent})
        EXPECT_EQ(result.err.find(text(slot)), std::string::npos) << slot << result.err;
    EXPECT_FALSE(fs::exists(root + "/out.sbf"));
    EXPECT_EQ(sentCount("POWER_DOWN"), 0);
}

} // namespace
