// Messages of the jobs, shown through the window operations from language slots.
#pragma once
#include <cstdint>
#include <string>

#include "app/text_slots.h"

// Slot text under the warning caption (SlotWarningCaption), warning icon.
void job_warn(TextSlot slot);
// Slot text under the error caption (SlotErrorCaption), error icon.
void job_error(TextSlot slot);
// Slot text, a space and a path under the error caption, error icon.
void job_errorWithPath(TextSlot slot, const std::string& path);
void job_log(TextSlot slot);
// What the phone is called at an address: "CG1 at 0x10040000", or the address.
std::string job_placeName(uint32_t address);
// A job that stopped while it owned the phone: the step, what went wrong (the phone went
// away, did not answer, refused, or a command could not be sent) and, from stateSlot,
// the state the phone is left in and what to do. One box under the error caption.
// Call while holding the phone.
void job_reportStop(TextSlot stepSlot, const std::string& place, TextSlot stateSlot);
