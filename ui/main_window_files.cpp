// The browse button's file dialogs, and letting go of the phone when the window goes.
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include <chrono>
#include <string>

#include "app/app_state.h"
#include "link/monitor.h"
#include "platform/platform.h"
#include "ui/main_window.h"
#include "ui/resource_ids.h"

namespace {

// The log pane after a flash file was chosen: a header, then the chosen-file texts around the path.
std::string logHeader(const char* path) {
    std::string text(32, ' ');
    text += "-------------------Debug log-------------------\r\n";
    text += appState.texts.slots[SlotChosenBefore];
    text += path;
    text += appState.texts.slots[SlotChosenAfter];
    text += "\r\n";
    text += appState.texts.slots[SlotChosenNext];
    return text;
}

} // namespace

void main_chooseFile(HWND window) {
    bool backup = appState.currentPanel != 0;
    char path[MAX_PATH] = "";
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    dialog.lpstrDefExt = "sbf";
    dialog.nFilterIndex = 1;
    BOOL confirmed;
    if (backup) {
        dialog.lpstrFilter = "SBF Flash files (*.sbf)\0*.sbf\0";
        // The backup creates its target: a save dialog must accept a name not yet there,
        // and asks before an existing backup is replaced.
        dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
        confirmed = GetSaveFileNameA(&dialog);
    } else {
        dialog.lpstrFilter = "SHX Flash files (*.shx)\0*.shx\0SBF Flash files (*.sbf)\0*.sbf\0";
        dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        confirmed = GetOpenFileNameA(&dialog);
    }

    // A longer name than the buffer holds is refused, never cut to another file's name.
    if (!confirmed && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
        std::string text = std::string(appState.texts.slots[SlotPathTooLong]);
        MessageBoxA(window, text.c_str(), appState.texts.slots[SlotErrorCaption],
                    MB_OK | MB_ICONERROR);
    }
    if (confirmed) {
        appState.selectedFile = path;
        if (backup)
            main_targetConfirmed();
        if (!backup) {
            HWND log = main_control(IDC_MAIN_LOG);
            std::string header = logHeader(path);
            if (ui_jobRunning()) {
                // A running update is still writing its log: keep it and add the new
                // choice below it instead of wiping it.
                SendMessageA(window, WM_APP_APPENDLOG, 0, reinterpret_cast<LPARAM>(header.c_str()));
            } else {
                SetWindowTextA(log, header.c_str());
            }
        }
        SetWindowTextA(main_control(IDC_MAIN_FILE_FIELD), path);
    }
    // Confirmed or not, the work files of both jobs go to the installation folder.
    dir_setCurrent(appState.installPath);
    // A running job reads workDir; write it only when it really changes.
    if (appState.workDir != appState.installPath)
        appState.workDir = appState.installPath;
}

void main_releasePhone() {
    monitor_stop();
    // Bounded: the process ends right after, and the system closes the device with it.
    // Sent messages are answered meanwhile, so a thread that holds the link while it
    // waits for this one cannot keep it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (link_closeAtExit(10) != 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
