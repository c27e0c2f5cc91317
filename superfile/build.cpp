#include "superfile/build.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/platform.h"
#include "superfile/checksum.h"
#include "superfile/imageset.h"
#include "superfile/layout.h"
#include "superfile/records.h"

namespace {
constexpr size_t CopyPieceSize = 256 * 1024;

int readWhole(const std::string& path, std::vector<uint8_t>* data) {
    File file = file_open(path, "rb");
    if (!file)
        return -1;
    uint8_t piece[16384];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, file.get())) > 0)
        data->insert(data->end(), piece, piece + n);
    return std::ferror(file.get()) ? -1 : 0;
}

// Writes one record (header, image, trailer) from an image file and gives the check
// value of its bytes; 0 or -1. The image passes through one small buffer that stays in
// the processor's cache while it is summed and written.
int copyRecord(FILE* out, const std::string& imagePath, uint32_t address, uint8_t* piece,
               uint16_t* checksum) {
    File image = file_open(imagePath, "rb");
    if (!image || std::fseek(image.get(), 0, SEEK_END) != 0)
        return -1;
    long length = std::ftell(image.get());
    if (length < 0 || uint64_t(length) > UINT32_MAX || std::fseek(image.get(), 0, SEEK_SET) != 0)
        return -1;
    std::setvbuf(image.get(), nullptr, _IONBF, 0);
    uint8_t header[RecordHeaderSize];
    sbf_writeRecordHeader(header, uint32_t(length), address);
    if (std::fwrite(header, 1, sizeof header, out) != sizeof header)
        return -1;
    uint16_t sum = 0;
    size_t left = size_t(length);
    while (left > 0) {
        size_t want = left < CopyPieceSize ? left : CopyPieceSize;
        // A file that shrank since its length was taken is a failure, not a short record.
        if (std::fread(piece, 1, want, image.get()) != want)
            return -1;
        sum = sbf_checksumAdd(sum, piece, want);
        if (std::fwrite(piece, 1, want, out) != want)
            return -1;
        left -= want;
    }
    if (std::fwrite(RecordTrailer, 1, RecordTrailerSize, out) != RecordTrailerSize)
        return -1;
    *checksum = sum;
    return 0;
}

struct PlannedRecord {
    uint32_t start;
    uint32_t last;
    size_t descriptorOffset;
    std::string imagePath;
};

int buildInto(const std::string& tempPath, uint16_t groupCount, const CodeGroupSelection& selection,
              const std::string& installDir, const std::string& workDir) {
    std::vector<uint8_t> loader;
    if (readWhole(path_join(installDir, LoaderFileName), &loader) != 0 ||
        loader.size() < LoaderMinimumSize)
        return -1;
    for (int n = 1; n <= LoaderGroupEntryCount; ++n)
        if (!selection_test(&selection, n))
            std::memset(loader.data() + LoaderGroupTableOffset + LoaderGroupEntrySize * (n - 1),
                        0xFF, LoaderGroupEntrySize);
    std::string loaderPath = imageset_imagePath(workDir, LoaderAddress);
    if (file_writeWhole(loaderPath, loader.data(), loader.size()) != 0)
        return -1;

    std::vector<uint8_t> header(SuperfileHeaderSize, 0);
    char timeText[CreationTimeWidth];
    if (sbf_formatTime(std::time(nullptr), timeText, sizeof timeText) != 0)
        return -1;
    sbf_writeHeaderFields(header.data(), timeText, uint16_t(groupCount + 1));

    // Descriptor places: loader, an empty block, then per group an empty block and its
    // descriptor when selected, nothing when absent behind a selected one, else an empty block.
    std::vector<PlannedRecord> records;
    records.push_back({LoaderAddress, LoaderLastAddress, DescriptorTableOffset, loaderPath});
    size_t at = DescriptorTableOffset + 2 * DescriptorSize;
    auto present = [&](int n) {
        CodeGroup group;
        return selection_test(&selection, n) && catalogue_lookup(n, &group) == 0;
    };
    for (int n = 1; n < CodeGroupCount; ++n) {
        CodeGroup group;
        if (present(n) && catalogue_lookup(n, &group) == 0) {
            records.push_back({group.start, catalogue_lastAddress(group), at + DescriptorSize,
                               imageset_imagePath(workDir, group.start)});
            at += 2 * DescriptorSize;
        } else if (!present(n - 1)) {
            at += DescriptorSize;
        }
    }

    File out = file_open(tempPath, "wb");
    if (!out)
        return -1;
    // The header goes in last, once every check value is known; its place is held.
    if (std::fwrite(header.data(), 1, header.size(), out.get()) != header.size())
        return -1;
    std::unique_ptr<uint8_t[]> piece(new uint8_t[CopyPieceSize]);
    for (const PlannedRecord& record : records) {
        uint16_t checksum;
        if (copyRecord(out.get(), record.imagePath, record.start, piece.get(), &checksum) != 0)
            return -1;
        sbf_writeDescriptor(header.data() + record.descriptorOffset, record.start, record.last,
                            checksum);
    }
    if (std::fseek(out.get(), 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), out.get()) != header.size())
        return -1;
    return file_close(&out);
}
} // namespace

int sbf_build(const std::string& outPath, uint16_t groupCount, const CodeGroupSelection& selection,
              const std::string& installDir, const std::string& workDir) {
    // A name of this build's own: two builds to one output must not share a half file.
    static std::atomic<unsigned> builds{0};
    std::string tempPath =
        outPath + "." + std::to_string(process_id()) + "-" + std::to_string(builds++) + ".partial";
    if (buildInto(tempPath, groupCount, selection, installDir, workDir) != 0 ||
        file_replace(tempPath.c_str(), outPath.c_str()) != 0) {
        std::remove(tempPath.c_str());
        return -1;
    }
    return 0;
}
