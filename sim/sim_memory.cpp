// Addresses of the phone's memory and access to its complemented image.
#include <cstring>

#include "sim/sim_internal.h"

long sim_memoryOffset(uint32_t address, size_t length, bool loaderOnly) {
    uint64_t first = address;
    uint64_t end = first + length;
    if (first >= SimLoaderBase && end <= uint64_t(SimLoaderBase) + SimLoaderSize) {
        return long(first - SimLoaderBase);
    }
    if (loaderOnly) {
        return -1;
    }
    if (first >= SimFlashBase && end <= uint64_t(SimFlashBase) + SimFlashSize) {
        return long(SimLoaderSize + (first - SimFlashBase));
    }
    return -1;
}

void sim_memoryRead(SimMemory& m, long offset, uint8_t* out, size_t length) {
    const uint8_t* from = m.bytes + offset;
    for (size_t i = 0; i < length; i++) {
        out[i] = uint8_t(~from[i]);
    }
    sim_memoryRelease(m, length);
}

void sim_memoryWrite(SimMemory& m, long offset, const uint8_t* in, size_t length) {
    uint8_t* to = m.bytes + offset;
    for (size_t i = 0; i < length; i++) {
        to[i] = uint8_t(~in[i]);
    }
    sim_memoryRelease(m, length);
}
