// The progress of a job: on a terminal one bar for the whole job that redraws itself in
// place (step, item "CG2 (Flex) 3/8", bytes, throughput, time left), fitted to the width
// and erased before any other line and at the end; otherwise one labelled line per item
// and per 10% of it.
#pragma once
#include <cstdint>
#include <string>

enum class ProgressJob { Update, Backup };

// What the bar shows at one moment; progress_formatBar turns it into a line.
struct BarState {
    std::string step; // "writing"
    std::string item; // "CG2 (Flex)"
    int index = 0;    // 1-based
    int count = 0;
    uint64_t done = 0; // bytes of the whole job
    uint64_t total = 0;
    double rate = 0; // bytes per second; 0 while unknown
};

// The bar line for a terminal of this many columns: never wider than columns - 1 (the
// last column would wrap on some terminals); the least needed parts go first.
std::string progress_formatBar(const BarState& state, int columns);
// What draws text in place of the line shown before (shownWidth characters wide): back to
// the line's start, the text, and blanks over what is left of the old line. Never past
// columns - 1, and no escape sequence: a console that does not process them shows them as
// characters, and the line wraps.
std::string progress_redraw(const std::string& text, int shownWidth, int columns);
// "writing CG2 (Flex) 3/8": the step, and the item with its place when there is one.
std::string progress_head(const BarState& state);
// The text cut to this many characters.
std::string progress_cut(const std::string& text, int width);
// Characters a UTF-8 text takes on the screen (one per code point).
int progress_width(const std::string& text);
std::string progress_formatBytes(uint64_t bytes);
std::string progress_formatRate(double bytesPerSecond);
std::string progress_formatDuration(double seconds);

// How the display works for this run: a bar (terminal), lines, or nothing (-q).
void progress_configure(bool terminal, bool quiet);
bool progress_onTerminal();
// The step, the item and the byte counts come from what the job publishes (jobProgress).
void progress_beginJob(ProgressJob job);
// ui_setProgress: the percentage of the current item.
void progress_show(int percent);
// A line that says what the program waits for: drawn in place like the bar on a
// terminal, else printed as a line; nothing when quiet.
void progress_status(const std::string& text);
// Erases the bar so that another line can be printed; the next change draws it again.
void progress_clear();
// Before a log line of the job: ends a finished item's piped lines, then clears the bar.
void progress_beforeLog();
// Erases the bar for good.
void progress_endJob();
