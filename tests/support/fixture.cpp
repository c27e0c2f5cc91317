/*
 * Makes deterministic test data from a seeded xorshift64* generator, so the same group or seed
 * gives the same bytes on every run. The loader is random bytes with a group table written at byte
 * 256, eight bytes per group 1 to 18: big-endian first and last address, or the group number
 * repeated where the catalogue size is zero. Images are random bytes seeded by group number plus
 * one, sized by the catalogue size divided by a scale. fixture_writeImages walks the offered rows,
 * writes each selected group's image under its start-address name and stops with -1 at the first
 * failed write.
 */
#include "tests/support/fixture.h"

#include <cstdio>

#include "platform/file.h"
#include "platform/platform.h"

namespace {
// xorshift64*: cheap, and the same sequence everywhere.
void fillRandom(uint8_t* out, size_t size, uint64_t seed) {
    // For seed 0 the state is the added constant, not zero, which xorshift would keep at zero
    // forever.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 0x1234567ull;
    // Each step yields one 64-bit value spread little-endian over 8 bytes; the inner bound cuts
    // the last word short.
    for (size_t i = 0; i < size; i += 8) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        uint64_t value = state * 0x2545F4914F6CDD1Dull;
        for (size_t k = 0; k < 8 && i + k < size; ++k)
            out[i + k] = uint8_t(value >> (8 * k));
    }
}

void putBigEndian(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}
} // namespace

std::vector<uint8_t> fixture_loaderBytes() {
    std::vector<uint8_t> bytes(FixtureLoaderSize);
    fillRandom(bytes.data(), bytes.size(), 100);
    // Group table: first and last address of each defined group, a marker otherwise.
    for (int n = 1; n <= 18; ++n) {
        // Entry n starts at 256 + 8*(n-1), so group 18 ends at byte 399.
        uint8_t* entry = bytes.data() + 256 + 8 * (n - 1);
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (group.size != 0) {
            putBigEndian(entry, group.start);
            // The last address is inclusive: start + size - 1.
            putBigEndian(entry + 4, group.start + group.size - 1);
        } else {
            for (int k = 0; k < 8; ++k)
                entry[k] = uint8_t(n);
        }
    }
    return bytes;
}

std::vector<uint8_t> fixture_imageBytes(int group, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    fillRandom(bytes.data(), bytes.size(), uint64_t(group) + 1);
    return bytes;
}

uint32_t fixture_imageSize(int group, int scale) {
    if (group < 0 || group >= CodeGroupCount || scale < 1)
        return 0;
    // A scale larger than the size gives 0 here, which is then raised to 1 byte.
    uint32_t size = CodeGroupCatalogue[group].size / uint32_t(scale);
    return size > 0 ? size : 1;
}

namespace {
int writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return file_writeWhole(path, bytes.data(), bytes.size());
}
} // namespace

int fixture_writeLoader(const std::string& dir) {
    return writeBytes(path_join(dir, "Default.ldr"), fixture_loaderBytes());
}

int fixture_writeImages(const std::string& dir, int scale, const CodeGroupSelection& selection) {
    // Groups go in OfferedGroups order; unselected ones are skipped.
    for (int row = 0; row < OfferedRowCount; ++row) {
        int n = OfferedGroups[row];
        if (!selection_test(&selection, n))
            continue;
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (writeBytes(path_join(dir, path_imageName(group.start)),
                       fixture_imageBytes(n, fixture_imageSize(n, scale))) != 0)
            return -1;
    }
    return 0;
}
