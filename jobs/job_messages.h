// Messages of the jobs, shown through the window operations from language slots.
#pragma once
#include <cstdint>
#include <string>

// Slot text under the warning caption (slot 36), warning icon.
void job_warn(int slot);
// Slot text under the error caption (slot 23), error icon.
void job_error(int slot);
// Slot text, a space and a path under the error caption, error icon.
void job_errorWithPath(int slot, const std::string& path);
void job_log(int slot);
// What the phone is called at an address: "CG1 (Firmware) at 0x10040000", or the address.
std::string job_placeName(uint32_t address);
// A job that stopped while it owned the phone: the step, what went wrong (the phone went
// away, did not answer, refused, or a command could not be sent) and, from stateSlot,
// the state the phone is left in and what to do. One box under the error caption.
// Call while holding the phone.
void job_reportStop(int stepSlot, const std::string& place, int stateSlot);
