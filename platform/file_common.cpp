/*
 * Provides the file helpers shared by every platform, built on C stdio. File owns the FILE so
 * every exit closes it, while file_close takes it out of the holder first so that the result of
 * fclose can be reported.
 */
#include "platform/file.h"

File file_open(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode));
}

int file_close(File* file) {
    if (!*file)
        return -1;
    // release() empties the holder before fclose, so its deleter does not close the file a second
    // time.
    return std::fclose(file->release()) == 0 ? 0 : -1;
}

int file_writeWhole(const std::string& path, const uint8_t* data, size_t length) {
    File file = file_open(path, "wb");
    if (!file)
        return -1;
    // Zero bytes count as written without an fwrite, so an empty file is still created.
    bool written = length == 0 || std::fwrite(data, 1, length, file.get()) == length;
    // The close runs even after a short write, and bytes still buffered that fail at close also
    // give -1.
    return file_close(&file) == 0 && written ? 0 : -1;
}

int file_seek(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0 ? 0 : -1;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : -1;
#endif
}

long long file_tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}
