#include <chrono>
#include <filesystem>
#include <future>

#include "app/app_state.h"
#include "jobs/update.h"
#include "link/commands.h"
#include "link/monitor.h"
#include "sim/sim.h"
#include "superfile/build.h"
#include "superfile/catalogue.h"
#include "tests/jobs/job_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t LoaderAt = 0x08000000;

CodeGroup group(int number) {
    CodeGroup g{};
    catalogue_lookup(number, &g);
    return g;
}

std::string addressArgument(uint32_t address) {
    char text[11];
    flash_addressArgument(address, text);
    return text;
}

class UpdateTest : public JobTest {
  protected:
    // The loader and two groups; CG1 is larger than one block.
    void writeSmallSet() {
        cg1 = pattern(20000, 1);
        cg4 = pattern(9000, 4);
        writeImageSet({{LoaderAt, loader}, {group(1).start, cg1}, {group(4).start, cg4}});
    }
    // A superfile of CG1 and CG4 made by the builder from read-out style images.
    std::string writeSuperfile() {
        cg1 = pattern(20000, 11);
        cg4 = pattern(9000, 14);
        std::string buildDir = root + "/images";
        fs::create_directories(buildDir);
        writeFile(buildDir + "/10040000.smg", cg1);
        writeFile(buildDir + "/13BC0000.smg", cg4);
        CodeGroupSelection selection;
        selection_clear(&selection);
        selection_set(&selection, 1);
        selection_set(&selection, 4);
        std::string out = root + "/flash.sbf";
        EXPECT_EQ(sbf_build(out, 2, selection, appState.installPath, buildDir), 0);
        return out;
    }
    bool phoneHolds(uint32_t address, const std::vector<uint8_t>& bytes) {
        return sim_memory(address, bytes.size()) == bytes;
    }
    bool setRemains() {
        return fs::exists(workPath("CodeGroups.dat")) && fs::exists(workPath("10040000.smg")) &&
               fs::exists(workPath("13BC0000.smg"));
    }
    std::vector<uint8_t> cg1, cg4;
};

TEST_F(UpdateTest, FlashWritesTheListInOrderErasesOnceThenRemovesTheSetAndRestarts) {
    ASSERT_TRUE(startMonitor());
    writeSmallSet();
    appState.writeSpeed = 4096;
    appState.verifyAfterWrite = false; // the read-back has tests of its own
    link_takePhone();
    int result = update_flash();
    link_releasePhone();
    ASSERT_EQ(result, 0);

    EXPECT_TRUE(phoneHolds(LoaderAt, loader));
    EXPECT_TRUE(phoneHolds(group(1).start, cg1));
    EXPECT_TRUE(phoneHolds(group(4).start, cg4));
    for (const char* name : {"CodeGroups.dat", "08000000.smg", "10040000.smg", "13BC0000.smg"})
        EXPECT_FALSE(fs::exists(workPath(name))) << name;

    UiRecording seen = recorder_snapshot();
    std::vector<std::string> log = {slotText(SlotLoaderUpload),  slotText(SlotLoaderStarted),
                                    slotText(SlotEraseBegin),    slotText(SlotEraseDone),
                                    slotText(SlotGroupsWritten), slotText(SlotPhoneRestarted)};
    EXPECT_EQ(seen.log, log);
    EXPECT_TRUE(seen.messages.empty());
    ASSERT_FALSE(seen.progress.empty());
    EXPECT_EQ(seen.progress.back(), 0);

    // The erase step once, before the first group, with the first group's address; then
    // the groups in 4096-byte blocks: 5 for CG1, 3 for CG4.
    std::vector<SimFrame> wire = sim_wireLog();
    int erases = 0, restarts = 0, groupBins = 0;
    bool erased = false;
    for (size_t i = 0; i < wire.size(); ++i) {
        if (wire[i].direction != SimDirection::Out)
            continue;
        if (wire[i].name == "ERASE") {
            ++erases;
            erased = true;
            for (size_t j = i + 1; j < wire.size(); ++j)
                if (wire[j].direction == SimDirection::Out && wire[j].name == "ADDR") {
                    std::string arg(wire[j].argument.begin(), wire[j].argument.end());
                    EXPECT_EQ(arg, addressArgument(group(1).start));
                    break;
                }
        }
        restarts += wire[i].name == "RESTART";
        groupBins += erased && wire[i].name == "BIN";
    }
    EXPECT_EQ(erases, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(groupBins, 1 + 5 + 3); // the code-group map, then the image blocks
}

TEST_F(UpdateTest, ListWithOnlyTheLoaderStartsItErasesNothingAndRestarts) {
    ASSERT_TRUE(startMonitor());
    writeImageSet({{LoaderAt, loader}});
    link_takePhone();
    EXPECT_EQ(update_flash(), 0);
    link_releasePhone();
    std::vector<std::string> names = sentNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "ERASE"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "JUMP"), 1);
    EXPECT_EQ(names.back(), "RESTART");
    EXPECT_FALSE(fs::exists(workPath("CodeGroups.dat")));
}

