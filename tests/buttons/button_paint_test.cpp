// Pixels of a registered button painted into a memory canvas, with Wine's visual style
// and with the classic look.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/buttons/button_fixture.h"
#include "ui/buttons/buttons.h"
#include "ui/resource_ids.h"

namespace {

const COLORREF Marker = RGB(255, 0, 255);

class ButtonPaint : public testing::Test {
  protected:
    HWND parent = nullptr;
    HWND button = nullptr;
    HANDLE savedTheme = nullptr;

    void SetUp() override {
        btn_enableThemes();
        parent = test_createParent(100, 100);
        button = test_createButton(parent, BS_OWNERDRAW, "Go", 5, 10, 10, 100, 30);
        ASSERT_EQ(btn_subclass(button, "Start"), 0);
        savedTheme = themeApi.themeHandle;
    }
    void TearDown() override {
        themeApi.themeHandle = savedTheme;
        DestroyWindow(button);
        DestroyWindow(parent);
        test_pump();
    }
    ButtonRecord& record() {
        return buttonTable.at(btn_find(button));
    }
    // Paints in the classic look: what a system without a visual style gets.
    RECT paintClassic(Canvas& canvas, UINT state) {
        themeApi.themeHandle = nullptr;
        RECT moved = test_paint(canvas, button, state);
        themeApi.themeHandle = savedTheme;
        return moved;
    }
    int countDiffering(const Canvas& a, const Canvas& b, RECT area) {
        int n = 0;
        for (int y = area.top; y < area.bottom; y++)
            for (int x = area.left; x < area.right; x++)
                n += test_pixel(a, x, y) != test_pixel(b, x, y);
        return n;
    }
    // Pixels whose colour is far from grey: a coloured icon shows up here.
    int countColoured(const Canvas& c, RECT area) {
        int n = 0;
        for (int y = area.top; y < area.bottom; y++)
            for (int x = area.left; x < area.right; x++) {
                COLORREF p = test_pixel(c, x, y);
                int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
                int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
                n += hi - lo > 60;
            }
        return n;
    }
};

TEST_F(ButtonPaint, ClassicLookHasEtchedFrameOnFace) {
    Canvas canvas = test_createCanvas(100, 30, Marker);
    paintClassic(canvas, 0);
    EXPECT_EQ(test_pixel(canvas, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(test_pixel(canvas, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(test_pixel(canvas, 99, 29), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(test_pixel(canvas, 4, 4), GetSysColor(COLOR_BTNFACE));
    // The caption is drawn: something in the middle is not face colour.
    int text = 0;
    for (int x = 30; x < 70; x++)
        text += test_pixel(canvas, x, 15) != GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(text, 0);
    test_destroyCanvas(canvas);
}

TEST_F(ButtonPaint, ClassicPressedMovesByOnePixel) {
    record().pressed = 1;
    record().hover = 1;
    Canvas canvas = test_createCanvas(100, 30, Marker);
    RECT moved = paintClassic(canvas, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(moved.left, 1);
    EXPECT_EQ(moved.top, 1);
    EXPECT_EQ(moved.right, 101);
    EXPECT_EQ(moved.bottom, 31);
    // Top row and left column are not repainted; the sunken frame starts at (1, 1).
    for (int x = 0; x < 100; x++)
        ASSERT_EQ(test_pixel(canvas, x, 0), Marker) << x;
    for (int y = 0; y < 30; y++)
        ASSERT_EQ(test_pixel(canvas, 0, y), Marker) << y;
    EXPECT_EQ(test_pixel(canvas, 1, 1), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(test_pixel(canvas, 2, 2), GetSysColor(COLOR_3DDKSHADOW));
    test_destroyCanvas(canvas);
}

TEST_F(ButtonPaint, ClassicHotAndDisabledLooks) {
    record().hover = 1;
    Canvas hot = test_createCanvas(100, 30, Marker);
    paintClassic(hot, 0);
    // Raised: light outer top-left, dark outer bottom-right.
    EXPECT_EQ(test_pixel(hot, 0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(test_pixel(hot, 99, 29), GetSysColor(COLOR_3DDKSHADOW));
    test_destroyCanvas(hot);

    record().hover = 0;
    Canvas disabled = test_createCanvas(100, 30, Marker);
    paintClassic(disabled, ODS_DISABLED);
    EXPECT_EQ(GetTextColor(disabled.dc), RGB(135, 135, 135));
    EXPECT_EQ(test_pixel(disabled, 0, 0), GetSysColor(COLOR_BTNSHADOW));
    test_destroyCanvas(disabled);
}

TEST_F(ButtonPaint, ThemedLookDiffersFromClassic) {
    ASSERT_NE(savedTheme, nullptr) << "Wine's built-in visual style should be on in a new prefix";
    Canvas themed = test_createCanvas(100, 30, Marker);
    Canvas classic = test_createCanvas(100, 30, Marker);
    test_paint(themed, button, 0);
    paintClassic(classic, 0);
    // The style paints the whole item, frame included, in its own way.
    int painted = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 100; x++)
            painted += test_pixel(themed, x, y) != Marker;
    EXPECT_GT(painted, 100 * 30 * 9 / 10);
    EXPECT_GT(countDiffering(themed, classic, RECT{0, 0, 100, 30}), 100);

    // Hot and normal differ in the style too.
    Canvas hot = test_createCanvas(100, 30, Marker);
    record().hover = 1;
    test_paint(hot, button, 0);
    EXPECT_GT(countDiffering(themed, hot, RECT{0, 0, 100, 30}), 0);
    test_destroyCanvas(hot);
    test_destroyCanvas(themed);
    test_destroyCanvas(classic);
}

TEST_F(ButtonPaint, IconChoiceFollowsStateAndHotIcon) {
    SetWindowTextA(button, "");
    // Pencil normal, orange cross hot: the two are easy to tell apart.
    ASSERT_EQ(btn_setIcons(button, IDI_UPDATE, IDI_CANCEL, 24, 24), 0);
    const RECT icon{35, 3, 59, 27}; // empty caption on a 100 x 30 button
    Canvas normal = test_createCanvas(100, 30, Marker);
    paintClassic(normal, 0);
    EXPECT_GT(countColoured(normal, icon), 20);

    record().hover = 1;
    Canvas hot = test_createCanvas(100, 30, Marker);
    paintClassic(hot, 0);
    EXPECT_GT(countDiffering(normal, hot, icon), 20);

    // The system's pushed state alone also shows the hot icon.
    record().hover = 0;
    Canvas selected = test_createCanvas(100, 30, Marker);
    paintClassic(selected, ODS_SELECTED);
    EXPECT_EQ(countDiffering(hot, selected, icon), 0);

    // Without a hot icon, hover paints the normal icon.
    ASSERT_EQ(btn_setIcons(button, IDI_UPDATE, 0, 24, 24), 0);
    record().hover = 1;
    Canvas plainHot = test_createCanvas(100, 30, Marker);
    paintClassic(plainHot, 0);
    EXPECT_EQ(countDiffering(normal, plainHot, icon), 0);

    // Disabled: the system's grey rendering of the normal icon, no colour left.
    record().hover = 0;
    Canvas disabled = test_createCanvas(100, 30, Marker);
    paintClassic(disabled, ODS_DISABLED);
    EXPECT_EQ(countColoured(disabled, icon), 0);
    EXPECT_GT(countDiffering(normal, disabled, icon), 20);
    // ... in the icon's own shape: where the pencil leaves the face, the face shows.
    int face = 0;
    for (int y = icon.top; y < icon.bottom; y++)
        for (int x = icon.left; x < icon.right; x++)
            face += test_pixel(disabled, x, y) == GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(face, 24 * 24 / 4);
    // Disabled wins over a hover left behind: the same grey picture.
    record().hover = 1;
    Canvas disabledHover = test_createCanvas(100, 30, Marker);
    paintClassic(disabledHover, ODS_DISABLED);
    EXPECT_EQ(countDiffering(disabled, disabledHover, RECT{0, 0, 100, 30}), 0);
    test_destroyCanvas(disabledHover);

    for (Canvas* c : {&normal, &hot, &selected, &plainHot, &disabled})
        test_destroyCanvas(*c);
}

} // namespace
