// Where the gadget phone takes a command to end, packet by packet as the host sends it.
#include <gtest/gtest.h>

#include <string>

#include "sim/gadget/gadget_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bin(size_t dataLength, uint8_t fill) {
    Bytes f = {0x02, 'B', 'I', 'N', 0x1E, uint8_t(dataLength >> 8), uint8_t(dataLength)};
    f.insert(f.end(), dataLength, fill);
    f.push_back(0x5A); // check byte
    f.push_back(0x03);
    return f;
}

Bytes prefix(const Bytes& f, size_t n) {
    return Bytes(f.begin(), f.begin() + long(n));
}

TEST(GadgetFrame, CommandsEndByTheirContent) {
    Bytes rqvn = {0x02, 'R', 'Q', 'V', 'N', 0x03};
    Bytes block = bin(8192, 0x03); // every data byte looks like an ETX
    Bytes full = bin(55, 0x41);    // 64 bytes: fills its only packet
    Bytes two = bin(119, 0x41);    // 128 bytes: fills its second packet
    std::string longText = "\x02READ\x1E" + std::string(58, '0'); // 64 bytes, no ETX yet
    struct Case {
        const char* what;
        Bytes received;
        size_t remainder;
    } cases[] = {
        {"a short command", rqvn, 0},
        {"the first packet of an 8192-byte block", prefix(block, 64), 8201 - 64},
        {"a whole 8192-byte block", block, 0},
        {"a block of exactly one packet", full, 0},
        {"the first of two full packets", prefix(two, 64), 64},
        {"both full packets", two, 0},
        {"a packet of text without its ETX", Bytes(longText.begin(), longText.end()), 64},
        {"more than the largest frame", Bytes(10241, 0x41), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gadget_commandRemainder(c.received), c.remainder) << c.what;
}

} // namespace
