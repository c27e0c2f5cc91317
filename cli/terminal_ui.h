// The terminal's realization of the window operations: log lines and progress on
// standard output, message boxes as "caption: text" on standard error.
#pragma once

// The rows of the code-group list that ui_isGroupTicked reports (all ticked at start).
void terminal_setTicked(int row, bool ticked);
