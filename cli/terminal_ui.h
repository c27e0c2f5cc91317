// The terminal's realization of the window operations: log lines and status texts on
// standard output (only in the --log file when quiet), error and warning boxes as
// "caption: text" on standard error, plain and information boxes on standard output.
#pragma once
#include <string>

// The rows of the code-group list that ui_isGroupTicked reports (all ticked at start).
void terminal_setTicked(int row, bool ticked);
// -q: messages only. Log lines and status texts then go to the --log file alone.
void terminal_setQuiet(bool quiet);
// Status texts are printed (the default), or only kept (monitor --once prints them itself).
void terminal_setStatusShown(bool shown);
// Each status line starts with the time of day (monitor).
void terminal_setStamped(bool stamped);
// How often status part 0 has been written; the monitor writes it after its first look.
int terminal_statusWrites();
std::string terminal_status(int part);
// "HH:MM:SS " of now, local time.
std::string terminal_stamp();
