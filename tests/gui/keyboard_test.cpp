// The window from the keyboard: Tab order, the default buttons, the read-only log pane,
// Enter and Escape in Options; one program per installation folder; sizes that fit the
// texts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/app_state.h"
#include "tests/gui/gui_driver.h"
#include "ui/resource_ids.h"

namespace {

// The controls Tab reaches from the first, in order, until it comes round again.
std::vector<HWND> tabOrder(HWND dialog, HWND first) {
    std::vector<HWND> order{first};
    for (HWND next = GetNextDlgTabItem(dialog, first, FALSE); next != nullptr && next != first;
         next = GetNextDlgTabItem(dialog, next, FALSE)) {
        order.push_back(next);
        if (order.size() > 20)
            break;
    }
    return order;
}

void pressKey(HWND control, WPARAM key) {
    PostMessageA(control, WM_KEYDOWN, key, 1);
    PostMessageA(control, WM_KEYUP, key, 0xC0000001);
}

TEST(Keyboard, TabWalksTheMainWindowInReadingOrderAndEnterStartsTheJob) {
    std::string folder = makeInstallFolder("tab");
    registrySet("LastPanel", "0");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    // Update panel: the back button is disabled, the code-group list hidden.
    std::vector<HWND> expected = {app.control(IDC_MAIN_FILE_FIELD), app.control(IDC_MAIN_BROWSE),
                                  app.control(IDC_MAIN_LOG),        app.control(IDC_MAIN_START),
                                  app.control(IDC_MAIN_ABOUT),      app.control(IDC_MAIN_OPTIONS),
                                  app.control(IDC_MAIN_FORWARD)};
    EXPECT_EQ(tabOrder(app.main(), expected[0]), expected);

    app.clickAndWait(app.control(IDC_MAIN_FORWARD));
    expected = {app.control(IDC_MAIN_FILE_FIELD),
                app.control(IDC_MAIN_BROWSE),
                app.groupList(),
                app.control(IDC_MAIN_START),
                app.control(IDC_MAIN_ABOUT),
                app.control(IDC_MAIN_OPTIONS),
                app.control(IDC_MAIN_BACK)};
    EXPECT_EQ(tabOrder(app.main(), expected[0]), expected);

    // The start button is the default: Enter in the file-name field starts the backup,
    // which warns that no file was chosen.
    EXPECT_EQ(LOWORD(SendMessageA(app.main(), DM_GETDEFID, 0, 0)), IDC_MAIN_START);
    pressKey(app.control(IDC_MAIN_FILE_FIELD), VK_RETURN);
    std::string text, caption;
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 10000));
    EXPECT_EQ(text, slotText(SlotBackupNoFile));
}

TEST(Keyboard, TheLogPaneIsReadOnlyAndLeavesTabAndEscapeToTheWindow) {
    std::string folder = makeInstallFolder("readonly");
    registrySet("LastPanel", "0");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    HWND log = app.control(IDC_MAIN_LOG);
    EXPECT_NE(GetWindowLongA(log, GWL_STYLE) & ES_READONLY, 0);
    SendMessageA(log, WM_CHAR, 'x', 1);
    EXPECT_EQ(app.text(log), "");
    LRESULT keys = SendMessageA(log, WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(keys & (DLGC_WANTALLKEYS | DLGC_WANTTAB), 0);
    // Escape in the log pane does not close the window.
    pressKey(log, VK_ESCAPE);
    Sleep(500);
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(IsWindowVisible(app.main()));
}

TEST(Keyboard, OptionsTabOrderEnterAppliesEscapeCancels) {
    std::string folder = makeInstallFolder("optkeys");
    registrySet("WriteSpeed", "8192");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    app.click(app.control(IDC_MAIN_OPTIONS));
    HWND dialog = app.waitForDialog("Opzioni", 10000);
    ASSERT_NE(dialog, nullptr);
    std::vector<HWND> expected = {
        GetDlgItem(dialog, IDC_OPT_LANGUAGE_LIST), GetDlgItem(dialog, IDC_OPT_SPEED_LIST),
        GetDlgItem(dialog, IDC_OPT_VERIFY), GetDlgItem(dialog, IDC_OPT_APPLY),
        GetDlgItem(dialog, IDC_OPT_CANCEL)};
    EXPECT_EQ(tabOrder(dialog, expected[0]), expected);
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDC_OPT_APPLY);

    // Escape: closed, nothing stored.
    SendDlgItemMessageA(dialog, IDC_OPT_SPEED_LIST, CB_SETCURSEL, 2, 0);
    pressKey(GetDlgItem(dialog, IDC_OPT_VERIFY), VK_ESCAPE);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_TRUE(app.dialogs().empty());
    EXPECT_EQ(registryGet("WriteSpeed"), "8192");

    // Enter: applied, as the Apply button does.
    app.click(app.control(IDC_MAIN_OPTIONS));
    dialog = app.waitForDialog("Opzioni", 10000);
    ASSERT_NE(dialog, nullptr);
    SendDlgItemMessageA(dialog, IDC_OPT_SPEED_LIST, CB_SETCURSEL, 2, 0);
    pressKey(GetDlgItem(dialog, IDC_OPT_VERIFY), VK_RETURN);
    std::string text, caption;
    ASSERT_TRUE(app.answerMessageBox(&text, &caption, 10000));
    EXPECT_EQ(text, slotText(SlotOptionsSaved));
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_EQ(registryGet("WriteSpeed"), "1280");
}

TEST(SingleInstance, ASecondStartInTheSameFolderEndsAndLeavesTheFirst) {
    std::string folder = makeInstallFolder("single");
    VantrelProcess first;
    ASSERT_TRUE(first.start(folder, "attached no"));
    VantrelProcess second;
    ASSERT_TRUE(second.launch(folder, "attached no"));
    EXPECT_EQ(second.waitForExit(15000), 0);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(IsWindowVisible(first.main()));
    // The first one's window is the foreground window now.
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == first.main(); }, 5000));

    // Another folder is another program.
    std::string other = makeInstallFolder("single");
    VantrelProcess third;
    ASSERT_TRUE(third.start(other, "attached no"));
    EXPECT_TRUE(third.running());
}

TEST(Fit, StatusBarHasTwoPartsAndTheListColumnsHoldTheirHeadings) {
    std::string folder = makeInstallFolder("fit");
    registrySet("LastPanel", "1");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    // Part 1 runs to the right edge: no stray third part.
    HWND bar = app.control(IDC_MAIN_STATUS);
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 2);
    // The list's columns: none narrower than at 96 DPI, and all inside the list.
    HWND list = app.groupList();
    const int base[4] = {160, 100, 100, 80};
    int total = 0;
    for (int column = 0; column < 4; ++column) {
        int width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
        EXPECT_GE(width, base[column]) << column;
        total += width;
    }
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_LE(total, client.right);
}

} // namespace
