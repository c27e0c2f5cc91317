// Update and backup started from the start button against the simulated phone, with the
// file dialogs driven for real and the message boxes answered with their OK button.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "superfile/catalogue.h"
#include "tests/gui/gui_driver.h"
#include "app/app_state.h"
#include "ui/resource_ids.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A language text with %1.. replaced, as the program fills it.
std::string fill(std::string text, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        std::string mark = "%" + std::to_string(i + 1);
        size_t at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}

// Answers every box that comes until none has come for quietMs; their texts.
std::vector<std::string> answerAllBoxes(const VantrelProcess& app, int firstMs, int quietMs) {
    std::vector<std::string> texts;
    std::string text;
    for (int wait = firstMs; app.answerMessageBox(&text, nullptr, wait); wait = quietMs)
        texts.push_back(text);
    return texts;
}

std::string fileText(const std::string& path) {
    std::vector<uint8_t> bytes;
    readFile(path, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

bool jobControlsEnabled(const VantrelProcess& app, int panelButton) {
    return IsWindowEnabled(app.control(IDC_MAIN_START)) &&
           IsWindowEnabled(app.control(IDC_MAIN_FILE_FIELD)) &&
           IsWindowEnabled(app.control(panelButton));
}

TEST(UpdateJob, WritesTheChosenFileAndRefusesToCloseMeanwhile) {
    std::string folder = makeInstallFolder("update");
    registryDelete("LastPanel");
    // CG17 is 200 KB: long enough at full USB speed to watch the job at work.
    const CodeGroup& group = CodeGroupCatalogue[17];
    std::string flashFile = folder + "\\fixture.sbf";
    ASSERT_TRUE(writeFile(flashFile, makeSuperfile(group.start, group.size, 0x5A)));

    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "usb-delay on;after-close stay"));
    ASSERT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(SlotPhoneAttached); }, 10000));

    app.click(app.control(IDC_MAIN_BROWSE));
    ASSERT_TRUE(app.chooseInFileDialog(flashFile, 10000));
    std::string header = std::string(32, ' ') +
                         "-------------------Debug log-------------------\r\n" +
                         slotText(SlotChosenBefore) + flashFile + slotText(SlotChosenAfter) +
                         "\r\n" + slotText(SlotChosenNext);
    EXPECT_EQ(app.text(app.control(IDC_MAIN_LOG)), header);
    EXPECT_EQ(app.text(app.control(IDC_MAIN_FILE_FIELD)), flashFile);

    app.click(app.control(IDC_MAIN_START));
    // While the job runs: its controls are locked, the rest stays usable.
    ASSERT_TRUE(waitUntil([&] { return !IsWindowEnabled(app.control(IDC_MAIN_START)); }, 5000));
    EXPECT_FALSE(IsWindowEnabled(app.control(IDC_MAIN_FORWARD)));
    EXPECT_FALSE(IsWindowEnabled(app.control(IDC_MAIN_BACK)));
    EXPECT_FALSE(IsWindowEnabled(app.control(IDC_MAIN_FILE_FIELD)));
    EXPECT_TRUE(IsWindowEnabled(app.control(IDC_MAIN_BROWSE)));
    EXPECT_TRUE(IsWindowEnabled(app.control(IDC_MAIN_OPTIONS)));

    // The one image named as its writing begins (CG17 has no list label of its own).
    std::string writing = fill(slotText(SlotWritingImage), {"CG17", "1", "1", "0.2"});
    // Once the image is being written, the close request is refused.
    bool sawProgress = waitUntil(
        [&] {
            std::string percent = app.text(app.control(IDC_MAIN_PERCENT));
            return percent != "0%" && percent != "100%" && contains(percent, "%");
        },
        20000);
    EXPECT_TRUE(sawProgress);
    // The step that runs is in the status bar (the image's writing, or its read-back that
    // follows), the erase wait is gone.
    EXPECT_TRUE(waitUntil(
        [&] {
            std::string step = app.statusText(1);
            return step == writing || step.rfind(slotText(SlotVerifying), 0) == 0;
        },
        20000))
        << app.statusText(1);
    PostMessageA(app.main(), WM_CLOSE, 0, 0);
    // Refused, and said why.
    EXPECT_TRUE(waitUntil([&] { return app.statusText(1) == slotText(SlotCloseRefused); }, 2000));
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(IsWindow(app.main()));

    ASSERT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_FORWARD); }, 60000));
    std::string log = app.text(app.control(IDC_MAIN_LOG));
    size_t at = log.find(header);
    EXPECT_EQ(at, 0u);
    // Read back after writing, as the settings ask by default.
    for (std::string line :
         {std::string(slotText(SlotLoaderUpload)), std::string(slotText(SlotLoaderStarted)),
          std::string(slotText(SlotEraseBegin)), std::string(slotText(SlotEraseDone)), writing,
          std::string(slotText(SlotVerified)), std::string(slotText(SlotGroupsWritten)),
          std::string(slotText(SlotPhoneRestarted))}) {
        size_t next = log.find("\r\n" + line, at);
        EXPECT_NE(next, std::string::npos) << "log line " << line << " in\n" << log;
        if (next != std::string::npos)
            at = next;
    }
    EXPECT_EQ(app.text(app.control(IDC_MAIN_PERCENT)), "0%");
    EXPECT_TRUE(waitUntil([&] { return app.progressPosition() == 0; }, 2000));
    EXPECT_FALSE(IsWindowEnabled(app.control(IDC_MAIN_BACK)));
    EXPECT_TRUE(app.dialogs().empty());
    // The image set was removed from the installation folder after the writing.
    EXPECT_FALSE(fileExists(folder + "\\CodeGroups.dat"));

    PostMessageA(app.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.waitForExit(10000), 0);
}

