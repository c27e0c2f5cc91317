/*
 * Pins byte-level pieces of the superfile format to fixed values: the 16-bit additive check value,
 * the creation-time text, the code-group map block, the leading-text test, and the record-header
 * and descriptor encodings. Each test calls one library routine on small buffers built in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "superfile/catalogue.h"
#include "superfile/checksum.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "tests/support/fixture.h"

// Worked sums: 97 + 98 + 99 = 294 = 0x126 for "abc", and 300 × 0xFF = 76500 = 0x12AD4, whose low
// 16 bits are 0x2AD4; a null pointer with length 0 sums to 0.
TEST(Checksum, SumsBytesModulo65536) {
    std::vector<uint8_t> ff(300, 0xFF);
    EXPECT_EQ(sbf_checksum(nullptr, 0), 0);
    EXPECT_EQ(sbf_checksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0x0126);
    EXPECT_EQ(sbf_checksum(ff.data(), ff.size()), 0x2AD4);
    // Summing in pieces gives the sum of the whole.
    uint16_t sum = sbf_checksumAdd(0, ff.data(), 100);
    EXPECT_EQ(sbf_checksumAdd(sum, ff.data() + 100, 200), 0x2AD4);
}

TEST(Checksum, AgreesWithAPlainSumAtEveryLength) {
    // Lengths around the word and fold sizes of the fast path, and a large one of 0xFF
    // bytes, which fills the lanes fastest.
    std::vector<uint8_t> random = fixture_imageBytes(7, 70000);
    std::vector<uint8_t> ff(300000, 0xFF);
    for (const std::vector<uint8_t>* bytes : {&random, &ff}) {
        for (size_t length : {1, 7, 8, 9, 1023, 1024, 1025, 2048, 4095, 65537, 69999}) {
            // A 32-bit total cannot overflow here, since 69999 × 255 is far below 2^32, and the
            // cast to uint16_t takes it modulo 65536.
            uint32_t plain = 0;
            for (size_t i = 0; i < length; ++i)
                plain += (*bytes)[i];
            // Starting one byte in gives an unaligned start; with length 1 it sums no bytes, and
            // plain minus the first byte is then 0.
            EXPECT_EQ(sbf_checksum(bytes->data() + 1, length - 1), uint16_t(plain - (*bytes)[0]))
                << length;
            EXPECT_EQ(sbf_checksum(bytes->data(), length), uint16_t(plain)) << length;
        }
    }
    EXPECT_EQ(sbf_checksum(ff.data(), ff.size()), uint16_t(300000u * 255u));
}

// The cases cover epoch zero, a leap day and the last second of a day; hour, minute and second are
// joined by dots.
TEST(CreationTime, IsUtcWithoutLeadingZeros) {
    struct Case {
        time_t when;
        const char* text;
    } cases[] = {
        {1157014449, "Thu August 31 8.54.9 2006"},
        {0, "Thu January 1 0.0.0 1970"},
        {951782400, "Tue February 29 0.0.0 2000"},
        {1703980799, "Sat December 30 23.59.59 2023"},
    };
    for (const Case& c : cases) {
        char text[128];
        ASSERT_EQ(sbf_formatTime(c.when, text, sizeof text), 0);
        EXPECT_STREQ(text, c.text);
    }
    char tooSmall[8];
    // An 8-byte buffer cannot hold the text, so the call fails with -1.
    EXPECT_EQ(sbf_formatTime(1157014449, tooSmall, sizeof tooSmall), -1);
}

TEST(CodeGroupMapBlock, IsLengthPrefixedAndSummed) {
    EXPECT_EQ(CodeGroupMapBlock[0], 0x00);
    EXPECT_EQ(CodeGroupMapBlock[1], 0xC0);
    unsigned sum = 0;
    for (int i = 0; i < CodeGroupMapBlockSize - 1; ++i)
        sum += CodeGroupMapBlock[i];
    // The last byte is the low 8 bits of the sum of every byte before it.
    EXPECT_EQ(CodeGroupMapBlock[CodeGroupMapBlockSize - 1], sum & 0xFF);
    EXPECT_EQ(CodeGroupMapBlock[CodeGroupMapBlockSize - 1], 0x17);
}

TEST(LeadingText, IsAnOrderingTest) {
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"P2K Superfile", true},   {"CSF Protected", true},      // sorts before
        {"P2K Superfil", true},                                  // a prefix sorts before
        {"P2K Superfile2", false},                               // longer text sorts after
        {"p2k superfile", false},                                // lower case sorts after
        {"P2K Superfilf", false},  {"P2K Superfile\xE9", false}, // compared as unsigned bytes
    };
    // The zero-filled header ends each text with a 0 byte, and acceptance means comparing no
    // greater than P2K Superfile, so the 12-character prefix passes because its 0 stands where e
    // would.
    for (const Case& c : cases) {
        std::vector<uint8_t> header(SuperfileHeaderSize, 0);
        std::memcpy(header.data(), c.text, std::strlen(c.text));
        EXPECT_EQ(sbf_leadingTextAccepted(header.data(), header.size()), c.accepted) << c.text;
    }
}

TEST(Records, HeaderAndDescriptorBytes) {
    uint8_t header[RecordHeaderSize];
    sbf_writeRecordHeader(header, 0x00019000, 0x08000000);
    // Header: 0x02, five zero bytes, 03 02 01, then the length and the address, each as 4
    // big-endian bytes.
    const uint8_t expectedHeader[] = {0x02, 0,    0,    0,    0,    0,    0x03, 0x02, 0x01,
                                      0x00, 0x01, 0x90, 0x00, 0x08, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(header, expectedHeader, sizeof header));

    uint8_t block[DescriptorSize];
    sbf_writeDescriptor(block, 0x10040000, 0x118DA4C7, 0x2AD4);
    // Descriptor: the address and the second word little-endian in the first 8 bytes, and the
    // check value 0x2AD4 little-endian at bytes 24 and 25.
    const uint8_t expectedBlock[] = {0x00, 0x00, 0x04, 0x10, 0xC7, 0xA4, 0x8D, 0x11, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0,    0,    0,    0,    0,    0x08, 0x04, 0x03,
                                     0,    0,    0,    0,    0xD4, 0x2A, 0x08, 0x00};
    EXPECT_EQ(0, std::memcmp(block, expectedBlock, sizeof block));
    // The trailer can never be taken for a record header.
    std::vector<uint8_t> data(SuperfileHeaderSize, 0);
    data.insert(data.end(), RecordTrailer, RecordTrailer + RecordTrailerSize);
    // The 20 zero bytes after the trailer keep a header-sized read in bounds from each trailer
    // offset tested.
    data.resize(data.size() + 20, 0);
    for (size_t p = SuperfileHeaderSize; p < SuperfileHeaderSize + RecordTrailerSize; ++p)
        EXPECT_FALSE(sbf_isRecordHeader(data.data(), data.size(), p));
}
