// SHX files made by independent S-record tools split back to the binaries they came from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "superfile/check.h"
#include "superfile/imageset.h"
#include "superfile/split.h"
#include "tests/support/fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace {

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

struct Block {
    uint32_t address;
    uint32_t size;
    bool bySrecCat; // else objcopy
};

} // namespace

TEST(ShxTools, ObjcopyAndSrecCatBlocksSplitBack) {
    TempDir dir;
    const Block blocks[] = {
        {0x08000000, 10240, false}, // exactly one output buffer
        {0x10040000, 50001, true},  // many records, an odd length
        {0x11DBF800, 2048, false},
        {0x13F40000, 10241, true}, // one byte past the buffer
    };
    std::string shx = dir.file("all.shx");
    testbytes_writeText(shx, "P2K Superfile");
    int n = 0;
    for (const Block& block : blocks) {
        std::string bin = dir.file("b" + std::to_string(n) + ".bin");
        std::string srec = dir.file("b" + std::to_string(n) + ".srec");
        ASSERT_EQ(testbytes_write(bin, fixture_imageBytes(n + 10, block.size)), 0);
        std::string command = block.bySrecCat
                                  // srec_cat writes S7 only when given a start address.
                                  ? "srec_cat '" + bin + "' -binary -offset " + hex(block.address) +
                                        " -execution-start-address=" + hex(block.address) +
                                        " -o '" + srec + "' -motorola -address-length=4 -obs=200"
                                  : "objcopy -I binary -O srec --srec-forceS3 --change-addresses=" +
                                        hex(block.address) + " '" + bin + "' '" + srec + "'";
        ASSERT_EQ(run(command), 0) << command;
        std::string text = testbytes_readText(srec);
        ASSERT_NE(text.find("S7"), std::string::npos) << command;
        testbytes_writeText(shx, testbytes_readText(shx) + text);
        ++n;
    }

    // The check passes what these tools write (their S0 header records are passed over).
    CheckReport report;
    EXPECT_EQ(check_flashFile(shx, &report), 0);
    EXPECT_EQ(report.errors, 0);

    TempDir work;
    SplitFailure why = SplitDamaged;
    ASSERT_EQ(shx_split(shx, work.str(), &why), 0);
    std::vector<uint32_t> addresses;
    ASSERT_EQ(imageset_readList(work.str(), &addresses), 0);
    ASSERT_EQ(addresses.size(), std::size(blocks));
    n = 0;
    for (const Block& block : blocks) {
        EXPECT_EQ(addresses[n], block.address);
        EXPECT_EQ(testbytes_read(imageset_imagePath(work.str(), block.address)),
                  testbytes_read(dir.file("b" + std::to_string(n) + ".bin")))
            << hex(block.address);
        ++n;
    }
}