// The control of the window's thread that has the keyboard focus.
HWND focusedControl(const VantrelProcess& app) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DWORD thread = GetWindowThreadProcessId(app.main(), nullptr);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

TEST(UpdateJob, RefusesADamagedFileWithWhatIsWrongAndSendsNothing) {
    std::string folder = makeInstallFolder("refused");
    registrySet("LastPanel", "0");
    std::string flashFile = folder + "\\damaged.sbf";
    std::vector<uint8_t> file = makeSuperfile(CodeGroupCatalogue[18].start, 2048, 3);
    file[944] = 5; // the record count no longer agrees with the records
    ASSERT_TRUE(writeFile(flashFile, file));

    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, ""));
    ASSERT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(12); }, 10000));
    app.click(app.control(IDC_MAIN_BROWSE));
    ASSERT_TRUE(app.chooseInFileDialog(flashFile, 10000));
    app.click(app.control(IDC_MAIN_START));
    std::string text, caption;
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 20000));
    EXPECT_EQ(text.rfind(slotText(SlotFileCheckFailed), 0), 0u) << text;
    // The finding in the language of the window, its values in place.
    std::string finding = slotText(SlotCheckCountDiffers);
    finding.replace(finding.find("%1"), 2, "5");
    finding.replace(finding.find("%2"), 2, "2");
    EXPECT_TRUE(contains(text, finding)) << text;
    // ... and what to do about it.
    EXPECT_TRUE(contains(text, slotText(SlotDamagedAdvice))) << text;
    EXPECT_EQ(caption, slotText(23));
    EXPECT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_FORWARD); }, 5000));
    // The pressed start button had the focus; it has it again for the next try.
    EXPECT_TRUE(
        waitUntil([&] { return focusedControl(app) == app.control(IDC_MAIN_START); }, 5000));
    // Refused before the loader upload: its log line never came.
    EXPECT_FALSE(contains(app.text(app.control(IDC_MAIN_LOG)), slotText(15)));
}

struct WarningCase {
    const char* name;
    bool backup;
    bool chooseFile;
    const char* sim;
    TextSlot slot;
};

