// A registered button in a real window: registration, caption, pointer tracking, icons
// and the theme handle's life.
#include <gtest/gtest.h>

#include <set>

#include "tests/buttons/button_fixture.h"
#include "ui/buttons/buttons.h"
#include "ui/resource_ids.h"

namespace {

WNDPROC procOf(HWND window) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

class ButtonWindow : public testing::Test {
  protected:
    HWND parent = nullptr;

    void SetUp() override {
        parentLog = ParentLog{};
        btn_enableThemes();
        parent = test_createParent(100, 100);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        ReleaseCapture();
        // Buttons first, so the table is empty when the parent goes and the theme closes.
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(parent, GW_CHILD))
            DestroyWindow(child);
        DestroyWindow(parent);
        test_pump();
        EXPECT_TRUE(buttonTable.empty());
    }
    HWND ownerDrawn(const char* text, int id = 5) {
        return test_createButton(parent, BS_OWNERDRAW, text, id, 10, 10, 100, 30);
    }
    ButtonRecord& record(HWND button) {
        return buttonTable.at(btn_find(button));
    }
    // Moves the pointer to a point of the button's window rectangle, or far outside it.
    void pointerInside(HWND button) {
        RECT r;
        GetWindowRect(button, &r);
        SetCursorPos(r.left + 5, r.top + 5);
    }
    void pointerOutside() {
        SetCursorPos(700, 500);
    }
};

TEST_F(ButtonWindow, RefusesWhatIsNotAnOwnerDrawnButton) {
    EXPECT_EQ(btn_subclass(nullptr, "x"), -1);

    HWND push = test_createButton(parent, BS_PUSHBUTTON, "Push", 3, 10, 50, 80, 25);
    WNDPROC before = procOf(push);
    WNDPROC parentBefore = procOf(parent);
    EXPECT_EQ(btn_subclassDlgItem(parent, 3, "Push"), -1);
    EXPECT_EQ(procOf(push), before);
    EXPECT_EQ(procOf(parent), parentBefore);
    EXPECT_EQ(btn_find(push), -1);

    // An edit control whose style happens to carry the owner-draw bits is no button.
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | 0x0B, 10, 90, 80, 20, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(btn_subclass(edit, "Edit"), -1);
    EXPECT_EQ(btn_find(edit), -1);

    EXPECT_EQ(btn_setIcons(push, IDI_UPDATE, 0, 24, 24), -1);
    EXPECT_EQ(btn_setIcons(nullptr, IDI_UPDATE, 0, 24, 24), -1);
}

TEST_F(ButtonWindow, RegistersButtonAndParentOnce) {
    HWND first = ownerDrawn("One", 10);
    HWND second = test_createButton(parent, BS_OWNERDRAW, "Two", 11, 120, 10, 100, 30);
    WNDPROC parentOriginal = procOf(parent);

    ASSERT_EQ(btn_subclassDlgItem(parent, 10, "One"), 0);
    ASSERT_EQ(btn_subclassDlgItem(parent, 11, "Two"), 0);
    EXPECT_EQ(btn_find(first), 0);
    EXPECT_EQ(btn_find(second), 1);
    EXPECT_EQ(btn_find(nullptr), -1);
    EXPECT_EQ(procOf(first), btn_buttonProc);
    EXPECT_EQ(procOf(parent), btn_parentProc);
    // The parent's saved procedure is its own, not ours from the second registration.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetPropA(parent, "_Button_Original_Proc_")),
              parentOriginal);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(first, WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));

    // Registering twice keeps one record and a working procedure chain.
    EXPECT_EQ(btn_subclass(first, "Again"), 0);
    EXPECT_EQ(buttonTable.size(), 2u);
    char text[16] = {};
    GetWindowTextA(first, text, sizeof text);
    EXPECT_STREQ(text, "Again");

    // Destroying the first moves the second up.
    DestroyWindow(first);
    EXPECT_EQ(btn_find(first), -1);
    EXPECT_EQ(btn_find(second), 0);
}

