// Layout and look choice of a themed button, checked without a window.
#include <gtest/gtest.h>

#include "ui/buttons/button_layout.h"

namespace {

struct LayoutCase {
    const char* name;
    int right, bottom, iconWidth, iconHeight, captionWidth;
    int width, left, top, textRight, textBottom, iconX, iconY;
};

TEST(ButtonLayout, PlacesCaptionAndIcon) {
    const LayoutCase cases[] = {
        {"caption 40 wide", 100, 30, 24, 24, 40, 40, 42, 0, 106, 30, 15, 3},
        {"caption 75 wide is clamped to 68", 100, 30, 24, 24, 75, 68, 28, 0, 120, 30, 1, 3},
        {"caption at the limit 70 is clamped", 100, 30, 24, 24, 70, 68, 28, 0, 120, 30, 1, 3},
        {"caption 69 is not clamped", 100, 30, 24, 24, 69, 69, 28, 0, 121, 30, 1, 3},
        {"empty caption: icon 3 left of centre", 100, 30, 24, 24, 0, 0, 62, 0, 86, 30, 35, 3},
        {"no icons: caption centred", 100, 30, 0, 0, 40, 40, 30, 0, 70, 30, 27, 15},
        {"classic pressed: moved rectangle", 101, 31, 24, 24, 40, 40, 42, 0, 106, 31, 15, 3},
        {"odd sizes truncate", 101, 27, 23, 23, 41, 41, 41, 0, 105, 27, 15, 2},
        {"32x32 icon on a 111x22 button", 111, 22, 32, 32, 60, 60, 41, 0, 133, 22, 6, -5},
        // Negative halves truncate toward zero: -13/2 is -6, not -7.
        {"narrower than the icon", 20, 10, 25, 24, 10, -13, 28, 0, 40, 10, 0, -7},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonLayout l = btn_layout(c.right, c.bottom, c.iconWidth, c.iconHeight, c.captionWidth);
        EXPECT_EQ(l.captionWidth, c.width);
        EXPECT_EQ(l.textLeft, c.left);
        EXPECT_EQ(l.textTop, c.top);
        EXPECT_EQ(l.textRight, c.textRight);
        EXPECT_EQ(l.textBottom, c.textBottom);
        EXPECT_EQ(l.iconX, c.iconX);
        EXPECT_EQ(l.iconY, c.iconY);
        // The icon's right edge is three pixels left of the caption.
        EXPECT_EQ(l.iconX + c.iconWidth + 3, l.textLeft);
    }
}

struct LookCase {
    int pressed, hover;
    unsigned itemState;
    ButtonLook look;
    int themeState;
    unsigned edge;
};

TEST(ButtonLook, DisabledFirstThenFlagsOverItemState) {
    const unsigned sel = ButtonStateSelected, dis = ButtonStateDisabled, foc = ButtonStateFocus;
    const LookCase cases[] = {
        {1, 1, 0, ButtonLook::Pressed, 3, 0x0A},
        {0, 1, 0, ButtonLook::Hot, 2, 0x05},
        // Disabled wins: a hover or press left over when it was disabled shows nothing.
        {0, 1, dis, ButtonLook::Disabled, 4, 0x06},
        {1, 1, dis | foc, ButtonLook::Disabled, 4, 0x06},
        // Held but pointer outside: the focus the press gave decides.
        {1, 0, foc | sel, ButtonLook::Focused, 5, 0x06},
        {0, 0, dis | foc, ButtonLook::Disabled, 4, 0x06},
        {0, 0, foc, ButtonLook::Focused, 5, 0x06},
        // The system's pushed state alone gives no pressed look.
        {0, 0, sel, ButtonLook::Normal, 1, 0x06},
        {0, 0, 0, ButtonLook::Normal, 1, 0x06},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << " hover " << c.hover
                                        << " state " << c.itemState);
        ButtonLook look = btn_chooseLook(c.pressed, c.hover, c.itemState);
        EXPECT_EQ(look, c.look);
        EXPECT_EQ(btn_lookThemeState(look), c.themeState);
        EXPECT_EQ(btn_lookClassicEdge(look), c.edge);
    }
}

} // namespace
