/*
 * Tests the update job end to end. The entry points are update_flash on an image set already in
 * the work folder, update_run from a superfile or SHX file, and update_start on its own thread.
 * writeSmallSet puts the loader, CG1 and CG4 straight into the work folder, while writeSuperfile
 * builds a superfile of the same groups for update_run to split. The tests check the simulated
 * phone's memory and wire log, the recorder's log, messages and status history, and whether the
 * set stays in the work folder. Direct update_flash calls are wrapped in link_takePhone and
 * link_releasePhone, and the failure tests restart the simulator and monitor for each case.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>

#include "app/app_state.h"
#include "app/messages.h"
#include "jobs/backup.h"
#include "jobs/update.h"
#include "platform/platform.h"
#include "link/commands.h"
#include "link/monitor.h"
#include "sim/sim.h"
#include "superfile/build.h"
#include "superfile/catalogue.h"
#include "tests/jobs/job_fixture.h"

namespace fs = std::filesystem;

namespace {

// The loader's image address, which a set must list first.
constexpr uint32_t LoaderAt = 0x08000000;

// The catalogue entry for a code-group number, used here for its start address.
CodeGroup group(int number) {
    CodeGroup g{};
    catalogue_lookup(number, &g);
    return g;
}

std::string addressArgument(uint32_t address) {
    char text[11];
    // Produces the address in the form the ADDR frames carry, so the erase test can compare it
    // with the wire.
    flash_addressArgument(address, text);
    return text;
}

class UpdateTest : public JobTest {
  protected:
    // The loader and two groups; CG1 is larger than one block.
    void writeSmallSet() {
        // CG1's 20000 bytes take 3 blocks at 8192 bytes and 5 at 4096; CG4's 9000 bytes take 2 and
        // 3.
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
        // The images are named by the group start addresses that the stop messages later show for
        // CG1 and CG4.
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
        // Compares the simulator's memory, starting at the address, with the expected bytes over
        // their full length.
        return sim_memory(address, bytes.size()) == bytes;
    }
    // True while the split set is still in the work folder: a failure must keep it, and a success
    // removes it.
    bool setRemains() {
        return fs::exists(workPath("CodeGroups.dat")) && fs::exists(workPath("10040000.smg")) &&
               fs::exists(workPath("13BC0000.smg"));
    }
    std::vector<uint8_t> cg1, cg4;
};

TEST_F(UpdateTest, FlashWritesTheListInOrderErasesOnceThenRemovesTheSetAndRestarts) {
    ASSERT_TRUE(startMonitor());
    writeSmallSet();
    // 4096-byte blocks give the block counts of 5 and 3 checked on the wire below.
    appState.writeSpeed = 4096;
    appState.verifyAfterWrite = false; // the read-back has tests of its own
    // The phone is taken from the monitor around the direct update_flash call and released
    // afterwards.
    link_takePhone();
    JobOutcome result = update_flash(appState.writeSpeed);
    link_releasePhone();
    ASSERT_EQ(result.kind, OutcomeDone);

    EXPECT_TRUE(phoneHolds(LoaderAt, loader));
    EXPECT_TRUE(phoneHolds(group(1).start, cg1));
    EXPECT_TRUE(phoneHolds(group(4).start, cg4));
    // A finished update removes the whole set, including the loader image and the list.
    for (const char* name : {"CodeGroups.dat", "08000000.smg", "10040000.smg", "13BC0000.smg"})
        EXPECT_FALSE(fs::exists(workPath(name))) << name;

    UiRecording seen = recorder_snapshot();
    // Each image is named as its writing begins, with its place in the list and its size.
    std::vector<std::string> log = {slotText(SlotLoaderUpload),
                                    slotText(SlotLoaderStarted),
                                    slotText(SlotEraseBegin),
                                    slotText(SlotEraseDone),
                                    writingLine("CG1 (Firmware)", 1, 2, cg1.size()),
                                    writingLine("CG4 (Language)", 2, 2, cg4.size()),
                                    slotText(SlotGroupsWritten),
                                    slotText(SlotPhoneRestarted)};
    EXPECT_EQ(seen.log, log);
    EXPECT_TRUE(seen.messages.empty());
    // The status bar shows the step that runs, the wait for the erase only while it lasts.
    std::vector<std::string> status = seen.statusHistory[1];
    auto erasing = std::find(status.begin(), status.end(), slotText(SlotErasing) + " 0 s");
    // At least three entries must follow the erase status, or the slice below would run past the
    // end.
    ASSERT_LT(erasing + 3, status.end());
    EXPECT_EQ(std::vector<std::string>(erasing + 1, erasing + 4),
              (std::vector<std::string>{"", log[4], log[5]}));
    ASSERT_FALSE(seen.progress.empty());
    EXPECT_EQ(seen.progress.back(), 0);

    // The erase step once, before the first group, with the first group's address; then
    // the groups in 4096-byte blocks: 5 for CG1, 3 for CG4.
    std::vector<SimFrame> wire = sim_wireLog();
    int erases = 0, restarts = 0, groupBins = 0;
    bool erased = false;
    for (size_t i = 0; i < wire.size(); ++i) {
        // Only outgoing frames count. BINs count only after the first ERASE, which leaves out the
        // loader's own BIN.
        if (wire[i].direction != SimDirection::Out)
            continue;
        if (wire[i].name == "ERASE") {
            ++erases;
            erased = true;
            // The first ADDR after ERASE must carry CG1's start, the first group in the list.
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

TEST_F(UpdateTest, SetWithNothingToWriteOrNoLoaderFirstIsRefusedAndSendsNothing) {
    struct Case {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> images;
        int slot;
    };
    // The same 3000 patterned bytes serve as every image in the cases.
    std::vector<uint8_t> some = pattern(3000, 5);
    // An empty set and a loader alone leave nothing to write; sets without the loader in front are
    // refused as LoaderNotFirst.
    const Case cases[] = {
        {{}, SlotNothingToWrite},
        {{{LoaderAt, some}}, SlotNothingToWrite},
        {{{group(1).start, some}, {group(4).start, some}}, SlotLoaderNotFirst},
        {{{group(1).start, some}}, SlotLoaderNotFirst},
    };
    ASSERT_TRUE(startMonitor());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.images.size());
        // Each case starts from an empty wire log and an empty recording, so the counts and
        // messages belong to that case alone.
        sim_clearWireLog();
        recorder_reset();
        writeImageSet(c.images);
        link_takePhone();
        EXPECT_EQ(update_flash(appState.writeSpeed).refused, RefusedFile);
        link_releasePhone();
        std::vector<std::string> names = sentNames();
        // Any frame other than the monitor's RQSW fails the case, because the refusal must come
        // before the phone is addressed.
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string& n) { return n != "RQSW"; }),
                  0);
        EXPECT_EQ(messageTexts(recorder_snapshot()),
                  std::vector<std::string>{slotText(c.slot) + "|" + slotText(SlotErrorCaption)});
        // The refusal leaves the list in place.
        EXPECT_TRUE(fs::exists(workPath("CodeGroups.dat")));
    }
}

TEST_F(UpdateTest, WorkFilesThatStayAreNamedNotCalledDeleted) {
    ASSERT_TRUE(startMonitor());
    writeSmallSet();
    appState.verifyAfterWrite = false; // the read-back would miss CG1's image
    // Once CG1 is written (CG4 begins at 0%), CG1's image becomes a folder that holds a
    // file, which removing the set cannot take away.
    int starts = 0;
    bool swapped = false;
    // The recorder calls this on each progress report. Only 0% reports count toward starts, and
    // swapped limits the change to a single swap.
    recorder_onProgress([&](int percent) {
        // The first two 0% reports pass, and the third is taken as CG4's start, once CG1's image
        // has been written.
        if (percent != 0 || swapped || ++starts < 3)
            return;
        // Where a file still open cannot be removed (Windows), the next image's start does it.
        std::error_code error;
        // The error_code overloads keep a failed remove from throwing inside the callback; swapped
        // stays false, so the next 0% report tries again.
        if (fs::remove(workPath("10040000.smg"), error) && !error) {
            fs::create_directories(workPath("10040000.smg/kept"), error);
            swapped = true;
        }
    });
    link_takePhone();
    JobOutcome result = update_flash(appState.writeSpeed);
    link_releasePhone();
    EXPECT_EQ(result.kind, OutcomeDone); // the phone is updated
    EXPECT_TRUE(phoneHolds(group(4).start, cg4));
    UiRecording r = recorder_snapshot();
    // When part of the set stays behind, the groups-written line is left out and the message names
    // the work folder instead.
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), slotText(SlotGroupsWritten)), 0);
    EXPECT_EQ(messageTexts(r),
              std::vector<std::string>{slotText(SlotSetNotRemoved) + " " + appState.workDir + "|" +
                                       slotText(SlotErrorCaption)});
    // The phone is still restarted, and RESTART is the last command sent.
    EXPECT_EQ(sentNames().back(), "RESTART");
}

TEST_F(UpdateTest, WorkFolderHeldByAnotherJobIsRefusedAndNothingIsTouched) {
    std::string sbf = writeSuperfile();
    // The small set stands in the work folder as another job's set; both refusals must leave it
    // byte for byte.
    writeSmallSet(); // another job's set
    std::vector<uint8_t> list = readFile(workPath("CodeGroups.dat"));
    ASSERT_TRUE(startMonitor());
    FolderLock other;
    bool busy = false;
    // folder_lock holds the work folder for another owner, so both jobs find it taken.
    ASSERT_EQ(folder_lock(appState.workDir, &other, &busy), 0);
    EXPECT_EQ(update_run(sbf).refused, RefusedWorkFolder);
    // BackupRows{{true}} ticks row 0 alone.
    EXPECT_EQ(backup_run(root + "/out.sbf", BackupRows{{true}}).refused, RefusedWorkFolder);
    EXPECT_EQ(messageTexts(recorder_snapshot()),
              std::vector<std::string>(2, slotText(SlotFolderBusy) + " " + appState.workDir + "|" +
                                              slotText(SlotErrorCaption)));
    EXPECT_EQ(readFile(workPath("CodeGroups.dat")), list);
    EXPECT_EQ(readFile(workPath("10040000.smg")), cg1);
    EXPECT_FALSE(fs::exists(root + "/out.sbf"));
    std::vector<std::string> names = sentNames();
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n != "RQSW"; }),
        0);
    // Once the other job ends, the folder is free again.
    folder_unlock(&other);
    recorder_reset();
    // Once unlocked, the same update succeeds, which shows the refusal came from the lock alone.
    EXPECT_EQ(update_run(sbf).kind, OutcomeDone);
}

TEST_F(UpdateTest, BadBlockSizeOrOverlongPathIsRefusedBeforeAnyWait) {
    std::string sbf = writeSuperfile();
    sim_plug(false); // a wait for the phone would end in the no-phone warning
    startMonitor(false);
    appState.phoneWaitSeconds = 30;
    // path_maxLength() characters after the install path and a slash make the path longer than
    // that length.
    std::string longPath = appState.installPath + "/" + std::string(path_maxLength(), 'x');
    struct Case {
        int blockSize;
        std::string installPath;
        std::string message;
    } cases[] = {
        {20000, appState.installPath, slotText(SlotBadBlockSize)},
        {9999, appState.installPath, slotText(SlotBadBlockSize)},
        {0, appState.installPath, slotText(SlotBadBlockSize)},
        {8192, longPath, slotText(SlotPathTooLong) + " " + longPath},
    };
    std::string install = appState.installPath;
    // Each bad block size is tried with the real install path, and the long path with the accepted
    // 8192.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockSize);
        recorder_reset();
        appState.installPath = c.installPath;
        EXPECT_EQ(update_run(sbf, c.blockSize).refused, RefusedSettings);
        // Restored at once, so that the message check and the next case use the real install
        // folder.
        appState.installPath = install;
        EXPECT_EQ(messageTexts(recorder_snapshot()),
                  std::vector<std::string>{c.message + "|" + slotText(SlotErrorCaption)});
        EXPECT_FALSE(fs::exists(workPath("CodeGroups.dat"))); // not even split
    }
    // Nothing was sent at all, because the phone stayed unplugged throughout.
    EXPECT_TRUE(sentNames().empty());
}

TEST_F(UpdateTest, MissingOrDamagedListSendsNothing) {
    ASSERT_TRUE(startMonitor());
    sim_clearWireLog();
    // The empty string writes no list, so the first case has none; the second has a valid first
    // line followed by a line that is not hex.
    for (const char* list : {"", "10040000\r\nnot-hex\r\n"}) {
        recorder_reset();
        if (*list)
            writeFile(workPath("CodeGroups.dat"), std::vector<uint8_t>(list, list + strlen(list)));
        link_takePhone();
        // A missing list and a damaged list are both refused as a work-folder problem, with the
        // same message.
        EXPECT_EQ(update_flash(appState.writeSpeed).refused, RefusedWorkFolder);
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
    EXPECT_EQ(update_run(sbf).kind, OutcomeDone);
    EXPECT_TRUE(phoneHolds(group(1).start, cg1));
    EXPECT_TRUE(phoneHolds(group(4).start, cg4));
    EXPECT_FALSE(setRemains());
    UiRecording seen = recorder_snapshot();
    // A single running/not-running pair covers the whole job.
    EXPECT_EQ(seen.jobRunning, (std::vector<bool>{true, false}));
    EXPECT_EQ(seen.log.front(), slotText(SlotLoaderUpload)); // no SHX line for a superfile
    // The monitor is no longer paused once the job ends.
    EXPECT_FALSE(appState.monitorPaused);
}

TEST_F(UpdateTest, StartCopiesTheChosenFileAndWriteSpeedSoLaterChoicesCannotChangeThem) {
    std::string sbf = writeSuperfile();
    ASSERT_TRUE(startMonitor());
    appState.selectedFile = sbf;
    appState.writeSpeed = 4096;
    std::promise<JobOutcome> done;
    ASSERT_EQ(update_start([&done](JobOutcome result) { done.set_value(result); }), 0);
    appState.selectedFile = root + "/chosen-later.sbf"; // does not exist
    appState.writeSpeed = 20000;                        // would be refused
    std::future<JobOutcome> result = done.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(result.get().kind, OutcomeDone);
    EXPECT_TRUE(phoneHolds(group(1).start, cg1));
    EXPECT_TRUE(recorder_snapshot().messages.empty());
    // 4096-byte blocks throughout: the loader 1, the map 1, CG1 5, CG4 3.
    std::vector<std::string> names = sentNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "BIN"), 10);
}

// A finding's words: the slot of its code (the test texts carry no arguments).
std::string findingText(CheckCode code) {
    // Check codes start at 1: code 1 maps to SlotCheckFirst, and code 2 to the slot after it.
    return slotText(SlotCheckFirst + code - 1);
}

// The check's refusal, as far as its first finding.
std::string checkRefusal(const std::string& firstFinding) {
    // Only the start of the refusal; the tests compare prefixes, because the real text goes on
    // past the first finding.
    return slotText(SlotFileCheckFailed) + "\n" + firstFinding;
}

TEST_F(UpdateTest, RefusedFilesShowTheirReasonAndSendNothing) {
    fs::create_directories(root + "/folder.shx");
    writeFile(root + "/plain.shx", {'H', 'e', 'l', 'l', 'o', '\n'});
    std::string damaged = "P2K Superfile\r\nS3zz\r\n";
    writeFile(root + "/damaged.shx", std::vector<uint8_t>(damaged.begin(), damaged.end()));
    std::vector<uint8_t> shortSbf = pattern(100, 3); // shorter than a superfile header
    // The 14 bytes are the 13 characters plus their terminating NUL, copied over the start of the
    // pattern; the file stays 100 bytes long, the offset where the check finds the header cut.
    std::copy_n("P2K Superfile", 14, shortSbf.begin());
    writeFile(root + "/short.sbf", shortSbf);
    // "line 2: error: " in the words of the language file.
    auto foundAt = [](TextSlot where, int place) {
        return slotText(where) + " " + std::to_string(place) + ": " + slotText(SlotCheckWordError) +
               ": ";
    };
    struct Case {
        std::string file;
        std::vector<std::string> messages;
    } cases[] = {
        {"", {slotText(SlotUpdateNoFile) + "|" + slotText(SlotWarningCaption)}},
        {root + "/missing.sbf", {slotText(SlotUpdateNoFile) + "|" + slotText(SlotWarningCaption)}},
        // The check refuses these before the splitter sees them, in the words of its slots.
        {root + "/folder.shx",
         {checkRefusal(foundAt(SlotCheckWordLine, 0) + findingText(CheckUnreadable))}},
        {root + "/plain.shx",
         {checkRefusal(foundAt(SlotCheckWordLine, 1) + findingText(CheckNotFlashFile))}},
        {root + "/damaged.shx",
         {checkRefusal(foundAt(SlotCheckWordLine, 2) + findingText(CheckNotHex))}},
        {root + "/short.sbf",
         {checkRefusal(foundAt(SlotCheckWordOffset, 100) + findingText(CheckHeaderCut))}},
    };
    ASSERT_TRUE(startMonitor());
    for (const Case& c : cases) {
        recorder_reset();
        // An empty or missing path gets the no-file warning; files that exist go on to the check.
        EXPECT_EQ(update_run(c.file).refused, RefusedFile) << c.file;
        UiRecording seen = recorder_snapshot();
        std::vector<std::string> texts = messageTexts(seen);
        ASSERT_EQ(texts.size(), c.messages.size()) << c.file;
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].substr(0, c.messages[i].size()), c.messages[i]) << c.file;
        // A refusal of the check ends with what to do about the file.
        if (c.messages[0].rfind(slotText(SlotFileCheckFailed), 0) == 0) {
            EXPECT_NE(texts[0].find("\n" + slotText(SlotDamagedAdvice) + "|"), std::string::npos)
                << texts[0];
        }
        // The job log stays empty, since nothing past the check was started.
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
    // A zero wait gives up on the phone at once, but only after the superfile has been split.
    appState.phoneWaitSeconds = 0;
    EXPECT_EQ(update_run(sbf).kind, OutcomeNoPhone);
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
        // Each case resets the simulator and recorder and starts a fresh monitor, which
        // stopMonitor ends before the next case.
        sim_reset();
        recorder_reset();
        ASSERT_TRUE(startMonitor());
        // The fourth BIN: the loader's, the map's, then the second block of CG1.
        sim_failNthCommand(c.fault, 4, "BIN");
        JobOutcome outcome = update_run(sbf);
        EXPECT_EQ(outcome.kind, OutcomeFailed);
        // By the fourth BIN the erase has run, so the phone is left erased.
        EXPECT_EQ(outcome.phone, PhoneErased);
        EXPECT_TRUE(setRemains());
        std::vector<std::string> names = sentNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "RESTART"), 0);
        UiRecording seen = recorder_snapshot();
        EXPECT_FALSE(seen.messages.empty()); // the user is told
        EXPECT_EQ(std::count(seen.log.begin(), seen.log.end(), slotText(SlotGroupsWritten)), 0);
        stopMonitor();
    }
}

// After a failed write the phone still runs the RAM loader, which takes no second JUMP:
// the next update on the same connection goes on from the erase step and succeeds.
TEST_F(UpdateTest, SecondUpdateAfterAFailedWriteGoesOnFromTheEraseStep) {
    std::string sbf = writeSuperfile();
    ASSERT_TRUE(startMonitor());
    appState.verifyAfterWrite = false;
    sim_failNthCommand(SimFault::Refuse, 4, "BIN"); // the second block of CG1
    JobOutcome failed = update_run(sbf);
    EXPECT_EQ(failed.kind, OutcomeFailed);
    EXPECT_EQ(failed.phone, PhoneErased);
    // One box: the phone's refusal, where the update stopped, and the phone's state.
    std::vector<RecordedMessage> boxes = recorder_snapshot().messages;
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& first = boxes[0].text;
    size_t refused = first.find(slotText(SlotRefused));
    size_t stopped = first.find(slotText(SlotUpdateStopImage));
    EXPECT_NE(refused, std::string::npos) << first;
    EXPECT_NE(stopped, std::string::npos) << first;
    // In the single box, the phone's refusal must come before the place where the update stopped.
    EXPECT_LT(refused, stopped) << first;
    EXPECT_NE(first.find(slotText(SlotStateErased)), std::string::npos) << first;

    recorder_reset();
    EXPECT_EQ(update_run(sbf).kind, OutcomeDone);
    std::vector<std::string> names = sentNames();
    // These counts span both runs: one JUMP from the first run, one ERASE from each, and the
    // RESTART from the second.
    EXPECT_EQ(std::count(names.begin(), names.end(), "JUMP"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ERASE"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "RESTART"), 1);
    EXPECT_TRUE(phoneHolds(group(1).start, cg1));
    UiRecording seen = recorder_snapshot();
    EXPECT_TRUE(seen.messages.empty());
    ASSERT_FALSE(seen.log.empty());
    // The second run's log opens with the loader reused rather than uploaded.
    EXPECT_EQ(seen.log.front(), slotText(SlotLoaderReused));
    EXPECT_EQ(std::count(seen.log.begin(), seen.log.end(), slotText(SlotLoaderUpload)), 0);
    stopMonitor();
}

TEST_F(UpdateTest, StopMessageNamesTheStepTheReasonAndWhatToDo) {
    struct Case {
        SimFault fault;
        int n;
        const char* name;
        std::vector<std::string> parts; // in this order, in the last message
        PhoneState phone;
    };
    const Case cases[] = {
        {SimFault::Refuse,
         1,
         "JUMP",
         {slotText(SlotUpdateStopLoader), slotText(SlotWhyRefused), slotText(SlotStateBootLoader)},
         PhoneInBootLoader},
        // The fourth BIN: the loader's, the map's, then the second block of CG1.
        {SimFault::Unplug,
         4,
         "BIN",
         {slotText(SlotUpdateStopImage), "CG1 at 0x10040000.", slotText(SlotWhyGone),
          slotText(SlotStateErased)},
         PhoneErased},
        // ADDR 1 the loader's, 2 the erase step's, 3 to 5 CG1's three blocks, 6 CG4's first.
        {SimFault::Silent,
         6,
         "ADDR",
         {slotText(SlotUpdateStopImage), "CG4 at 0x13BC0000.", slotText(SlotWhyNoAnswer),
          slotText(SlotStateErased)},
         PhoneErased},
    };
    std::string sbf = writeSuperfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_reset();
        recorder_reset();
        // A fresh simulator and monitor for each case, so the failure counts restart from the
        // first command.
        ASSERT_TRUE(startMonitor());
        sim_failNthCommand(c.fault, c.n, c.name);
        JobOutcome outcome = update_run(sbf);
        EXPECT_EQ(outcome.kind, OutcomeFailed);
        EXPECT_EQ(outcome.phone, c.phone);
        UiRecording r = recorder_snapshot();
        ASSERT_FALSE(r.messages.empty());
        const std::string& text = r.messages.back().text;
        size_t at = 0;
        for (const std::string& part : c.parts) {
            // Each part is searched from the end of the previous one, which checks the order; a
            // part that is missing leaves the start where it was, so later parts are still
            // checked.
            size_t found = text.find(part, at);
            EXPECT_NE(found, std::string::npos) << part << " in " << text;
            at = found == std::string::npos ? at : found + part.size();
        }
        EXPECT_EQ(r.messages.back().caption, slotText(SlotErrorCaption));
        stopMonitor();
    }
}

TEST_F(UpdateTest, FailedEraseStepStopsBeforeAnyImageAndKeepsTheSet) {
    struct Case {
        SimFault fault;
        int n;
        const char* name;
        TextSlot why;
    } cases[] = {
        {SimFault::FailWrite, 1, "ERASE", SlotWhyNotSent},
        {SimFault::Refuse, 1, "ERASE", SlotWhyRefused},
        {SimFault::Refuse, 1, "RQSF", SlotWhyRefused},
        {SimFault::Refuse, 2, "BIN", SlotWhyRefused}, // the code-group map after the loader's block
    };
    std::string sbf = writeSuperfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_reset();
        recorder_reset();
        ASSERT_TRUE(startMonitor());
        sim_failNthCommand(c.fault, c.n, c.name);
        JobOutcome outcome = update_run(sbf);
        EXPECT_EQ(outcome.kind, OutcomeFailed);
        EXPECT_EQ(outcome.phone, PhoneLoaderRunning);
        // Only the first 64 bytes at CG1's start are checked against erased memory.
        EXPECT_TRUE(phoneHolds(group(1).start, std::vector<uint8_t>(64, 0xFF))); // still erased
        std::vector<std::string> names = sentNames();
        // The monitor asks RQSW again once the job is over.
        names.erase(std::remove(names.begin(), names.end(), "RQSW"), names.end());
        // At least one job command must have gone out before the stop.
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(std::count(names.begin(), names.end(), "RESTART"), 0);
        // A failed write leaves no frame on the wire; else nothing after the failed command.
        if (c.fault != SimFault::FailWrite) {
            // The failed command is the last one sent; nothing follows it.
            EXPECT_EQ(names.back(), c.name);
        }
        EXPECT_TRUE(setRemains());
        UiRecording r = recorder_snapshot();
        // No erase-done line, because the erase step did not finish.
        EXPECT_EQ(std::count(r.log.begin(), r.log.end(), slotText(SlotEraseDone)), 0);
        ASSERT_FALSE(r.messages.empty());
        const std::string& last = r.messages.back().text;
        EXPECT_NE(last.find(slotText(SlotUpdateStopErase)), std::string::npos) << last;
        EXPECT_NE(last.find(slotText(c.why)), std::string::npos) << last;
        EXPECT_NE(last.find(slotText(SlotStateLoaderRunning)), std::string::npos) << last;
        // The wait for the erase is shown as it begins.
        EXPECT_EQ(std::count(r.statusHistory[1].begin(), r.statusHistory[1].end(),
                             slotText(SlotErasing) + " 0 s"),
                  1);
        stopMonitor();
    }
}

} // namespace
