// The arithmetic of a themed button, kept free of the window system so it can be
// checked on its own: which look a state gives, and where caption and icon go.
#pragma once

enum class ButtonLook { Pressed, Hot, Disabled, Focused, Normal };

// Bits of the draw-item state that the look depends on (the system's values).
constexpr unsigned ButtonStateSelected = 0x0001; // ODS_SELECTED
constexpr unsigned ButtonStateDisabled = 0x0004; // ODS_DISABLED
constexpr unsigned ButtonStateFocus = 0x0010;    // ODS_FOCUS

// The record's flags win over the item state: pressed-and-hover, then hover, then
// disabled, then focus.
ButtonLook btn_chooseLook(int pressed, int hover, unsigned itemState);
// Push-button state of the visual style for a look (PBS_* values).
int btn_lookThemeState(ButtonLook look);
// DrawEdge edge of the classic look (EDGE_* values).
unsigned btn_lookClassicEdge(ButtonLook look);

struct ButtonLayout {
    int captionWidth; // after the clamp
    int textLeft, textTop, textRight, textBottom;
    int iconX, iconY;
};

// Lays out a caption `captionWidth` wide and an icon iconWidth x iconHeight on a
// button whose item rectangle ends at (right, bottom). Halvings truncate toward zero.
ButtonLayout btn_layout(int right, int bottom, int iconWidth, int iconHeight, int captionWidth);