TEST_F(UpdateTest, MissingOrDamagedListSendsNothing) {
    ASSERT_TRUE(startMonitor());
    sim_clearWireLog();
    for (const char* list : {"", "10040000\r\nnot-hex\r\n"}) {
        recorder_reset();
        if (*list)
            writeFile(workPath("CodeGroups.dat"), std::vector<uint8_t>(list, list + strlen(list)));
        link_takePhone();
        EXPECT_EQ(update_flash(), -1);
        link_releasePhone();
        UiRecording seen = recorder_snapshot();
        ASSERT_EQ(seen.messages.size(), 1u) << list;
        EXPECT_EQ(seen.messages[0].text, slotText(SlotListOpen));
        EXPECT_EQ(seen.messages[0].caption, slotText(SlotErrorCaption));
        EXPECT_EQ(seen.messages[0].kind, MessageError);
    }
    for (const std::string& name : sentNames())
        EXPECT_EQ(name, "RQSW"); // only the monitor spoke
}

TEST_F(UpdateTest, FromSuperfileLeavesTheImagesInThePhone) {
    std::string sbf = writeSuperfile();
    ASSERT_TRUE(startMonitor());
    EXPECT_EQ(update_run(sbf), 0);
    EXPECT_TRUE(phoneHolds(group(1).start, cg1));
    EXPECT_TRUE(phoneHolds(group(4).start, cg4));
    EXPECT_FALSE(setRemains());
    UiRecording seen = recorder_snapshot();
    EXPECT_EQ(seen.jobRunning, (std::vector<bool>{true, false}));
    EXPECT_EQ(seen.log.front(), slotText(SlotLoaderUpload)); // no SHX line for a superfile
    EXPECT_FALSE(appState.monitorPaused);
}

TEST_F(UpdateTest, StartCopiesTheChosenFileSoALaterChoiceCannotChangeIt) {
    std::string sbf = writeSuperfile();
    ASSERT_TRUE(startMonitor());
    appState.selectedFile = sbf;
    std::promise<int> done;
    ASSERT_EQ(update_start([&done](int result) { done.set_value(result); }), 0);
    appState.selectedFile = root + "/chosen-later.sbf"; // does not exist
    std::future<int> result = done.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
    EXPECT_TRUE(phoneHolds(group(1).start, cg1));
    EXPECT_TRUE(recorder_snapshot().messages.empty());
}

// The check's refusal, as far as its first finding.
std::string checkRefusal(const std::string& firstFinding) {
    return slotText(SlotFileCheckFailed) + "\n" + firstFinding;
}

