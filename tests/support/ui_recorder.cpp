/*
 * Stands in for the window operations by recording every ui_ call into one shared UiRecording,
 * guarded by a single mutex. Tests read a copy with recorder_snapshot, clear the recording and
 * progress hook with recorder_reset, and set the tick boxes that ui_isGroupTicked reports. Rows
 * start ticked. A progress hook lets a test act at a given percentage while a job runs.
 */
#include "tests/support/ui_recorder.h"

#include <mutex>

namespace {
std::mutex recorderLock;
UiRecording recording;
// Called with each percentage that ui_setProgress receives.
std::function<void(int)> progressHook;
} // namespace

void recorder_onProgress(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> guard(recorderLock);
    progressHook = std::move(hook);
}

UiRecording recorder_snapshot() {
    std::lock_guard<std::mutex> guard(recorderLock);
    return recording;
}

void recorder_reset() {
    std::lock_guard<std::mutex> guard(recorderLock);
    recording = UiRecording{};
    progressHook = nullptr;
}

void recorder_setTicked(int row, bool ticked) {
    std::lock_guard<std::mutex> guard(recorderLock);
    // Rows outside 0 to 7 are ignored, matching the eight tick entries.
    if (row >= 0 && row < 8)
        recording.ticked[row] = ticked;
}

void ui_appendLog(const char* text) {
    std::lock_guard<std::mutex> guard(recorderLock);
    // A null text is recorded as an empty string, as in the other ui_ calls.
    recording.log.emplace_back(text ? text : "");
}

void ui_setProgress(int percent) {
    // The hook is copied under the lock and called after it is released, so a hook may call
    // recorder functions without locking the non-recursive mutex twice.
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> guard(recorderLock);
        recording.progress.push_back(percent);
        hook = progressHook;
    }
    if (hook)
        hook(percent);
}

void ui_setGroupProgress(int row, const char* text) {
    std::lock_guard<std::mutex> guard(recorderLock);
    recording.groupProgress.emplace_back(row, text ? text : "");
}

bool ui_isGroupTicked(int row) {
    std::lock_guard<std::mutex> guard(recorderLock);
    return row >= 0 && row < 8 && recording.ticked[row];
}

void ui_setStatus(int part, const char* text) {
    std::lock_guard<std::mutex> guard(recorderLock);
    // Only status parts 0 and 1 exist; other parts are dropped without being recorded.
    if (part < 0 || part > 1)
        return;
    recording.status[part] = text ? text : "";
    // The history keeps every value set, while status holds only the latest.
    recording.statusHistory[part].push_back(recording.status[part]);
}

void ui_showMessage(const char* text, const char* caption, MessageKind kind) {
    std::lock_guard<std::mutex> guard(recorderLock);
    recording.messages.push_back({text ? text : "", caption ? caption : "", kind});
}

void ui_setJobRunning(bool running) {
    std::lock_guard<std::mutex> guard(recorderLock);
    recording.jobRunning.push_back(running);
}
