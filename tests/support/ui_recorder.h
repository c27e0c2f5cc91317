// A realization of the window operations for tests: it records every call.
#pragma once
#include <string>
#include <vector>

#include "app/ui_ops.h"

struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageKind kind;
};

struct UiRecording {
    std::vector<std::string> log;
    std::vector<int> progress;
    std::vector<std::pair<int, std::string>> groupProgress;
    std::string status[2];
    std::vector<std::string> statusHistory[2];
    std::vector<RecordedMessage> messages;
    std::vector<bool> jobRunning;
    bool ticked[8] = {true, true, true, true, true, true, true, true};
};

// A copy of everything recorded so far (taken under the recorder's lock).
UiRecording recorder_snapshot();
void recorder_reset();
void recorder_setTicked(int row, bool ticked);
