/*
 * Whole-file reads and writes through standard streams, and two repeatable byte patterns for
 * tests. Writes truncate and report failure as -1, while reads return an empty vector when the
 * file cannot be read. The text functions convert byte for byte to and from the byte versions.
 */
#include "tests/support/test_bytes.h"

#include <fstream>
#include <iterator>

std::vector<uint8_t> testbytes_pattern(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    uint32_t x = seed * 2654435761u + 1; // xorshift: cheap, and never stuck at zero
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return bytes;
}

int testbytes_write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Truncation makes the file hold exactly the given bytes, even if it was longer before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // good() is false when the open or the write failed.
    return out.good() ? 0 : -1;
}

std::vector<uint8_t> testbytes_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields no bytes, so the result is empty.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> testbytes_counting(size_t length) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

int testbytes_writeText(const std::string& path, const std::string& text) {
    return testbytes_write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string testbytes_readText(const std::string& path) {
    std::vector<uint8_t> bytes = testbytes_read(path);
    return std::string(bytes.begin(), bytes.end());
}
