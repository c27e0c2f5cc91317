/*
 * Drives backup_run and backup_start against the simulated phone, then checks the wire log, the
 * recorder's messages and progress, and the superfile that was written. SetUp looks up the offered
 * groups and seeds rows 4, 6 and 7 with patterned bytes. readStarts reduces the READ frames to one
 * start address per contiguous run. imagesOf splits a finished superfile back into images and
 * lists their addresses, loader first. Tests that expect a phone assert that startMonitor
 * connected it; those that unplug it start the monitor without waiting, to check refusals made
 * before any wait.
 */
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "app/app_state.h"
#include "jobs/backup.h"
#include "platform/platform.h"
#include "sim/sim.h"
#include "superfile/catalogue.h"
#include "superfile/split.h"
#include "tests/jobs/job_fixture.h"

namespace fs = std::filesystem;

namespace {

// Rows left out of the list stay unticked through the zero-initialised BackupRows, so an empty
// list, as in the refusal test, ticks nothing.
BackupRows rowsOf(std::initializer_list<int> ticked) {
    BackupRows rows{};
    for (int row : ticked)
        rows.ticked[row] = true;
    return rows;
}

// Rows 0 to 7 all ticked, which the first test expects to be read out in row order.
BackupRows allRows() {
    return rowsOf({0, 1, 2, 3, 4, 5, 6, 7});
}

class BackupTest : public JobTest {
  protected:
    void SetUp() override {
        JobTest::SetUp();
        // The phone stays in flash mode after POWER_DOWN, so one test can back up twice.
        sim_setAfterClose(SimAfterClose::Stay);
        for (int row = 0; row < OfferedRowCount; ++row) {
            CodeGroup g{};
            // groups[row] holds the catalogue entry of each offered row, so tests can compare wire
            // addresses and image names against group starts.
            catalogue_lookup(OfferedGroups[row], &g);
            groups[row] = g;
        }
        // Seed the small groups; the large ones read as erased memory.
        for (int row : {4, 6, 7}) {
            // Seed 100 + row gives each seeded group its own bytes, so a group written in another
            // group's place would fail the byte comparison.
            contents[row] = pattern(groups[row].size, 100 + row);
            sim_setMemory(groups[row].start, contents[row]);
        }
    }
    // Start addresses of the READs sent, one per group: the first READ after a change of
    // range.
    std::vector<uint32_t> readStarts() {
        std::vector<uint32_t> starts;
        uint32_t expected = 0;
        for (const SimFrame& frame : sim_wireLog()) {
            if (frame.direction != SimDirection::Out || frame.name != "READ")
                continue;
            std::string arg(frame.argument.begin(), frame.argument.end());
            // The first eight characters of the READ argument are the address in hex; anything
            // after them is ignored here.
            uint32_t address = static_cast<uint32_t>(std::stoul(arg.substr(0, 8), nullptr, 16));
            // A READ starts a new run when its address is not 0x400 past the previous READ's. For
            // READs at 0x1000, 0x1400 and then 0x9000, the result is {0x1000, 0x9000}.
            if (starts.empty() || address != expected)
                starts.push_back(address);
            expected = address + 0x400;
        }
        return starts;
    }
    // Addresses of the images a superfile holds, by splitting it into a folder.
    std::vector<uint32_t> imagesOf(const std::string& sbf, const std::string& dir) {
        fs::create_directories(dir);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_EQ(sbf_split(sbf, dir), 0);
        std::vector<uint32_t> addresses;
        std::string list;
        for (uint8_t b : readFile(dir + "/CodeGroups.dat"))
            list += static_cast<char>(b);
        // Takes the first eight hex digits of each line of CodeGroups.dat in file order, so the
        // result keeps the superfile's image order.
        for (size_t at = 0; at + 8 <= list.size(); at = list.find('\n', at) + 1)
            addresses.push_back(static_cast<uint32_t>(std::stoul(list.substr(at, 8), nullptr, 16)));
        return addresses;
    }
    // Counts the outgoing frames with this command name over the whole test, the monitor's own
    // traffic included.
    int count(const std::string& name) {
        std::vector<std::string> names = sentNames();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    CodeGroup groups[OfferedRowCount];
    // Indexed by offered row; contents is filled only for the seeded rows 4, 6 and 7.
    std::vector<uint8_t> contents[OfferedRowCount];
};

TEST_F(BackupTest, AllRowsAreReadInRowOrderBuiltAndThePhonePoweredDown) {
    ASSERT_TRUE(startMonitor());
    std::string out = root + "/backup.sbf";
    ASSERT_EQ(backup_run(out, allRows()).kind, OutcomeDone);

    std::vector<uint32_t> expected;
    for (const CodeGroup& g : groups)
        expected.push_back(g.start);
    // One run per group, in row order, shows that each group was read from its start and that none
    // was skipped or repeated.
    EXPECT_EQ(readStarts(), expected);
    // One JUMP: the loader is started once for the whole read-out.
    EXPECT_EQ(count("JUMP"), 1);
    EXPECT_EQ(count("POWER_DOWN"), 1);

    UiRecording seen = recorder_snapshot();
    ASSERT_EQ(seen.messages.size(), 1u);
    // The words, then the file written.
    EXPECT_EQ(seen.messages[0].text, std::string(slotText(SlotBackupDone)) + "\n" + out);
    EXPECT_EQ(seen.messages[0].caption, slotText(SlotBackupDone));
    EXPECT_EQ(seen.messages[0].kind, MessagePlain);
    // Progress ends at 0, so the bar is reset once the job is over.
    EXPECT_EQ(seen.progress.back(), 0);

    // The superfile gives back the loader and every group; the seeded ones byte for byte.
    std::vector<uint32_t> images = imagesOf(out, root + "/split");
    // The superfile's list begins with the loader at 0x08000000, before the groups.
    expected.insert(expected.begin(), 0x08000000);
    EXPECT_EQ(images, expected);
    for (int row : {4, 6, 7}) {
        std::vector<uint8_t> back =
            readFile(root + "/split/" + std::string(path_imageName(groups[row].start)));
        // Resized to the seeded length so that only the seeded bytes are compared.
        back.resize(contents[row].size());
        EXPECT_EQ(back, contents[row]) << row;
    }
}

TEST_F(BackupTest, SecondBackupWithFewerRowsBuildsOnlyThoseAndUploadsTheLoaderAgain) {
    ASSERT_TRUE(startMonitor());
    ASSERT_EQ(backup_run(root + "/first.sbf", rowsOf({4, 6, 7})).kind, OutcomeDone);
    // POWER_DOWN ended the connection; the monitor connects again.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 5 ms for up to 5 s; the second backup needs the monitor to have connected the
    // phone again.
    while (!appState.phoneConnected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(backup_run(root + "/second.sbf", rowsOf({7})).kind, OutcomeDone);
    EXPECT_EQ(imagesOf(root + "/second.sbf", root + "/split"),
              (std::vector<uint32_t>{0x08000000, groups[7].start}));
    // Counted over both backups: after POWER_DOWN the loader is started again for the second
    // read-out.
    EXPECT_EQ(count("JUMP"), 2);
}

// A loader-only superfile cannot be written back: a backup of nothing is refused before
// the phone is touched.
TEST_F(BackupTest, NoRowTickedIsRefusedBeforeThePhone) {
    ASSERT_TRUE(startMonitor());
    JobOutcome outcome = backup_run(root + "/none.sbf", rowsOf({}));
    EXPECT_EQ(outcome.kind, OutcomeRefused);
    // None of the job's own commands may appear; only the monitor's traffic is allowed.
    for (const char* name : {"ADDR", "JUMP", "READ", "POWER_DOWN"})
        EXPECT_EQ(count(name), 0) << name;
    EXPECT_FALSE(fs::exists(root + "/none.sbf"));
    UiRecording seen = recorder_snapshot();
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].text, slotText(SlotBackupNothingTicked));
    EXPECT_EQ(seen.messages[0].kind, MessageWarning);
}

TEST_F(BackupTest, SilentReadInTheThirdGroupBuildsNothingAndKeepsThePhoneOn) {
    ASSERT_TRUE(startMonitor());
    // Rows 4, 6, 7: CG8 has 256 steps, CG17 200, so READ 460 lies in CG18.
    sim_failNthCommand(SimFault::Silent, 256 + 200 + 1, "READ");
    std::string out = root + "/backup.sbf";
    JobOutcome outcome = backup_run(out, rowsOf({4, 6, 7}));
    EXPECT_EQ(outcome.kind, OutcomeFailed);
    EXPECT_EQ(outcome.phone, PhoneReadOutStopped);
    EXPECT_FALSE(fs::exists(out));
    // Without POWER_DOWN after the failed read, the phone is left in flash mode.
    EXPECT_EQ(count("POWER_DOWN"), 0);
    EXPECT_EQ(readStarts(),
              (std::vector<uint32_t>{groups[4].start, groups[6].start, groups[7].start}));
    std::vector<RecordedMessage> messages = recorder_snapshot().messages;
    for (const RecordedMessage& m : messages)
        EXPECT_NE(m.text, slotText(SlotBackupDone));
    // The last box says where it stopped, why, and what to do.
    ASSERT_FALSE(messages.empty());
    char place[32];
    // The place names the group and its start address in eight upper-case hex digits, ending with
    // a full stop.
    std::snprintf(place, sizeof place, "CG18 at 0x%08X.", static_cast<unsigned>(groups[7].start));
    EXPECT_EQ(messages.back().text, slotText(SlotBackupStopRead) + " " + place + " " +
                                        slotText(SlotWhyNoAnswer) + " " +
                                        slotText(SlotStateBackup));
}

TEST_F(BackupTest, FailedBuildNamesTheFileAndDoesNotPowerDown) {
    ASSERT_TRUE(startMonitor());
    // A folder in the target's place: it passes the check before the read-out, but the
    // finished superfile cannot take its name.
    std::string out = root + "/backup.sbf";
    fs::create_directory(out);
    EXPECT_EQ(backup_run(out, rowsOf({7})).kind, OutcomeFailed);
    UiRecording seen = recorder_snapshot();
    ASSERT_EQ(seen.messages.size(), 1u);
    // The build-failed text is followed by the target path.
    EXPECT_EQ(seen.messages[0].text, slotText(SlotBuildFailed) + " " + out);
    EXPECT_EQ(seen.messages[0].caption, slotText(SlotErrorCaption));
    EXPECT_EQ(seen.messages[0].kind, MessageError);
    EXPECT_EQ(count("POWER_DOWN"), 0);
}

TEST_F(BackupTest, TargetThatCannotBeCreatedOrBadBlockSizeIsRefusedBeforeAnyWait) {
    sim_plug(false); // a wait for the phone would show the no-phone warning
    startMonitor(false);
    // With 30 s to wait and no phone, a refusal reached only after the wait would take that long,
    // so both checks below must come before it.
    appState.phoneWaitSeconds = 30;
    std::string missing = root + "/no-such-folder/backup.sbf";
    EXPECT_EQ(backup_run(missing, rowsOf({7})).refused, RefusedTarget);
    // The third argument passes a block size, and 20000 is one that the settings check refuses.
    EXPECT_EQ(backup_run(root + "/backup.sbf", rowsOf({7}), 20000).refused, RefusedSettings);
    EXPECT_EQ(messageTexts(recorder_snapshot()),
              (std::vector<std::string>{
                  slotText(SlotTargetUnusable) + " " + missing + "|" + slotText(SlotErrorCaption),
                  slotText(SlotBadBlockSize) + "|" + slotText(SlotErrorCaption)}));
    EXPECT_TRUE(sentNames().empty());
    EXPECT_FALSE(fs::exists(root + "/backup.sbf"));
}

TEST_F(BackupTest, MissingTargetOrPhoneWarnsAndSendsNothing) {
    sim_plug(false);
    startMonitor(false);
    // A zero wait makes the missing phone fail at once.
    appState.phoneWaitSeconds = 0;
    EXPECT_EQ(backup_run("", allRows()).refused, RefusedTarget);
    EXPECT_EQ(backup_run(root + "/backup.sbf", allRows()).kind, OutcomeNoPhone);
    UiRecording seen = recorder_snapshot();
    EXPECT_EQ(messageTexts(seen),
              (std::vector<std::string>{
                  slotText(SlotBackupNoFile) + "|" + slotText(SlotWarningCaption),
                  slotText(SlotBackupNoPhone) + "|" + slotText(SlotWarningCaption)}));
    // Each call, refused or not, marks the job as running and then as not running, giving two
    // entries per call.
    EXPECT_EQ(seen.jobRunning, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(sentNames().empty());
}

TEST_F(BackupTest, ThreadTakesTheTicksAndTargetAsItStarts) {
    ASSERT_TRUE(startMonitor());
    appState.selectedFile = root + "/thread.sbf";
    for (int row = 0; row < OfferedRowCount; ++row)
        recorder_setTicked(row, row == 6);
    std::promise<JobOutcome> done;
    // backup_start runs the job on its own thread and reports through the callback; a return of 0
    // means it started.
    ASSERT_EQ(backup_start([&done](JobOutcome result) { done.set_value(result); }), 0);
    // These changes come after backup_start returns, so the job must already have taken the target
    // and the ticks.
    appState.selectedFile = root + "/later.sbf";
    recorder_setTicked(7, true);
    std::future<JobOutcome> result = done.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(result.get().kind, OutcomeDone);
    EXPECT_FALSE(fs::exists(root + "/later.sbf"));
    EXPECT_EQ(imagesOf(root + "/thread.sbf", root + "/split"),
              (std::vector<uint32_t>{0x08000000, groups[6].start}));
}

} // namespace
