// Converting between the formats: round trips keep every record, descriptor and check value.
#include <gtest/gtest.h>

#include <cstring>

#include "superfile/build.h"
#include "superfile/check.h"
#include "superfile/convert.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The builder's superfile of the selected groups at 1/scale of their catalogue sizes.
std::string buildFixture(const TempDir& dir, std::initializer_list<int> numbers, int scale) {
    // Each listed number is set in the selection, so an empty list gives a superfile holding the
    // loader alone.
    CodeGroupSelection selection{};
    for (int n : numbers)
        selection_set(&selection, n);
    // EXPECT rather than ASSERT, since ASSERT cannot sit in a function that returns a value; a
    // failed step is recorded, the path is still returned, and the caller then fails on the file
    // itself.
    EXPECT_EQ(fixture_writeLoader(dir.str()), 0);
    EXPECT_EQ(fixture_writeImages(dir.str(), scale, selection), 0);
    std::string out = dir.file("built.sbf");
    EXPECT_EQ(
        sbf_build(out, uint16_t(selection_count(&selection)), selection, dir.str(), dir.str()), 0);
    return out;
}

// The creation time aside, every byte counts.
Bytes withoutTime(Bytes bytes) {
    // A buffer too short to reach the time field comes back unchanged, so a truncated file still
    // fails the comparison and nothing is written past its end.
    if (bytes.size() >= CreationTimeOffset + CreationTimeWidth)
        std::memset(bytes.data() + CreationTimeOffset, 0, CreationTimeWidth);
    return bytes;
}

int convert(const std::string& in, const std::string& out) {
    ConvertFailure why = ConvertOk;
    int result = convert_file(in, out, &why);
    EXPECT_EQ(result, 0) << why;
    return result;
}

} // namespace

TEST(Convert, SuperfileToShxAndBackKeepsRecordsDescriptorsAndCheckValues) {
    const std::initializer_list<int> selections[] = {
        {1, 2, 4, 5, 8, 15, 17, 18}, {1}, {18}, {1, 2}, {}, {4, 5, 17}};
    for (const auto& numbers : selections) {
        TempDir dir;
        std::string sbf = buildFixture(dir, numbers, 64);
        std::string shx = dir.file("a.shx"), back = dir.file("back.sbf");
        ASSERT_EQ(convert(sbf, shx), 0);
        ASSERT_EQ(convert(shx, back), 0);
        Bytes original = testbytes_read(sbf), again = testbytes_read(back);
        // Sizes are compared first so that a length mismatch is reported on its own; the time
        // field has a fixed width and never changes the size.
        ASSERT_EQ(again.size(), original.size()) << numbers.size() << " groups";
        EXPECT_TRUE(withoutTime(again) == withoutTime(original)) << numbers.size() << " groups";
        // Both pass the check, but the RAM loader alone has no code group to write.
        int expected = numbers.size() > 0 ? 0 : -1;
        CheckReport report;
        // The superfile check reads the bytes in memory and the flash check reads the text file;
        // both fill one report, and its warnings are read only after the second.
        EXPECT_EQ(check_superfile(again.data(), again.size(), &report), expected);
        EXPECT_EQ(check_flashFile(shx, &report), expected);
        EXPECT_EQ(report.warnings, 0);
        EXPECT_FALSE(std::filesystem::exists(shx + ".partial"));
    }
}

// Superfile to text, back to superfile, then to text again: the two texts must match byte for
// byte, so nothing in the text changes between runs, and the upper-case .SHX ending is still taken
// as the text kind.
TEST(Convert, ShxWeWroteComesBackTheSame) {
    TempDir dir;
    std::string sbf = buildFixture(dir, {1, 2, 4, 5, 8, 15, 17, 18}, 64);
    std::string shx = dir.file("a.shx"), mid = dir.file("mid.sbf"), again = dir.file("b.SHX");
    ASSERT_EQ(convert(sbf, shx), 0);
    ASSERT_EQ(convert(shx, mid), 0);
    ASSERT_EQ(convert(mid, again), 0);
    EXPECT_TRUE(testbytes_read(shx) == testbytes_read(again));
}

