// The main window: template 101 created modeless, its two panels and its commands.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "jobs/backup.h"
#include "jobs/update.h"
#include "link/monitor.h"
#include "platform/platform.h"
#include "superfile/catalogue.h"
#include "ui/buttons/buttons.h"
#include "ui/main_window.h"
#include "ui/resource_ids.h"

namespace {

// Set when the save dialog has taken the backup's target (asking itself before an existing
// file is replaced); a backup that starts uses it up, so the next start asks again.
bool targetConfirmed = false;
// The control the focus went to when a focused start button was locked, until the job ends.
HWND focusHandedTo = nullptr;
WNDPROC logPaneProc = nullptr;

const char* slot(TextSlot n) {
    return appState.texts.slots[n];
}

void keepControlHandles(HWND window) {
    for (int id = IDC_MAIN_FRAME; id <= IDC_MAIN_ABOUT; ++id)
        appState.controls[id] = GetDlgItem(window, id);
}

void setWindowIcon(HWND window) {
    HINSTANCE instance = static_cast<HINSTANCE>(appState.moduleInstance);
    auto icon = static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void addColumn(HWND list, int index, TextSlot textSlot, int width) {
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<char*>(slot(textSlot));
    column.iSubItem = index;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

void setCell(HWND list, int row, int column, const char* text) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

HWND createGroupList(HWND window) {
    // The log pane's place: 17, 54, 455 x 203 pixels with the usual dialog font metrics,
    // taken from the pane itself so that it fits wherever the font measures differently.
    RECT place{17, 54, 17 + 455, 54 + 203};
    HWND log = GetDlgItem(window, IDC_MAIN_LOG);
    if (log != nullptr && GetWindowRect(log, &place))
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    HWND list = CreateWindowExA(
        0, WC_LISTVIEWA, "", WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL,
        place.left, place.top, place.right - place.left, place.bottom - place.top, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_MAIN_GROUP_LIST)),
        static_cast<HINSTANCE>(appState.moduleInstance), nullptr);
    if (list == nullptr)
        return nullptr;
    // In the log pane's place in the Tab order too.
    SetWindowPos(list, log, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(list, WM_SETFONT, SendMessageA(window, WM_GETFONT, 0, 0), FALSE);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES,
                 LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    addColumn(list, 0, SlotColumnGroup, 160);
    addColumn(list, 1, SlotColumnStart, 100);
    addColumn(list, 2, SlotColumnEnd, 100);
    addColumn(list, 3, SlotColumnProgress, 80);

    for (int row = 0; row < OfferedRowCount; ++row) {
        const CodeGroup& group = CodeGroupCatalogue[OfferedGroups[row]];
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<char*>(group.label != nullptr ? group.label : "");
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(group.start));
        setCell(list, row, 1, text);
        std::snprintf(text, sizeof text, "0x%08X",
                      static_cast<unsigned>(catalogue_endAddress(group)));
        setCell(list, row, 2, text);
    }
    for (int row = 0; row < OfferedRowCount; ++row) {
        LVITEMA item{};
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(2);
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        setCell(list, row, 3, "0%");
    }
    main_fitColumns(list);
    return list;
}

// The log pane is read-only, and a multi-line edit would keep Tab, Enter and Escape for
// itself (some systems close the dialog on its Escape): the dialog keyboard gets them.
LRESULT CALLBACK logPaneKeys(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE)
        return CallWindowProcA(logPaneProc, pane, message, wParam, 0) &
               ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    return CallWindowProcA(logPaneProc, pane, message, wParam, lParam);
}