class JobWarning : public testing::TestWithParam<WarningCase> {};

TEST_P(JobWarning, IsShownAsAWarningAndTheControlsComeBack) {
    const WarningCase& c = GetParam();
    std::string folder = makeInstallFolder(c.name);
    registrySet("LastPanel", c.backup ? "1" : "0");
    std::string flashFile = folder + "\\fixture.sbf";
    ASSERT_TRUE(writeFile(flashFile, makeSuperfile(CodeGroupCatalogue[18].start, 2048, 1)));

    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, c.sim));
    if (c.chooseFile) {
        app.click(app.control(IDC_MAIN_BROWSE));
        // A backup names a new file: an existing one would raise the replace question.
        std::string chosen = c.backup ? folder + "\\backup.sbf" : flashFile;
        ASSERT_TRUE(app.chooseInFileDialog(chosen, 10000));
    }
    app.click(app.control(IDC_MAIN_START));
    std::string text, caption;
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 20000));
    EXPECT_EQ(text, slotText(c.slot));
    EXPECT_EQ(caption, slotText(SlotWarningCaption));
    int panelButton = c.backup ? IDC_MAIN_BACK : IDC_MAIN_FORWARD;
    EXPECT_TRUE(waitUntil([&] { return jobControlsEnabled(app, panelButton); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobWarning,
    testing::Values(WarningCase{"nofile", false, false, "", SlotUpdateNoFile},
                    WarningCase{"nophone", false, true, "attached no", SlotUpdateNoPhone},
                    WarningCase{"backupnofile", true, false, "", SlotBackupNoFile},
                    WarningCase{"backupnophone", true, true, "attached no", SlotBackupNoPhone}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

TEST(StartButton, TwoQuickPressesStartOneJob) {
    std::string folder = makeInstallFolder("doublestart");
    registrySet("LastPanel", "1");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    // Both presses are queued before the window handles the first.
    WPARAM press = MAKEWPARAM(IDC_MAIN_START, BN_CLICKED);
    LPARAM button = reinterpret_cast<LPARAM>(app.control(IDC_MAIN_START));
    PostMessageA(app.main(), WM_COMMAND, press, button);
    PostMessageA(app.main(), WM_COMMAND, press, button);
    std::string text, caption;
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 20000));
    EXPECT_EQ(text, slotText(SlotBackupNoFile));
    // A second job would show the same warning from its own thread.
    EXPECT_FALSE(waitUntil([&] { return !app.dialogs().empty(); }, 1500));
    EXPECT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_BACK); }, 5000));
}

