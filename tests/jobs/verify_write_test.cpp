// Reading back after writing: a clean write is verified group by group, a KiB that landed
// wrong is written again, and one that never takes fails the update before RESTART.
#include <algorithm>
#include <filesystem>

#include "jobs/update.h"
#include "link/monitor.h"
#include "sim/sim.h"
#include "superfile/catalogue.h"
#include "tests/jobs/job_fixture.h"
#include "app/app_state.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t Cg1 = 0x10040000;
constexpr uint32_t Cg4 = 0x13BC0000;

class VerifyTest : public JobTest {
  protected:
    // BINs at 4096 bytes: the loader #1, CG1 #2 to #6, CG4 #7 to #9 (the map's not counted).
    void SetUp() override {
        JobTest::SetUp();
        appState.writeSpeed = 4096;
        cg1 = pattern(20000, 1);
        cg4 = pattern(9000, 4);
        writeImageSet({{0x08000000, loader}, {Cg1, cg1}, {Cg4, cg4}});
        ASSERT_TRUE(startMonitor());
    }
    JobOutcome flash() {
        link_takePhone();
        JobOutcome result = update_flash(appState.writeSpeed);
        link_releasePhone();
        return result;
    }
    static int count(const std::vector<std::string>& names, const char* name) {
        return int(std::count(names.begin(), names.end(), name));
    }
    static bool logged(const UiRecording& seen, const std::string& line) {
        return std::find(seen.log.begin(), seen.log.end(), line) != seen.log.end();
    }
    bool setRemains() {
        return fs::exists(workPath("CodeGroups.dat")) && fs::exists(workPath("10040000.smg")) &&
               fs::exists(workPath("13BC0000.smg"));
    }
    std::vector<uint8_t> cg1, cg4;
};

} // namespace

TEST_F(VerifyTest, CleanWriteIsReadBackGroupByGroupBeforeTheRestart) {
    ASSERT_EQ(flash().kind, OutcomeDone);
    UiRecording seen = recorder_snapshot();
    std::vector<std::string> expected = {slotText(15),
                                         slotText(14),
                                         slotText(16),
                                         slotText(17),
                                         writingLine("CG1 (Firmware)", 1, 2, cg1.size()),
                                         writingLine("CG4 (Language)", 2, 2, cg4.size()),
                                         slotText(SlotVerifying) + " CG1 (Firmware) 1/2",
                                         slotText(SlotVerified) + " CG1 (Firmware)",
                                         slotText(SlotVerifying) + " CG4 (Language) 2/2",
                                         slotText(SlotVerified) + " CG4 (Language)",
                                         slotText(18),
                                         slotText(19)};
    EXPECT_EQ(seen.log, expected);
    EXPECT_TRUE(seen.messages.empty());
    std::vector<std::string> names = sentNames();
    EXPECT_EQ(count(names, "READ"), 20 + 9); // whole KiB, the last ones partly compared
    // Every READ comes after the last BIN and before RESTART.
    auto firstRead = std::find(names.begin(), names.end(), "READ");
    auto lastBin = std::find(names.rbegin(), names.rend(), "BIN").base();
    EXPECT_TRUE(lastBin <= firstRead);
    EXPECT_EQ(names.back(), "RESTART");
}

TEST_F(VerifyTest, KibThatLandedWrongIsWrittenAgainAndTheUpdateGoesOn) {
    struct Case {
        const char* scenario;
        std::vector<std::string> repaired;
    } cases[] = {
        // The second block of CG1 lands with its first byte inverted.
        {"corrupt-bin 3", {slotText(SlotVerifyRepaired) + " CG1 (Firmware) 0x10041000"}},
        // The second block of CG4 is dropped: its four KiB are written again.
        {"corrupt-bin 8 drop",
         {slotText(SlotVerifyRepaired) + " CG4 (Language) 0x13BC1000",
          slotText(SlotVerifyRepaired) + " CG4 (Language) 0x13BC1400",
          slotText(SlotVerifyRepaired) + " CG4 (Language) 0x13BC1800",
          slotText(SlotVerifyRepaired) + " CG4 (Language) 0x13BC1C00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        sim_clearWireLog();
        recorder_reset();
        sim_eraseMemory();
        ASSERT_EQ(sim_setScenario(c.scenario), 0);
        ASSERT_EQ(flash().kind, OutcomeDone);
        EXPECT_EQ(sim_memory(Cg1, cg1.size()), cg1);
        EXPECT_EQ(sim_memory(Cg4, cg4.size()), cg4);
        UiRecording seen = recorder_snapshot();
        for (const std::string& line : c.repaired)
            EXPECT_TRUE(logged(seen, line)) << line;
        EXPECT_TRUE(seen.messages.empty());
        std::vector<std::string> names = sentNames();
        EXPECT_EQ(count(names, "BIN"), 1 + 1 + 5 + 3 + int(c.repaired.size()));
        EXPECT_EQ(count(names, "READ"), 20 + 9 + int(c.repaired.size()));
        EXPECT_EQ(names.back(), "RESTART");
        // Start the next case in the boot loader again.
        stopMonitor();
        sim_reset();
        writeImageSet({{0x08000000, loader}, {Cg1, cg1}, {Cg4, cg4}});
        ASSERT_TRUE(startMonitor());
    }
}

TEST_F(VerifyTest, KibThatNeverTakesFailsWithoutRestartAndKeepsTheSet) {
    ASSERT_EQ(sim_setScenario("stuck-byte 10041234"), 0);
    JobOutcome outcome = flash();
    EXPECT_EQ(outcome.kind, OutcomeFailed);
    EXPECT_EQ(outcome.phone, PhoneWrittenNotRestarted);
    UiRecording seen = recorder_snapshot();
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].text, slotText(SlotVerifyFailed) + " CG1 (Firmware) 0x10041000");
    EXPECT_EQ(seen.messages[0].caption, slotText(23));
    EXPECT_FALSE(logged(seen, slotText(SlotVerified) + " CG1 (Firmware)"));
    EXPECT_FALSE(logged(seen, slotText(18)));
    std::vector<std::string> names = sentNames();
    EXPECT_EQ(count(names, "RESTART"), 0);
    EXPECT_EQ(sim_mode(), SimMode::RamLoader); // still in flash mode, the loader running
    EXPECT_TRUE(setRemains());
    // Four KiB of CG1 read, the fifth read, written again once and read again.
    EXPECT_EQ(count(names, "READ"), 6);
}

TEST_F(VerifyTest, SwitchedOffReadsNothingBack) {
    appState.verifyAfterWrite = false;
    ASSERT_EQ(sim_setScenario("corrupt-bin 3"), 0);
    ASSERT_EQ(flash().kind, OutcomeDone);
    EXPECT_EQ(count(sentNames(), "READ"), 0);
    // Nothing caught the damage: the reason the read-back is on by default.
    EXPECT_NE(sim_memory(Cg1, cg1.size()), cg1);
}
