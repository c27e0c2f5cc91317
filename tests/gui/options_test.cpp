// The Options and About dialogs driven from outside: what opening selects, what Apply
// stores and tells, and that Cancel stores nothing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "superfile/catalogue.h"
#include "tests/gui/gui_driver.h"
#include "app/app_state.h"
#include "ui/resource_ids.h"

namespace {

// Clicks Options and waits up to ten seconds for a window titled "Opzioni"; every caller asserts
// the handle is not null before using it.
HWND openOptions(const VantrelProcess& app) {
    app.click(app.control(IDC_MAIN_OPTIONS));
    return app.waitForDialog("Opzioni", 10000);
}

// Returns the combo box's selected index, or CB_ERR (-1) when nothing is selected, so a case's
// speedEntry of -1 compares directly with it.
int selection(HWND dialog, int list) {
    return static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0));
}

// One stored registry state and what the Options dialog should show for it: the stored Language
// and WriteSpeed values, the file whose texts label the dialog, and the entries expected to be
// selected.
struct OpeningCase {
    const char* language;
    const char* shownTexts; // the language file the program shows its texts from
    const char* writeSpeed;
    const char* selectedLanguage; // nullptr: none selected
    int speedEntry;               // -1: none selected
};

class OptionsOpening : public testing::TestWithParam<OpeningCase> {};

// Stores the case's values before start, opens Options, checks both lists and the labels, then
// cancels and expects no message box.
TEST_P(OptionsOpening, SelectsTheStoredEntries) {
    const OpeningCase& c = GetParam();
    std::string folder = makeInstallFolder("optopen");
    registrySet("Language", c.language);
    registrySet("WriteSpeed", c.writeSpeed);
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    HWND dialog = openOptions(app);
    ASSERT_NE(dialog, nullptr);

    // The two language files of the folder, and not its other files.
    HWND languages = GetDlgItem(dialog, IDC_OPT_LANGUAGE_LIST);
    // Exactly two entries, so the folder's other files must not be listed.
    ASSERT_EQ(SendMessageA(languages, CB_GETCOUNT, 0, 0), 2);
    // The entries come in the order the folder lists them; look at the selected name.
    if (c.selectedLanguage == nullptr) {
        // A stored name that matches no file leaves the language list with no selection.
        EXPECT_EQ(selection(dialog, IDC_OPT_LANGUAGE_LIST), CB_ERR);
    } else {
        EXPECT_EQ(app.text(languages), c.selectedLanguage);
    }
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_OPT_SPEED_LIST, CB_GETCOUNT, 0, 0), 3);
    // The speed list maps stored values to entries: 8192 to 0, 4096 to 1 and 1280 to 2, while 2000
    // matches none and gives -1.
    EXPECT_EQ(selection(dialog, IDC_OPT_SPEED_LIST), c.speedEntry);
    if (c.speedEntry >= 0) {
        // The speed texts sit in consecutive slots, so entry 2 shows the text of slot
        // SlotSpeedFast + 2 from the file in use.
        EXPECT_EQ(app.text(GetDlgItem(dialog, IDC_OPT_SPEED_LIST)),
                  slotText(SlotSpeedFast + c.speedEntry, c.shownTexts));
    }

    EXPECT_EQ(app.text(GetDlgItem(dialog, IDC_OPT_LANGUAGE_LABEL)),
              slotText(SlotLanguage, c.shownTexts));
    EXPECT_EQ(app.text(GetDlgItem(dialog, IDC_OPT_SPEED_LABEL)),
              slotText(SlotWriteSpeed, c.shownTexts));
    EXPECT_EQ(app.text(GetDlgItem(dialog, IDC_OPT_APPLY)), slotText(SlotApply, c.shownTexts));
    EXPECT_EQ(app.text(GetDlgItem(dialog, IDC_OPT_CANCEL)), slotText(SlotCancel, c.shownTexts));
    EXPECT_EQ(app.text(GetDlgItem(dialog, IDC_OPT_FRAME)), "Opzioni generali");
    // While the modal dialog is up, the main window stays disabled.
    EXPECT_FALSE(IsWindowEnabled(app.main())) << "the dialog is modal";

    app.click(GetDlgItem(dialog, IDC_OPT_CANCEL));
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_TRUE(app.dialogs().empty()) << "cancelling shows nothing";
}

// The cases show that "langit.lng" selects LangIt.lng whatever its case, and "LangE" selects
// LangEn.lng while the texts still come from LangIt.lng. "Missing.lng" selects nothing.
INSTANTIATE_TEST_SUITE_P(
    Stored, OptionsOpening,
    testing::Values(OpeningCase{"LangEn.lng", "LangEn.lng", "4096", "LangEn.lng", 1},
                    OpeningCase{"langit.lng", "LangIt.lng", "1280", "LangIt.lng", 2},
                    OpeningCase{"LangE", "LangIt.lng", "8192", "LangEn.lng", 0},
                    OpeningCase{"Missing.lng", "LangIt.lng", "2000", nullptr, -1}));

