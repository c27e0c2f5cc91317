/*
 * Tests sbf_build by filling a temporary folder with the fixture loader and scaled-down images of
 * eight code groups, building a superfile for some selection of groups, and reading the bytes
 * back. The checks cover where the non-empty descriptors sit in the header and which start
 * addresses they carry, the fixed header texts, and the order and framing of records. They also
 * cover the blanking of unselected groups in the loader's group table, a round trip through
 * sbf_split, and images longer than their group. Last come other runs' .partial files, and failed
 * builds that must leave an older output whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/platform.h"
#include "superfile/build.h"
#include "superfile/checksum.h"
#include "superfile/imageset.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "superfile/split.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace {

// Each number sets one group in the selection; an empty list gives the zero-initialised selection
// with no group at all.
CodeGroupSelection selectionOf(std::initializer_list<int> groups) {
    CodeGroupSelection selection{};
    for (int n : groups)
        selection_set(&selection, n);
    return selection;
}

// The groups the fixture writes images for; AllEight is used wherever a build needs every image.
const std::initializer_list<int> AllEight = {1, 2, 4, 5, 8, 15, 17, 18};

// A folder with the fixture loader and scaled-down images of all eight groups.
struct BuildSetup {
    TempDir dir;
    // The images are written at 1/scale of their catalogue sizes, so a larger scale gives smaller
    // files.
    BuildSetup(int scale = 512) {
        EXPECT_EQ(fixture_writeLoader(dir.str()), 0);
        EXPECT_EQ(fixture_writeImages(dir.str(), scale, selectionOf(AllEight)), 0);
    }
    // The group count is taken from the selection itself, and the setup folder is passed for both
    // folder arguments.
    int build(const CodeGroupSelection& selection, const std::string& out) {
        return sbf_build(out, uint16_t(selection_count(&selection)), selection, dir.str(),
                         dir.str());
    }
};

} // namespace

// Each case lists the offsets of the descriptor blocks that are not all zero and the start address
// each one holds, in header order. The 0x08000000 descriptor at 948 comes first in every case,
// even with no group selected. A block's place depends on the selection: CG18 sits at 1508 alone
// but at 1592 among all eight. The record count must equal the number of non-empty blocks, for
// example 9 for all eight groups.
TEST(Build, DescriptorPlacesFollowTheSelection) {
    struct Case {
        const char* name;
        CodeGroupSelection selection;
        std::vector<size_t> descriptors; // offsets of the non-empty blocks
        std::vector<uint32_t> starts;
    } cases[] = {
        {"CG1 alone", selectionOf({1}), {948, 1032}, {0x08000000, 0x10040000}},
        {"CG18 alone", selectionOf({18}), {948, 1508}, {0x08000000, 0x11DBF800}},
        {"CG1 and CG2",
         selectionOf({1, 2}),
         {948, 1032, 1088},
         {0x08000000, 0x10040000, 0x11DC0000}},
        {"none", selectionOf({}), {948}, {0x08000000}},
        {"all eight",
         selectionOf(AllEight),
         {948, 1032, 1088, 1144, 1200, 1284, 1480, 1536, 1592},
         {0x08000000, 0x10040000, 0x11DC0000, 0x13BC0000, 0x1190C4C8, 0x13F40000, 0x138C0000,
          0x118DA4C8, 0x11DBF800}},
    };
    BuildSetup setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = setup.dir.file("out.sbf");
        ASSERT_EQ(setup.build(c.selection, out), 0);
        std::vector<uint8_t> file = testbytes_read(out);
        ASSERT_GE(file.size(), SuperfileHeaderSize);
        std::vector<size_t> found;
        std::vector<uint32_t> starts;
        // A block counts as empty only if every byte is zero. The inner bound stops a block that
        // straddles the end of the header from reading past it.
        for (size_t at = DescriptorTableOffset; at < SuperfileHeaderSize; at += DescriptorSize) {
            bool empty = true;
            for (size_t i = 0; i < DescriptorSize && at + i < SuperfileHeaderSize; ++i)
                empty = empty && file[at + i] == 0;
            if (!empty) {
                found.push_back(at);
                // The first four bytes of a descriptor are read little-endian as its start
                // address.
                starts.push_back(sbf_readLittleEndian32(&file[at]));
            }
        }
        EXPECT_EQ(found, c.descriptors);
        EXPECT_EQ(starts, c.starts);
        // The record count is a little-endian 16-bit value.
        EXPECT_EQ(file[RecordCountOffset] | file[RecordCountOffset + 1] << 8, int(c.starts.size()));
    }
}

TEST(Build, HeaderFieldsAndRecordsOfOneGroup) {
    BuildSetup setup;
    std::string out = setup.dir.file("cg1.sbf");
    ASSERT_EQ(setup.build(selectionOf({1}), out), 0);
    std::vector<uint8_t> file = testbytes_read(out);
    const char* text = reinterpret_cast<const char*>(file.data());
    // EXPECT_STREQ stops at the first NUL, so each check also proves the text is terminated at the
    // end of its field.
    EXPECT_STREQ(text, "P2K Superfile");
    EXPECT_STREQ(text + 256, "3.00");
    EXPECT_STREQ(text + 288, "2.00");
    EXPECT_STREQ(text + 448, "CSF Protected UNIX Generated Superfile");
    EXPECT_EQ(file[718], 0x02);
    EXPECT_STREQ(text + 784, "2.20");
    // The time text parses back as a plausible date of this century.
    char day[8], month[16];
    int mday, hour, minute, second, year;
    // All seven fields must convert: weekday, month name, day, hour.minute.second, and year. The
    // widths 7 and 15 keep the two words within day[8] and month[16].
    ASSERT_EQ(std::sscanf(text + 320, "%7s %15s %i %i.%i.%i %i", day, month, &mday, &hour, &minute,
                          &second, &year),
              7);
    EXPECT_GE(year, 2024);

    // Descriptor of CG1: catalogue last address and the check value of its image.
    std::vector<uint8_t> image = testbytes_read(setup.dir.file("10040000.smg"));
    // CG1's descriptor holds 0x118DA4C7 four bytes past its start, and a 16-bit little-endian
    // check value of the image 24 bytes past its start.
    EXPECT_EQ(sbf_readLittleEndian32(&file[1032 + 4]), 0x118DA4C7u);
    EXPECT_EQ(file[1032 + 24] | file[1032 + 25] << 8, sbf_checksum(image.data(), image.size()));

    // Records: loader, then CG1, each header + bytes + trailer, nothing behind.
    std::vector<uint8_t> loader = testbytes_read(setup.dir.file("08000000.smg"));
    // Each record is a header with the big-endian data length at +9 and the big-endian address at
    // +13, then the data, then the fixed trailer. The loader's record comes first, right behind
    // the header.
    size_t p = SuperfileHeaderSize;
    EXPECT_EQ(sbf_readBigEndian32(&file[p + 9]), loader.size());
    EXPECT_EQ(sbf_readBigEndian32(&file[p + 13]), 0x08000000u);
    p += RecordHeaderSize + loader.size();
    EXPECT_EQ(0, std::memcmp(&file[p], RecordTrailer, RecordTrailerSize));
    p += RecordTrailerSize;
    EXPECT_EQ(sbf_readBigEndian32(&file[p + 9]), image.size());
    EXPECT_EQ(sbf_readBigEndian32(&file[p + 13]), 0x10040000u);
    // The file must end exactly at CG1's trailer, with nothing behind it.
    EXPECT_EQ(file.size(), p + RecordHeaderSize + image.size() + RecordTrailerSize);
}

// The build leaves its edited loader as 08000000.smg in the folder. For each selection, that copy
// must be the bytes inside the loader record, and must differ from the original only in the group
// table.
TEST(Build, LoaderTableBlanksEveryUnselectedGroup) {
    struct Case {
        CodeGroupSelection selection;
    } cases[] = {{selectionOf({1})}, {selectionOf({})}, {selectionOf({2, 18})}};
    BuildSetup setup;
    std::vector<uint8_t> original = fixture_loaderBytes();
    for (const Case& c : cases) {
        std::string out = setup.dir.file("t.sbf");
        ASSERT_EQ(setup.build(c.selection, out), 0);
        std::vector<uint8_t> copy = testbytes_read(setup.dir.file("08000000.smg"));
        std::vector<uint8_t> file = testbytes_read(out);
        ASSERT_EQ(copy.size(), original.size());
        // The loader record carries the edited copy.
        EXPECT_EQ(0, std::memcmp(&file[SuperfileHeaderSize + RecordHeaderSize], copy.data(),
                                 copy.size()));
        for (int n = 1; n <= 18; ++n) {
            // Group n's entry is 8 bytes at LoaderGroupTableOffset + 8*(n-1); group 18's entry
            // starts 136 bytes in. All 18 entries are checked, including groups the fixture has no
            // image for. Selected entries keep their original bytes, and every other entry becomes
            // eight 0xFF bytes.
            size_t at = LoaderGroupTableOffset + 8 * (n - 1);
            std::vector<uint8_t> entry(copy.begin() + at, copy.begin() + at + 8);
            if (selection_test(&c.selection, n))
                EXPECT_EQ(entry,
                          std::vector<uint8_t>(original.begin() + at, original.begin() + at + 8));
            else
                EXPECT_EQ(entry, std::vector<uint8_t>(8, 0xFF)) << "group " << n;
        }
        // Everything outside the table is the loader as shipped.
        EXPECT_EQ(0, std::memcmp(copy.data(), original.data(), LoaderGroupTableOffset));
        // Besides the bytes before the table, everything from LoaderMinimumSize to the end of the
        // loader must be unchanged.
        EXPECT_EQ(0,
                  std::memcmp(copy.data() + LoaderMinimumSize, original.data() + LoaderMinimumSize,
                              copy.size() - LoaderMinimumSize));
    }
}

// The split must list the images in the superfile's record order, loader first, and give each
// image back byte for byte. Scale 256 keeps the files small.
TEST(Build, SplitGivesBackEveryImage) {
    BuildSetup setup(256);
    TempDir splitDir;
    std::string out = setup.dir.file("all.sbf");
    ASSERT_EQ(setup.build(selectionOf(AllEight), out), 0);
    ASSERT_EQ(sbf_split(out, splitDir.str()), 0);

    std::vector<uint32_t> listed;
    ASSERT_EQ(imageset_readList(splitDir.str(), &listed), 0);
    std::vector<uint32_t> expected = {0x08000000, 0x10040000, 0x11DC0000, 0x13BC0000, 0x1190C4C8,
                                      0x13F40000, 0x138C0000, 0x118DA4C8, 0x11DBF800};
    EXPECT_EQ(listed, expected);
    for (uint32_t address : expected) {
        std::string name = path_imageName(address);
        std::vector<uint8_t> original = testbytes_read(setup.dir.file(name));
        ASSERT_FALSE(original.empty()) << name;
        EXPECT_EQ(testbytes_read(splitDir.file(name)), original) << name;
    }
}

// A .partial file beside the output stands for another build still writing the same output. The
// build must neither read nor remove it, yet must still produce a complete file of nine records.
// Afterwards only that one .partial may remain, so the build's own temporary file must be gone.
TEST(Build, AnotherBuildsHalfFileOfTheSameOutputIsLeftAlone) {
    BuildSetup setup(256);
    std::string out = setup.dir.file("same.sbf");
    // What a build into the same output that is still running would have on disk.
    const std::vector<uint8_t> foreign = {'h', 'a', 'l', 'f'};
    ASSERT_EQ(testbytes_write(out + ".partial", foreign), 0);
    ASSERT_EQ(setup.build(selectionOf(AllEight), out), 0);
    EXPECT_EQ(testbytes_read(out + ".partial"), foreign);
    std::vector<uint32_t> listed;
    TempDir splitDir;
    ASSERT_EQ(sbf_split(out, splitDir.str()), 0);
    ASSERT_EQ(imageset_readList(splitDir.str(), &listed), 0);
    EXPECT_EQ(listed.size(), 9u);
    // Nothing of this build's own is left beside the output.
    int partials = 0;
    for (const auto& entry : std::filesystem::directory_iterator(setup.dir.path))
        partials += entry.path().extension() == ".partial";
    EXPECT_EQ(partials, 1);
}

TEST(Build, RecordCarriesAnImageLongerThanItsGroup) {
    BuildSetup setup;
    // A read-out in whole 1024-byte blocks overshoots CG1's catalogue size.
    std::vector<uint8_t> image = fixture_imageBytes(1, 0x0189A800);
    ASSERT_EQ(testbytes_write(setup.dir.file("10040000.smg"), image), 0);
    std::string out = setup.dir.file("big.sbf");
    ASSERT_EQ(setup.build(selectionOf({1}), out), 0);
    std::vector<uint8_t> file = testbytes_read(out);
    // The descriptor still holds the catalogue's last address, while the record carries the whole
    // longer image.
    EXPECT_EQ(sbf_readLittleEndian32(&file[1032 + 4]), 0x118DA4C7u);
    // CG1's record header follows the header, the loader's record header, the loader's
    // FixtureLoaderSize bytes and its trailer.
    size_t p = SuperfileHeaderSize + RecordHeaderSize + FixtureLoaderSize + RecordTrailerSize;
    EXPECT_EQ(sbf_readBigEndian32(&file[p + 9]), image.size());
    EXPECT_EQ(0, std::memcmp(&file[p + RecordHeaderSize], image.data(), image.size()));
}

// Each case spoils one input, or points the output into a folder that does not exist. The build
// must return -1, an older output must keep its content, and no file with "partial" in its name
// may remain.
TEST(Build, FailureLeavesNoHalfWrittenSuperfile) {
    struct Case {
        const char* name;
        void (*damage)(const TempDir& dir);
        bool outInMissingFolder;
    } cases[] = {
        {"Default.ldr missing",
         [](const TempDir& d) { std::filesystem::remove(d.file("Default.ldr")); }, false},
        {"Default.ldr of 399 bytes",
         [](const TempDir& d) {
             // 399 bytes is one byte below the LoaderMinimumSize that
             // ExactlyFourHundredByteLoaderIsEnough shows is accepted.
             ASSERT_EQ(testbytes_write(d.file("Default.ldr"), std::vector<uint8_t>(399, 1)), 0);
         },
         false},
        {"image missing", [](const TempDir& d) { std::filesystem::remove(d.file("13BC0000.smg")); },
         false},
        {"output folder missing", [](const TempDir&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildSetup setup;
        c.damage(setup.dir);
        std::string out = c.outInMissingFolder ? setup.dir.file("no/such/folder/x.sbf")
                                               : setup.dir.file("old.sbf");
        if (!c.outInMissingFolder)
            testbytes_writeText(out, "an older backup");
        // All eight groups are selected, so the removed 13BC0000.smg is needed and its absence
        // must fail the build.
        EXPECT_EQ(setup.build(selectionOf(AllEight), out), -1);
        if (c.outInMissingFolder)
            EXPECT_FALSE(std::filesystem::exists(out));
        else
            EXPECT_EQ(testbytes_readText(out), "an older backup"); // the old file is kept whole
        for (auto& entry : std::filesystem::directory_iterator(setup.dir.path))
            EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos);
    }
}

// A loader cut to exactly LoaderMinimumSize must still build, here with CG18 alone selected.
TEST(Build, ExactlyFourHundredByteLoaderIsEnough) {
    BuildSetup setup;
    std::vector<uint8_t> loader = fixture_loaderBytes();
    loader.resize(LoaderMinimumSize);
    ASSERT_EQ(testbytes_write(setup.dir.file("Default.ldr"), loader), 0);
    EXPECT_EQ(setup.build(selectionOf({18}), setup.dir.file("x.sbf")), 0);
}
