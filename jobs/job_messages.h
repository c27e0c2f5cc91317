// What a job says when it stops while it owns the phone (plain messages: app/messages.h).
#pragma once
#include <cstdint>
#include <string>

#include "app/text_slots.h"

// What the phone is called at an address: "CG1 at 0x10040000" in the language's words,
// or the address.
std::string job_placeName(uint32_t address);
// The list label of the group at an address ("CG1 (Firmware)"), "CGn", or the address.
std::string job_groupLabel(uint32_t address);
// A job that stopped while it owned the phone: the step, what went wrong (the phone went
// away, did not answer, refused, or a command could not be sent) and, from stateSlot,
// the state the phone is left in and what to do. One box under the error caption, with the
// errors the link held before it (msg_holdErrors).
// Call while holding the phone.
void job_reportStop(TextSlot stepSlot, const std::string& place, TextSlot stateSlot);
