#include "superfile/checksum.h"

uint16_t sbf_checksumAdd(uint16_t sum, const uint8_t* data, size_t length) {
    // A 32-bit accumulator cannot overflow within a chunk of 16 MB, so the inner loop
    // stays free of the 16-bit wrap and the compiler can vectorise it.
    constexpr size_t Chunk = 1u << 24;
    uint32_t total = sum;
    while (length > 0) {
        size_t n = length < Chunk ? length : Chunk;
        uint32_t part = 0;
        for (size_t i = 0; i < n; ++i)
            part += data[i];
        total = (total + part) & 0xFFFF;
        data += n;
        length -= n;
    }
    return static_cast<uint16_t>(total);
}

uint16_t sbf_checksum(const uint8_t* data, size_t length) {
    return sbf_checksumAdd(0, data, length);
}
