// Byte buffers and files for tests: repeatable patterns, whole-file I/O.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pseudo-random bytes, the same for the same seed on every system.
std::vector<uint8_t> testbytes_pattern(size_t length, uint32_t seed);
// Bytes 0, 1, 2, ... wrapping at 251, so a block out of place shows.
std::vector<uint8_t> testbytes_counting(size_t length);
// 0, or -1 when the file could not be written whole.
int testbytes_write(const std::string& path, const std::vector<uint8_t>& bytes);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> testbytes_read(const std::string& path);
// The same for text held byte for byte.
int testbytes_writeText(const std::string& path, const std::string& text);
std::string testbytes_readText(const std::string& path);
