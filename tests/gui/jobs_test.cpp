// Update and backup started from the start button against the simulated phone, with the
// file dialogs driven for real and the message boxes answered with their OK button.
#include <gtest/gtest.h>

#include <cstring>

#include "superfile/catalogue.h"
#include "tests/gui/gui_driver.h"
#include "app/app_state.h"
#include "ui/resource_ids.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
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

    // Once the image is being written, the close request is refused.
    bool sawProgress = waitUntil(
        [&] {
            std::string percent = app.text(app.control(IDC_MAIN_PERCENT));
            return percent != "0%" && percent != "100%" && contains(percent, "%");
        },
        20000);
    EXPECT_TRUE(sawProgress);
    PostMessageA(app.main(), WM_CLOSE, 0, 0);
    Sleep(300);
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(IsWindow(app.main()));

    ASSERT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_FORWARD); }, 60000));
    std::string log = app.text(app.control(IDC_MAIN_LOG));
    size_t at = log.find(header);
    EXPECT_EQ(at, 0u);
    // Read back after writing, as the settings ask by default.
    for (TextSlot slot : {SlotLoaderUpload, SlotLoaderStarted, SlotEraseBegin, SlotEraseDone,
                          SlotVerified, SlotGroupsWritten, SlotPhoneRestarted}) {
        size_t next = log.find(std::string("\r\n") + slotText(slot), at);
        EXPECT_NE(next, std::string::npos) << "log line of slot " << slot << " in\n" << log;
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
    EXPECT_TRUE(contains(text, "the header says 5 records, the file holds 2")) << text;
    EXPECT_EQ(caption, slotText(23));
    EXPECT_TRUE(waitUntil([&] { return jobControlsEnabled(app, IDC_MAIN_FORWARD); }, 5000));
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
        ASSERT_TRUE(app.chooseInFileDialog(flashFile, 10000));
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
    EXPECT_EQ(text, slotText(SlotBackupDone));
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

    PostMessageA(app.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.waitForExit(10000), 0);
}

} // namespace
