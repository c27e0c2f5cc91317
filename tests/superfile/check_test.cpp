// The file check: clean files pass, and every kind of damage is found and named.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "superfile/build.h"
#include "superfile/check.h"
#include "superfile/convert.h"
#include "superfile/layout.h"
#include "superfile/checksum.h"
#include "superfile/imageset.h"
#include "superfile/records.h"
#include "superfile/split.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each number sets one group in the selection; an empty list gives no group at all.
CodeGroupSelection groups(std::initializer_list<int> numbers) {
    CodeGroupSelection selection{};
    for (int n : numbers)
        selection_set(&selection, n);
    return selection;
}

// A superfile from the builder with fixture images at 1/scale of their catalogue sizes.
Bytes builtSuperfile(const CodeGroupSelection& selection, int scale = 256) {
    // Builds the superfile in a temporary folder and returns its bytes. The folder is removed when
    // the function returns, so only the bytes survive.
    TempDir dir;
    EXPECT_EQ(fixture_writeLoader(dir.str()), 0);
    EXPECT_EQ(fixture_writeImages(dir.str(), scale, selection), 0);
    std::string out = dir.file("out.sbf");
    EXPECT_EQ(
        sbf_build(out, uint16_t(selection_count(&selection)), selection, dir.str(), dir.str()), 0);
    return testbytes_read(out);
}

const Bytes& allGroups() {
    // Built on the first call only, then shared by every test. Cases copy it into a local Bytes
    // before damaging it.
    static const Bytes bytes = builtSuperfile(groups({1, 2, 4, 5, 8, 15, 17, 18}));
    return bytes;
}

std::string asShx(const Bytes& superfile) {
    TempDir dir;
    std::string path = dir.file("out.shx");
    // The conversion writes to a FILE*, so the SHX text goes through a real file that is closed
    // before it is read back.
    FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(convert_superfileToShx(superfile.data(), superfile.size(), out), 0);
    std::fclose(out);
    return testbytes_readText(path);
}

// A record made by hand: its bytes are fill, or 0x5A plus its place in the file.
struct HandRecord {
    uint32_t address;
    uint32_t length;
    // -1 means no fill was given, so the record's bytes are 0x5A plus its index. The second record
    // (index 1) is therefore filled with 0x5B.
    int fill = -1;
};

// A superfile made by hand: records of the given addresses and lengths, no descriptors.
Bytes handmade(const std::vector<HandRecord>& records) {
    // The header is zero apart from the leading text and the low byte of the record count, so only
    // counts below 256 can be written this way.
    Bytes bytes(SuperfileHeaderSize, 0);
    std::memcpy(bytes.data(), SuperfileLeadingText, SuperfileLeadingTextLength);
    bytes[RecordCountOffset] = uint8_t(records.size());
    int index = 0;
    for (const HandRecord& record : records) {
        uint8_t header[RecordHeaderSize];
        sbf_writeRecordHeader(header, record.length, record.address);
        bytes.insert(bytes.end(), header, header + RecordHeaderSize);
        bytes.resize(bytes.size() + record.length,
                     uint8_t(record.fill >= 0 ? record.fill : 0x5A + index));
        bytes.insert(bytes.end(), RecordTrailer, RecordTrailer + RecordTrailerSize);
        ++index;
    }
    return bytes;
}

// Fills the file up to the next 512-byte boundary, as transfer programs leave it.
Bytes padded(Bytes bytes, uint8_t value) {
    // For 1000 bytes, 1000 % 512 = 488, so 24 bytes of padding follow. A file already on a
    // boundary would get none, which the EXPECT rejects.
    size_t pad = (512 - bytes.size() % 512) % 512;
    EXPECT_GT(pad, 0u);
    bytes.resize(bytes.size() + pad, value);
    return bytes;
}

std::vector<SbfRecord> recordsOf(const Bytes& bytes) {
    std::vector<SbfRecord> records;
    // The test fails if the records cannot be found.
    EXPECT_EQ(sbf_findRecords(bytes.data(), bytes.size(), &records), 0);
    return records;
}

