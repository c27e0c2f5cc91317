// The terminal or console the command line writes to.
#pragma once
#include <string>

// Columns of the terminal standard output shows on; $COLUMNS, then 80, when the system
// does not say.
int console_columns();
// Whether standard output (or, with error true, standard error) is a terminal.
bool console_isTerminal(bool error);
// Makes the output UTF-8 where that can be chosen and says whether it is. Windows: when
// standard output is a console, its output code page becomes UTF-8 until the program ends;
// a redirected output keeps the console's code page. Elsewhere the locale's character set
// (LC_ALL, LC_CTYPE, LANG) decides.
bool console_useUtf8();
// Writes UTF-8 text to standard output (or error) as the console's own wide characters,
// when console_useUtf8 chose UTF-8 and that output is a Windows console: the C runtime may
// pass the bytes through another code page on the way. False, with nothing written,
// everywhere else; the caller then writes the bytes itself.
bool console_writeWide(bool error, const std::string& text);
