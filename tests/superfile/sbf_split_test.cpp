/*
 * Tests sbf_split, which reads a superfile and writes into a directory a copy of its header as
 * header.smg, one .smg image per record, and CodeGroups.dat listing record addresses in file
 * order. SuperfileBytes assembles inputs byte by byte so tests can plant misleading patterns,
 * stray bytes and false length fields. Failing inputs must leave an empty list and no images.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "superfile/imageset.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "superfile/split.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace {

// A superfile made by hand: a header with the given leading text, then the parts.
struct SuperfileBytes {
    std::vector<uint8_t> bytes;
    // The header area is zero-filled to SuperfileHeaderSize and the leading text is copied to its
    // start without a terminator, which the zeros supply.
    explicit SuperfileBytes(const char* leading = "P2K Superfile") : bytes(SuperfileHeaderSize, 0) {
        std::memcpy(bytes.data(), leading, std::strlen(leading));
    }
    SuperfileBytes& record(uint32_t address, const std::vector<uint8_t>& image,
                           uint32_t statedLength = UINT32_MAX) {
        uint8_t header[RecordHeaderSize];
        sbf_writeRecordHeader(
            header, statedLength == UINT32_MAX ? uint32_t(image.size()) : statedLength, address);
        bytes.insert(bytes.end(), header, header + RecordHeaderSize);
        bytes.insert(bytes.end(), image.begin(), image.end());
        bytes.insert(bytes.end(), RecordTrailer, RecordTrailer + RecordTrailerSize);
        return *this;
    }
    SuperfileBytes& raw(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// The record-header pattern, so that a test can plant it where it must not be taken.
std::vector<uint8_t> pattern() {
    // Laid out like a record header, with a length of 4 and address 0x22222222, so a scanner that
    // looked there would find a header.
    return {0x02, 9, 9, 9, 9, 9, 0x03, 0x02, 0x01, 0, 0, 0, 4, 0x22, 0x22, 0x22, 0x22};
}

// Resizing a copy cuts the bytes short, or pads with zeros when size is larger.
std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint32_t> listed(const TempDir& dir) {
    std::vector<uint32_t> addresses;
    EXPECT_EQ(imageset_readList(dir.str(), &addresses), 0);
    return addresses;
}

int split(const TempDir& dir, const std::vector<uint8_t>& file, SplitFailure* why) {
    // The input file is written into the same directory that the split writes to.
    std::string path = dir.file("in.sbf");
    EXPECT_EQ(testbytes_write(path, file), 0);
    return sbf_split(path, dir.str(), why);
}

} // namespace

TEST(SbfSplit, WritesOneImagePerRecordInOrder) {
    TempDir dir;
    std::vector<uint8_t> first = {1, 2, 3}, second(5000, 0x02), empty;
    // Image bytes that hold the pattern are never scanned; trailers are passed over.
    std::vector<uint8_t> tricky = pattern();
    SuperfileBytes file;
    // The header must still come out whole as header.smg despite the planted pattern.
    std::memcpy(file.bytes.data() + 100, pattern().data(), pattern().size()); // in the header
    // The three stray bytes after a trailer are passed over before the next header, and the empty
    // record still writes a zero-length image.
    file.record(0x08000000, first)
        .record(0x11DC0000, tricky)
        .raw({0, 0, 7})
        .record(0x10040000, empty);
    file.record(0x11DC0000, second); // a second record for one address replaces the first
    SplitFailure why;
    ASSERT_EQ(split(dir, file.bytes, &why), 0);
    EXPECT_EQ(why, SplitOk);
    // The list keeps every record in order, duplicates included, while the second 0x11DC0000 image
    // overwrites the first file.
    EXPECT_EQ(listed(dir), (std::vector<uint32_t>{0x08000000, 0x11DC0000, 0x10040000, 0x11DC0000}));
    EXPECT_EQ(testbytes_readText(dir.file("CodeGroups.dat")),
              "08000000\r\n11dc0000\r\n10040000\r\n11dc0000\r\n");
    EXPECT_EQ(testbytes_read(dir.file("08000000.smg")), first);
    EXPECT_EQ(testbytes_read(dir.file("11DC0000.smg")), second);
    EXPECT_TRUE(std::filesystem::exists(dir.file("10040000.smg")));
    EXPECT_EQ(std::filesystem::file_size(dir.file("10040000.smg")), 0u);
    std::vector<uint8_t> header = testbytes_read(dir.file("header.smg"));
    EXPECT_EQ(header,
              std::vector<uint8_t>(file.bytes.begin(), file.bytes.begin() + SuperfileHeaderSize));
}

TEST(SbfSplit, NoRecordGivesAnEmptyList) {
    TempDir dir;
    SuperfileBytes file;
    file.raw({0x02, 0, 0, 0, 0, 0, 0x03, 0x02}); // a pattern cut short by the end of the file
    SplitFailure why;
    // A pattern too short to hold a full header is not a record, so the split succeeds with an
    // empty list.
    EXPECT_EQ(split(dir, file.bytes, &why), 0);
    EXPECT_EQ(testbytes_readText(dir.file("CodeGroups.dat")), "");
}

TEST(SbfSplit, RejectedFilesLeaveAnEmptyList) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        SplitFailure why;
        bool headerCopied;
    };
    // A whole first record, then one that loses its trailer and its last 3 bytes.
    std::vector<uint8_t> cutShort =
        SuperfileBytes().record(0x08000000, {1, 2}).record(0x10040000, {1, 2, 3, 4, 5}).bytes;
    cutShort.resize(cutShort.size() - RecordTrailerSize - 3);
    // The leading-text cases still copy the header, so it is written before the text is judged,
    // while inputs shorter than the header copy nothing; 0xFFFFFFF0 states a length far past the
    // end of a file of a few kilobytes.
    Case cases[] = {
        {"leading text sorts after", SuperfileBytes("P2K Superfile!").record(1, {1}).bytes,
         SplitNotSuperfile, true},
        {"lower-case leading text", SuperfileBytes("p2k superfile").bytes, SplitNotSuperfile, true},
        {"shorter than the header", truncated(SuperfileBytes().bytes, 8171), SplitDamaged, false},
        {"empty file", {}, SplitDamaged, false},
        {"record runs past the end", cutShort, SplitDamaged, true},
        {"length field beyond the address space",
         SuperfileBytes().record(0x10040000, {1}, 0xFFFFFFF0).bytes, SplitDamaged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A list from an earlier split must be emptied, not kept, on each refusal.
        testbytes_writeText(dir.file("CodeGroups.dat"),
                            "08000000\r\n"); // left over from an earlier split
        SplitFailure why = SplitOk;
        EXPECT_EQ(split(dir, c.file, &why), -1);
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(std::filesystem::exists(dir.file("CodeGroups.dat")));
        EXPECT_EQ(testbytes_readText(dir.file("CodeGroups.dat")), "");
        // 08000000.smg must not exist even where that record was complete, as in the cut-short
        // file.
        EXPECT_FALSE(std::filesystem::exists(dir.file("08000000.smg")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("10040000.smg")));
        if (c.headerCopied) {
            EXPECT_EQ(testbytes_read(dir.file("header.smg")),
                      truncated(c.file, SuperfileHeaderSize));
        }
    }
}

TEST(SbfSplit, MissingFileIsReported) {
    TempDir dir;
    SplitFailure why = SplitOk;
    // A missing input reports SplitCannotOpen, writes no header.smg, and leaves the list reading
    // as empty.
    EXPECT_EQ(sbf_split(dir.file("absent.sbf"), dir.str(), &why), -1);
    EXPECT_EQ(why, SplitCannotOpen);
    EXPECT_EQ(testbytes_readText(dir.file("CodeGroups.dat")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("header.smg")));
}
