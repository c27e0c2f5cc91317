// The superfile check: the header text and record count, records back to back from the
// end of the header with nothing between them but their trailers, each record inside the
// file, each check value against its descriptor, and the layout of the images.
#include <cstring>

#include "superfile/checksum.h"
#include "superfile/check_internal.h"
#include "superfile/layout.h"
#include "superfile/records.h"

namespace {

struct Descriptor {
    size_t offset;
    uint32_t start;
    uint16_t checksum;
    bool matched;
};

std::vector<Descriptor> readDescriptors(const uint8_t* header) {
    std::vector<Descriptor> table;
    for (size_t at = DescriptorTableOffset; at + DescriptorSize <= SuperfileHeaderSize;
         at += DescriptorSize) {
        uint32_t start = 0;
        uint16_t checksum = 0;
        if (sbf_readDescriptor(header, at, &start, &checksum) == 0)
            table.push_back({at, start, checksum, false});
    }
    return table;
}

// Offset of the next record header at or after p (the splitter's scan), or size.
size_t nextRecordHeader(const uint8_t* data, size_t size, size_t p) {
    while (p < size) {
        const void* next = std::memchr(data + p, 0x02, size - p);
        if (next == nullptr)
            return size;
        p = size_t(static_cast<const uint8_t*>(next) - data);
        if (sbf_isRecordHeader(data, size, p))
            return p;
        ++p;
    }
    return size;
}

void reportStray(const uint8_t* data, size_t size, size_t p, size_t next, CheckReport* report) {
    size_t count = next - p;
    if (next < size)
        check_add(report, p, false, 0, CheckError,
                  "%zu bytes that are no record before the record header at offset %zu (a "
                  "damaged record header is skipped this way)",
                  count, next);
    else if (count < RecordHeaderSize && data[p] == 0x02)
        check_add(report, p, false, 0, CheckError,
                  "the file ends inside a record header (%zu of %zu bytes)", count,
                  RecordHeaderSize);
    else
        check_add(report, p, false, 0, CheckError,
                  "%zu bytes at the end of the file belong to no record", count);
}

void checkRecordHeaderPadding(const uint8_t* data, size_t p, uint32_t address,
                              CheckReport* report) {
    for (size_t i = 1; i < 6; ++i)
        if (data[p + i] != 0) {
            check_add(report, p, true, address, CheckWarning,
                      "record header bytes 1 to 5 are not zero");
            return;
        }
}

} // namespace

int check_superfile(const uint8_t* data, size_t size, CheckReport* report) {
    *report = CheckReport{};
    if (size < SuperfileLeadingTextLength ||
        std::memcmp(data, SuperfileLeadingText, SuperfileLeadingTextLength) != 0) {
        report->notFlashFile = true;
        check_add(report, 0, false, 0, CheckError,
                  "not a flash file: it does not begin with \"P2K Superfile\"");
        return -1;
    }
    if (size > SuperfileLeadingTextLength && data[SuperfileLeadingTextLength] != 0) {
        uint8_t after = data[SuperfileLeadingTextLength];
        if (after == '\r' || after == '\n' || after == 'S') {
            check_add(report, 0, false, 0, CheckError,
                      "S-records follow the leading text: this is an SHX file, name it .shx");
            return -1;
        }
        check_add(report, 0, false, 0, CheckError,
                  "the leading text is \"P2K Superfile\" followed by more characters");
    }
    if (size < SuperfileHeaderSize) {
        check_add(report, size, false, 0, CheckError,
                  "the file ends inside the %zu-byte header (%zu bytes)", SuperfileHeaderSize,
                  size);
        return -1;
    }

    std::vector<Descriptor> descriptors = readDescriptors(data);
    std::vector<CheckedImage> images;
    size_t p = SuperfileHeaderSize;
    while (p < size) {
        if (!sbf_isRecordHeader(data, size, p)) {
            size_t next = nextRecordHeader(data, size, p);
            reportStray(data, size, p, next, report);
            p = next;
            continue;
        }
        uint32_t length = sbf_readBigEndian32(data + p + 9);
        uint32_t address = sbf_readBigEndian32(data + p + 13);
        size_t image = p + RecordHeaderSize;
        checkRecordHeaderPadding(data, p, address, report);
        if (length > size - image) {
            check_add(report, p, true, address, CheckError,
                      "the record's length %u runs past the end of the file (%zu bytes left)",
                      unsigned(length), size - image);
            images.push_back({address, length, p});
            break;
        }
        images.push_back({address, length, p});
        uint16_t sum = sbf_checksum(data + image, length);
        for (Descriptor& descriptor : descriptors) {
            if (descriptor.start != address)
                continue;
            descriptor.matched = true;
            if (descriptor.checksum != sum)
                check_add(report, p, true, address, CheckError,
                          "the image's check value 0x%04X differs from its descriptor's "
                          "0x%04X (offset %zu): the image is damaged",
                          unsigned(sum), unsigned(descriptor.checksum), descriptor.offset);
        }
        size_t end = image + length;
        if (end == size) {
            check_add(report, end, true, address, CheckWarning,
                      "the file ends without the last record's trailer");
            p = end;
        } else if (end + RecordTrailerSize <= size &&
                   std::memcmp(data + end, RecordTrailer, RecordTrailerSize) == 0) {
            p = end + RecordTrailerSize;
        } else if (sbf_isRecordHeader(data, size, end)) {
            check_add(report, end, true, address, CheckWarning, "the record has no trailer");
            p = end;
        } else if (end + RecordTrailerSize == size ||
                   sbf_isRecordHeader(data, size, end + RecordTrailerSize)) {
            check_add(report, end, true, address, CheckWarning,
                      "the record's trailer is not 00 00 00 00 03 02 02 00 00 00 00 03");
            p = end + RecordTrailerSize;
        } else {
            p = end; // whatever lies here is reported as bytes that are no record
        }
    }

    unsigned stated = data[RecordCountOffset] | data[RecordCountOffset + 1] << 8;
    if (stated != images.size())
        check_add(report, RecordCountOffset, false, 0, CheckError,
                  "the header says %u records, the file holds %zu", stated, images.size());

    // A descriptor without a record and a record without a descriptor together look like
    // a changed address in a record header.
    size_t unmatchedDescriptors = 0;
    for (const Descriptor& descriptor : descriptors)
        unmatchedDescriptors += descriptor.matched ? 0 : 1;
    for (const CheckedImage& image : images) {
        bool described = false;
        for (const Descriptor& descriptor : descriptors)
            described = described || descriptor.start == image.address;
        if (!described && !descriptors.empty())
            check_add(report, image.where, true, image.address,
                      unmatchedDescriptors > 0 ? CheckError : CheckWarning,
                      "no descriptor names this record's address%s",
                      unmatchedDescriptors > 0 ? "; a descriptor names an address no record has: "
                                                 "the record header may be damaged"
                                               : "");
    }
    for (const Descriptor& descriptor : descriptors)
        if (!descriptor.matched)
            check_add(report, descriptor.offset, true, descriptor.start, CheckWarning,
                      "the descriptor names an address that no record has");

    check_layout(images, "record", size, report);
    check_finish(report);
    return report->errors == 0 ? 0 : -1;
}
