// The About dialog (template 103): the picture, and nothing else to do but close.
#include <windows.h>

#include "ui/main_window.h"

INT_PTR CALLBACK about_dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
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
