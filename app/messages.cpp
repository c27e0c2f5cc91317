#include "app/messages.h"

#include "app/app_state.h"
#include "app/ui_ops.h"

namespace {
const char* slotText(TextSlot slot) {
    return appState.texts.slots[slot];
}
} // namespace

void msg_errorText(const char* text) {
    ui_showMessage(text, slotText(SlotErrorCaption), MessageError);
}

void msg_error(TextSlot slot) {
    msg_errorText(slotText(slot));
}

void msg_errorWithPath(TextSlot slot, const std::string& path, const char* tail) {
    std::string text = std::string(slotText(slot)) + " " + path + tail;
    msg_errorText(text.c_str());
}

void msg_warn(TextSlot slot) {
    ui_showMessage(slotText(slot), slotText(SlotWarningCaption), MessageWarning);
}

void msg_log(TextSlot slot) {
    ui_appendLog(slotText(slot));
}

int msg_splitFailureSlot(SplitFailure why, bool shx) {
    switch (why) {
    case SplitCannotOpen:
        return shx ? SlotShxOpen : -1;
    case SplitNotSuperfile:
        return SlotNotSuperfile;
    case SplitDamaged:
        return SlotFileDamaged;
    default:
        return -1;
    }
}
