// The About dialog (template 103): the picture, and nothing else to do but close.
#include <windows.h>

#include "ui/main_window.h"
#include "ui/resource_ids.h"

namespace {

// Where the dialog font measures smaller than the template was laid out for, the client
// area ends before the picture does; grow the dialog so that the whole picture shows.
void fitPicture(HWND dialog) {
    auto picture = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(dialog, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP size{};
    if (picture == nullptr || GetObjectA(picture, sizeof size, &size) == 0)
        return;
    RECT client;
    GetClientRect(dialog, &client);
    int growX = size.bmWidth > client.right ? size.bmWidth - client.right : 0;
    int growY = size.bmHeight > client.bottom ? size.bmHeight - client.bottom : 0;
    if (growX == 0 && growY == 0)
        return;
    RECT frame;
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, frame.left - growX / 2, frame.top - growY / 2,
                 frame.right - frame.left + growX, frame.bottom - frame.top + growY,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

INT_PTR CALLBACK about_dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        fitPicture(dialog);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        // The close box and Alt+F4 arrive as WM_CLOSE; Escape arrives as IDCANCEL.
        if (LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
