// Byte buffers and files for tests: a repeatable pseudo-random pattern, whole-file I/O.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> testbytes_pattern(size_t length, uint32_t seed);
// 0, or -1 when the file could not be written whole.
int testbytes_write(const std::string& path, const std::vector<uint8_t>& bytes);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> testbytes_read(const std::string& path);
