/*
 * Lists the images of a flash file with their load addresses, lengths and check values. SHX names
 * go through the SHX parser, whose sink starts a new image for each block and adds up its length
 * and check value. Any other file is opened as a view, must begin with the superfile's leading
 * text, and is split into records. Each record's check value is then compared with the one in its
 * descriptor.
 */
#include "superfile/info.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file_view.h"
#include "superfile/checksum.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "superfile/shx_parse.h"

namespace {
int startBlock(void* context, uint32_t address) {
    // SHX blocks have no descriptors, so each image starts with DescriptorNone and zero length and
    // sum.
    static_cast<FlashFileInfo*>(context)->images.push_back({address, 0, 0, DescriptorNone});
    return 0;
}

int addData(void* context, const uint8_t* bytes, size_t length) {
    ImageInfo& image = static_cast<FlashFileInfo*>(context)->images.back();
    image.length += uint32_t(length);
    image.checksum = sbf_checksumAdd(image.checksum, bytes, length);
    return 0;
}

int endBlock(void*) {
    return 0;
}

int superfileInfo(const std::string& path, FlashFileInfo* info, SplitFailure* failure) {
    FileView view;
    if (fileview_open(path, &view, true) != 0) {
        *failure = SplitCannotOpen;
        return -1;
    }
    const uint8_t* data = view.data;
    size_t size = view.size;
    // The splitter's ordering test lets any text that sorts before "P2K Superfile" pass;
    // a listing says so when the file is no flash file at all.
    bool leadingText = size >= SuperfileLeadingTextLength &&
                       std::memcmp(data, SuperfileLeadingText, SuperfileLeadingTextLength) == 0;
    // Both the exact leading text and the splitter's own acceptance are required before the file
    // counts as a superfile.
    if (!leadingText || !sbf_leadingTextAccepted(data, size)) {
        *failure = SplitNotSuperfile;
        return -1;
    }
    std::vector<SbfRecord> records;
    if (sbf_findRecords(data, size, &records) != 0) {
        *failure = SplitDamaged;
        return -1;
    }
    // The header's record count is read as a 16-bit little-endian number.
    info->recordCount = uint16_t(data[RecordCountOffset] | data[RecordCountOffset + 1] << 8);
    for (const SbfRecord& record : records) {
        ImageInfo image{record.address, record.length,
                        sbf_checksum(data + record.offset, record.length), DescriptorNone};
        uint16_t stated;
        // Without a descriptor for the address, the image keeps DescriptorNone.
        if (sbf_findDescriptorChecksum(data, record.address, &stated) == 0)
            image.descriptor = stated == image.checksum ? DescriptorMatches : DescriptorDiffers;
        info->images.push_back(image);
    }
    *failure = SplitOk;
    return 0;
}
} // namespace

int flashfile_info(const std::string& path, FlashFileInfo* info, SplitFailure* failure) {
    *info = FlashFileInfo{};
    if (!split_isShxName(path))
        return superfileInfo(path, info, failure);
    info->shx = true;
    ShxSink sink{info, startBlock, addData, endBlock};
    return shx_parseFile(path.c_str(), sink, failure);
}
