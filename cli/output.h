// Where the command line's lines go: standard output or error, and the --log file too.
#pragma once
#include <cstdio>
#include <string>

// Opens the log file (truncating it); 0 or -1.
int output_openLog(const std::string& path);
void output_closeLog();
// A whole line (the line end is added) to stream and to the log file.
void output_line(FILE* stream, const std::string& text);
// A line for the log file alone (wire frames without -v, the steps behind the bar).
void output_logOnly(const std::string& text);
// Whether standard output has failed a write or its pipe has no reader any more (as once
// "vantrel monitor | grep -m1 ..." has found its line).
bool output_stdoutGone();
