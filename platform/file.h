// Buffered files that are closed on every exit, and whole-file writes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const {
        std::fclose(file);
    }
};
// An open file, closed when its holder goes. Where the last buffered bytes matter, close
// it with file_close, which says whether they reached the file.
using File = std::unique_ptr<std::FILE, FileCloser>;

// fopen into a holder; empty when the file cannot be opened.
File file_open(const std::string& path, const char* mode);
// Closes now; 0, or -1 when nothing was open or the close (its last write) failed.
int file_close(File* file);
// Creates or replaces the file with length bytes; 0 or -1.
int file_writeWhole(const std::string& path, const uint8_t* data, size_t length);
// Moves an open file's position to offset (64-bit on every system); 0 or -1.
int file_seek(std::FILE* file, uint64_t offset);
// The open file's position (64-bit on every system), or -1.
long long file_tell(std::FILE* file);