size_t headerOf(const SbfRecord& record) {
    // A record's offset points at its first data byte; its header starts RecordHeaderSize bytes
    // earlier. Findings report that header offset.
    return record.offset - RecordHeaderSize;
}

// Finds a finding of the severity whose text holds the words.
bool hasFinding(const CheckReport& report, CheckSeverity severity, const std::string& words) {
    // Only the first finding with both the same severity and the words is needed; a match in any
    // other severity does not count.
    for (const CheckFinding& finding : report.findings)
        if (finding.severity == severity &&
            check_findingText(finding).find(words) != std::string::npos)
            return true;
    return false;
}

std::string listing(const CheckReport& report) {
    std::string text;
    for (const CheckFinding& finding : report.findings)
        text += check_formatFinding(report, finding) + "\n";
    return text;
}

struct Expectation {
    // A refused file must make the check return -1 with at least one error. An accepted file must
    // return 0 with no error. With no words given, it must also have no warning.
    bool refused;      // at least one error
    const char* words; // a finding with these words (an error when refused, else a warning)
};

void expectReport(const CheckReport& report, int result, const Expectation& expected,
                  const char* name) {
    SCOPED_TRACE(name);
    if (expected.refused) {
        EXPECT_EQ(result, -1);
        EXPECT_GT(report.errors, 0);
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(report.errors, 0) << listing(report);
    }
    if (expected.words)
        EXPECT_TRUE(
            hasFinding(report, expected.refused ? CheckError : CheckWarning, expected.words))
            << listing(report);
    else
        EXPECT_EQ(report.warnings, 0) << listing(report);
}

} // namespace