TEST_F(ButtonWindow, KeepsItsOwnCaption) {
    HWND button = ownerDrawn("Orig");
    ASSERT_EQ(btn_subclass(button, "Start"), 0);

    char text[64] = {};
    EXPECT_EQ(GetWindowTextA(button, text, sizeof text), 5);
    EXPECT_STREQ(text, "Start");

    SetWindowTextA(button, "A much longer caption");
    GetWindowTextA(button, text, sizeof text);
    EXPECT_STREQ(text, "A much longer caption");
    // The system-held caption is untouched, and its length is what is reported.
    EXPECT_EQ(GetWindowTextLengthA(button), 4);

    // A short buffer gets a terminated prefix.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(SendMessageA(button, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 4);
    EXPECT_STREQ(small, "A mu");
    EXPECT_EQ(SendMessageA(button, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);

    SendMessageA(button, WM_SETTEXT, 0, 0);
    EXPECT_EQ(GetWindowTextA(button, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(ButtonWindow, TracksHoverAndPress) {
    HWND button = ownerDrawn("Go");
    ASSERT_EQ(btn_subclass(button, "Go"), 0);
    const LPARAM inside = MAKELPARAM(5, 5);

    // First move over the button: hot and captured.
    pointerInside(button);
    SendMessageA(button, WM_MOUSEMOVE, 0, inside);
    EXPECT_EQ(record(button).hover, 1);
    EXPECT_EQ(GetCapture(), button);

    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    EXPECT_EQ(record(button).pressed, 1);

    // Out while held: not hot, but the capture stays for the release.
    pointerOutside();
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(600, 400));
    EXPECT_EQ(record(button).hover, 0);
    EXPECT_EQ(record(button).pressed, 1);
    EXPECT_EQ(GetCapture(), button);

    pointerInside(button);
    SendMessageA(button, WM_MOUSEMOVE, MK_LBUTTON, inside);
    EXPECT_EQ(record(button).hover, 1);

    // Release over the button: the click reaches the parent, the capture goes, hover stays.
    SendMessageA(button, WM_LBUTTONUP, 0, inside);
    EXPECT_EQ(record(button).pressed, 0);
    EXPECT_NE(GetCapture(), button);
    EXPECT_EQ(parentLog.clicks, 1);
    EXPECT_EQ(record(button).hover, 1);

    // The next move captures again; leaving then releases and clears hover.
    pointerOutside();
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(600, 400));
    EXPECT_EQ(GetCapture(), button);
    EXPECT_EQ(record(button).hover, 1);
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(600, 400));
    EXPECT_EQ(record(button).hover, 0);
    EXPECT_NE(GetCapture(), button);
}

TEST_F(ButtonWindow, DoubleClickPressIsNotPressed) {
    HWND button = ownerDrawn("Go");
    ASSERT_EQ(btn_subclass(button, "Go"), 0);
    pointerInside(button);
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(record(button).pressed, 0);
    EXPECT_EQ(btn_chooseLook(record(button).pressed, record(button).hover, ODS_SELECTED),
              ButtonLook::Hot);
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// Whether an icon handle still names a live icon.
bool iconAlive(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

TEST_F(ButtonWindow, SetIconsOwnsAndReplacesIcons) {
    HWND button = ownerDrawn("Start");
    ASSERT_EQ(btn_subclass(button, "Start"), 0);
    EXPECT_EQ(record(button).hasIcons, 0);

    ASSERT_EQ(btn_setIcons(button, IDI_BACKUP, IDI_BACKUP_HOT, 32, 32), 0);
    ButtonRecord disk = record(button);
    EXPECT_EQ(disk.hasIcons, 1);
    EXPECT_EQ(disk.hasHotIcon, 1);
    ASSERT_NE(disk.normalIcon, nullptr);
    ASSERT_NE(disk.hotIcon, nullptr);
    EXPECT_EQ(disk.imageWidth, 32);

    // Pencil without a hot icon: the old normal icon goes, the hot one stays stored.
    ASSERT_EQ(btn_setIcons(button, IDI_UPDATE, 0, 32, 32), 0);
    ButtonRecord pencil = record(button);
    EXPECT_EQ(pencil.hasHotIcon, 0);
    EXPECT_EQ(pencil.hotIcon, disk.hotIcon);
    EXPECT_TRUE(iconAlive(pencil.hotIcon));
    EXPECT_FALSE(iconAlive(disk.normalIcon));

    // Back to the disk: both replaced icons are destroyed.
    ASSERT_EQ(btn_setIcons(button, IDI_BACKUP, IDI_BACKUP_HOT, 32, 32), 0);
    EXPECT_FALSE(iconAlive(pencil.normalIcon));
    EXPECT_FALSE(iconAlive(disk.hotIcon));
    EXPECT_TRUE(iconAlive(record(button).normalIcon));
    EXPECT_TRUE(iconAlive(record(button).hotIcon));

    // Many panel switches hold no more icons than one: of every icon the button was
    // given, only its current pair is alive. (Wine reports no object counts, so the
    // handles are counted here.)
    std::set<HICON> given;
    for (int i = 0; i < 200; i++) {
        btn_setIcons(button, i % 2 ? IDI_BACKUP : IDI_UPDATE, i % 2 ? IDI_BACKUP_HOT : 0, 32, 32);
        given.insert(record(button).normalIcon);
        given.insert(record(button).hotIcon);
    }
    int alive = 0;
    for (HICON icon : given)
        alive += iconAlive(icon);
    EXPECT_EQ(alive, 2);
    EXPECT_GT(given.size(), 100u);

    // Destroying the button destroys both icons it holds.
    ButtonRecord last = record(button);
    DestroyWindow(button);
    EXPECT_FALSE(iconAlive(last.normalIcon));
    EXPECT_FALSE(iconAlive(last.hotIcon));
}

TEST_F(ButtonWindow, SetIconsKeepsIconsThatDoNotLoad) {
    HWND button = ownerDrawn("Opt");
    ASSERT_EQ(btn_subclass(button, "Opt"), 0);
    ASSERT_EQ(btn_setIcons(button, IDI_OPTIONS, 0, 24, 24), 0);
    HICON spanner = record(button).normalIcon;
    ASSERT_NE(spanner, nullptr);

    // An id with no resource: the current icon stays, no hot icon appears.
    EXPECT_EQ(btn_setIcons(button, 4242, 4243, 24, 24), 0);
    EXPECT_EQ(record(button).normalIcon, spanner);
    EXPECT_EQ(record(button).hasHotIcon, 0);
    EXPECT_TRUE(iconAlive(spanner));

    // No size given: laid out at 16 x 16.
    EXPECT_EQ(btn_setIcons(button, IDI_OPTIONS, 0, 0, 0), 0);
    EXPECT_EQ(record(button).imageWidth, 16);
    EXPECT_EQ(record(button).imageHeight, 16);
}

HANDLE WINAPI noVisualStyle(HWND, LPCWSTR) {
    return nullptr;
}

TEST_F(ButtonWindow, ThemeHandleIsSharedAndFollowsChanges) {
    HWND button = ownerDrawn("One");
    ASSERT_EQ(btn_subclass(button, "One"), 0);
    HANDLE theme = themeApi.themeHandle;
    ASSERT_NE(theme, nullptr) << "Wine's built-in visual style should be on in a new prefix";

    // A second dialog's button shares the handle; its parent is subclassed too.
    HWND other = test_createParent(450, 100);
    HWND otherButton = test_createButton(other, BS_OWNERDRAW, "Two", 4, 10, 10, 100, 30);
    ASSERT_EQ(btn_subclass(otherButton, "Two"), 0);
    EXPECT_EQ(themeApi.themeHandle, theme);
    EXPECT_EQ(procOf(other), btn_parentProc);

    // Switching the style off: the first change notice leaves no handle.
    OpenThemeDataFn realOpen = themeApi.openThemeData;
    themeApi.openThemeData = noVisualStyle;
    SendMessageA(otherButton, WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(themeApi.themeHandle, nullptr);
    // ...and back on.
    themeApi.openThemeData = realOpen;
    SendMessageA(button, WM_THEMECHANGED, 0, 0);
    EXPECT_NE(themeApi.themeHandle, nullptr);

    // A parent that goes while buttons remain keeps the handle open.
    DestroyWindow(other);
    EXPECT_NE(themeApi.themeHandle, nullptr);

    // The last parent going with an empty table closes it and releases the library.
    DestroyWindow(button);
    DestroyWindow(parent);
    EXPECT_EQ(themeApi.themeHandle, nullptr);
    EXPECT_EQ(themeApi.module, nullptr);
    parent = test_createParent(100, 100);

    // The next registration opens it again.
    HWND again = ownerDrawn("Again");
    ASSERT_EQ(btn_subclass(again, "Again"), 0);
    EXPECT_NE(themeApi.themeHandle, nullptr);
}

TEST_F(ButtonWindow, ForeignItemsAndLostRecords) {
    HWND button = ownerDrawn("Mine", 5);
    HWND foreign = test_createButton(parent, BS_OWNERDRAW, "Other", 6, 10, 50, 100, 30);
    ASSERT_EQ(btn_subclass(button, "Mine"), 0);

    // A draw request for an unregistered item goes to the dialog's own procedure.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = foreign;
    item.hDC = GetDC(foreign);
    GetClientRect(foreign, &item.rcItem);
    EXPECT_EQ(SendMessageA(parent, WM_DRAWITEM, 6, reinterpret_cast<LPARAM>(&item)), 7);
    ReleaseDC(foreign, item.hDC);
    // One for a registered button is painted here and not passed on.
    parentLog.drawItems = 0;
    item.hwndItem = button;
    item.hDC = GetDC(button);
    EXPECT_EQ(SendMessageA(parent, WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&item)), 1);
    ReleaseDC(button, item.hDC);
    EXPECT_EQ(parentLog.drawItems, 0);

    // A subclassed window that lost its record is unhooked by its next message.
    buttonTable.erase(buttonTable.begin() + btn_find(button));
    SendMessageA(button, WM_NULL, 0, 0);
    EXPECT_NE(procOf(button), btn_buttonProc);
    EXPECT_EQ(GetPropA(button, "_Button_Original_Proc_"), nullptr);
}

} // namespace