// A backup onto a file that is there and that the save dialog did not just ask about
// (a backup of this run wrote it, or it appeared since) asks before it is replaced.
bool mayReplaceTarget(HWND window) {
    const std::string& target = appState.selectedFile;
    if (targetConfirmed || target.empty() || !file_exists(target.c_str()))
        return true;
    std::string text = std::string(slot(SlotReplaceBackup)) + "\n" + target;
    return MessageBoxA(window, text.c_str(), slot(SlotWarningCaption),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void initDialog(HWND window) {
    btn_enableThemes();
    btn_subclassDlgItem(window, IDC_MAIN_BACK, "");
    btn_subclassDlgItem(window, IDC_MAIN_FORWARD, "");
    btn_subclassDlgItem(window, IDC_MAIN_OPTIONS, slot(SlotOptionsButton));
    btn_subclassDlgItem(window, IDC_MAIN_ABOUT, "About");
    btn_subclassDlgItem(window, IDC_MAIN_START, slot(SlotStartUpdate));
    btn_setIcons(GetDlgItem(window, IDC_MAIN_BACK), IDI_BACK, 0, 24, 24);
    btn_setIcons(GetDlgItem(window, IDC_MAIN_FORWARD), IDI_FORWARD, 0, 24, 24);
    btn_setIcons(GetDlgItem(window, IDC_MAIN_OPTIONS), IDI_OPTIONS, 0, 24, 24);
    btn_setIcons(GetDlgItem(window, IDC_MAIN_ABOUT), IDI_ABOUT, 0, 24, 24);

    EnableWindow(GetDlgItem(window, IDC_MAIN_BACK), FALSE);
    SetDlgItemTextA(window, IDC_MAIN_STATE_LABEL, slot(SlotCurrentState));
    SendDlgItemMessageA(window, IDC_MAIN_STATUS, SB_SETTEXTA, 0,
                        reinterpret_cast<LPARAM>(slot(SlotNoPhone)));
    // The log pane holds the whole log of a job; lift the edit control's default cap.
    SendDlgItemMessageA(window, IDC_MAIN_LOG, EM_SETLIMITTEXT, 0, 0);
    logPaneProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        GetDlgItem(window, IDC_MAIN_LOG), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(logPaneKeys)));
    // Enter starts the job of the panel shown.
    SendMessageA(window, DM_SETDEFID, IDC_MAIN_START, 0);

    // One digit: the panel shown when the program last ended; missing means update.
    std::string lastPanel;
    appState.currentPanel =
        settings_read("LastPanel", &lastPanel) == 0 ? std::atoi(lastPanel.substr(0, 1).c_str()) : 0;
}

void onCommand(HWND window, HWND control) {
    if (control == nullptr)
        return;
    if (control == main_control(IDC_MAIN_FORWARD)) {
        if (appState.currentPanel != 0)
            return;
        appState.currentPanel = 1;
        ui_applyPanel();
    } else if (control == main_control(IDC_MAIN_BACK)) {
        if (appState.currentPanel == 0)
            return;
        appState.currentPanel = 0;
        ui_applyPanel();
    } else if (control == main_control(IDC_MAIN_START)) {
        // A second press that arrives before the job has locked the button starts nothing:
        // the running mark is set here, on this thread, before the worker exists.
        if (ui_jobRunning())
            return;
        if (appState.currentPanel != 0 && !mayReplaceTarget(window))
            return;
        targetConfirmed = false;
        bool focused = GetFocus() == control;
        ui_setJobRunning(true);
        // A disabled button holds no keyboard focus: hand it on to the next control.
        focusHandedTo = focused ? GetNextDlgTabItem(window, control, FALSE) : nullptr;
        if (focused)
            SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focusHandedTo), TRUE);
        // The job copies selectedFile (and the ticked rows) here, on this thread, so a
        // file chosen while it runs cannot change what it works on.
        int started = appState.currentPanel == 0 ? update_start() : backup_start();
        if (started != 0)
            ui_setJobRunning(false);
    } else if (control == main_control(IDC_MAIN_BROWSE)) {
        main_chooseFile(window);
    } else if (control == main_control(IDC_MAIN_OPTIONS)) {
        DialogBoxParamA(static_cast<HINSTANCE>(appState.moduleInstance),
                        MAKEINTRESOURCEA(IDD_OPTIONS), window, opt_dialogProc, 0);
    } else if (control == main_control(IDC_MAIN_ABOUT)) {
        DialogBoxParamA(static_cast<HINSTANCE>(appState.moduleInstance),
                        MAKEINTRESOURCEA(IDD_ABOUT), window, about_dialogProc, 0);
    }
}

