// Encodings that need no phone: address arguments, data blocks, answer parsing, the
// version text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "link/commands.h"
#include "link/monitor.h"
#include "link/transport.h"

namespace {

// Each expected argument is eight uppercase hex digits followed by two hex digits of a check byte.
// The check values equal the low byte of the sum of the eight characters' ASCII codes. For
// example, 0x08000000 is seven '0' (0x30) and one '8' (0x38), which sums to 0x188 and so gives 88.
TEST(AddressArgument, CheckByteIsSumOfHexDigits) {
    struct Case {
        uint32_t address;
        const char* argument;
    };
    const Case cases[] = {
        {0x08000000, "0800000088"}, {0x08000008, "0800000890"}, {0x08000010, "0800001089"},
        {0x10040000, "1004000085"}, {0x11DBF800, "11DBF800C6"}, {0xFFFFFFFF, "FFFFFFFF30"},
    };
    for (const Case& c : cases) {
        // Room for eight address digits, two check digits and the terminating NUL.
        char argument[11];
        flash_addressArgument(c.address, argument);
        EXPECT_STREQ(argument, c.argument) << std::hex << c.address;
    }
    EXPECT_EQ(flash_checkByte(0x08000000), 0x88);
}

TEST(DataBlock, LengthBytesInFrontCheckByteBehind) {
    // 300 bytes of 0xFF: lengths 01 2C, sum 1 + 44 + 300 * 255 = 76545, mod 256 = 0x01.
    std::vector<uint8_t> block(2 + 300 + 1, 0);
    // Data start at index 2; bytes 0 and 1 and the last byte are left for flash_fillDataBlock to
    // write.
    std::memset(block.data() + 2, 0xFF, 300);
    EXPECT_EQ(flash_fillDataBlock(block.data(), 300), 303u);
    EXPECT_EQ(block[0], 0x01);
    EXPECT_EQ(block[1], 0x2C);
    EXPECT_EQ(block[302], 0x01);

    // Preset to 0xAA, so the zeros prove that an empty block still gets both length bytes and a
    // check byte written.
    uint8_t empty[3] = {0xAA, 0xAA, 0xAA};
    EXPECT_EQ(flash_fillDataBlock(empty, 0), 3u);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[1], 0);
    EXPECT_EQ(empty[2], 0);
}

TEST(AnswerParsing, CannedAnswers) {
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        size_t capacity;
        int count;
        std::vector<uint8_t> data;
    };
    // The data start behind the first RS found from byte 1 on and run to the frame end, ETX
    // included. An ETX before any RS, or no RS at all, gives 0. With capacity 4, only 3 bytes fit
    // beside the NUL.
    const Case cases[] = {
        {"name only", {0x02, 'R', 'Q', 'V', 'N', 0x03}, 64, 0, {}},
        {"data keep the ETX",
         {0x02, 'R', 'Q', 'S', 'W', 0x1E, 'A', ':', 'B', 0x03},
         64,
         4,
         {'A', ':', 'B', 0x03}},
        {"error answer returned as received",
         {0x02, 'E', 'R', 'R', 0x1E, 'X', 0x03},
         64,
         2,
         {'X', 0x03}},
        {"no ETX and no RS", {0x02, 'R', 'Q', 'V', 'N'}, 64, 0, {}},
        {"ETX before RS", {0x02, 'A', 0x03, 0x1E, 'Z', 0x03}, 64, 0, {}},
        {"byte 0 is not examined", {0x1E, 'A', 0x1E, 'Z', 0x03}, 64, 2, {'Z', 0x03}},
        {"data may hold STX, RS, ETX",
         {0x02, 'B', 0x1E, 0x03, 0x1E, 0x02, 0x03},
         64,
         4,
         {0x03, 0x1E, 0x02, 0x03}},
        {"RS last: empty data", {0x02, 'A', 0x1E}, 64, 0, {}},
        {"cut to capacity with the NUL",
         {0x02, 'A', 0x1E, '1', '2', '3', '4', 0x03},
         4,
         3,
         {'1', '2', '3'}},
    };
    for (const Case& c : cases) {
        // Filled with 0xEE so the NUL check below proves that the parser wrote the terminator
        // itself.
        std::vector<uint8_t> destination(c.capacity, 0xEE);
        int count = flash_parseAnswer(c.frame.data(), c.frame.size(), destination.data(),
                                      destination.size());
        EXPECT_EQ(count, c.count) << c.what;
        // Stops the case before a negative count is used to build the range and the index below.
        ASSERT_GE(count, 0) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + count), c.data)
            << c.what;
        EXPECT_EQ(destination[count], 0) << c.what << ": NUL behind the data";
    }
}

TEST(VersionText, SplitLikeStrtokAtColons) {
    // The no-colon cases fall back to this slot's text, so it is set here rather than left to
    // whatever ran before.
    std::strcpy(appState.texts.slots[SlotNoVersion], "Unknown version");
    struct Case {
        const char* data;
        const char* text;
    };
    const Case cases[] = {
        {"R374_G_0E.30.49R:FLEX_1\x03", "FW: R374_G_0E.30.49R / Flex: FLEX_1"},
        {"::A:B\x03", "FW: A / Flex: B"},
        {"A::B:C\x03", "FW: A / Flex: B"},
        {"A:\x03", "FW: A / Flex: "},
        {":\x03", "FW:  / Flex: "},
        {"A:B", "FW: A / Flex: B"},
        {"no colon\x03", "Unknown version"},
        {"\x03", "Unknown version"},
    };
    for (const Case& c : cases) {
        char text[4096];
        monitor_versionText(c.data, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.data;
    }
}

} // namespace
