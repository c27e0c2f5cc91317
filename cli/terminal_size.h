// The width of the terminal that standard output shows on.
#pragma once

// Columns of the terminal; $COLUMNS, then 80, when the system does not say.
int terminal_columns();
// Whether standard output is a terminal.
bool terminal_isTerminal();
