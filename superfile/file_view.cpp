/*
 * Gives read-only access to a whole file as data and size. On systems other than Windows, a
 * non-empty regular file is mapped into memory; anything else, or a failed mapping, is read into a
 * heap buffer instead. The destructor releases only what the mapping path set up.
 * fileview_appendRange copies a byte range of the view into a stream, trying an in-kernel copy on
 * Linux before falling back to writing from data. fileview_writeRange creates a file holding just
 * that range.
 */
#include "superfile/file_view.h"

#include <cstdio>
#include <new>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Lets unique_ptr close a FILE when it goes out of scope on any return.
struct FileCloser {
    void operator()(FILE* file) const {
        std::fclose(file);
    }
};

int readIntoBuffer(const std::string& path, FileView* view) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return -1;
    // The length comes from seeking to the end, which needs a seekable file; a negative ftell
    // fails the call.
    long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return -1;
    // Left uninitialised: the read fills it at once.
    view->buffer.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
    if (!view->buffer)
        return -1;
    // fread is skipped for an empty file, which then succeeds with size 0.
    if (length > 0 &&
        std::fread(view->buffer.get(), 1, size_t(length), file.get()) != size_t(length))
        return -1;
    view->data = view->buffer.get();
    view->size = size_t(length);
    return 0;
}
} // namespace

// fd and mapping are set only on the mapping path, so a buffered view releases nothing here.
FileView::~FileView() {
#ifndef _WIN32
    if (mapping != nullptr)
        munmap(mapping, size);
    if (fd >= 0)
        close(fd);
#endif
}

int fileview_open(const std::string& path, FileView* view, bool wholeSoon) {
#ifndef _WIN32
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return -1;
    }
    // Empty files and non-regular files such as pipes are never mapped; they fall through to
    // readIntoBuffer.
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
    // Also reached when mmap fails; the descriptor is closed and the file is read into a buffer
    // instead.
    close(fd);
#endif
    return readIntoBuffer(path, view);
}

int fileview_appendRange(const FileView& view, size_t offset, size_t length, FILE* out) {
    size_t done = 0;
#ifdef __linux__
    // The flush comes first so bytes buffered in out reach the file before the kernel writes at
    // the descriptor's position; otherwise the output would be out of order.
    if (view.fd >= 0 && length > 0 && std::fflush(out) == 0) {
        // An in-kernel copy from the source file; where the system refuses it (another
        // file system on an old kernel, say) the rest goes through the mapping.
        loff_t from = loff_t(offset);
        while (done < length) {
            ssize_t n = copy_file_range(view.fd, &from, fileno(out), nullptr, length - done, 0);
            // A return of 0 (the source ran out) or a refusal ends the in-kernel copy; whatever is
            // left goes through fwrite from the mapping.
            if (n <= 0)
                break;
            done += size_t(n);
        }
    }
#endif
    // view.data must cover offset + length; the caller keeps the range inside the view.
    if (done < length &&
        std::fwrite(view.data + offset + done, 1, length - done, out) != length - done)
        return -1;
    return 0;
}

int fileview_writeRange(const FileView& view, size_t offset, size_t length,
                        const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file || fileview_appendRange(view, offset, length, file.get()) != 0)
        return -1;
    // release hands the stream to fclose exactly once, and its result is checked, so a failed
    // final flush returns -1.
    return std::fclose(file.release()) == 0 ? 0 : -1;
}
