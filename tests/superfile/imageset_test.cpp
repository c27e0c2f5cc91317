/*
 * Tests the image-set directory, where CodeGroups.dat lists one 8-digit hex address per line and
 * each address names a .smg image file. Lists are written and read back, malformed lists are
 * refused, and removal is limited to listed files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "superfile/imageset.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

TEST(ImageSet, ListLinesOfEitherCaseReachOneFile) {
    TempDir dir;
    std::vector<uint32_t> written = {0x08000000, 0x11DC0000, 0x11DBF800};
    // Written lines are lower-case hex ended by CRLF, in the order given.
    ASSERT_EQ(imageset_writeList(dir.str(), written), 0);
    EXPECT_EQ(testbytes_readText(dir.file("CodeGroups.dat")),
              "08000000\r\n11dc0000\r\n11dbf800\r\n");

    // Lines written by other tools: bare LF, upper-case letters, no final line end.
    testbytes_writeText(dir.file("CodeGroups.dat"), "08000000\n11DC0000\r\n11dbf800");
    std::vector<uint32_t> read;
    ASSERT_EQ(imageset_readList(dir.str(), &read), 0);
    EXPECT_EQ(read, written);
    // The name a splitter wrote and the name formed from the lower-case line are one file.
    testbytes_writeText(dir.file("11DC0000.smg"), "image");
    // imagePath builds the name from the address read back, and it reaches the file written with
    // upper-case digits.
    EXPECT_EQ(testbytes_readText(imageset_imagePath(dir.str(), read[1])), "image");
}

TEST(ImageSet, MalformedListIsRefused) {
    // Seven digits, nine digits, a non-hex digit, and a second line holding a space and too few
    // digits are each refused.
    for (const char* text :
         {"0800000\r\n", "080000000\r\n", "0800000g\r\n", "08000000\r\n 1\r\n"}) {
        TempDir dir;
        testbytes_writeText(dir.file("CodeGroups.dat"), text);
        std::vector<uint32_t> read;
        EXPECT_EQ(imageset_readList(dir.str(), &read), -1) << text;
    }
    TempDir empty;
    std::vector<uint32_t> read;
    EXPECT_EQ(imageset_readList(empty.str(), &read), -1); // no list at all
}

TEST(ImageSet, RemoveTakesListedFilesOnly) {
    TempDir dir;
    // 0x08000000 is listed twice and removal still succeeds, while the loader and the unlisted
    // image stay.
    ASSERT_EQ(imageset_writeList(dir.str(), {0x08000000, 0x10040000, 0x08000000}), 0);
    testbytes_writeText(dir.file("08000000.smg"), "a");
    testbytes_writeText(dir.file("10040000.smg"), "b");
    testbytes_writeText(dir.file("11DC0000.smg"), "unlisted");
    testbytes_writeText(dir.file("Default.ldr"), "loader");
    EXPECT_EQ(imageset_remove(dir.str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("08000000.smg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("10040000.smg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("CodeGroups.dat")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("11DC0000.smg")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Default.ldr")));
}