TEST(CheckSuperfile, TableOfDamage) {
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        Expectation expected;
    };
    // Turns a damage step into a case maker: it copies the shared superfile, finds its records,
    // and hands both to the step. Record 0 is the loader, record 1 is CG1 and record 2 is CG2.
    auto damaged = [](std::function<void(Bytes&, const std::vector<SbfRecord>&)> damage) {
        return [damage] {
            Bytes bytes = allGroups();
            damage(bytes, recordsOf(bytes));
            return bytes;
        };
    };
    const Case cases[] = {
        {"clean, all eight groups", [] { return allGroups(); }, {false, nullptr}},
        {"clean, CG1 alone", [] { return builtSuperfile(groups({1})); }, {false, nullptr}},
        {"one data byte of CG2 changed",
         damaged([](Bytes& b, const std::vector<SbfRecord>& r) { b[r[2].offset + 5] ^= 0x40; }),
         {true, "differs from its descriptor"}},
        {"one byte of CG2's record header changed (CG2 vanishes from the scan)",
         damaged([](Bytes& b, const std::vector<SbfRecord>& r) { b[headerOf(r[2]) + 6] = 0x13; }),
         {true, "no record before the record header"}},
        {"the same, seen in the record count",
         damaged([](Bytes& b, const std::vector<SbfRecord>& r) { b[headerOf(r[2]) + 6] = 0x13; }),
         {true, "the header says 9 records, the file holds 8"}},
        {"a changed address in a record header",
         damaged([](Bytes& b, const std::vector<SbfRecord>& r) { b[headerOf(r[2]) + 15] ^= 1; }),
         {true, "the record header may be damaged"}},
        {"a changed length in a record header",
         damaged([](Bytes& b, const std::vector<SbfRecord>& r) { b[headerOf(r[2]) + 12] ^= 1; }),
         {true, "no record"}},
        {"cut inside its last record header",
         [] {
             Bytes bytes = builtSuperfile(groups({8, 18}));
             // Groups 8 and 18 give three records: the loader, CG8 and CG18. Cutting 9 bytes into
             // the third header leaves 9 of its 17 bytes.
             bytes.resize(headerOf(recordsOf(bytes)[2]) + 9);
             return bytes;
         },
         {true, "the file ends inside a record header (9 of 17 bytes)"}},
        {"cut inside its last record header, seen in the record count",
         [] {
             Bytes bytes = builtSuperfile(groups({8, 18}));
             bytes.resize(headerOf(recordsOf(bytes)[2]) + 9);
             return bytes;
         },
         {true, "the header says 3 records, the file holds 2"}},
        {"cut inside its last image",
         [] {
             Bytes bytes = builtSuperfile(groups({8}));
             // Removes the trailer and the last 3 bytes of CG8's image, so the record's length
             // runs past the end of the file.
             bytes.resize(bytes.size() - RecordTrailerSize - 3);
             return bytes;
         },
         {true, "runs past the end of the file"}},
        {"the same address twice",
         [] {
             Bytes bytes = allGroups();
             // Appends a second copy of the last record (CG18), trailer included, and raises the
             // count to 10. Equal bytes at the same address give only a warning.
             SbfRecord last = recordsOf(bytes).back();
             Bytes copy(bytes.begin() + headerOf(last),
                        bytes.begin() + last.offset + last.length + RecordTrailerSize);
             bytes.insert(bytes.end(), copy.begin(), copy.end());
             bytes[RecordCountOffset] = 10;
             return bytes;
         },
         {false, "a second image at 0x11DBF800 with the same bytes"}},
        {"the same address twice, other bytes",
         [] {
             // The two 0x13F40000 records have indexes 1 and 2, so their default fills are 0x5B
             // and 0x5C. Their bytes differ, which is an error.
             return handmade({{0x08000000, 400}, {0x13F40000, 0x100}, {0x13F40000, 0x100}});
         },
         {true, "a second image at 0x13F40000 with other bytes"}},
        {"the loader and a first group both at 0x08000000, code groups behind",
         [] {
             // Both 0x08000000 records share fill 7, so the repeat gives only a warning, as the
             // earlier duplicated CG18 did.
             return handmade({{0x08000000, 400, 7}, {0x08000000, 400, 7}, {0x13F40000, 0x100}});
         },
         {false, "a second image at 0x08000000 with the same bytes"}},
        {"overlapping records with the same bytes, in another order",
         [] {
             // 0x13F40800 + 0x100 lies wholly inside 0x13F40000 + 0x1000, and both records are
             // filled with 9. An overlap with equal bytes passes without a warning, even when the
             // smaller record comes first.
             return handmade({{0x08000000, 400}, {0x13F40800, 0x100, 9}, {0x13F40000, 0x1000, 9}});
         },
         {false, nullptr}},
        {"overlapping records",
         [] {
             // The same overlap with the default fills 0x5B and 0x5C is an error. All 256 bytes of
             // the second record lie inside the first.
             return handmade({{0x08000000, 400}, {0x13F40000, 0x1000}, {0x13F40800, 0x100}});
         },
         {true, "256 bytes overlap the image at 0x13F40000"}},
        {"a read-out image padded to whole KiB, the next group written later",
         [] {
             // 0x1190C4C8 + 0x4B3400 ends at 0x11DBF8C8, so the first group reaches 0xC8 (200)
             // bytes into the group at 0x11DBF800. With that group written later, the check
             // accepts it.
             return handmade({{0x08000000, 400}, {0x1190C4C8, 0x4B3400}, {0x11DBF800, 0x800}});
         },
         {false, nullptr}},
        {"the same padding written after the group it reaches into",
         [] {
             return handmade({{0x08000000, 400}, {0x11DBF800, 0x800}, {0x1190C4C8, 0x4B3400}});
         },
         {true, "overlap"}},
        {"address + length past 2^32",
         [] {
             // 0xFFFFFF00 + 0x200 reaches 0x100000100, which is 0x100 bytes beyond 2^32.
             return handmade({{0x08000000, 400}, {0xFFFFFF00, 0x200}});
         },
         {true, "past the 32-bit address space"}},
        {"the first record outside the loader's range",
         [] {
             return handmade({{0x10040000, 400}, {0x13F40000, 0x100}});
         },
         {true, "not inside the loader's range"}},
        {"a loader too long for its range",
         [] {
             // 0x19001 bytes from 0x08000000 end at 0x08019000.
             return handmade({{0x08000000, 0x19001}, {0x13F40000, 0x100}});
         },
         {true, "not inside the loader's range"}},
        {"the RAM loader alone",
         [] { return builtSuperfile(groups({})); },
         {true, "nothing to write into flash"}},
        {"the loader split in two inside its range, nothing else",
         [] {
             // A second record inside the loader's range does not count as something to write into
             // flash.
             return handmade({{0x08000000, 400}, {0x08010000, 0x100}});
         },
         {true, "nothing to write into flash"}},
        {"a loader of 0 bytes",
         [] {
             return handmade({{0x08000000, 0}, {0x13F40000, 0x100}});
         },
         {true, "the RAM loader is 0 bytes long"}},
        {"a record of 0 bytes",
         [] {
             // A 0-byte record is refused even with valid records on both sides of it.
             return handmade({{0x08000000, 400}, {0x13F40000, 0}, {0x10040000, 0x100}});
         },
         {true, "an image of 0 bytes"}},
        {"no record at all", [] { return handmade({}); }, {true, "no image in the file"}},
        {"an address outside all known memory",
         [] {
             return handmade({{0x08000000, 400}, {0x13F40000, 0x100}, {0x20000000, 0x100}});
         },
         {true, "outside all known memory"}},
        {"an image that runs past the top of CG8",
         [] {
             return handmade({{0x08000000, 400}, {0x13F7FF00, 0x200}});
         },
         {true, "512 bytes at 0x13F7FF00 lie outside all known memory"}},
        {"groups 3 and 7 of the code-group map, which the catalogue lacks",
         [] {
             // These addresses must pass with no finding at all, not even a warning.
             return handmade({{0x08000000, 400}, {0x1000F000, 0x1000}, {0x10010000, 0x20000}});
         },
         {false, nullptr}},
        {"zeros up to a 512-byte boundary",
         [] { return padded(allGroups(), 0x00); },
         {false, "bytes of padding (00)"}},
        {"0x1A up to a 512-byte boundary",
         [] { return padded(allGroups(), 0x1A); },
         {false, "bytes of padding (1A)"}},
        {"padding behind a record count that does not match",
         [] {
             // With the count lowered to 8, the last record and the padding behind it are no
             // longer accepted.
             Bytes bytes = padded(allGroups(), 0x1A);
             bytes[RecordCountOffset] = 8;
             return bytes;
         },
         {true, "belong to no record"}},
        {"padding that is not one byte value",
         [] {
             Bytes bytes = padded(allGroups(), 0x00);
             // Padding that mixes 0x00 and 0x1A is not taken as padding.
             bytes[bytes.size() - 2] = 0x1A;
             return bytes;
         },
         {true, "belong to no record"}},
        {"stray bytes between two records",
         [] {
             Bytes bytes = handmade({{0x08000000, 400}});
             bytes.insert(bytes.end(), {1, 2, 3});
             Bytes more = handmade({{0x13F40000, 0x100}});
             bytes.insert(bytes.end(), more.begin() + SuperfileHeaderSize, more.end());
             // The second handmade file is used from its first record on, so the count must be set
             // by hand to the two records now in the file.
             bytes[RecordCountOffset] = 2;
             return bytes;
         },
         {true, "3 bytes that are no record"}},
        {"a damaged trailer",
         [] {
             Bytes bytes = handmade({{0x08000000, 400}, {0x13F40000, 0x100}});
             // Header plus 400 data bytes plus 4 points at the fifth trailer byte of the loader
             // record. A damaged trailer gives only a warning.
             bytes[SuperfileHeaderSize + RecordHeaderSize + 400 + 4] = 0x77;
             return bytes;
         },
         {false, "trailer is not"}},
        {"a file shorter than the header",
         [] {
             Bytes bytes = allGroups();
             bytes.resize(5000);
             return bytes;
         },
         {true, "ends inside the 8172-byte header"}},
        {"more text after \"P2K Superfile\"",
         [] {
             Bytes bytes = allGroups();
             // "P2K Superfile" has 13 characters, so byte 13 is where its terminator belongs.
             bytes[13] = 'X';
             return bytes;
         },
         {true, "followed by more characters"}},
        {"an SHX file under a superfile's name",
         [] {
             std::string text = asShx(allGroups());
             return Bytes(text.begin(), text.end());
         },
         {true, "this is an SHX file"}},
        {"a text file",
         [] {
             std::string text = "# Vantrel\n\nA tool for phones.\n";
             return Bytes(text.begin(), text.end());
         },
         {true, "not a flash file"}},
        {"an empty file", [] { return Bytes(); }, {true, "not a flash file"}},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.make();
        CheckReport report;
        // Each case gets a fresh report.
        int result = check_superfile(bytes.data(), bytes.size(), &report);
        expectReport(report, result, c.expected, c.name);
    }
}

