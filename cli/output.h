// Where the command line's lines go: standard output or error, and the --log file too. Every
// line the program prints passes through here, so the log holds the whole run.
#pragma once
#include <cstdio>
#include <string>

// Opens the log file for appending; a run written behind an earlier one is set off by a
// line with the time. 0 or -1.
int output_openLog(const std::string& path);
void output_closeLog();
// A whole line (the line end is added) to stream and to the log file.
void output_line(FILE* stream, const std::string& text);
// Text that holds its own line ends (a help text), to stream and to the log file.
void output_text(FILE* stream, const std::string& text);
// A line for the log file alone (wire frames without -v, the steps behind the bar).
void output_logOnly(const std::string& text);
// A line laid out by a format of the program's own (never a language text).
std::string output_format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Whether standard output has failed a write or its pipe has no reader any more (as once
// "vantrel monitor | grep -m1 ..." has found its line).
bool output_stdoutGone();
