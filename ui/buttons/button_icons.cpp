// Icons of a themed button, loaded from the program's own resources and owned by its record.
#include "ui/buttons/buttons.h"

namespace {

HICON loadIcon(int id, int width, int height) {
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr),
                                         MAKEINTRESOURCEA(static_cast<WORD>(id)), IMAGE_ICON, width,
                                         height, LR_DEFAULTCOLOR));
}

} // namespace

int btn_setIcons(HWND button, int normalId, int hotId, int width, int height) {
    // Looked up before loading, so icons for an unknown window are never loaded and lost.
    int index = btn_find(button);
    if (index < 0)
        return -1;
    HICON hot = hotId != 0 ? loadIcon(hotId, width, height) : nullptr;
    HICON normal = loadIcon(normalId, width, height);

    ButtonRecord& record = buttonTable[index];
    record.imageWidth = width;
    record.imageHeight = height;
    record.hasHotIcon = 0;
    if (normal) {
        if (record.normalIcon)
            DestroyIcon(record.normalIcon);
        record.normalIcon = normal;
    }
    if (hot) {
        record.hasHotIcon = 1;
        if (record.hotIcon)
            DestroyIcon(record.hotIcon);
        record.hotIcon = hot;
    }
    record.hasIcons = 1;
    if (record.imageWidth == 0)
        record.imageWidth = 16;
    if (record.imageHeight == 0)
        record.imageHeight = 16;
    InvalidateRect(button, nullptr, TRUE);
    return 0;
}