TEST(CheckSuperfile, FindingsCarryOffsetAndAddressInFileOrder) {
    Bytes bytes = allGroups();
    std::vector<SbfRecord> records = recordsOf(bytes);
    // Two data bytes are damaged: one in CG1 and one in CG18. Each finding must carry its record's
    // header offset and start address, listed in file order.
    bytes[records[1].offset] ^= 1; // CG1's data
    bytes[records[8].offset] ^= 1; // CG18's data
    CheckReport report;
    ASSERT_EQ(check_superfile(bytes.data(), bytes.size(), &report), -1);
    ASSERT_EQ(report.errors, 2) << listing(report);
    EXPECT_EQ(report.findings[0].where, headerOf(records[1]));
    EXPECT_EQ(report.findings[0].address, 0x10040000u);
    EXPECT_EQ(report.findings[1].where, headerOf(records[8]));
    EXPECT_EQ(report.findings[1].address, 0x11DBF800u);
    std::string expected =
        "offset " + std::to_string(headerOf(records[8])) + ", 0x11DBF800: error: ";
    EXPECT_EQ(check_formatFinding(report, report.findings[1]).substr(0, expected.size()), expected);
    EXPECT_FALSE(report.notFlashFile);

    // Text with no leading text sets notFlashFile on the same report.
    std::string text = "plain text that is longer than thirteen bytes";
    ASSERT_EQ(check_superfile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &report),
              -1);
    EXPECT_TRUE(report.notFlashFile);
}

