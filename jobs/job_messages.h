// What a job says when it stops while it owns the phone (plain messages: app/messages.h).
#pragma once
#include <cstdint>
#include <string>

#include "app/text_slots.h"

// What the phone is called at an address: "CG1 at 0x10040000", or the address.
std::string job_placeName(uint32_t address);
// A job that stopped while it owned the phone: the step, what went wrong (the phone went
// away, did not answer, refused, or a command could not be sent) and, from stateSlot,
// the state the phone is left in and what to do. One box under the error caption.
// Call while holding the phone.
void job_reportStop(TextSlot stepSlot, const std::string& place, TextSlot stateSlot);
