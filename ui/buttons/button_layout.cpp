#include "ui/buttons/button_layout.h"

ButtonLook btn_chooseLook(int pressed, int hover, unsigned itemState) {
    // A disabled button takes no press and no hover, whatever its flags still say.
    if (itemState & ButtonStateDisabled)
        return ButtonLook::Disabled;
    if (pressed && hover)
        return ButtonLook::Pressed;
    if (hover)
        return ButtonLook::Hot;
    if (itemState & ButtonStateFocus)
        return ButtonLook::Focused;
    return ButtonLook::Normal;
}

int btn_lookThemeState(ButtonLook look) {
    switch (look) {
    case ButtonLook::Pressed:
        return 3; // PBS_PRESSED
    case ButtonLook::Hot:
        return 2; // PBS_HOT
    case ButtonLook::Disabled:
        return 4; // PBS_DISABLED
    case ButtonLook::Focused:
        return 5; // PBS_DEFAULTED
    case ButtonLook::Normal:
        break;
    }
    return 1; // PBS_NORMAL
}

unsigned btn_lookClassicEdge(ButtonLook look) {
    switch (look) {
    case ButtonLook::Pressed:
        return 0x0A; // EDGE_SUNKEN
    case ButtonLook::Hot:
        return 0x05; // EDGE_RAISED
    default:
        return 0x06; // EDGE_ETCHED
    }
}

ButtonLayout btn_layout(int right, int bottom, int iconWidth, int iconHeight, int captionWidth) {
    ButtonLayout out{};
    int w = captionWidth;
    // Two short of the limit keeps a long caption clear of the right edge.
    if (w >= right - iconWidth - 6)
        w = right - iconWidth - 8;
    int left = right / 2 - w / 2 + iconWidth / 2;
    out.captionWidth = w;
    out.textLeft = left;
    out.textTop = 0;
    out.textRight = left + w + iconWidth;
    out.textBottom = bottom;
    out.iconX = left - iconWidth - 3;
    out.iconY = bottom / 2 - iconHeight / 2;
    return out;
}
