// Registration of themed buttons and the two replacement window procedures: the
// parent's paints registered items, the button's keeps the caption and tracks the pointer.
#include "ui/buttons/buttons.h"

#include <commctrl.h>

// Erasing a record shifts every later index, so an index from btn_find stays valid only until the
// next button is destroyed.
ButtonTable buttonTable;

namespace {

// Both the subclassed parent and each button keep the procedure we replaced under this property.
const char* const OriginalProcProperty = "_Button_Original_Proc_";

// The button class's procedure, taken from the first button that reaches ours. Each
// button's own property is preferred so a button subclassed before us keeps its chain.
WNDPROC prevButtonProc = nullptr;

// Null when the window has no property, because it was never subclassed or has already been
// restored.
WNDPROC originalProc(HWND window) {
    return reinterpret_cast<WNDPROC>(GetPropA(window, OriginalProcProperty));
}

void installProc(HWND window, WNDPROC proc) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// The property is removed even when there is no procedure to put back, so originalProc returns
// null afterwards.
void restoreProc(HWND window, WNDPROC proc) {
    if (proc)
        installProc(window, proc);
    RemovePropA(window, OriginalProcProperty);
}

int isButtonClass(HWND window) {
    // Sixteen characters are enough to hold "Button"; a longer class name comes back truncated and
    // cannot compare equal.
    char name[16] = {};
    if (!GetClassNameA(window, name, sizeof name))
        return 0;
    return lstrcmpiA(name, "Button") == 0;
}

void openTheme(HWND window) {
    // One theme handle is shared by all buttons; it stays null when the theme library is not
    // loaded.
    themeApi.themeHandle =
        themeApi.openThemeData ? themeApi.openThemeData(window, L"Button") : nullptr;
}

} // namespace

int btn_find(HWND window) {
    if (!window)
        return -1;
    for (size_t i = 0; i < buttonTable.size(); i++)
        if (buttonTable[i].window == window)
            return static_cast<int>(i);
    return -1;
}

int btn_subclass(HWND button, const char* caption) {
    if (!button)
        return -1;
    LONG_PTR style = GetWindowLongPtrA(button, GWL_STYLE);
    if ((style & BS_OWNERDRAW) != BS_OWNERDRAW || !isButtonClass(button))
        return -1;
    // A second registration would make our procedure its own predecessor.
    int existing = btn_find(button);
    if (existing >= 0) {
        // Registering again only replaces the caption and repaints.
        buttonTable[existing].text = caption ? caption : "";
        InvalidateRect(button, nullptr, TRUE);
        return 0;
    }

    // The theme is opened on the first registration after btn_enableThemes; if loading fails, the
    // handle stays null, the buttons look classic, and the next registration tries again.
    if (!themeApi.themeHandle && themeApi.themesEnabled == 1) {
        InitCommonControls();
        if (btn_loadThemeApi() == 0)
            openTheme(button);
    }

    ButtonRecord record;
    record.window = button;
    record.cursor = LoadCursor(nullptr, IDC_ARROW);
    record.text = caption ? caption : "";
    // The record must exist before the procedure is swapped, because btn_buttonProc gives any
    // window it cannot find its old procedure back, starting with the WM_SETFONT sent below.
    buttonTable.push_back(record);

    HWND parent = GetParent(button);
    if (parent) {
        auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(parent, GWLP_WNDPROC));
        // Several buttons share one parent; without this check a second registration would save
        // btn_parentProc as the parent's own predecessor.
        if (current != btn_parentProc) {
            SetPropA(parent, OriginalProcProperty, reinterpret_cast<HANDLE>(current));
            installProc(parent, btn_parentProc);
        }
    }

    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC));
    SetPropA(button, OriginalProcProperty, reinterpret_cast<HANDLE>(current));
    installProc(button, btn_buttonProc);

    // This goes through btn_buttonProc, which passes it on to the saved procedure.
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 1);
    return 0;
}

int btn_subclassDlgItem(HWND dialog, int controlId, const char* caption) {
    return btn_subclass(GetDlgItem(dialog, controlId), caption);
}