TEST(OptionsDialog, ApplyStoresTheChoicesAndSaysSo) {
    std::string folder = makeInstallFolder("optapply");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    HWND dialog = openOptions(app);
    ASSERT_NE(dialog, nullptr);
    HWND languages = GetDlgItem(dialog, IDC_OPT_LANGUAGE_LIST);
    // A start index of -1 makes CB_SELECTSTRING search the whole list.
    SendMessageA(languages, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>("LangEn.lng"));
    ASSERT_EQ(app.text(languages), "LangEn.lng");
    // Entry 2 is the 1280 speed that the test expects to be stored below.
    SendDlgItemMessageA(dialog, IDC_OPT_SPEED_LIST, CB_SETCURSEL, 2, 0);
    app.click(GetDlgItem(dialog, IDC_OPT_APPLY));

    std::string text, caption;
    // The dialog is expected to close only after its confirmation box is answered.
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 10000));
    EXPECT_EQ(text, slotText(SlotOptionsSaved));
    EXPECT_EQ(caption, slotText(SlotOptionsCaption));
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_EQ(registryGet("Language"), "LangEn.lng");
    EXPECT_EQ(registryGet("WriteSpeed"), "1280");
    EXPECT_TRUE(IsWindowEnabled(app.main()));
}

TEST(OptionsDialog, CancelStoresNothing) {
    std::string folder = makeInstallFolder("optcancel");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    HWND dialog = openOptions(app);
    ASSERT_NE(dialog, nullptr);
    SendDlgItemMessageA(dialog, IDC_OPT_LANGUAGE_LIST, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>("LangEn.lng"));
    SendDlgItemMessageA(dialog, IDC_OPT_SPEED_LIST, CB_SETCURSEL, 1, 0);
    app.click(GetDlgItem(dialog, IDC_OPT_CANCEL));
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));
    // These are the values the test expects while nothing has been applied, so Cancel must leave
    // them as they were.
    EXPECT_EQ(registryGet("Language"), "LangIt.lng");
    EXPECT_EQ(registryGet("WriteSpeed"), "8192");
}

TEST(OptionsDialog, VerifyCheckBoxIsStoredAndTakesEffect) {
    std::string folder = makeInstallFolder("optverify");
    registryDelete("Verify");
    registrySet("LastPanel", "0");
    std::string flashFile = folder + "\\fixture.sbf";
    // Writes a flash file for catalogue entry 18 into the folder, ready for the update run below.
    ASSERT_TRUE(writeFile(flashFile, makeSuperfile(CodeGroupCatalogue[18].start, 2048, 7)));
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, ""));
    HWND dialog = openOptions(app);
    ASSERT_NE(dialog, nullptr);
    HWND box = GetDlgItem(dialog, IDC_OPT_VERIFY);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(app.text(box), slotText(SlotVerifyOption));
    // With no Verify value stored, the box starts checked.
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OPT_VERIFY), BST_CHECKED); // nothing stored: on

    // In the frame's free space, clear of every other control.
    RECT boxRect, frameRect, other, overlap;
    // Screen rectangles of the box and the frame; the box must lie wholly inside the frame.
    GetWindowRect(box, &boxRect);
    GetWindowRect(GetDlgItem(dialog, IDC_OPT_FRAME), &frameRect);
    EXPECT_TRUE(boxRect.left >= frameRect.left && boxRect.right <= frameRect.right &&
                boxRect.top >= frameRect.top && boxRect.bottom <= frameRect.bottom);
    for (int id : {IDC_OPT_LANGUAGE_LABEL, IDC_OPT_LANGUAGE_LIST, IDC_OPT_SPEED_LABEL,
                   IDC_OPT_SPEED_LIST, IDC_OPT_APPLY, IDC_OPT_CANCEL}) {
        GetWindowRect(GetDlgItem(dialog, id), &other);
        // IntersectRect returns nonzero when the two rectangles share any area.
        EXPECT_FALSE(IntersectRect(&overlap, &boxRect, &other)) << "control " << id;
    }

    app.click(box);
    // The click is delivered asynchronously, so the test polls until the box is unchecked.
    EXPECT_TRUE(waitUntil([&] { return IsDlgButtonChecked(dialog, IDC_OPT_VERIFY) == 0; }, 5000));
    app.click(GetDlgItem(dialog, IDC_OPT_APPLY));
    std::string text, caption;
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 10000));
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_EQ(registryGet("Verify"), "0");

    // Applied at once: the next update reads nothing back.
    app.click(app.control(IDC_MAIN_BROWSE));
    ASSERT_TRUE(app.chooseInFileDialog(flashFile, 10000));
    app.click(app.control(IDC_MAIN_START));
    // The log must show slot 19's text before the absence of the verifying text below can prove
    // anything.
    ASSERT_TRUE(waitUntil(
        [&] { return app.text(app.control(IDC_MAIN_LOG)).find(slotText(19)) != std::string::npos; },
        60000));
    EXPECT_EQ(app.text(app.control(IDC_MAIN_LOG)).find(slotText(SlotVerifying)), std::string::npos);

    dialog = openOptions(app);
    ASSERT_NE(dialog, nullptr);
    // Reopening reads back the stored 0, so the box comes up unchecked.
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OPT_VERIFY), 0u);
    app.click(GetDlgItem(dialog, IDC_OPT_CANCEL));
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));
    // Removes Verify so that later tests start from the unset, checked state.
    registryDelete("Verify");
}