TEST(CheckSuperfile, KeepsTheFirstFindingsAndCountsAll) {
    // Every record of a long run lacks its trailer: one warning each.
    Bytes bytes = handmade({{0x08000000, 400}});
    for (int i = 0; i < int(CheckFindingLimit) + 50; ++i) {
        uint8_t header[RecordHeaderSize];
        sbf_writeRecordHeader(header, 4, 0x13F40000 + 4 * i);
        bytes.insert(bytes.end(), header, header + RecordHeaderSize);
        bytes.insert(bytes.end(), {1, 2, 3, 4});
    }
    CheckReport report;
    check_superfile(bytes.data(), bytes.size(), &report);
    EXPECT_EQ(report.findings.size(), CheckFindingLimit);
    EXPECT_GE(report.warnings, int(CheckFindingLimit) + 50);
}

TEST(CheckShx, TableOfDamage) {
    // Line 1 is the leading text; line 2 the loader's first S3 record.
    static const std::string clean = asShx(allGroups());
    auto lineStart = [](const std::string& text, int line) {
        size_t at = 0;
        for (int n = 1; n < line; ++n)
            at = text.find('\n', at) + 1;
        return at;
    };
    // The line holding the start of the second block (CG1).
    auto secondBlock = [&](const std::string& text) {
        // Finds the first S7 line and returns the start of the line after it, where CG1's block
        // begins.
        size_t s7 = text.find("\nS7");
        return text.find('\n', s7 + 1) + 1;
    };
    struct Case {
        const char* name;
        std::function<std::string()> make;
        Expectation expected;
    };
    const Case cases[] = {
        {"clean, written by us", [] { return clean; }, {false, nullptr}},
        {"one hex digit of an S3 record changed",
         [&] {
             std::string text = clean;
             // Swapping one hex digit between '0' and '1' leaves the record well-formed but breaks
             // its checksum.
             char& digit = text[lineStart(text, 5) + 20];
             digit = digit == '0' ? '1' : '0';
             return text;
         },
         {true, "checksum"}},
        {"a gap inside one block",
         [&] {
             std::string text = clean;
             size_t at = secondBlock(text);
             size_t next = text.find('\n', at) + 1;
             // Drops the second record of CG1's block. The message's 32-byte gap shows each S3
             // record carries 32 data bytes.
             text.erase(next, text.find('\n', next) + 1 - next); // drop one record
             return text;
         },
         {true, "a gap of 32 bytes"}},
        {"a step back inside one block",
         [&] {
             std::string text = clean;
             size_t at = secondBlock(text);
             size_t end = text.find('\n', at) + 1;
             // Writing the block's first record twice makes the addresses step back by one record,
             // 32 bytes.
             text.insert(end, text.substr(at, end - at)); // the first record twice
             return text;
         },
         {true, "steps back 32 bytes"}},
        {"a lower-case hex digit",
         [&] {
             std::string text = clean;
             size_t at = lineStart(text, 3);
             // The search starts 12 characters into the record, past "S3", the count and the
             // address, and lower-cases the first A–F digit it finds.
             size_t letter = text.find_first_of("ABCDEF", at + 12);
             text[letter] = char(text[letter] - 'A' + 'a');
             return text;
         },
         {true, "lower-case hex digit"}},
        {"a record cut short",
         [&] {
             std::string text = clean;
             size_t at = lineStart(text, 4);
             // Removing 4 hex digits leaves 35 of the 37 bytes the count promises. 37 is 4 address
             // bytes, 32 data bytes and 1 checksum byte.
             text.erase(at + 20, 4);
             return text;
         },
         {true, "the count says 37 bytes follow, the line holds 35"}},
        {"a count below 5",
         [&] {
             std::string text = clean;
             // A count of 04 cannot hold an S3 record's 4 address bytes plus its checksum.
             return text.insert(lineStart(text, 2), "S304000000FB\r\n");
         },
         {true, "count of at least 5"}},
        {"a non-hex character in an address",
         [&] {
             std::string text = clean;
             // Characters 4 to 11 of an S3 line are the address, so offset 6 replaces an address
             // digit.
             text[lineStart(text, 2) + 6] = 'G';
             return text;
         },
         {true, "no hex digit"}},
        {"S1, S2, S8 and S9 records",
         [&] {
             std::string text = clean;
             // S1, S2, S8 and S9 records are passed over with a warning rather than refused.
             return text.insert(
                 lineStart(text, 2),
                 "S1051000AABB85\r\nS2061000001122B6\r\nS804000000FB\r\nS9030000FC\r\n");
         },
         {false, "passed over"}},
        {"text after the last S7",
         [] { return clean + "end of file\r\n"; },
         {false, "no S-record (passed over)"}},
        {"\"S3\" inside text the splitter would read",
         [] { return clean + "xS3\r\n"; },
         {true, "would read as a record"}},
        {"\"S3\" inside a record the splitter passes over",
         [] { return clean + "S0030000S305000000FA\r\n"; },
         {true, "inside a record"}},
        {"the last block without S7 (cut at a line end)",
         [] { return clean.substr(0, clean.rfind("S7")); },
         {true, "the file ends inside a block"}},
        {"an S5 count record that matches",
         [&] {
             std::string text = clean;
             size_t records = 0;
             for (size_t at = text.find("\nS3"); at != std::string::npos;
                  at = text.find("\nS3", at + 1))
                 ++records;
             // The S5 record holds a 16-bit count of the S3 records, and its checksum is the ones'
             // complement of the low byte of the sum of the count byte 3 and both count bytes. For
             // 300 records (0x012C): 3+0x01+0x2C = 0x30, so the checksum is 0xCF.
             unsigned sum = 3 + (records >> 8 & 0xFF) + (records & 0xFF);
             char line[32];
             std::snprintf(line, sizeof line, "S503%04X%02X\r\n", unsigned(records), ~sum & 0xFF);
             size_t last = text.rfind("S7");
             return text.insert(last, line);
         },
         {false, nullptr}},
        {"an S5 count record that does not match",
         [&] {
             std::string text = clean;
             // A count of 1 against the real number of S3 records is an error.
             return text.insert(text.rfind("S7"), "S5030001FB\r\n");
         },
         {true, "the S5 count record says 1 data records"}},
        {"the loader split in two blocks, nothing else",
         [] {
             // Two blocks, both inside the loader's range, leave nothing to write into flash.
             return std::string("P2K Superfile\r\n") +
                    "S30E08000000000102030405060708C5\r\nS70508000000F2\r\n"
                    "S30E08010000000102030405060708C4\r\nS70508010000F1\r\n";
         },
         {true, "nothing to write into flash"}},
        {"a block past 2^32",
         [] {
             std::string text = "P2K Superfile\r\n";
             // substr(15) drops "P2K Superfile\r\n" (13 + 2 characters) from the SHX of a 16-byte
             // loader, so the leading text appears only once.
             std::string loader = asShx(handmade({{0x08000000, 16}})).substr(15);
             // Four data bytes at 0xFFFFFFFE run 2 bytes beyond 2^32.
             return text + loader + "S309FFFFFFFE1122334451\r\nS70500000000FA\r\n";
         },
         {true, "past the 32-bit address space"}},
        {"the loader alone",
         [] { return asShx(builtSuperfile(groups({}))); },
         {true, "nothing to write into flash"}},
        {"the same block twice",
         [&] {
             std::string text = clean;
             size_t at = secondBlock(text);
             size_t end = text.find("\nS7", at);
             end = text.find('\n', end + 1) + 1;
             // Appends a second copy of CG1's block, S7 line included. Equal bytes give only a
             // warning.
             return text + text.substr(at, end - at);
         },
         {false, "a second image at 0x10040000 with the same bytes"}},
        {"a file that does not begin with the leading text",
         [&] { return "P2K Superfil" + clean.substr(12 + 1); },
         {true, "not a flash file"}},
    };
    for (const Case& c : cases) {
        std::string text = c.make();
        CheckReport report;
        int result = check_shx(text.data(), text.size(), &report);
        expectReport(report, result, c.expected, c.name);
    }
}