TEST_F(UpdateTest, RefusedFilesShowTheirReasonAndSendNothing) {
    fs::create_directories(root + "/folder.shx");
    writeFile(root + "/plain.shx", {'H', 'e', 'l', 'l', 'o', '\n'});
    std::string damaged = "P2K Superfile\r\nS3zz\r\n";
    writeFile(root + "/damaged.shx", std::vector<uint8_t>(damaged.begin(), damaged.end()));
    std::vector<uint8_t> shortSbf = pattern(100, 3); // shorter than a superfile header
    std::copy_n("P2K Superfile", 14, shortSbf.begin());
    writeFile(root + "/short.sbf", shortSbf);
    struct Case {
        std::string file;
        std::vector<std::string> messages;
    } cases[] = {
        {"", {slotText(SlotUpdateNoFile) + "|" + slotText(SlotWarningCaption)}},
        {root + "/missing.sbf", {slotText(SlotUpdateNoFile) + "|" + slotText(SlotWarningCaption)}},
        // The check refuses these before the splitter sees them, with what it found.
        {root + "/folder.shx", {checkRefusal("line 0: error: the file cannot be read")}},
        {root + "/plain.shx",
         {checkRefusal("line 1: error: not a flash file: it does not begin with \"P2K "
                       "Superfile\"")}},
        {root + "/damaged.shx",
         {checkRefusal("line 2: error: a character that is no hex digit (0x7A) at column 3")}},
        {root + "/short.sbf",
         {checkRefusal("offset 100: error: the file ends inside the 8172-byte header (100 "
                       "bytes)")}},
    };
    ASSERT_TRUE(startMonitor());
    for (const Case& c : cases) {
        recorder_reset();
        EXPECT_EQ(update_run(c.file), -1) << c.file;
        UiRecording seen = recorder_snapshot();
        std::vector<std::string> texts = messageTexts(seen);
        ASSERT_EQ(texts.size(), c.messages.size()) << c.file;
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].substr(0, c.messages[i].size()), c.messages[i]) << c.file;
        EXPECT_TRUE(seen.log.empty()) << c.file;
        EXPECT_EQ(seen.jobRunning, (std::vector<bool>{true, false}));
    }
    for (const std::string& name : sentNames())
        EXPECT_EQ(name, "RQSW");
}

TEST_F(UpdateTest, NoPhoneStillSplitsThenWarnsAndKeepsTheSet) {
    std::string sbf = writeSuperfile();
    sim_plug(false);
    startMonitor(false);
    appState.phoneWaitSeconds = 0;
    EXPECT_EQ(update_run(sbf), -1);
    EXPECT_EQ(
        messageTexts(recorder_snapshot()),
        std::vector<std::string>{slotText(SlotUpdateNoPhone) + "|" + slotText(SlotWarningCaption)});
    EXPECT_TRUE(setRemains());
    EXPECT_TRUE(sentNames().empty());
}

TEST_F(UpdateTest, FailureMidWayKeepsTheSetAndSendsNoRestart) {
    struct Case {
        SimFault fault;
        int n;
    } cases[] = {{SimFault::Silent, 4}, {SimFault::Unplug, 4}, {SimFault::FailWrite, 4}};
    std::string sbf = writeSuperfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        sim_reset();
        recorder_reset();
        ASSERT_TRUE(startMonitor());
        // The fourth BIN: the loader's, the map's, then the second block of CG1.
        sim_failNthCommand(c.fault, 4, "BIN");
        EXPECT_EQ(update_run(sbf), -1);
        EXPECT_TRUE(setRemains());
        std::vector<std::string> names = sentNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "RESTART"), 0);
        UiRecording seen = recorder_snapshot();
        EXPECT_FALSE(seen.messages.empty()); // the user is told
        EXPECT_EQ(std::count(seen.log.begin(), seen.log.end(), slotText(SlotGroupsWritten)), 0);
        stopMonitor();
    }
}

TEST_F(UpdateTest, FailedEraseStepGoesOnWithTheImagesButFailsTheJob) {
    std::string sbf = writeSuperfile();
    ASSERT_TRUE(startMonitor());
    sim_failNthCommand(SimFault::FailWrite, 1, "ERASE");
    EXPECT_EQ(update_run(sbf), -1);
    EXPECT_TRUE(phoneHolds(group(4).start, cg4)); // the writes went on
    std::vector<std::string> names = sentNames();
    EXPECT_EQ(names.back(), "RESTART");
}

} // namespace
