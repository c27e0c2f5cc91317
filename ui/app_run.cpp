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
    if (instance_claim(appState.installPath) == 0)
        return 0;

    // The template's progress bar and status bar, and the list made later, need their
    // classes registered before the dialog is created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    ui_createMainWindow();
    if (appState.mainWindow == nullptr)
        return 1;
    HWND window = static_cast<HWND>(appState.mainWindow);
    instance_publish(window);
    thread_start(monitor_run, false);

    // The dialog keyboard: Tab walks the controls, Enter presses the start button.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(window, &message))
            continue;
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
