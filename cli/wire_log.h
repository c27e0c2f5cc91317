// The frames on the wire as the simulated phone logs them: milliseconds since the start,
// ">>" to the phone or "<<" from it, the name, the frame's length, and the argument as
// text or "hex:" bytes (the first 64, then the whole length).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One log line for a frame seen at timeMs.
std::string wire_formatFrame(double timeMs, bool out, const uint8_t* frame, size_t length);
// Shows every frame from now on: on standard error (toStderr, -v) and in the --log file.
void wire_start(bool toStderr);
