// Where a command ends on the OUT endpoint. The host sends no empty packet after a
// command that fills its last packet, so the end is told by the command's content.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t GadgetPacketSize = 64;

// Bytes still to come after the ones received so far: 0 when the command is whole (BIN by
// its length bytes, any other command by its closing ETX, anything past the largest frame
// as it stands), BIN's exact remainder, else one more packet.
size_t gadget_commandRemainder(const std::vector<uint8_t>& received);
