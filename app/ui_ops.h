// The window operations: the only way the link and the jobs show anything.
// Realized by the Win32 main window, by the terminal, and by a recorder for tests;
// each program links exactly one realization.
#pragma once

enum MessageKind { MessageError, MessageWarning, MessagePlain, MessageInfo };

// Appends a line break and the text to the log; returns when it is shown.
void ui_appendLog(const char* text);
// 0: bar and label at once; otherwise the label at once and the bar without waiting.
void ui_setProgress(int percent);
// Column 3 of a row of the code-group list.
void ui_setGroupProgress(int row, const char* text);
bool ui_isGroupTicked(int row);
// Part 0 connection, part 1 versions; nullptr shows an empty part.
void ui_setStatus(int part, const char* text);
// Modal, one OK button; blocks the calling thread only.
void ui_showMessage(const char* text, const char* caption, MessageKind kind);
// Disables (true) or re-enables (false) the controls that a running job locks.
void ui_setJobRunning(bool running);
