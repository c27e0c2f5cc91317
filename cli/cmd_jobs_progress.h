// The progress display of the terminal: on a terminal one line that redraws itself with
// a bar, the percentage, the throughput and the time left; otherwise one line per change
// of the percentage.
#pragma once

// Whether standard output is a terminal (decided once).
bool progress_onTerminal();

void progress_show(int percent);
// The label of the item in progress (a code group's list label); nullptr for none.
void progress_setLabel(const char* label);
// Ends a drawn bar line, so that the next output starts on a clean line.
void progress_breakLine();
