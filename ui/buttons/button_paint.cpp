// Painting of a themed button from its draw-item data and its record.
#include "ui/buttons/buttons.h"

// Push-button part of the "Button" theme class (BP_PUSHBUTTON).
constexpr int ButtonPart = 1;

int btn_paint(DRAWITEMSTRUCT* item, int index) {
    const ButtonRecord& record = buttonTable[index];
    HANDLE theme = themeApi.themeHandle;
    HDC dc = item->hDC;

    std::wstring wide;
    if (theme && !record.text.empty()) {
        int length = static_cast<int>(record.text.size());
        int count =
            MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, record.text.data(), length, nullptr, 0);
        if (count > 0) {
            wide.resize(count);
            MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, record.text.data(), length, wide.data(),
                                count);
        }
    }
    int wideCount = static_cast<int>(wide.size());

    ButtonLook look = btn_chooseLook(record.pressed, record.hover, item->itemState);
    int state = btn_lookThemeState(look);
    if (!theme) {
        if (look == ButtonLook::Pressed)
            OffsetRect(&item->rcItem, 1, 1);
        if (look == ButtonLook::Disabled)
            SetTextColor(dc, RGB(135, 135, 135));
    }

    int right = item->rcItem.right;
    int bottom = item->rcItem.bottom;
    RECT measured{0, 0, 1, bottom};
    if (theme)
        themeApi.getThemeTextExtent(theme, dc, ButtonPart, state, wide.c_str(), wideCount,
                                    DT_CALCRECT, nullptr, &measured);
    else
        DrawTextA(dc, record.text.c_str(), static_cast<int>(record.text.size()), &measured,
                  DT_CALCRECT);

    ButtonLayout layout =
        btn_layout(right, bottom, record.imageWidth, record.imageHeight, measured.right);
    RECT textRect{layout.textLeft, layout.textTop, layout.textRight, layout.textBottom};

    if (theme) {
        themeApi.drawThemeBackground(theme, dc, ButtonPart, state, &item->rcItem, nullptr);
        themeApi.drawThemeText(theme, dc, ButtonPart, state, wide.c_str(), wideCount,
                               DT_SINGLELINE | DT_VCENTER, 0, &textRect);
    } else {
        SetBkMode(dc, TRANSPARENT);
        FillRect(dc, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &item->rcItem, btn_lookClassicEdge(look), BF_RECT);
        DrawTextA(dc, record.text.c_str(), static_cast<int>(record.text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER);
    }

    if (record.hasIcons == 1) {
        if (item->itemState & ODS_DISABLED) {
            if (record.normalIcon)
                DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(record.normalIcon), 0,
                           layout.iconX, layout.iconY, 0, 0, DST_ICON | DSS_DISABLED);
        } else {
            bool hot = record.hover || record.pressed || (item->itemState & ODS_SELECTED);
            HICON icon = (record.hasHotIcon == 1 && hot) ? record.hotIcon : record.normalIcon;
            if (icon)
                DrawIconEx(dc, layout.iconX, layout.iconY, icon, record.imageWidth,
                           record.imageHeight, 0, nullptr, DI_NORMAL);
        }
    }
    return 1;
}