TEST(AboutDialog, ShowsThePictureAndCloses) {
    std::string folder = makeInstallFolder("about");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    app.click(app.control(IDC_MAIN_ABOUT));
    HWND dialog = app.waitForDialog("About", 10000);
    ASSERT_NE(dialog, nullptr);
    HWND picture = GetDlgItem(dialog, IDC_ABOUT_PICTURE);
    ASSERT_NE(picture, nullptr);
    // STM_GETIMAGE returns a nonzero handle only when a bitmap has been set on the static control.
    EXPECT_NE(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "bitmap 2001 shown";
    // The dialog is closed by a posted WM_CLOSE, as no button is clicked.
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_TRUE(IsWindowEnabled(app.main()));
}

} // namespace

namespace {

// Largest BIN frame the phone received, from the simulated phone's wire log.
size_t largestBinFrame(const std::string& wireLog) {
    // Returns 0 when the log cannot be read or holds no BIN marker.
    std::vector<uint8_t> bytes;
    if (!readFile(wireLog, &bytes))
        return 0;
    std::string text(bytes.begin(), bytes.end());
    size_t largest = 0;
    // Each search restarts one past the last hit, so every " >> BIN " marker is visited once.
    for (size_t at = text.find(" >> BIN "); at != std::string::npos;
         at = text.find(" >> BIN ", at + 1))
        largest = std::max(largest, static_cast<size_t>(std::strtoul(&text[at + 8], nullptr, 10)));
    return largest;
}

// The program starts while 8192 is stored. Writing 1280 behind its back and then only opening and
// cancelling Options must still make the next update write 1280-byte blocks.
TEST(OptionsDialog, OpeningPutsTheStoredWriteSpeedInUseEvenWhenCancelled) {
    std::string folder = makeInstallFolder("optspeed");
    registryDelete("LastPanel");
    std::string flashFile = folder + "\\fixture.sbf";
    ASSERT_TRUE(writeFile(flashFile, makeSuperfile(0x11DBF800, 8192, 9)));
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "after-close stay")); // started with 8192
    // The update below needs the phone, so the test waits for the attached status first.
    ASSERT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(SlotPhoneAttached); }, 10000));

    registrySet("WriteSpeed", "1280");
    HWND dialog = openOptions(app);
    ASSERT_NE(dialog, nullptr);
    app.click(GetDlgItem(dialog, IDC_OPT_CANCEL));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));

    app.click(app.control(IDC_MAIN_BROWSE));
    ASSERT_TRUE(app.chooseInFileDialog(flashFile, 10000));
    app.click(app.control(IDC_MAIN_START));
    // Waiting for the button to turn disabled first keeps the next wait from passing before the
    // job has begun.
    ASSERT_TRUE(waitUntil([&] { return !IsWindowEnabled(app.control(IDC_MAIN_START)); }, 5000));
    ASSERT_TRUE(
        waitUntil([&] { return IsWindowEnabled(app.control(IDC_MAIN_START)) != 0; }, 60000));
    EXPECT_NE(app.text(app.control(IDC_MAIN_LOG)).find(slotText(SlotPhoneRestarted)),
              std::string::npos);
    // Blocks of 1280 bytes and the frame around them, not 8192.
    size_t largest = largestBinFrame(folder + "\\wire.log");
    // A 1280-byte block plus its frame falls between 1280 and 1400, far below the 8192 it would be
    // if the cancelled dialog had changed nothing.
    EXPECT_GT(largest, 1280u);
    EXPECT_LT(largest, 1400u);
}

} // namespace
