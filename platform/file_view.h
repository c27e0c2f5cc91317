// A whole file as one read-only run of bytes: mapped where the system allows it (no copy
// into the process and no page of its own to fill), else read into one buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct FileView {
    const uint8_t* data = nullptr;
    size_t size = 0;
    void* mapping = nullptr;           // the mapped region, released with the view
    int fd = -1;                       // the open file behind a mapping
    std::unique_ptr<uint8_t[]> buffer; // the read copy where nothing is mapped
    FileView() = default;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView();
};

// 0, or -1 when the file cannot be opened or read. wholeSoon says that every byte will be
// read at once (the pages are then brought in in one pass); otherwise a page comes in
// when it is first touched.
int fileview_open(const std::string& path, FileView* view, bool wholeSoon);

// Reads the whole file into the view's own buffer (where nothing is mapped); 0 or -1.
int fileview_read(const std::string& path, FileView* view);

// Writes length bytes of the view from offset into a new file at path (replacing it),
// copied inside the system where it can, so the bytes need not pass through the
// process; 0 or -1.
int fileview_writeRange(const FileView& view, size_t offset, size_t length,
                        const std::string& path);
// Appends length bytes of the view from offset to an open output file, the same way;
// 0 or -1.
int fileview_appendRange(const FileView& view, size_t offset, size_t length, std::FILE* out);
