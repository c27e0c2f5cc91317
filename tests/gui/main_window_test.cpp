// The main window driven from outside: panels, their controls, LastPanel, closing, and
// that switching panels keeps the process's GDI and USER objects where they were.
#include <gtest/gtest.h>

#include "tests/gui/gui_driver.h"
#include "ui/resource_ids.h"

namespace {

struct PanelCase {
    const char* lastPanel; // nullptr: the value is missing
    bool backup;
};

class PanelAtStart : public testing::TestWithParam<PanelCase> {};

TEST_P(PanelAtStart, ComesUpInTheStoredPanelWithItsControls) {
    std::string folder = makeInstallFolder("panel");
    if (GetParam().lastPanel != nullptr)
        registrySet("LastPanel", GetParam().lastPanel);
    else
        registryDelete("LastPanel");

    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    bool backup = GetParam().backup;
    EXPECT_EQ(app.text(app.control(IDC_MAIN_FRAME)),
              slotText(backup ? SlotBackupTitle : SlotUpdateTitle));
    EXPECT_EQ(app.text(app.control(IDC_MAIN_FILE_LABEL)),
              slotText(backup ? SlotBackupFile : SlotUpdateFile));
    EXPECT_EQ(app.text(app.control(IDC_MAIN_START)),
              slotText(backup ? SlotStartBackup : SlotStartUpdate));
    EXPECT_EQ(IsWindowVisible(app.groupList()) != 0, backup);
    EXPECT_EQ(IsWindowVisible(app.control(IDC_MAIN_LOG)) != 0, !backup);
    EXPECT_EQ(IsWindowEnabled(app.control(IDC_MAIN_BACK)) != 0, backup);
    EXPECT_EQ(IsWindowEnabled(app.control(IDC_MAIN_FORWARD)) != 0, !backup);
    for (int id :
         {IDC_MAIN_START, IDC_MAIN_FILE_FIELD, IDC_MAIN_BROWSE, IDC_MAIN_OPTIONS, IDC_MAIN_ABOUT})
        EXPECT_TRUE(IsWindowEnabled(app.control(id))) << "control " << id;
    EXPECT_TRUE(IsWindowEnabled(app.groupList()));

    // Texts set once at creation, whatever the panel.
    EXPECT_EQ(app.text(app.control(IDC_MAIN_STATE_LABEL)), slotText(SlotCurrentState));
    EXPECT_EQ(app.text(app.control(IDC_MAIN_OPTIONS)), slotText(SlotOptionsButton));
    EXPECT_EQ(app.text(app.control(IDC_MAIN_ABOUT)), "About");
    EXPECT_EQ(app.text(app.control(IDC_MAIN_PERCENT)), "0%");
    EXPECT_TRUE(waitUntil([&] { return app.statusText(0) == slotText(SlotNoPhone); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(LastPanel, PanelAtStart,
                         testing::Values(PanelCase{"1", true}, PanelCase{"0", false},
                                         PanelCase{nullptr, false}));

TEST(MainWindow, CodeGroupListHoldsTheEightGroupsTicked) {
    std::string folder = makeInstallFolder("list");
    registrySet("LastPanel", "1");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    const char* rows[8][3] = {
        {"CG1 (Firmware)", "0x10040000", "0x118DA4C8"},
        {"CG2 (Flex)", "0x11DC0000", "0x138C0000"},
        {"CG4 (Language)", "0x13BC0000", "0x13F40000"},
        {"CG5", "0x1190C4C8", "0x11DBF800"},
        {"CG8", "0x13F40000", "0x13F80000"},
        {"CG15 (Drm)", "0x138C0000", "0x13BC0000"},
        {"CG17", "0x118DA4C8", "0x1190C4C8"},
        {"CG18 (Rsa signature)", "0x11DBF800", "0x11DC0000"},
    };
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(app.groupCell(row, column), rows[row][column]) << row << "," << column;
        EXPECT_EQ(app.groupCell(row, 3), "0%");
        EXPECT_TRUE(app.groupTicked(row)) << row;
    }
}

TEST(MainWindow, SwitchingPanelsAndClosingStoresLastPanel) {
    std::string folder = makeInstallFolder("switch");
    registryDelete("LastPanel");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));

    app.clickAndWait(app.control(IDC_MAIN_FORWARD));
    EXPECT_TRUE(IsWindowVisible(app.groupList()));
    EXPECT_EQ(app.text(app.control(IDC_MAIN_START)), slotText(SlotStartBackup));

    // A forward command while the backup panel is shown changes nothing, even when it
    // reaches the window despite the disabled button.
    SendMessageA(app.main(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_FORWARD, BN_CLICKED),
                 reinterpret_cast<LPARAM>(app.control(IDC_MAIN_FORWARD)));
    EXPECT_TRUE(IsWindowVisible(app.groupList()));
    EXPECT_TRUE(IsWindowEnabled(app.control(IDC_MAIN_BACK)));

    PostMessageA(app.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.waitForExit(10000), 0);
    EXPECT_EQ(registryGet("LastPanel"), "1");

    VantrelProcess again;
    ASSERT_TRUE(again.start(folder, "attached no"));
    EXPECT_TRUE(IsWindowVisible(again.groupList()));
    again.clickAndWait(again.control(IDC_MAIN_BACK));
    EXPECT_TRUE(IsWindowVisible(again.control(IDC_MAIN_LOG)));
    SendMessageA(again.main(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_BACK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(again.control(IDC_MAIN_BACK)));
    EXPECT_TRUE(IsWindowVisible(again.control(IDC_MAIN_LOG)));
    PostMessageA(again.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(again.waitForExit(10000), 0);
    EXPECT_EQ(registryGet("LastPanel"), "0");
}

TEST(MainWindow, SwitchingPanelsManyTimesKeepsGuiObjectCounts) {
    std::string folder = makeInstallFolder("leak");
    registryDelete("LastPanel");
    VantrelProcess app;
    ASSERT_TRUE(app.start(folder, "attached no"));
    auto switchTwice = [&] {
        app.clickAndWait(app.control(IDC_MAIN_FORWARD));
        app.clickAndWait(app.control(IDC_MAIN_BACK));
    };
    // The system's caches grow during the first few dozen switches and then stay; count
    // after they have settled, so that only a growth with every switch shows.
    for (int i = 0; i < 30; ++i)
        switchTwice();
    Sleep(300);
    GuiCounts before = guiCounts(app);
    ASSERT_GT(before.gdi, 10) << "the GDI count is not read";
    ASSERT_GT(before.user, 10) << "the USER count is not read";
    for (int i = 0; i < 100; ++i)
        switchTwice();
    Sleep(300);
    GuiCounts after = guiCounts(app);
    // The system keeps a small cache of device contexts (each with its region and
    // bitmap) that may fill a few more entries at any moment; a leak of the start button's
    // icons would add two bitmaps with every switch, hundreds here.
    EXPECT_LE(after.gdi - before.gdi, 16) << "before " << before.gdi << ", after " << after.gdi;
    EXPECT_EQ(after.user, before.user);
}

} // namespace
