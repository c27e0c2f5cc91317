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

namespace {
// The monitor thread and a worker may both print.
std::mutex terminalLock;
std::string statusParts[2];
int statusWrites = 0;
bool quiet = false;
bool statusShown = true;
bool stamped = false;
int lastMessageSlot = -1;
bool ticked[OfferedRowCount] = {true, true, true, true, true, true, true, true};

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

int terminal_lastMessageSlot() {
    std::lock_guard<std::mutex> guard(terminalLock);
    return lastMessageSlot;
}

int terminal_slotOf(const char* text) {
    const char* first = appState.texts.slots[0];
    const char* end = first + sizeof appState.texts.slots;
    if (text >= first && text < end && (text - first) % TextSlotSize == 0)
        return int((text - first) / TextSlotSize);
    // A composed message: a slot's text, then what it names (a path, an address).
    int best = -1;
    size_t bestLength = 0;
    for (int slot = 0; slot < TextSlotCount; ++slot) {
        const char* candidate = appState.texts.slots[slot];
        size_t length = std::strlen(candidate);
        if (length > bestLength && std::strncmp(text, candidate, length) == 0 &&
            (text[length] == ' ' || text[length] == '\n' || text[length] == '\0')) {
            best = slot;
            bestLength = length;
        }
    }
    return best;
}

std::string terminal_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S ", &local);
    return text;
}

void ui_appendLog(const char* text) {
    std::lock_guard<std::mutex> guard(terminalLock);
    progress_beforeLog();
    logLine(text ? text : "");
    progress_noteLog(terminal_slotOf(text));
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
    if (value.empty() || !statusShown)
        return;
    progress_clear();
    logLine(stamped ? terminal_stamp() + value : value);
}

void ui_showMessage(const char* text, const char* caption, MessageKind) {
    std::lock_guard<std::mutex> guard(terminalLock);
    int slot = terminal_slotOf(text);
    if (slot >= 0)
        lastMessageSlot = slot;
    progress_clear();
    std::fflush(stdout);
    // A box whose caption is its text (the end of a backup) says it once.
    std::string body = text ? text : "";
    if (caption && caption[0] && !(text && std::strcmp(caption, text) == 0))
        body = std::string(caption) + ": " + body;
    output_line(stderr, body);
}

void ui_setJobRunning(bool) {}
