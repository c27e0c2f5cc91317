#include "jobs/job_messages.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "link/transport.h"
#include "superfile/catalogue.h"

namespace {

const char* slotText(TextSlot slot) {
    return appState.texts.slots[slot];
}
} // namespace

std::string job_placeName(uint32_t address) {
    char text[64];
    for (int n = 1; n < CodeGroupCount; ++n) {
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (group.size != 0 && group.start == address) {
            std::snprintf(text, sizeof text, "CG%d at 0x%08X", n, static_cast<unsigned>(address));
            return text;
        }
    }
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
    return text;
}

void job_reportStop(TextSlot stepSlot, const std::string& place, TextSlot stateSlot) {
    // A job stopped on request has nothing gone wrong to report; its caller says it stopped.
    if (flash_lastFailure() == LinkStopped)
        return;
    std::string text = slotText(stepSlot);
    if (!place.empty())
        text += " " + place + ".";
    // A local failure has named its file and reason; the phone is not to blame.
    if (flash_lastFailure() == LinkLocal) {
        text += std::string(" ") + slotText(stateSlot);
        ui_showMessage(text.c_str(), slotText(SlotErrorCaption), MessageError);
        return;
    }
    TextSlot why = SlotWhyNoAnswer;
    if (flash_lastFailure() == LinkRefused)
        why = SlotWhyRefused;
    else if (!flash_findDevice(FlashVendorId, FlashProductId))
        why = SlotWhyGone;
    else if (flash_lastFailure() == LinkNotSent)
        why = SlotWhyNotSent;
    text += std::string(" ") + slotText(why) + " " + slotText(stateSlot);
    ui_showMessage(text.c_str(), slotText(SlotErrorCaption), MessageError);
}