TEST(CheckShx, FindingsCarryLineNumbers) {
    std::string text = "P2K Superfile\r\n"
                       "S30E08000000000102030405060708C5\r\n"
                       "S70508000000F2\r\n"
                       "S30913F400000A0B0C0DC1\r\n"
                       "S30913F400080A0B0C0DB9\r\n" // 4 bytes after the end of the last
                       "S70513F40000F3\r\n";
    CheckReport report;
    ASSERT_EQ(check_shx(text.data(), text.size(), &report), -1);
    ASSERT_EQ(report.findings.size(), 1u) << listing(report);
    EXPECT_EQ(check_formatFinding(report, report.findings[0]).substr(0, 27),
              "line 5, 0x13F40008: error: ");
}

namespace {

// What the splitter wrote into dir, as the check describes images.
std::vector<CheckImage> splitImages(const std::string& dir) {
    // Reads the list of images the split wrote and describes each by address, length and checksum;
    // the last two fields stay zero.
    std::vector<uint32_t> addresses;
    EXPECT_EQ(imageset_readList(dir, &addresses), 0);
    std::vector<CheckImage> images;
    for (uint32_t address : addresses) {
        Bytes bytes = testbytes_read(imageset_imagePath(dir, address));
        images.push_back({address, bytes.size(), sbf_checksum(bytes.data(), bytes.size()), 0, 0});
    }
    return images;
}

void expectSameImages(const std::vector<CheckImage>& a, const std::vector<CheckImage>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].address, b[i].address) << i;
        EXPECT_EQ(a[i].length, b[i].length) << i;
        EXPECT_EQ(a[i].checksum, b[i].checksum) << i;
    }
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes past the inserted text, so a replacement that contains from, such as "
    // \r\n" for "\r\n", is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// SHX files from other tools: blanks, tabs and CRs around the records are read as the
