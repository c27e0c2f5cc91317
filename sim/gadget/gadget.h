// The simulated phone as a USB gadget: the protocol core behind gadgetfs endpoints. It
// takes the same directives as the library stand-in; those about the host's side of the
// bus (fail-write, fail-claim, second-phone, usb-delay, sleep-timeouts) have no effect
// here, where the real bus and the host's library decide; a write that is to fail is
// left unanswered instead.
#pragma once
#include <string>

// Plays the phone on the gadgetfs mount at dir until SIGINT or SIGTERM, plugging it in
// and out as the scenario says; 0, or -1 when the device controller cannot be used.
int gadget_run(const std::string& dir);
