#include "jobs/job_messages.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "link/transport.h"
#include "superfile/catalogue.h"

namespace {

const char* slotText(TextSlot slot) {
    return appState.texts.slots[slot];
}

std::string hexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
    return text;
}

} // namespace

std::string job_placeName(uint32_t address) {
    int n = catalogue_groupAt(address);
    if (n < 0)
        return hexAddress(address);
    return msg_fill(SlotPlaceAt, "CG" + std::to_string(n), hexAddress(address));
}

std::string job_groupLabel(uint32_t address) {
    int n = catalogue_groupAt(address);
    if (n < 0)
        return hexAddress(address);
    const char* label = CodeGroupCatalogue[n].label;
    return label != nullptr ? label : "CG" + std::to_string(n);
}

void job_reportStop(TextSlot stepSlot, const std::string& place, TextSlot stateSlot) {
    // A job stopped on request has nothing gone wrong to report; its caller says it stopped.
    if (flash_lastFailure() == LinkStopped) {
        msg_takeHeld();
        return;
    }
    std::string text = slotText(stepSlot);
    if (!place.empty())
        text += " " + place + ".";
    // A local failure has named its file and reason; the phone is not to blame.
    if (flash_lastFailure() == LinkLocal) {
        text = msg_takeHeld() + text + " " + slotText(stateSlot);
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
    // Memory an earlier job of this connection erased stays erased whatever failed now.
    if (flash_phoneErased() &&
        (stateSlot == SlotStateBootLoader || stateSlot == SlotStateLoaderRunning))
        stateSlot = SlotStateErased;
    // What the link found comes first; after an unplug it only tells the unplug's
    // consequences, and the unplug is named below.
    std::string found = msg_takeHeld();
    std::string lines;
    size_t from = 0;
    while (why != SlotWhyGone && from < found.size()) {
        size_t end = found.find('\n', from);
        std::string line = found.substr(from, end == std::string::npos ? end : end - from);
        from = end == std::string::npos ? found.size() : end + 1;
        // A line that only says what the reason below says again is left out.
        bool same = (why == SlotWhyNoAnswer && line == slotText(SlotNoAnswer)) ||
                    (why == SlotWhyNotSent && line == slotText(SlotSendFailed));
        if (!same)
            lines += line + "\n";
    }
    text = lines + text;
    text += std::string(" ") + slotText(why) + " " + slotText(stateSlot);
    ui_showMessage(text.c_str(), slotText(SlotErrorCaption), MessageError);
}