// splitter reads them, with one warning for the whole file.
TEST(CheckShx, ReadsBlanksTabsAndLineEndsLikeTheSplitter) {
    const std::string clean = asShx(builtSuperfile(groups({5, 18})));
    CheckReport cleanReport;
    ASSERT_EQ(check_shx(clean.data(), clean.size(), &cleanReport), 0) << listing(cleanReport);
    struct Variant {
        const char* name;
        std::string text;
    };
    const Variant variants[] = {
        {"a blank before each line end", replaceAll(clean, "\r\n", " \r\n")},
        {"a tab before each line end", replaceAll(clean, "\r\n", "\t\r\n")},
        {"CR CR LF", replaceAll(clean, "\r\n", "\r\r\n")},
        {"CR alone", replaceAll(clean, "\r\n", "\r")},
        {"LF alone", replaceAll(clean, "\r\n", "\n")},
        {"indented records", replaceAll(clean, "\nS", "\n  S")},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        CheckReport report;
        EXPECT_EQ(check_shx(variant.text.data(), variant.text.size(), &report), 0)
            << listing(report);
        // Only plain LF line ends pass without a warning; each other variant must give exactly one
        // warning for the whole file.
        bool plain = std::string(variant.name) == "LF alone";
        EXPECT_EQ(report.warnings, plain ? 0 : 1) << listing(report);
        expectSameImages(report.images, cleanReport.images);
        TempDir dir;
        std::string path = dir.file("variant.shx");
        ASSERT_EQ(testbytes_writeText(path, variant.text), 0);
        // The split writes into the variant file's own folder, and its images must match those the
        // check reported.
        ASSERT_EQ(shx_split(path, dir.str()), 0);
        expectSameImages(splitImages(dir.str()), report.images);
    }
}

