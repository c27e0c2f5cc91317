// The memory image on POSIX: a shared mapping of the state file, or anonymous memory.
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/sim_internal.h"

namespace {

constexpr size_t HeaderSize = 4096;
constexpr char Magic[] = "VANTREL-SIM-STATE 2\n";
constexpr size_t ImageSize = size_t(SimLoaderSize) + SimFlashSize;

} // namespace

int sim_memoryOpenAnonymous(SimMemory& m) {
    void* p = mmap(nullptr, ImageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        return -1;
    }
    m.view = static_cast<uint8_t*>(p);
    m.viewSize = ImageSize;
    m.bytes = m.view;
    m.fileBacked = false;
    return 0;
}

int sim_memoryOpenFile(SimMemory& m, const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size_t total = HeaderSize + ImageSize;
    bool fresh = st.st_size == 0;
    // A file of another kind or size is not ours to overwrite.
    if (!fresh && size_t(st.st_size) != total) {
        close(fd);
        return -1;
    }
    if (fresh && ftruncate(fd, off_t(total)) != 0) {
        close(fd);
        return -1;
    }
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return -1;
    }
    uint8_t* view = static_cast<uint8_t*>(p);
    if (fresh) {
        memcpy(view, Magic, sizeof Magic - 1);
    } else if (memcmp(view, Magic, sizeof Magic - 1) != 0) {
        munmap(p, total);
        close(fd);
        return -1;
    }
    m.view = view;
    m.viewSize = total;
    m.bytes = view + HeaderSize;
    m.fileBacked = true;
    m.file = fd;
    return 0;
}

void sim_memoryRelease(SimMemory& m, size_t length) {
    // One call per few megabytes: a call per access would cost more than the access.
    constexpr size_t ReleaseEvery = 4u << 20;
    if (!m.fileBacked) {
        return;
    }
    m.touched += length;
    if (m.touched < ReleaseEvery) {
        return;
    }
    m.touched = 0;
    // Dirty pages of a shared file mapping stay in the file; only our mapping of them goes.
    madvise(m.view, m.viewSize, MADV_DONTNEED);
}

void sim_memoryClose(SimMemory& m) {
    if (m.view != nullptr) {
        munmap(m.view, m.viewSize);
    }
    if (m.fileBacked && m.file >= 0) {
        close(int(m.file));
    }
    m = SimMemory{};
}
