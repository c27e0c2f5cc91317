#include "cli/terminal_ui.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "cli/output.h"
#include "cli/progress.h"
#include "superfile/catalogue.h"
#include "app/app_state.h"
#include "app/ui_ops.h"
#include "platform/platform.h"

namespace {
// The monitor thread and a worker may both print.
std::mutex terminalLock;
std::string statusParts[2];
int statusWrites = 0;
bool quiet = false;
bool statusShown = true;
bool stamped = false;
bool ticked[OfferedRowCount] = {true, true, true, true, true, true, true, true};

// The last line of the log, which a status text that repeats it does not print again.
std::string lastLogged;

// A line of the log: on standard output, or only in the log file when quiet.

void logLine(const std::string& text) {
    if (quiet)
        output_logOnly(text);
    else
        output_line(stdout, text);
}
} // namespace

void terminal_setTicked(int row, bool value) {
    std::lock_guard<std::mutex> guard(terminalLock);
    if (row >= 0 && row < OfferedRowCount)
        ticked[row] = value;
}

void terminal_setQuiet(bool value) {
    std::lock_guard<std::mutex> guard(terminalLock);
    quiet = value;
}

void terminal_setStatusShown(bool value) {
    std::lock_guard<std::mutex> guard(terminalLock);
    statusShown = value;
}

void terminal_setStamped(bool value) {
    std::lock_guard<std::mutex> guard(terminalLock);
    stamped = value;
}

int terminal_statusWrites() {
    std::lock_guard<std::mutex> guard(terminalLock);
    return statusWrites;
}

std::string terminal_status(int part) {
    std::lock_guard<std::mutex> guard(terminalLock);
    return part == 0 || part == 1 ? statusParts[part] : "";
}

std::string terminal_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = "";
    if (clock_local(now, &local) == 0)
        std::strftime(text, sizeof text, "%H:%M:%S ", &local);
    return text;
}

void ui_appendLog(const char* text) {
    std::lock_guard<std::mutex> guard(terminalLock);
    progress_beforeLog();
    lastLogged = text ? text : "";
    logLine(lastLogged);
}

void ui_setProgress(int percent) {
    std::lock_guard<std::mutex> guard(terminalLock);
    progress_show(percent);
}

// The bar names the group in progress and shows its percentage.
void ui_setGroupProgress(int, const char*) {}

bool ui_isGroupTicked(int row) {
    std::lock_guard<std::mutex> guard(terminalLock);
    return row >= 0 && row < OfferedRowCount && ticked[row];
}

void ui_setStatus(int part, const char* text) {
    std::lock_guard<std::mutex> guard(terminalLock);
    if (part < 0 || part > 1)
        return;
    statusWrites += part == 0;
    std::string value = text ? text : "";
    if (value == statusParts[part])
        return;
    statusParts[part] = value;
    // A job shows its step in the status bar and the log alike: one line here.
    if (value.empty() || !statusShown || value == lastLogged)
        return;
    progress_clear();
    logLine(stamped ? terminal_stamp() + value : value);
}

// Errors and warnings on standard error; a plain box (the end of a backup) says the job is
// done, so it goes where the update's last line goes.
void ui_showMessage(const char* text, const char* caption, MessageKind kind) {
    std::lock_guard<std::mutex> guard(terminalLock);
    progress_clear();
    std::fflush(stdout);
    // A box whose caption is its text (the end of a backup) says it once.
    std::string body = text ? text : "";
    if (caption && caption[0] && !(text && std::strcmp(caption, text) == 0))
        body = std::string(caption) + ": " + body;
    output_line(kind == MessagePlain || kind == MessageInfo ? stdout : stderr, body);
}

void ui_setJobRunning(bool) {}
