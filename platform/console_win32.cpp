/*
 * Answers the console questions on Windows through the console API. console_useUtf8 records in
 * utf8Chosen whether UTF-8 output is in force, and console_writeWide writes only when it is, so
 * console_useUtf8 must run first. When the code page is switched, the old one is kept and put back
 * at exit.
 */
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace {

// The output code page found before the switch to UTF-8; restoreCodePage puts it back at exit.
UINT codePageBefore = 0;
bool utf8Chosen = false;

void restoreCodePage() {
    SetConsoleOutputCP(codePageBefore);
}

bool isConsole(DWORD which) {
    DWORD mode;
    // GetConsoleMode fails on a file or pipe handle, so success means the handle is a console.
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

} // namespace

int console_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    const char* columns = std::getenv("COLUMNS");
    int value = columns ? std::atoi(columns) : 0;
    return value > 0 ? value : 80;
}

bool console_isTerminal(bool error) {
    return isConsole(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

bool console_useUtf8() {
    UINT current = GetConsoleOutputCP();
    // A redirected output gets the bytes it always got: the language file's own.
    if (!isConsole(STD_OUTPUT_HANDLE) || current == CP_UTF8)
        return utf8Chosen = current == CP_UTF8;
    // The console stays with its owner after we end: give its code page back.
    if (!SetConsoleOutputCP(CP_UTF8))
        return false;
    codePageBefore = current;
    // Registered only after a successful switch, so the handler restores a code page that was
    // really replaced.
    std::atexit(restoreCodePage);
    return utf8Chosen = true;
}

bool console_writeWide(bool error, const std::string& text) {
    HANDLE output = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode;
    if (!utf8Chosen || !GetConsoleMode(output, &mode))
        return false;
    // The first call measures the wide length and the second fills a buffer of exactly that
    // length.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    DWORD written = 0;
    // Empty text counts as written without a console call.
    return text.empty() || WriteConsoleW(output, wide.data(), DWORD(length), &written, nullptr);
}
