#include <cstdio>

#include "platform/file_view.h"

// Nothing is mapped here: the view is always the read copy.
FileView::~FileView() = default;

int fileview_open(const std::string& path, FileView* view, bool) {
    return fileview_read(path, view);
}

int fileview_appendRange(const FileView& view, size_t offset, size_t length, FILE* out) {
    if (length > 0 && std::fwrite(view.data + offset, 1, length, out) != length)
        return -1;
    return 0;
}
