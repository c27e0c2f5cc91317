#include "cli/terminal_ui.h"

#include "cli/cmd_jobs_progress.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "app/ui_ops.h"
#include "superfile/catalogue.h"

namespace {
// The monitor thread and a worker may both print.
std::mutex terminalLock;
std::string statusParts[2];
bool ticked[OfferedRowCount] = {true, true, true, true, true, true, true, true};
} // namespace

void terminal_setTicked(int row, bool value) {
    std::lock_guard<std::mutex> guard(terminalLock);
    if (row >= 0 && row < OfferedRowCount)
        ticked[row] = value;
}

void ui_appendLog(const char* text) {
    std::lock_guard<std::mutex> guard(terminalLock);
    progress_breakLine();
    std::printf("%s\n", text ? text : "");
    std::fflush(stdout);
}

void ui_setProgress(int percent) {
    std::lock_guard<std::mutex> guard(terminalLock);
    progress_show(percent);
}

void ui_setGroupProgress(int row, const char* text) {
    std::lock_guard<std::mutex> guard(terminalLock);
    const char* label =
        row >= 0 && row < OfferedRowCount ? CodeGroupCatalogue[OfferedGroups[row]].label : "?";
    if (progress_onTerminal()) {
        progress_setLabel(label); // the bar shows the percentage
        return;
    }
    std::printf("%s: %s\n", label, text ? text : "");
    std::fflush(stdout);
}

bool ui_isGroupTicked(int row) {
    std::lock_guard<std::mutex> guard(terminalLock);
    return row >= 0 && row < OfferedRowCount && ticked[row];
}

void ui_setStatus(int part, const char* text) {
    std::lock_guard<std::mutex> guard(terminalLock);
    if (part < 0 || part > 1)
        return;
    std::string value = text ? text : "";
    if (value == statusParts[part])
        return;
    statusParts[part] = value;
    if (!value.empty()) {
        progress_breakLine();
        std::printf("%s\n", value.c_str());
        std::fflush(stdout);
    }
}

void ui_showMessage(const char* text, const char* caption, MessageKind) {
    std::lock_guard<std::mutex> guard(terminalLock);
    progress_breakLine();
    std::fflush(stdout);
    // A box whose caption is its text (the end of a backup) says it once.
    if (caption && caption[0] && !(text && std::strcmp(caption, text) == 0))
        std::fprintf(stderr, "%s: %s\n", caption, text ? text : "");
    else
        std::fprintf(stderr, "%s\n", text ? text : "");
}

void ui_setJobRunning(bool) {}
