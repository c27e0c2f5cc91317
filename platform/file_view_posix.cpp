#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_view.h"

FileView::~FileView() {
    if (mapping != nullptr)
        munmap(mapping, size);
    if (fd >= 0)
        close(fd);
}

int fileview_open(const std::string& path, FileView* view, bool wholeSoon) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat info;
    // A folder opens for reading here but holds no bytes of a file.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return -1;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        if (wholeSoon)
            flags |= MAP_POPULATE; // one pass over the page cache instead of a fault per page
#endif
        void* mapped = mmap(nullptr, size_t(info.st_size), PROT_READ, flags, fd, 0);
        if (mapped != MAP_FAILED) {
            view->fd = fd;
            view->mapping = mapped;
            view->data = static_cast<const uint8_t*>(mapped);
            view->size = size_t(info.st_size);
            return 0;
        }
    }
    close(fd);
    return fileview_read(path, view);
}

int fileview_appendRange(const FileView& view, size_t offset, size_t length, FILE* out) {
    size_t done = 0;
#ifdef __linux__
    if (view.fd >= 0 && length > 0 && std::fflush(out) == 0) {
        // An in-kernel copy from the source file; where the system refuses it (another
        // file system on an old kernel, say) the rest goes through the mapping.
        loff_t from = loff_t(offset);
        while (done < length) {
            ssize_t n = copy_file_range(view.fd, &from, fileno(out), nullptr, length - done, 0);
            if (n <= 0)
                break;
            done += size_t(n);
        }
    }
#endif
    if (done < length &&
        std::fwrite(view.data + offset + done, 1, length - done, out) != length - done)
        return -1;
    return 0;
}
