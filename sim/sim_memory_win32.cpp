// The memory image on Windows: a view of the state file, or committed virtual memory.
#include <windows.h>

#include <cstring>

#include "sim/sim_internal.h"

namespace {

constexpr size_t HeaderSize = 4096;
constexpr char Magic[] = "VANTREL-SIM-STATE 2\n";
constexpr size_t ImageSize = size_t(SimLoaderSize) + SimFlashSize;

} // namespace

// The whole image, about 66 MB, is committed at once; zero pages read as erased through the
// complement.
int sim_memoryOpenAnonymous(SimMemory& m) {
    // Committed pages read as zero until touched.
    void* p = VirtualAlloc(nullptr, ImageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr) {
        return -1;
    }
    m.view = static_cast<uint8_t*>(p);
    m.viewSize = ImageSize;
    m.bytes = m.view;
    m.fileBacked = false;
    return 0;
}

int sim_memoryOpenFile(SimMemory& m, const std::string& path) {
    // OPEN_ALWAYS creates a missing file with size 0, which marks it fresh below; the share flags
    // let other processes open the same state file.
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    LARGE_INTEGER size{};
    uint64_t total = HeaderSize + ImageSize;
    if (!GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return -1;
    }
    // Only an empty file counts as fresh; an existing one must be exactly header plus image in
    // size.
    bool fresh = size.QuadPart == 0;
    // A file of another kind or size is not ours to overwrite.
    if (!fresh && uint64_t(size.QuadPart) != total) {
        CloseHandle(file);
        return -1;
    }
    // A maximum size above the file's size extends a fresh file to the full header plus image.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, DWORD(total >> 32),
                                        DWORD(total & 0xFFFFFFFFu), nullptr);
    if (mapping == nullptr) {
        CloseHandle(file);
        return -1;
    }
    void* p = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size_t(total));
    if (p == nullptr) {
        CloseHandle(mapping);
        CloseHandle(file);
        return -1;
    }
    uint8_t* view = static_cast<uint8_t*>(p);
    // A fresh file gets the magic at the start of its header; an existing one without it is
    // released again and refused.
    if (fresh) {
        memcpy(view, Magic, sizeof Magic - 1);
    } else if (memcmp(view, Magic, sizeof Magic - 1) != 0) {
        UnmapViewOfFile(p);
        CloseHandle(mapping);
        CloseHandle(file);
        return -1;
    }
    m.view = view;
    m.viewSize = size_t(total);
    m.bytes = view + HeaderSize;
    m.fileBacked = true;
    // Both handles are kept so sim_memoryClose can close them.
    m.file = reinterpret_cast<intptr_t>(file);
    m.mapping = reinterpret_cast<intptr_t>(mapping);
    return 0;
}

// Does not count accesses, so touched stays 0 on Windows.
void sim_memoryRelease(SimMemory&, size_t) {
    // The working set is the system's business here.
}

// Resetting to SimMemory{} leaves fileBacked false and both handles -1, so a second close does
// nothing.
void sim_memoryClose(SimMemory& m) {
    if (m.fileBacked) {
        if (m.view != nullptr) {
            UnmapViewOfFile(m.view);
        }
        CloseHandle(reinterpret_cast<HANDLE>(m.mapping));
        CloseHandle(reinterpret_cast<HANDLE>(m.file));
    } else if (m.view != nullptr) {
        VirtualFree(m.view, 0, MEM_RELEASE);
    }
    m = SimMemory{};
}