// Appends CR LF and the text to the log pane (the window thread's half of ui_appendLog).
void appendLog(HWND window, const char* text) {
    HWND log = GetDlgItem(window, IDC_MAIN_LOG);
    int length = GetWindowTextLengthA(log);
    std::string all(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(log, all.data(), length + 1);
    all.resize(static_cast<size_t>(length));
    all += "\r\n";
    // Message texts break their lines with LF alone; the pane needs CR LF.
    for (const char* c = text; *c != '\0' && c < text + 4094; ++c) {
        if (*c == '\n' && (c == text || c[-1] != '\r'))
            all += '\r';
        all += *c;
    }
    SetWindowTextA(log, all.c_str());
    // Keep the newest line in view.
    SendMessageA(log, EM_SETSEL, all.size(), all.size());
    SendMessageA(log, EM_SCROLLCARET, 0, 0);
}

} // namespace

void ui_applyPanel() {
    HWND window = static_cast<HWND>(appState.mainWindow);
    bool backup = appState.currentPanel != 0;
    SetWindowTextA(main_control(IDC_MAIN_FRAME), slot(backup ? SlotBackupTitle : SlotUpdateTitle));
    SetWindowTextA(main_control(IDC_MAIN_FILE_LABEL),
                   slot(backup ? SlotBackupFile : SlotUpdateFile));
    SetWindowTextA(main_control(IDC_MAIN_START), slot(backup ? SlotStartBackup : SlotStartUpdate));
    SetWindowTextA(main_control(IDC_MAIN_FILE_FIELD), "");
    SetWindowTextA(main_control(IDC_MAIN_LOG), "");
    appState.selectedFile.clear();
    EnableWindow(main_control(IDC_MAIN_BACK), backup);
    EnableWindow(main_control(IDC_MAIN_FORWARD), !backup);
    if (backup)
        btn_setIcons(main_control(IDC_MAIN_START), IDI_BACKUP, IDI_BACKUP_HOT, 32, 32);
    else
        btn_setIcons(main_control(IDC_MAIN_START), IDI_UPDATE, 0, 32, 32);
    ShowWindow(main_control(IDC_MAIN_LOG), backup ? SW_HIDE : SW_SHOW);
    ShowWindow(main_groupList(), backup ? SW_SHOW : SW_HIDE);
    // The frame's title is drawn over the group box border; repaint it whole.
    InvalidateRect(window, nullptr, TRUE);
}

void ui_createMainWindow() {
    HWND window = CreateDialogParamA(static_cast<HINSTANCE>(appState.moduleInstance),
                                     MAKEINTRESOURCEA(IDD_MAIN), nullptr, main_dialogProc, 0);
    appState.mainWindow = window;
    if (window == nullptr)
        return;
    keepControlHandles(window);

    main_fitStatusParts();
    setWindowIcon(window);
    appState.groupList = createGroupList(window);
    ShowWindow(main_groupList(), SW_HIDE);
    // Laid out before it is shown, so it never appears in the wrong panel.
    ui_applyPanel();
    ShowWindow(window, SW_SHOWNORMAL);
}

INT_PTR CALLBACK main_dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        initDialog(window);
        return TRUE;
    case WM_COMMAND:
        onCommand(window, reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_APP_APPENDLOG:
        appendLog(window, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_APP_JOBENDED: {
        // Back to the start button, unless the user has put the focus somewhere else since.
        HWND focus = GetFocus();
        HWND start = main_control(IDC_MAIN_START);
        if (focusHandedTo != nullptr && (focus == nullptr || focus == focusHandedTo) &&
            IsWindowEnabled(start))
            SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(start), TRUE);
        focusHandedTo = nullptr;
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        // The read-only log pane keeps the white ground of a text to read.
        if (reinterpret_cast<HWND>(lParam) == main_control(IDC_MAIN_LOG)) {
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        }
        return FALSE;
    case WM_CLOSE:
        // A job owns the phone: leaving now could leave it half written. Say so.
        if (link_jobOwnsPhone())
            SendMessageA(main_control(IDC_MAIN_STATUS), SB_SETTEXTA, 1,
                         reinterpret_cast<LPARAM>(slot(SlotCloseRefused)));
        else
            DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        main_releasePhone();
        settings_write("LastPanel", std::to_string(appState.currentPanel).c_str());
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

void main_targetConfirmed() {
    targetConfirmed = true;
}
