// Entry of the window program.
#include <windows.h>
#include <commctrl.h>

#include "app/app_state.h"
#include "link/monitor.h"
#include "platform/platform.h"
#include "ui/main_window.h"

int app_run(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    app_loadSettings();
    appState.moduleInstance = instance;

    // The template's progress bar and status bar, and the list made later, need their
    // classes registered before the dialog is created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    ui_createMainWindow();
    if (appState.mainWindow == nullptr)
        return 1;
    thread_start(monitor_run, false);

    // No dialog keyboard handling: Tab, Enter and Escape do not drive the main window.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showMode) {
    int code = app_run(instance, previous, commandLine, showMode);
    // The monitor, and a worker that was still checking or splitting, may be running;
    // end the process at once rather than tear down globals under them.
    ExitProcess(static_cast<UINT>(code));
}
