// Sizes of the main window that follow the display's DPI and the language's texts, so that
// no heading or status text is cut at 120 DPI or in a longer language.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "ui/main_window.h"
#include "ui/resource_ids.h"

namespace {

// Pixels at the window's DPI of a length given for 96 DPI.
int scaled(HWND window, int pixels96) {
    HDC dc = GetDC(window);
    int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc != nullptr)
        ReleaseDC(window, dc);
    return MulDiv(pixels96, dpi > 0 ? dpi : 96, 96);
}

// Width of a text in the control's own font.
int textWidth(HWND control, const char* text) {
    HDC dc = GetDC(control);
    if (dc == nullptr)
        return 0;
    auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

} // namespace

void main_fitStatusParts() {
    HWND bar = main_control(IDC_MAIN_STATUS);
    if (bar == nullptr)
        return;
    // Part 0 holds the longer of its two texts; part 1 takes the rest, to the right edge.
    int widest = std::max(textWidth(bar, appState.texts.slots[SlotNoPhone]),
                          textWidth(bar, appState.texts.slots[SlotPhoneAttached]));
    int parts[2] = {std::max(scaled(bar, 160), widest + scaled(bar, 16)), -1};
    SendMessageA(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
}

void main_fitColumns(HWND list) {
    if (list == nullptr)
        return;
    // The widths at 96 DPI, grown where the heading or a cell needs more; the list measures
    // its own headings and cells, padding and check box included. The last column takes
    // the rest of the list.
    const int base[4] = {160, 100, 100, 80};
    for (int column = 0; column < 4; ++column) {
        SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                     LVSCW_AUTOSIZE_USEHEADER);
        int fit = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
        int width = std::max(fit, scaled(list, base[column]));
        SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
    }
}