LRESULT CALLBACK btn_parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = originalProc(window);
    if (message == WM_DRAWITEM) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        int index = item ? btn_find(item->hwndItem) : -1;
        // Registered buttons are painted here and the message goes no further.
        if (index >= 0)
            return btn_paint(item, index);
        // Other owner-drawn controls of the dialog still reach its own procedure.
        return previous ? CallWindowProcA(previous, window, message, wParam, lParam) : 0;
    }
    if (message == WM_DESTROY) {
        // The parent gets its procedure back; the theme is closed and the library unloaded only if
        // no button record is left at this point.
        restoreProc(window, previous);
        if (themeApi.themeHandle && buttonTable.empty()) {
            if (themeApi.closeThemeData)
                themeApi.closeThemeData(themeApi.themeHandle);
            btn_unloadThemeApi();
            themeApi.themeHandle = nullptr;
        }
    }
    // Even after the restore, the current message still reaches the saved procedure, or
    // DefWindowProcA if there is none.
    if (!previous)
        return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

namespace {

void trackPointer(HWND window, int index) {
    // On the first move the button takes the capture, so that it keeps getting moves after the
    // pointer leaves and can clear the hover.
    if (GetCapture() != window) {
        buttonTable[index].hover = 1;
        SetCapture(window);
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    POINT pointer{};
    RECT bounds{};
    GetCursorPos(&pointer);
    GetWindowRect(window, &bounds);
    // Both the window rectangle and the cursor position are in screen coordinates.
    if (PtInRect(&bounds, pointer)) {
        buttonTable[index].hover = 1;
    } else if (buttonTable[index].pressed) {
        // Keep the capture so the press can still end over the button.
        buttonTable[index].hover = 0;
    } else {
        // Leaving without a press ends the tracking; the next move over the button takes the
        // capture again.
        buttonTable[index].hover = 0;
        ReleaseCapture();
        InvalidateRect(window, nullptr, TRUE);
    }
}

} // namespace

LRESULT CALLBACK btn_buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // This keeps the first procedure seen as a fallback for a button whose property is already
    // gone.
    if (!prevButtonProc)
        prevButtonProc = originalProc(window);
    WNDPROC previous = originalProc(window);
    if (!previous)
        previous = prevButtonProc;

    int index = btn_find(window);
    // A window with no record, for example one whose record was erased, gets its old procedure
    // back and the message passed on.
    if (index < 0) {
        restoreProc(window, previous);
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }

    switch (message) {
    case WM_DESTROY: {
        ButtonRecord& record = buttonTable[index];
        if (record.hotIcon)
            DestroyIcon(record.hotIcon);
        if (record.normalIcon)
            DestroyIcon(record.normalIcon);
        // The icons are freed before the erase; the message then still falls through to the saved
        // procedure.
        buttonTable.erase(buttonTable.begin() + index);
        restoreProc(window, previous);
        break;
    }
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        buttonTable[index].text = text ? text : "";
        InvalidateRect(window, nullptr, TRUE);
        // The caption lives only in the record; the message is not passed on, so the window's own
        // text is left as it was.
        return 1;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // lstrcpynA copies at most wParam-1 characters and always ends the text; the length
        // actually copied is returned.
        lstrcpynA(buffer, buttonTable[index].text.c_str(), static_cast<int>(wParam));
        return lstrlenA(buffer);
    }
    case WM_SETCURSOR:
        SetCursor(buttonTable[index].cursor);
        // Returning 1 stops the system from setting its own cursor afterwards.
        return 1;
    case WM_MOUSEMOVE:
        trackPointer(window, index);
        break;
    case WM_ENABLE:
        // Disabled under the pointer: no hover or press stays behind to be painted.
        if (!wParam) {
            buttonTable[index].hover = 0;
            buttonTable[index].pressed = 0;
            if (GetCapture() == window)
                ReleaseCapture();
        }
        break;
    case WM_LBUTTONDOWN:
        buttonTable[index].pressed = 1;
        break;
    case WM_LBUTTONUP: {
        buttonTable[index].pressed = 0;
        // The click may close the dialog; nothing of the record is touched after it.
        CallWindowProcA(previous, window, message, wParam, lParam);
        // This releases the capture that trackPointer took.
        ReleaseCapture();
        return 1;
    }
    case WM_THEMECHANGED:
        if (themeApi.themeHandle && themeApi.closeThemeData)
            themeApi.closeThemeData(themeApi.themeHandle);
        // The shared handle is dropped and reopened for the new theme; if the library is not
        // loaded it stays null.
        themeApi.themeHandle = nullptr;
        openTheme(window);
        break;
    default:
        break;
    }
    return CallWindowProcA(previous, window, message, wParam, lParam);
}
