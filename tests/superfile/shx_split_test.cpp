/*
 * Checks that shx_split turns a "P2K Superfile" text followed by S-records into one image file per
 * block, with the block start addresses listed through imageset_readList, and that refused input
 * leaves that list empty. The helpers build S3 records with a computed count and checksum, write
 * the text into a TempDir and read the list back. The parser test feeds one text to ShxParser
 * whole and then in small pieces, collecting through the start/data/end callbacks, and demands the
 * same result each time. The last test checks how names are recognised as SHX.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "superfile/imageset.h"
#include "superfile/shx_parse.h"
#include "superfile/split.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace {

// An S3 record with a correct count and checksum.
std::string s3(uint32_t address, const std::vector<uint8_t>& data) {
    // Holds at most the 10 hex digits of count and address plus the terminator.
    char text[16];
    // The count covers 4 address bytes, the data and 1 checksum byte, so 16 data bytes give 0x15.
    unsigned count = unsigned(data.size()) + 5;
    // The checksum adds the count byte, the four address bytes and every data byte.
    unsigned sum = count;
    std::string record = "S3";
    std::snprintf(text, sizeof text, "%02X%08X", count, unsigned(address));
    record += text;
    for (int shift = 0; shift < 32; shift += 8)
        sum += (address >> shift) & 0xFF;
    for (uint8_t byte : data) {
        std::snprintf(text, sizeof text, "%02X", byte);
        record += text;
        sum += byte;
    }
    // Ones' complement of the sum's low byte; with no data at address 0 the count is 5, so the sum
    // is 5 and ~5 & 0xFF is 0xFA.
    std::snprintf(text, sizeof text, "%02X", ~sum & 0xFF);
    return record + text + "\r\n";
}

// Terminator record at address 0, its checksum traced as in s3 with no data.
const std::string S7 = "S70500000000FA\r\n";

// Bytes first, first+1, ... cut to 8 bits.
std::vector<uint8_t> bytesFrom(int first, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(uint8_t(first + i));
    return bytes;
}

std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the text as in.shx and splits into the same folder, so the list and the images land
// beside the input.
int splitText(const TempDir& dir, const std::string& text, SplitFailure* why) {
    std::string path = dir.file("in.shx");
    testbytes_writeText(path, text);
    return shx_split(path, dir.str(), why);
}

// A failed read is recorded as a test failure, but whatever was read is still returned.
std::vector<uint32_t> listed(const TempDir& dir) {
    std::vector<uint32_t> addresses;
    EXPECT_EQ(imageset_readList(dir.str(), &addresses), 0);
    return addresses;
}

} // namespace

// Cases show that a later S3 at another address is appended with no gap, that an S3 without data
// still fixes the image address, and that other record types and stray lines are passed over.
TEST(ShxSplit, BlocksBecomeImages) {
    std::vector<uint8_t> a = bytesFrom(0, 16), b = bytesFrom(100, 7), c = bytesFrom(200, 3);
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> addresses;
        std::vector<std::vector<uint8_t>> images;
    } cases[] = {
        {"count 0x15 carries 16 bytes", s3(0x08000000, a) + S7, {0x08000000}, {a}},
        {"two blocks in file order",
         s3(0x11DC0000, a) + S7 + s3(0x08000000, b) + S7,
         {0x11DC0000, 0x08000000},
         {a, b}},
        {"address jump inside a block",
         s3(0x10040000, a) + s3(0x10050000, b) + S7,
         {0x10040000},
         {join(a, b)}},
        {"no S7 at the end", s3(0x10040000, a) + s3(0x10040010, c), {0x10040000}, {join(a, c)}},
        {"S1, S2, S5, S8, S9 and S0 change nothing",
         "S0030000FC\r\n" + s3(0x13F40000, a) + "S1050000AABB95\r\nS206000000CCDD50\r\n" +
             "S5030001FB\r\nS804000000FB\r\nS9030000FC\r\n" + s3(0x13F40010, c) + S7,
         {0x13F40000},
         {join(a, c)}},
        {"S7 with no open block", S7 + s3(0x08000000, c) + S7 + S7, {0x08000000}, {c}},
        {"record without data opens the image",
         s3(0x08000000, {}) + s3(0, b) + S7,
         {0x08000000},
         {b}},
        {"no S3 at all", "S0030000FC\r\nS9030000FC\r\n", {}, {}},
        {"text between records", "\r\n" + s3(0x08000000, a) + "junk\r\n" + S7, {0x08000000}, {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Preset to a failure value so that only a write by shx_split makes the check pass.
        SplitFailure why = SplitDamaged;
        ASSERT_EQ(splitText(dir, "P2K Superfile" + c.text, &why), 0);
        EXPECT_EQ(why, SplitOk);
        // The order is file order, not sorted: 0x11DC0000 is listed before 0x08000000.
        EXPECT_EQ(listed(dir), c.addresses);
        for (size_t i = 0; i < c.addresses.size(); ++i)
            EXPECT_EQ(testbytes_read(imageset_imagePath(dir.str(), c.addresses[i])), c.images[i]);
    }
}

// 10240 bytes in 250-byte records give 40 full records and one of 240, all contiguous from
// 0x08000000.
TEST(ShxSplit, ImageOfExactlyOneOutputBuffer) {
    std::vector<uint8_t> image = fixture_imageBytes(3, 10240);
    std::string text = "P2K Superfile\r\n";
    for (size_t at = 0; at < image.size(); at += 250)
        text += s3(0x08000000 + uint32_t(at),
                   std::vector<uint8_t>(image.begin() + at,
                                        image.begin() + std::min(image.size(), at + 250)));
    TempDir dir;
    SplitFailure why;
    ASSERT_EQ(splitText(dir, text + S7, &why), 0);
    // The image file is named by the block address as eight hex digits with .smg.
    EXPECT_EQ(testbytes_read(dir.file("08000000.smg")), image);
}

// Each text is refused even when a good block precedes the damage, as the "count below 5" case
// (count 4, too small for address and checksum) shows.
TEST(ShxSplit, RefusedFilesLeaveAnEmptyList) {
    std::vector<uint8_t> a = bytesFrom(0, 4);
    std::string good = s3(0x08000000, a) + S7;
    struct Case {
        const char* name;
        std::string text;
        SplitFailure why;
    } cases[] = {
        {"leading text differs in its last letter", "P2K Superfilx" + good, SplitNotSuperfile},
        {"file shorter than the leading text", "P2K Super", SplitNotSuperfile},
        {"lower-case leading text", "p2k superfile" + good, SplitNotSuperfile},
        {"count below 5", "P2K Superfile" + good + "S30410040000EB\r\n", SplitDamaged},
        {"non-hex in the count", "P2K Superfile" + good + "S3G910040000AABBCCDD00\r\n",
         SplitDamaged},
        {"non-hex in the address", "P2K Superfile" + good + "S30910Z40000AABBCCDD00\r\n",
         SplitDamaged},
        {"lower-case letter in the data", "P2K Superfile" + good + "S30910040000AAbBCCDD00\r\n",
         SplitDamaged},
        {"line break inside the data", "P2K Superfile" + good + "S30910040000AABB\r\nCCDD00\r\n",
         SplitDamaged},
        {"ends inside the data", "P2K Superfile" + good + "S30910040000AABBC", SplitDamaged},
        {"ends inside the address", "P2K Superfile" + good + "S3091004", SplitDamaged},
        {"ends before the checksum", "P2K Superfile" + good + "S30910040000AABBCCDD", SplitDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A list written beforehand proves that a refusal empties it rather than leaving it alone.
        testbytes_writeText(dir.file("CodeGroups.dat"), "08000000\r\n");
        SplitFailure why = SplitOk;
        EXPECT_EQ(splitText(dir, c.text, &why), -1);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(testbytes_readText(dir.file("CodeGroups.dat")), "");
    }
}

// Unlike refused content, an input that cannot be opened leaves the existing list unchanged.
TEST(ShxSplit, UnopenableFileTouchesNothing) {
    TempDir dir;
    testbytes_writeText(dir.file("CodeGroups.dat"), "08000000\r\n");
    SplitFailure why = SplitOk;
    EXPECT_EQ(shx_split(dir.file("absent.shx"), dir.str(), &why), -1);
    EXPECT_EQ(why, SplitCannotOpen);
    EXPECT_EQ(testbytes_readText(dir.file("CodeGroups.dat")), "08000000\r\n");
}

namespace {
// Parallel vectors: each start callback adds an address and an empty image, which the data
// callbacks then extend.
struct Collected {
    std::vector<uint32_t> addresses;
    std::vector<std::vector<uint8_t>> images;
};
int collectStart(void* context, uint32_t address) {
    auto* c = static_cast<Collected*>(context);
    c->addresses.push_back(address);
    c->images.emplace_back();
    return 0;
}
// Assumes a start callback came before any data, so images.back() exists.
int collectData(void* context, const uint8_t* bytes, size_t length) {
    auto* c = static_cast<Collected*>(context);
    c->images.back().insert(c->images.back().end(), bytes, bytes + length);
    return 0;
}
int collectEnd(void*) {
    return 0;
}
} // namespace

// 0x08000021 is 0x08000000 plus 33, so the second record continues the first block exactly.
TEST(ShxParser, PieceBoundariesDoNotMatter) {
    std::string text = "P2K Superfile\r\n" + s3(0x08000000, bytesFrom(1, 33)) +
                       s3(0x08000021, bytesFrom(50, 9)) + S7 + s3(0x10040000, bytesFrom(9, 3)) + S7;
    Collected whole;
    ShxParser parser;
    shx_parserInit(&parser, {&whole, collectStart, collectData, collectEnd});
    ASSERT_EQ(shx_parserFeed(&parser, text.data(), text.size()), 0);
    ASSERT_EQ(shx_parserFinish(&parser), 0);
    ASSERT_EQ(whole.addresses, (std::vector<uint32_t>{0x08000000, 0x10040000}));
    EXPECT_EQ(whole.images[0], join(bytesFrom(1, 33), bytesFrom(50, 9)));

    for (size_t piece : {1, 2, 3, 7}) {
        SCOPED_TRACE(piece);
        Collected pieces;
        // Init is called again for each piece size, resetting the parser between runs.
        shx_parserInit(&parser, {&pieces, collectStart, collectData, collectEnd});
        // The last piece may be shorter than the others; std::min keeps it inside the text.
        for (size_t at = 0; at < text.size(); at += piece)
            ASSERT_EQ(shx_parserFeed(&parser, text.data() + at, std::min(piece, text.size() - at)),
                      0);
        ASSERT_EQ(shx_parserFinish(&parser), 0);
        EXPECT_EQ(pieces.addresses, whole.addresses);
        EXPECT_EQ(pieces.images, whole.images);
    }
}

// Decided by the final letters in any case: "shx.sbf" fails, and "sh" is too short.
TEST(SplitName, ShxByItsLastThreeLetters) {
    EXPECT_TRUE(split_isShxName("flash.shx"));
    EXPECT_TRUE(split_isShxName("FLASH.SHX"));
    EXPECT_TRUE(split_isShxName("a/b.ShX"));
    EXPECT_FALSE(split_isShxName("flash.sbf"));
    EXPECT_FALSE(split_isShxName("shx.sbf"));
    EXPECT_FALSE(split_isShxName("sh"));
}
