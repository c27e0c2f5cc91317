// Addresses of the phone's memory and access to its complemented image.
#include <cstring>

#include "sim/sim_internal.h"

// The loader region sits at offset 0 and the flash region right after it; end is 64-bit so address
// + length cannot wrap. Example: 0x10040000 gives 0x19000 + (0x10040000 - 0x1000F000) = 0x4A000.
long sim_memoryOffset(uint32_t address, size_t length, bool loaderOnly) {
    uint64_t first = address;
    uint64_t end = first + length;
    if (first >= SimLoaderBase && end <= uint64_t(SimLoaderBase) + SimLoaderSize) {
        return long(first - SimLoaderBase);
    }
    if (loaderOnly) {
        return -1;
    }
    // Any overlap with the hole is refused, even when both ends lie in flash.
    if (first < SimHoleEnd && end > SimHoleBase) {
        return -1;
    }
    if (first >= SimFlashBase && end <= uint64_t(SimFlashBase) + SimFlashSize) {
        return long(SimLoaderSize + (first - SimFlashBase));
    }
    return -1;
}

// Stored bytes are complemented, so a zero page reads as 0xFF.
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

// Erasing zeroes the stored bytes, which read back as 0xFF through the complement.
void sim_memoryErase(SimMemory& m, long offset, size_t length) {
    // Chunks that already read as erased are left alone, so the pages of a sparse state
    // file that were never written stay unwritten.
    constexpr size_t Chunk = 4096;
    static const uint8_t zeros[Chunk] = {};
    for (size_t done = 0; done < length;) {
        size_t n = length - done < Chunk ? length - done : Chunk;
        uint8_t* at = m.bytes + offset + long(done);
        if (memcmp(at, zeros, n) != 0) {
            memset(at, 0, n);
        }
        // Untouched chunks still count towards the release threshold.
        sim_memoryRelease(m, n);
        done += n;
    }
}

namespace {

// The phone's own code groups (number, first address, size); the map may leave some out.
struct SimGroup {
    int number;
    uint32_t start;
    uint32_t size;
};
constexpr SimGroup SimGroups[] = {
    {1, 0x10040000, 0x0189A4C8},  {2, 0x11DC0000, 0x01B00000},  {4, 0x13BC0000, 0x00380000},
    {5, 0x1190C4C8, 0x004B3338},  {8, 0x13F40000, 0x00040000},  {15, 0x138C0000, 0x00300000},
    {17, 0x118DA4C8, 0x00032000}, {18, 0x11DBF800, 0x00000800},
};

// The map argument is 2 bytes, then 20 lead-in data bytes, then 21 entries of 8 bytes each: first
// and last address, big-endian; entry k belongs to code group k.
constexpr size_t MapLeadIn = 20; // data bytes before the first entry
constexpr int MapEntries = 21;

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Erases the parts of [first, last] that are memory.
void eraseRange(SimMemory& m, uint64_t first, uint64_t last) {
    // The three stretches of real memory, the hole left out; last is inclusive, and last + 1 is
    // taken in 64 bits so a last of 0xFFFFFFFF does not wrap.
    const uint64_t regions[][2] = {{SimLoaderBase, uint64_t(SimLoaderBase) + SimLoaderSize},
                                   {SimFlashBase, SimHoleBase},
                                   {SimHoleEnd, uint64_t(SimFlashBase) + SimFlashSize}};
    for (const auto& region : regions) {
        uint64_t from = first > region[0] ? first : region[0];
        uint64_t to = last + 1 < region[1] ? last + 1 : region[1];
        if (from < to) {
            // from lies inside a region here, so the offset is never -1.
            sim_memoryErase(m, sim_memoryOffset(uint32_t(from), 1, false), size_t(to - from));
        }
    }
}

} // namespace

// An argument shorter than 2 + 188 bytes erases nothing at all, not even the groups left out.
void sim_eraseByMap(SimMemory& m, const std::vector<uint8_t>& mapArgument) {
    const size_t dataLength = MapLeadIn + size_t(MapEntries) * 8;
    if (mapArgument.size() < 2 + dataLength) {
        return;
    }
    const uint8_t* entries = mapArgument.data() + 2 + MapLeadIn;
    bool named[MapEntries] = {};
    for (int k = 0; k < MapEntries; k++) {
        const uint8_t* entry = entries + 8 * k;
        uint32_t first = bigEndian(entry);
        uint32_t last = bigEndian(entry + 4);
        // An entry of all 0xFF is empty: its group counts as left out. An entry with first > last
        // counts as named but erases nothing, so its group is kept too.
        if (first == 0xFFFFFFFF && last == 0xFFFFFFFF) {
            continue;
        }
        named[k] = true;
        if (first <= last) {
            eraseRange(m, first, last);
        }
    }
    for (const SimGroup& group : SimGroups) {
        // A code group is erased when its entry is empty, even if other entries name ranges inside
        // it.
        if (group.number >= MapEntries || !named[group.number]) {
            eraseRange(m, group.start, uint64_t(group.start) + group.size - 1);
        }
    }
}