// The file is read in pieces; what it says must not depend on where the pieces end, and
// the images it hands to a sink are those the splitter writes.
TEST(CheckFlashFile, StreamsLikeTheWholeBufferAndFeedsTheSink) {
    // Scale 16 makes the file a few MB, so the streamed check reads it in many pieces. The damage
    // is made after the SHX text, so only the sbf pass has a finding, and only that pass returns
    // -1.
    Bytes superfile = builtSuperfile(groups({1, 2, 4, 5, 8, 15, 17, 18}), 16); // a few MB
    std::string shx = asShx(superfile);
    superfile[recordsOf(superfile)[3].offset + 1000] ^= 1; // one finding, far in
    struct Collected {
        std::vector<CheckImage> images;
        Bytes bytes;
    } collected;
    // The first callback starts a new image at an address. The second adds the byte count and
    // folds the bytes into a running checksum with sbf_checksumAdd, so an image's data must arrive
    // after its address. The third does nothing. Each returns 0.
    CheckSink sink{&collected,
                   [](void* c, uint32_t address) {
                       static_cast<Collected*>(c)->images.push_back({address, 0, 0, 0, 0});
                       return 0;
                   },
                   [](void* c, const uint8_t* bytes, size_t length) {
                       Collected* to = static_cast<Collected*>(c);
                       to->images.back().length += length;
                       to->images.back().checksum =
                           sbf_checksumAdd(to->images.back().checksum, bytes, length);
                       return 0;
                   },
                   [](void*) { return 0; }};
    TempDir dir;
    for (bool isShx : {false, true}) {
        SCOPED_TRACE(isShx ? "shx" : "sbf");
        std::string path = dir.file(isShx ? "file.shx" : "file.sbf");
        if (isShx)
            ASSERT_EQ(testbytes_writeText(path, shx), 0);
        else
            ASSERT_EQ(testbytes_write(path, superfile), 0);
        CheckReport whole, streamed;
        int wholeResult = isShx ? check_shx(shx.data(), shx.size(), &whole)
                                : check_superfile(superfile.data(), superfile.size(), &whole);
        // Cleared for each pass, so the sink's images are compared per file type.
        collected = Collected{};
        EXPECT_EQ(check_flashFile(path, &streamed, &sink), wholeResult);
        EXPECT_EQ(listing(streamed), listing(whole));
        EXPECT_EQ(streamed.warnings, whole.warnings);
        expectSameImages(streamed.images, whole.images);
        expectSameImages(collected.images, whole.images);
        EXPECT_EQ(wholeResult, isShx ? 0 : -1);
    }
}