TEST(BackupJob, SaveDialogAsksBeforeReplacingABackup) {
    std::string folder = makeInstallFolder("replace");
    registrySet("LastPanel", "1");
    std::string target = folder + "\\existing.sbf";
    ASSERT_TRUE(writeFile(target, {1, 2, 3}));
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    app.click(app.control(IDC_MAIN_BROWSE));
    // The save dialog stays while the question is open: the choice is not taken yet.
    EXPECT_FALSE(app.chooseInFileDialog(target, 3000));
    EXPECT_TRUE(waitUntil([&] { return app.dialogs().size() >= 2; }, 5000));
    EXPECT_EQ(app.text(app.control(IDC_MAIN_FILE_FIELD)), "");
    std::vector<uint8_t> kept;
    ASSERT_TRUE(readFile(target, &kept));
    EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(BackupJob, ReadsTheTickedGroupsIntoTheChosenSuperfile) {
    std::string folder = makeInstallFolder("backup");
    registrySet("LastPanel", "1");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "usb-delay on"));
    ASSERT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(SlotPhoneAttached); }, 10000));

    // Only CG17 and CG18 (rows 6 and 7): a small read-out.
    for (int row = 0; row < 6; ++row)
        app.setGroupTicked(row, false);
    std::string target = folder + "\\backup.sbf";
    app.click(app.control(IDC_MAIN_BROWSE));
    ASSERT_TRUE(app.chooseInFileDialog(target, 10000));
    EXPECT_EQ(app.text(app.control(IDC_MAIN_FILE_FIELD)), target);

    app.click(app.control(IDC_MAIN_START));
    ASSERT_TRUE(waitUntil([&] { return !IsWindowEnabled(app.control(IDC_MAIN_START)); }, 5000));
    EXPECT_FALSE(IsWindowEnabled(app.control(IDC_MAIN_BACK)));
    EXPECT_TRUE(IsWindowEnabled(app.groupList()));

    // The closing box comes while the job still owns the phone: closing is refused then.
    HWND box = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            box = app.waitForDialog(slotText(SlotBackupDone), 0);
            return box != nullptr;
        },
        60000));
    PostMessageA(app.main(), WM_CLOSE, 0, 0);
    Sleep(300);
    EXPECT_TRUE(app.running());
    std::string text, caption;
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 5000));
    EXPECT_EQ(text, std::string(slotText(SlotBackupDone)) + "\n" + target);
    EXPECT_EQ(caption, slotText(SlotBackupDone));

    ASSERT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_BACK); }, 20000));
    EXPECT_FALSE(IsWindowEnabled(app.control(IDC_MAIN_FORWARD)));
    EXPECT_EQ(app.groupCell(6, 3), "100%");
    EXPECT_EQ(app.groupCell(7, 3), "100%");
    EXPECT_EQ(app.groupCell(0, 3), "0%");
    EXPECT_EQ(app.text(app.control(IDC_MAIN_PERCENT)), "0%");

    std::vector<uint8_t> superfile;
    ASSERT_TRUE(readFile(target, &superfile));
    ASSERT_GT(superfile.size(), 8172u + CodeGroupCatalogue[17].size);
    EXPECT_EQ(std::memcmp(superfile.data(), "P2K Superfile", 14), 0);
    EXPECT_EQ(superfile[944], 3); // the loader, CG17 and CG18

    // Start again onto the file it just wrote: asked first; No leaves it and starts nothing.
    app.click(app.control(IDC_MAIN_START));
    std::string question;
    ASSERT_TRUE(app.answerMessageBox(&question, &caption, 10000, IDNO));
    EXPECT_EQ(question, std::string(slotText(SlotReplaceBackup)) + "\n" + target);
    EXPECT_EQ(caption, slotText(SlotWarningCaption));
    Sleep(500);
    EXPECT_TRUE(IsWindowEnabled(app.control(IDC_MAIN_START)));
    EXPECT_TRUE(app.dialogs().empty());
    std::vector<uint8_t> again;
    ASSERT_TRUE(readFile(target, &again));
    EXPECT_EQ(again, superfile);

    PostMessageA(app.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.waitForExit(10000), 0);
}

TEST(BackupJob, NothingTickedIsRefusedBeforeThePhone) {
    std::string folder = makeInstallFolder("nothing");
    registrySet("LastPanel", "1");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, ""));
    ASSERT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(SlotPhoneAttached); }, 10000));
    for (int row = 0; row < 8; ++row)
        app.setGroupTicked(row, false);
    std::string target = folder + "\\nothing.sbf";
    app.click(app.control(IDC_MAIN_BROWSE));
    ASSERT_TRUE(app.chooseInFileDialog(target, 10000));
    app.click(app.control(IDC_MAIN_START));
    std::string text, caption;
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 20000));
    EXPECT_EQ(text, slotText(SlotBackupNothingTicked));
    EXPECT_EQ(caption, slotText(SlotWarningCaption));
    EXPECT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_BACK); }, 5000));
    EXPECT_FALSE(fileExists(target));
    EXPECT_FALSE(contains(fileText(folder + "\\wire.log"), "JUMP"));
}

