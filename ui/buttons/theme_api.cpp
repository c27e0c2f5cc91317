// The visual-style library is loaded at run time so the program still runs, with the
// classic look, where it is missing.
#include "ui/buttons/buttons.h"

ThemeApi themeApi;

// This only sets the flag; btn_subclass loads the library on the next registration.
void btn_enableThemes() {
    themeApi.themesEnabled = 1;
}

int btn_loadThemeApi() {
    // Already loaded: the existing table is reused and nothing is loaded twice.
    if (themeApi.module && themeApi.openThemeData)
        return 0;
    HMODULE module = LoadLibraryA("UXTHEME.DLL");
    if (!module)
        return -1;
    auto open = reinterpret_cast<OpenThemeDataFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "OpenThemeData")));
    auto background = reinterpret_cast<DrawThemeBackgroundFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "DrawThemeBackground")));
    auto close = reinterpret_cast<CloseThemeDataFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "CloseThemeData")));
    auto text = reinterpret_cast<DrawThemeTextFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "DrawThemeText")));
    auto extent = reinterpret_cast<GetThemeTextExtentFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetThemeTextExtent")));
    // All five entry points or none: a partial set is never stored, the library is freed, and
    // themeApi is left as it was.
    if (!open || !background || !close || !text || !extent) {
        FreeLibrary(module);
        return -1;
    }
    themeApi.module = module;
    themeApi.openThemeData = open;
    themeApi.drawThemeBackground = background;
    themeApi.closeThemeData = close;
    themeApi.drawThemeText = text;
    themeApi.getThemeTextExtent = extent;
    return 0;
}

// Every pointer is cleared so the next btn_loadThemeApi loads the library afresh; themeHandle is
// left to the caller.
void btn_unloadThemeApi() {
    if (themeApi.module)
        FreeLibrary(themeApi.module);
    themeApi.module = nullptr;
    themeApi.openThemeData = nullptr;
    themeApi.drawThemeBackground = nullptr;
    themeApi.closeThemeData = nullptr;
    themeApi.drawThemeText = nullptr;
    themeApi.getThemeTextExtent = nullptr;
}
