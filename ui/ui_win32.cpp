// The window operations realized on the main window. Every operation but the bar position
// is synchronous: it sends its message and the window thread makes the change before the
// call returns. The window thread never waits on another thread, so these cannot lock up.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "ui/main_window.h"
#include "ui/resource_ids.h"

namespace {

std::atomic<bool> jobRunning{false};
// The percentage the label shows. A write sends a block at a time and reports after each;
// a cross-thread send per block costs more than the block under some systems, so a value
// already shown is not sent again.
std::atomic<int> shownPercent{-1};

} // namespace

HWND main_control(int id) {
    if (id < 0 || id >= 14)
        return nullptr;
    return static_cast<HWND>(appState.controls[id]);
}

HWND main_groupList() {
    return static_cast<HWND>(appState.groupList);
}

bool ui_jobRunning() {
    return jobRunning.load();
}

void ui_appendLog(const char* text) {
    HWND window = static_cast<HWND>(appState.mainWindow);
    if (window == nullptr || text == nullptr)
        return;
    // The window thread reads, extends and writes the pane in one step, so a file chosen
    // meanwhile cannot slip between the read and the write.
    SendMessageA(window, WM_APP_APPENDLOG, 0, reinterpret_cast<LPARAM>(text));
}

void ui_setProgress(int percent) {
    HWND bar = main_control(IDC_MAIN_PROGRESS);
    HWND label = main_control(IDC_MAIN_PERCENT);
    if (bar == nullptr)
        return;
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    if (percent != 0 && shownPercent.exchange(percent) == percent)
        return;
    shownPercent.store(percent);
    char text[16];
    std::snprintf(text, sizeof text, "%i%%", percent);
    if (percent == 0) {
        // Positions posted earlier still wait in the queue; a sent 0 would overtake them
        // and a late 100 would follow. Queue the 0 behind them as well.
        PostMessageA(bar, PBM_SETPOS, 0, 0);
        SendMessageA(bar, PBM_SETPOS, 0, 0);
    } else {
        PostMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    }
    SetWindowTextA(label, text);
}

void ui_setGroupProgress(int row, const char* text) {
    HWND list = main_groupList();
    if (list == nullptr || row < 0 || row >= OfferedRowCount)
        return;
    LVITEMA item{};
    item.iSubItem = 3;
    item.pszText = const_cast<char*>(text != nullptr ? text : "");
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool ui_isGroupTicked(int row) {
    HWND list = main_groupList();
    if (list == nullptr || row < 0 || row >= OfferedRowCount)
        return false;
    LRESULT state =
        SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    return ((state & LVIS_STATEIMAGEMASK) >> 12) != 1;
}

void ui_setStatus(int part, const char* text) {
    HWND bar = main_control(IDC_MAIN_STATUS);
    if (bar == nullptr || part < 0 || part > 1)
        return;
    SendMessageA(bar, SB_SETTEXTA, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

void ui_showMessage(const char* text, const char* caption, MessageKind kind) {
    UINT icon = 0;
    switch (kind) {
    case MessageError:
        icon = MB_ICONERROR;
        break;
    case MessageWarning:
        icon = MB_ICONWARNING;
        break;
    case MessageInfo:
        icon = MB_ICONINFORMATION;
        break;
    case MessagePlain:
        break;
    }
    // A path ("C:\...") begins a line of its own: the box then breaks the sentence and the
    // path apart rather than somewhere inside either.
    std::string shown = text != nullptr ? text : "";
    for (size_t at = shown.find(":\\"); at != std::string::npos; at = shown.find(":\\", at + 2))
        if (at >= 2 && shown[at - 2] == ' ' &&
            std::isalpha(static_cast<unsigned char>(shown[at - 1])))
            shown[at - 2] = '\n';
    // The same words stay in the log pane, to be read after the box is closed.
    if (kind != MessagePlain && !shown.empty())
        ui_appendLog(shown.c_str());
    // Owned by the main window, which takes no input while the box is open; the box runs
    // its own loop on the calling thread, so only that thread waits.
    MessageBoxA(static_cast<HWND>(appState.mainWindow), shown.c_str(),
                caption != nullptr ? caption : "", MB_OK | icon);
}

void ui_setJobRunning(bool running) {
    jobRunning.store(running);
    if (appState.mainWindow == nullptr)
        return;
    bool backup = appState.currentPanel != 0;
    // The start button changes last, so whoever sees it change sees the others changed.
    EnableWindow(main_control(IDC_MAIN_FILE_FIELD), !running);
    if (running) {
        EnableWindow(main_control(IDC_MAIN_BACK), FALSE);
        EnableWindow(main_control(IDC_MAIN_FORWARD), FALSE);
    } else {
        EnableWindow(main_control(backup ? IDC_MAIN_BACK : IDC_MAIN_FORWARD), TRUE);
    }
    EnableWindow(main_control(IDC_MAIN_START), !running);
    // Focus belongs to the window thread; this may run on the job's.
    if (!running)
        PostMessageA(static_cast<HWND>(appState.mainWindow), WM_APP_JOBENDED, 0, 0);
}