TEST(Convert, ShxTextIsUpperCaseRecordsWithOneBlockPerImage) {
    TempDir dir;
    std::string sbf = buildFixture(dir, {18}, 1); // CG18: 2048 bytes, 64 records
    std::string shx = dir.file("a.shx");
    ASSERT_EQ(convert(sbf, shx), 0);
    std::string text = testbytes_readText(shx);
    // The text opens with its leading line; from offset 15, just past that line and its CRLF, no
    // lower-case hex letter may appear.
    ASSERT_EQ(text.rfind("P2K Superfile\r\n", 0), 0u);
    EXPECT_EQ(text.find_first_of("abcdef", 15), std::string::npos);
    size_t blocks = 0, records = 0;
    // Each CRLF followed by S starts a line, and the character after S is its type, S7 ending a
    // block and S3 carrying data; the search resumes 3 past the match.
    for (size_t at = 0; (at = text.find("\r\nS", at)) != std::string::npos; at += 3) {
        blocks += text[at + 3] == '7' ? 1 : 0;
        records += text[at + 3] == '3' ? 1 : 0;
    }
    EXPECT_EQ(blocks, 2u);
    // Each S3 line carries up to 32 data bytes, so the loader rounds up: a 100-byte loader gives
    // (100 + 31) / 32 = 4 lines, and CG18 adds 2048 / 32 = 64.
    EXPECT_EQ(records, (FixtureLoaderSize + 31) / 32 + 2048 / 32);
    // The CG18 block starts at its address and its S7 names it again.
    EXPECT_NE(text.find("\r\nS32511DBF800"), std::string::npos);
    EXPECT_NE(text.find("\r\nS70511DBF800"), std::string::npos);
}

TEST(Convert, EmptyImageSurvivesTheRoundTrip) {
    TempDir dir;
    std::string sbf = buildFixture(dir, {8}, 1);
    Bytes bytes = testbytes_read(sbf);
    std::vector<SbfRecord> records;
    ASSERT_EQ(sbf_findRecords(bytes.data(), bytes.size(), &records), 0);
    // CG8's record cut to no bytes, its descriptor's check value with it.
    size_t header = records[1].offset - RecordHeaderSize;
    bytes.resize(header);
    uint8_t recordHeader[RecordHeaderSize];
    sbf_writeRecordHeader(recordHeader, 0, 0x13F40000);
    bytes.insert(bytes.end(), recordHeader, recordHeader + RecordHeaderSize);
    bytes.insert(bytes.end(), RecordTrailer, RecordTrailer + RecordTrailerSize);
    uint16_t unused;
    ASSERT_EQ(sbf_findDescriptorChecksum(bytes.data(), 0x13F40000, &unused), 0);
    // Descriptors sit in the header at a fixed stride; the one whose little-endian address word
    // matches has its check value, bytes 24 and 25, set to 0, the sum of no bytes.
    for (size_t at = DescriptorTableOffset; at < SuperfileHeaderSize; at += DescriptorSize)
        if (sbf_readLittleEndian32(bytes.data() + at) == 0x13F40000)
            bytes[at + 24] = bytes[at + 25] = 0;
    std::string empty = dir.file("empty.sbf");
    ASSERT_EQ(testbytes_write(empty, bytes), 0);
    std::string shx = dir.file("e.shx"), back = dir.file("e.sbf");
    ASSERT_EQ(convert(empty, shx), 0);
    ASSERT_EQ(convert(shx, back), 0);
    EXPECT_TRUE(withoutTime(testbytes_read(back)) == withoutTime(bytes));
}

TEST(Convert, WrongEndingsWriteNothing) {
    TempDir dir;
    std::string sbf = buildFixture(dir, {8}, 64);
    for (const char* out : {"same.sbf", "text.txt", "noending"}) {
        ConvertFailure why = ConvertOk;
        // An .sbf output from an .sbf input is the same kind, and .txt or no ending names no known
        // kind; each is refused with ConvertWrongKinds and leaves no output file.
        EXPECT_EQ(convert_file(sbf, dir.file(out), &why), -1) << out;
        EXPECT_EQ(why, ConvertWrongKinds);
        EXPECT_FALSE(std::filesystem::exists(dir.file(out))) << out;
    }
}