// An unplug while the image is written: one box that names the unplug, its words kept in
// the log, and once the job is over the status bar says no phone is connected.
TEST(UpdateJob, UnplugIsOneBoxNamedAsAnUnplugAndTheStatusFollows) {
    std::string folder = makeInstallFolder("unplug");
    registrySet("LastPanel", "0");
    const CodeGroup& group = CodeGroupCatalogue[17];
    std::string flashFile = folder + "\\fixture.sbf";
    ASSERT_TRUE(writeFile(flashFile, makeSuperfile(group.start, group.size, 0x33)));
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "usb-delay on;unplug-after 6 BIN"));
    ASSERT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(SlotPhoneAttached); }, 10000));
    app.click(app.control(IDC_MAIN_BROWSE));
    ASSERT_TRUE(app.chooseInFileDialog(flashFile, 10000));
    app.click(app.control(IDC_MAIN_START));

    std::vector<std::string> boxes = answerAllBoxes(app, 60000, 3000);
    ASSERT_EQ(boxes.size(), 1u) << (boxes.empty() ? "" : boxes[0] + " / " + boxes.back());
    EXPECT_TRUE(contains(boxes[0], slotText(SlotWhyGone))) << boxes[0];
    EXPECT_FALSE(contains(boxes[0], slotText(SlotWhyNoAnswer))) << boxes[0];
    // The pane breaks the box's lines with CR LF.
    std::string logged = boxes[0];
    for (size_t at = logged.find('\n'); at != std::string::npos; at = logged.find('\n', at + 2))
        logged.replace(at, 1, "\r\n");
    EXPECT_TRUE(contains(app.text(app.control(IDC_MAIN_LOG)), logged));
    EXPECT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_FORWARD); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(SlotNoPhone); }, 5000))
        << app.statusText(0);
}

// The phone refuses the erase step: one box quotes its answer; the RAM loader keeps running,
// and Start again goes on from the erase step and finishes the update.
TEST(UpdateJob, AfterAFailedEraseStartAgainGoesOnFromTheEraseStep) {
    std::string folder = makeInstallFolder("again");
    registrySet("LastPanel", "0");
    std::string flashFile = folder + "\\fixture.sbf";
    ASSERT_TRUE(writeFile(flashFile, makeSuperfile(CodeGroupCatalogue[18].start, 2048, 7)));
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "refuse 1 ERASE"));
    ASSERT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(SlotPhoneAttached); }, 10000));
    app.click(app.control(IDC_MAIN_BROWSE));
    ASSERT_TRUE(app.chooseInFileDialog(flashFile, 10000));
    app.click(app.control(IDC_MAIN_START));
    std::vector<std::string> boxes = answerAllBoxes(app, 30000, 3000);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(contains(boxes[0], fill(slotText(SlotAnswered), {"ERR REFUSED"}))) << boxes[0];
    EXPECT_TRUE(contains(boxes[0], slotText(SlotUpdateStopErase))) << boxes[0];
    ASSERT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_FORWARD); }, 10000));

    app.click(app.control(IDC_MAIN_START));
    ASSERT_TRUE(waitUntil([&] { return !IsWindowEnabled(app.control(IDC_MAIN_START)); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_FORWARD); }, 60000));
    EXPECT_TRUE(answerAllBoxes(app, 1000, 1000).empty());
    std::string log = app.text(app.control(IDC_MAIN_LOG));
    size_t reused = log.rfind(std::string("\r\n") + slotText(SlotLoaderReused));
    ASSERT_NE(reused, std::string::npos) << log;
    EXPECT_NE(log.find(std::string("\r\n") + slotText(SlotPhoneRestarted), reused),
              std::string::npos)
        << log;
    std::string wire = fileText(folder + "\\wire.log");
    // One loader start in all, two erase steps.
    auto sent = [&](const std::string& name) {
        size_t n = 0;
        for (size_t at = wire.find(">> " + name + " "); at != std::string::npos;
             at = wire.find(">> " + name + " ", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(sent("JUMP"), 1u);
    EXPECT_EQ(sent("ERASE"), 2u);
    EXPECT_FALSE(fileExists(folder + "\\CodeGroups.dat"));
}

} // namespace
