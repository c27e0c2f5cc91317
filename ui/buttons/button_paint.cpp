// Painting of a themed button from its draw-item data and its record.
#include "ui/buttons/buttons.h"

#include <vector>

// Push-button part of the "Button" theme class (BP_PUSHBUTTON).
constexpr int ButtonPart = 1;

namespace {

// 32-bit BGRA rows, top row first.
BITMAPINFO topDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows top-down, so index 0 is the icon's top-left pixel in both
    // the read-out buffer and the DIB section built from it.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The icon's pixels as 32-bit BGRA rows, top row first; false when they cannot be read.
bool iconPixels(HBITMAP bitmap, int width, int height, std::vector<uint32_t>* pixels) {
    BITMAPINFO info = topDownInfo(width, height);
    // Sized and zeroed before GetDIBits writes into it; the product is taken in size_t, not int.
    pixels->assign(static_cast<size_t>(width) * height, 0);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, height, pixels->data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Only a read of every row counts; a partial read is reported as failure.
    return rows == height;
}

// The disabled icon: its own shape in light grey, half transparent. The system's disabled
// drawing (DrawState) takes the shape from the icon's mask, which our 32-bit icons leave
// solid (their shape is in the alpha channel), and so paints a grey square.
void drawGreyed(HDC dc, HICON icon, int x, int y) {
    ICONINFO parts{};
    if (!GetIconInfo(icon, &parts))
        return;
    BITMAP size{};
    HBITMAP colour = parts.hbmColor;
    if (colour != nullptr && GetObjectA(colour, sizeof size, &size) != 0) {
        int width = size.bmWidth, height = size.bmHeight;
        std::vector<uint32_t> pixels, mask;
        // The mask is read in the same 32-bit layout, but it is used only when the colour bitmap
        // carries no alpha at all.
        bool haveMask = iconPixels(parts.hbmMask, width, height, &mask);
        if (iconPixels(colour, width, height, &pixels)) {
            bool hasAlpha = false;
            // An alpha byte set on any pixel means the shape lives in the alpha channel; all-zero
            // alpha means an old-style icon shaped by its mask.
            for (uint32_t p : pixels)
                hasAlpha = hasAlpha || (p >> 24) != 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                uint32_t p = pixels[i];
                // Without alpha, a mask pixel with any colour bit set is transparent and the rest
                // are opaque; if the mask could not be read, every pixel is opaque.
                unsigned alpha = hasAlpha ? p >> 24 : (haveMask && (mask[i] & 0xFFFFFF) ? 0 : 255);
                unsigned grey =
                    (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
                grey = 128 + grey / 2; // lighter, as disabled text is
                alpha /= 2;
                // Since grey is at most 255, c never exceeds alpha, which premultiplied pixels
                // require.
                unsigned c = grey * alpha / 255; // premultiplied for AlphaBlend
                pixels[i] = (alpha << 24) | (c << 16) | (c << 8) | c;
            }
            BITMAPINFO info = topDownInfo(width, height);
            void* bits = nullptr;
            HBITMAP grey = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            HDC source = CreateCompatibleDC(dc);
            if (grey != nullptr && source != nullptr) {
                std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
                HGDIOBJ old = SelectObject(source, grey);
                // A constant alpha of 255 with AC_SRC_ALPHA leaves the per-pixel alpha alone to
                // decide the blend.
                BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                AlphaBlend(dc, x, y, width, height, source, 0, 0, width, height, blend);
                // The old bitmap goes back into the memory DC before the DC and the grey bitmap
                // are deleted below.
                SelectObject(source, old);
            }
            if (source != nullptr)
                DeleteDC(source);
            if (grey != nullptr)
                DeleteObject(grey);
        }
    }
    // GetIconInfo hands back bitmaps that the caller must delete; this runs even when the colour
    // bitmap could not be read.
    if (parts.hbmColor != nullptr)
        DeleteObject(parts.hbmColor);
    if (parts.hbmMask != nullptr)
        DeleteObject(parts.hbmMask);
}

} // namespace

// Returns 1 so that btn_parentProc tells the system the item was drawn.
int btn_paint(DRAWITEMSTRUCT* item, int index) {
    const ButtonRecord& record = buttonTable[index];
    HANDLE theme = themeApi.themeHandle;
    HDC dc = item->hDC;

    std::wstring wide;
    // The theme text calls take UTF-16, so the caption is converted only on the themed path; the
    // classic path draws the ANSI text directly.
    if (theme && !record.text.empty()) {
        int length = static_cast<int>(record.text.size());
        int count =
            MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, record.text.data(), length, nullptr, 0);
        // If the conversion fails, wide stays empty and the themed button is drawn without a
        // caption.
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
    // DT_CALCRECT widens right from 1 to the caption's width, which becomes the layout's
    // captionWidth.
    RECT measured{0, 0, 1, bottom};
    if (theme)
        themeApi.getThemeTextExtent(theme, dc, ButtonPart, state, wide.c_str(), wideCount,
                                    DT_CALCRECT, nullptr, &measured);
    else
        DrawTextA(dc, record.text.c_str(), static_cast<int>(record.text.size()), &measured,
                  DT_CALCRECT);

    // E.g. right 100, icon 32 wide, caption 80: since 80 >= 100-32-6 = 62, w becomes 60, left =
    // 50-30+16 = 36, and iconX = 36-32-3 = 1.
    ButtonLayout layout =
        btn_layout(right, bottom, record.imageWidth, record.imageHeight, measured.right);
    RECT textRect{layout.textLeft, layout.textTop, layout.textRight, layout.textBottom};

    if (theme) {
        themeApi.drawThemeBackground(theme, dc, ButtonPart, state, &item->rcItem, nullptr);
        themeApi.drawThemeText(theme, dc, ButtonPart, state, wide.c_str(), wideCount,
                               DT_SINGLELINE | DT_VCENTER, 0, &textRect);
    } else {
        SetBkMode(dc, TRANSPARENT);
        // The face is filled and edged by hand; the transparent mode keeps the text from painting
        // its own background over it.
        FillRect(dc, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &item->rcItem, btn_lookClassicEdge(look), BF_RECT);
        DrawTextA(dc, record.text.c_str(), static_cast<int>(record.text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER);
    }

    if (record.hasIcons == 1) {
        // A disabled button always shows the greyed normal icon; the hot icon is never used.
        if (item->itemState & ODS_DISABLED) {
            if (record.normalIcon)
                drawGreyed(dc, record.normalIcon, layout.iconX, layout.iconY);
        } else {
            // The hot icon appears while the button is hovered, pressed or selected, and only if
            // one was loaded.
            bool hot = record.hover || record.pressed || (item->itemState & ODS_SELECTED);
            HICON icon = (record.hasHotIcon == 1 && hot) ? record.hotIcon : record.normalIcon;
            if (icon)
                DrawIconEx(dc, layout.iconX, layout.iconY, icon, record.imageWidth,
                           record.imageHeight, 0, nullptr, DI_NORMAL);
        }
    }
    return 1;
}
