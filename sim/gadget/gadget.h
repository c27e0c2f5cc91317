// The simulated phone as a USB gadget: the protocol core behind gadgetfs endpoints.
#pragma once
#include <string>

// Plays the phone on the gadgetfs mount at dir until SIGINT or SIGTERM, plugging it in
// and out as the scenario says; 0, or -1 when the device controller cannot be used.
int gadget_run(const std::string& dir);
