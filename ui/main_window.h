// The main window of the window program, its dialogs and what they share.
#pragma once
#include <windows.h>

#include <string>

// Sent by a worker to the main window so that the window thread does a change that
// takes more than one message in one step (lParam: the text).
#define WM_APP_APPENDLOG (WM_APP + 1)
// Posted when a job has ended, so that the window thread hands the keyboard focus back.
#define WM_APP_JOBENDED (WM_APP + 2)

// Entry of the window program: settings, main window, device monitor, message loop.
int app_run(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showMode);

// Creates template 101 modeless, sets it up and shows it laid out for currentPanel.
void ui_createMainWindow();
INT_PTR CALLBACK main_dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Lays out the panel of appState.currentPanel.
void ui_applyPanel();
// The browse button: the open or save dialog of the shown panel.
void main_chooseFile(HWND window);
// The save dialog took the backup's target, having asked before replacing a file.
void main_targetConfirmed();
// Releases the phone for good as the window goes; waits a bounded time for the link.
void main_releasePhone();

// Control handle of the main window by id (0..13), or the code-group list.
HWND main_control(int id);
HWND main_groupList();
// True between ui_setJobRunning(true) and ui_setJobRunning(false).
bool ui_jobRunning();

// 1 when this is the only program of the installation folder (go on), 0 when another one
// runs there: its window has been brought to the front, and this one should end.
int instance_claim(const std::string& installFolder);
// Tells a later start which window to bring to the front.
void instance_publish(HWND window);

// Sizes that follow the display's DPI and the texts: the status-bar parts and the
// code-group list's columns.
void main_fitStatusParts();
void main_fitColumns(HWND list);

INT_PTR CALLBACK opt_dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the Options dialog's language list with the *.lng files of the installation folder.
void opt_listLanguages(HWND dialog);
INT_PTR CALLBACK about_dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
