/*
 * Fills a FileView by a plain read when nothing is mapped, and writes a range of a view to a new
 * file through fileview_appendRange, whose platform version may copy inside the kernel.
 */
#include <new>

#include "platform/file.h"
#include "platform/file_view.h"

int fileview_read(const std::string& path, FileView* view) {
    File file = file_open(path, "rb");
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return -1;
    long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return -1;
    // Left uninitialised: the read fills it at once.
    view->buffer.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
    if (!view->buffer)
        return -1;
    if (length > 0 &&
        std::fread(view->buffer.get(), 1, size_t(length), file.get()) != size_t(length))
        return -1;
    // data and size are set only after the whole length has been read.
    view->data = view->buffer.get();
    view->size = size_t(length);
    return 0;
}

int fileview_writeRange(const FileView& view, size_t offset, size_t length,
                        const std::string& path) {
    File file = file_open(path, "wb");
    if (!file || fileview_appendRange(view, offset, length, file.get()) != 0)
        return -1;
    // The close's own result is returned, so buffered bytes that cannot be written make the call
    // fail.
    return file_close(&file);
}
