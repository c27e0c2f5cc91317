#pragma once
#include <cstddef>
#include <cstdint>

// Image check value: the sum of all bytes, modulo 65536.
uint16_t sbf_checksum(const uint8_t* data, size_t length);
// Continues a running check value over a further piece of the same image.
uint16_t sbf_checksumAdd(uint16_t sum, const uint8_t* data, size_t length);
