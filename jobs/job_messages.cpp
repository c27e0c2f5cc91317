#include "jobs/job_messages.h"

#include "app/app_state.h"
#include "app/ui_ops.h"

namespace {

const char* slotText(TextSlot slot) {
    return appState.texts.slots[slot];
}
} // namespace

void job_warn(TextSlot slot) {
    ui_showMessage(slotText(slot), slotText(SlotWarningCaption), MessageWarning);
}

void job_error(TextSlot slot) {
    ui_showMessage(slotText(slot), slotText(SlotErrorCaption), MessageError);
}

void job_errorWithPath(TextSlot slot, const std::string& path) {
    std::string text = std::string(slotText(slot)) + " " + path;
    ui_showMessage(text.c_str(), slotText(SlotErrorCaption), MessageError);
}

void job_log(TextSlot slot) {
    ui_appendLog(slotText(slot));
}
