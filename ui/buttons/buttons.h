// Themed owner-drawn push buttons: a button registered here paints itself with the
// visual style (or a classic 3-D look), tracks hover and press, keeps its own caption
// and shows an icon left of it. Everything runs on the thread that owns the dialogs.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ui/buttons/button_layout.h"

struct ButtonRecord {
    HWND window = nullptr;
    HCURSOR cursor = nullptr;   // system arrow, not owned
    HICON normalIcon = nullptr; // owned
    HICON hotIcon = nullptr;    // owned; drawn only while hasHotIcon is 1
    std::string text;           // caption in the ANSI code page
    int hasHotIcon = 0;
    int hasIcons = 0;
    int hover = 0;
    int pressed = 0;
    int imageWidth = 0;
    int imageHeight = 0;
};

// Registered buttons in registration order; a record goes when its button is destroyed.
using ButtonTable = std::vector<ButtonRecord>;
extern ButtonTable buttonTable;

typedef HANDLE(WINAPI* OpenThemeDataFn)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* DrawThemeBackgroundFn)(HANDLE, HDC, int, int, const RECT*, const RECT*);
typedef HRESULT(WINAPI* CloseThemeDataFn)(HANDLE);
typedef HRESULT(WINAPI* DrawThemeTextFn)(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, DWORD,
                                         const RECT*);
typedef HRESULT(WINAPI* GetThemeTextExtentFn)(HANDLE, HDC, int, int, LPCWSTR, int, DWORD,
                                              const RECT*, RECT*);

// The visual-style library, loaded at run time; without it the buttons look classic.
struct ThemeApi {
    int themesEnabled = 0;
    HMODULE module = nullptr;
    OpenThemeDataFn openThemeData = nullptr;
    DrawThemeBackgroundFn drawThemeBackground = nullptr;
    CloseThemeDataFn closeThemeData = nullptr;
    DrawThemeTextFn drawThemeText = nullptr;
    GetThemeTextExtentFn getThemeTextExtent = nullptr;
    HANDLE themeHandle = nullptr; // null: paint the classic look
};
extern ThemeApi themeApi;

// Allows registration to open the visual style; dialogs call it first in WM_INITDIALOG.
void btn_enableThemes();
// Registers an owner-drawn button with its caption: 0, or -1 for a null window or a
// window that is not an owner-drawn button (left unchanged).
int btn_subclass(HWND button, const char* caption);
// btn_subclass of a dialog's item.
int btn_subclassDlgItem(HWND dialog, int controlId, const char* caption);
// Index of the window's record in buttonTable, or -1.
int btn_find(HWND window);
// 0 when the theme library and its five entry points are there, else -1.
int btn_loadThemeApi();
void btn_unloadThemeApi();
LRESULT CALLBACK btn_parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK btn_buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Paints the button of record `index`; always 1. The classic pressed look moves
// item->rcItem by one pixel right and down.
int btn_paint(DRAWITEMSTRUCT* item, int index);
// Gives a registered button a normal icon and optionally a hot one (0: none) from the
// program's own icon resources at width x height; the record owns them from then on.
// 0, or -1 when the window is not a registered button.
int btn_setIcons(HWND button, int normalId, int hotId, int width, int height);
