#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "superfile/imageset.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "superfile/split.h"

namespace {
struct FileCloser {
    void operator()(FILE* file) const {
        std::fclose(file);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

int fail(SplitFailure* failure, SplitFailure why) {
    if (failure)
        *failure = why;
    return -1;
}

int writeWhole(const std::string& path, const uint8_t* data, size_t length) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return -1;
    bool written = length == 0 || std::fwrite(data, 1, length, file.get()) == length;
    return std::fclose(file.release()) == 0 && written ? 0 : -1;
}

struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

// The whole file in one read; the buffer is left uninitialised since the read fills it.
int readWhole(const std::string& path, Buffer* buffer) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return -1;
    long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return -1;
    buffer->bytes.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
    if (!buffer->bytes)
        return -1;
    buffer->size = size_t(length);
    if (length > 0 && std::fread(buffer->bytes.get(), 1, buffer->size, file.get()) != buffer->size)
        return -1;
    return 0;
}
} // namespace

int sbf_split(const std::string& path, const std::string& workDir, SplitFailure* failure) {
    if (failure)
        *failure = SplitOk;
    if (imageset_clearList(workDir) != 0)
        return fail(failure, SplitWriteFailed);

    Buffer buffer;
    if (readWhole(path, &buffer) != 0)
        return fail(failure, SplitCannotOpen);
    const uint8_t* data = buffer.bytes.get();
    size_t size = buffer.size;

    // The header copy is made before any test, so it shows what was rejected.
    size_t headerBytes = size < SuperfileHeaderSize ? size : SuperfileHeaderSize;
    if (writeWhole(path_join(workDir, HeaderCopyName), data, headerBytes) != 0)
        return fail(failure, SplitWriteFailed);
    if (!sbf_leadingTextAccepted(data, size))
        return fail(failure, SplitNotSuperfile);

    // The whole file is checked before the first image is written, so nothing of a
    // damaged file reaches the image set.
    std::vector<SbfRecord> records;
    if (sbf_findRecords(data, size, &records) != 0)
        return fail(failure, SplitDamaged);

    std::vector<uint32_t> addresses;
    addresses.reserve(records.size());
    for (const SbfRecord& record : records) {
        if (writeWhole(imageset_imagePath(workDir, record.address), data + record.offset,
                       record.length) != 0)
            return fail(failure, SplitWriteFailed);
        addresses.push_back(record.address);
    }
    if (imageset_writeList(workDir, addresses) != 0)
        return fail(failure, SplitWriteFailed);
    return 0;
}
