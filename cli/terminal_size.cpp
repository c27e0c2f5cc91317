/*
 * Measures standard output's terminal: the console window on Windows, TIOCGWINSZ elsewhere, then
 * $COLUMNS, then 80; and tells whether standard output is a terminal.
 */
#include "cli/terminal_size.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

int terminal_columns() {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    // The visible window's width, not the screen buffer's, which can be wider.
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    const char* columns = std::getenv("COLUMNS");
    int value = columns ? std::atoi(columns) : 0;
    return value > 0 ? value : 80;
}

bool terminal_isTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) == 1;
#endif
}
