#include "jobs/job_messages.h"

#include "ui/app_state.h"
#include "ui/ui_ops.h"

namespace {
constexpr int CaptionError = 23;
constexpr int CaptionWarning = 36;

const char* slotText(int slot) {
    return appState.texts.slots[slot];
}
} // namespace

void job_warn(int slot) {
    ui_showMessage(slotText(slot), slotText(CaptionWarning), MessageWarning);
}

void job_error(int slot) {
    ui_showMessage(slotText(slot), slotText(CaptionError), MessageError);
}

void job_errorWithPath(int slot, const std::string& path) {
    std::string text = std::string(slotText(slot)) + " " + path;
    ui_showMessage(text.c_str(), slotText(CaptionError), MessageError);
}

void job_log(int slot) {
    ui_appendLog(slotText(slot));
}
