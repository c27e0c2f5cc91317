// The superfile check: the header text and record count, records back to back from the
// end of the header with nothing between them but their trailers, each record inside the
// file, each check value against its descriptor, and the layout of the images. One pass
// in fixed-size pieces.
#include <cstring>

#include "superfile/check_internal.h"
#include "superfile/checksum.h"
#include "superfile/layout.h"
#include "superfile/records.h"

namespace {

// Transfer programs fill a file's last block: zeros, or 0x1A up to a 512-byte boundary.
constexpr uint64_t PaddingBlock = 512;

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

// Bytes that are no record, from the position to the next record header (the splitter's
// scan) or the end.
struct Stray {
    uint64_t start;
    uint64_t count;
    uint8_t first;
    bool uniform; // all bytes equal to the first
};

Stray passStray(CheckReader* reader) {
    Stray stray{reader_position(reader), 0, 0, true};
    for (;;) {
        size_t readable = reader_ensure(reader, RecordHeaderSize);
        if (readable == 0)
            break;
        const uint8_t* data = reader_data(reader);
        if (stray.count > 0 && sbf_isRecordHeader(data, readable, 0))
            break;
        if (stray.count == 0)
            stray.first = data[0];
        // Up to the next 0x02 after the first byte, or the whole window.
        const void* next = readable > 1 ? std::memchr(data + 1, 0x02, readable - 1) : nullptr;
        size_t skip = next ? size_t(static_cast<const uint8_t*>(next) - data) : readable;
        for (size_t i = 0; i < skip && stray.uniform; ++i)
            stray.uniform = data[i] == stray.first;
        reader_skip(reader, skip);
        stray.count += skip;
    }
    return stray;
}

bool isPadding(const Stray& stray, uint64_t size) {
    return stray.start + stray.count == size && stray.uniform &&
           (stray.first == 0x00 || stray.first == 0x1A) && stray.count < PaddingBlock &&
           size % PaddingBlock == 0;
}

void reportStray(const Stray& stray, uint64_t size, CheckReport* report) {
    uint64_t next = stray.start + stray.count;
    if (next < size)
        check_add(report, stray.start, false, 0, CheckError, CheckStrayBytes,
                  {check_number(stray.count), check_number(next)});
    else if (stray.count < RecordHeaderSize && stray.first == 0x02)
        check_add(report, stray.start, false, 0, CheckError, CheckCutInRecordHeader,
                  {check_number(stray.count)});
    else
        check_add(report, stray.start, false, 0, CheckError, CheckTailBytes,
                  {check_number(stray.count)});
}

// Streams the image's bytes into its check value and the sink; -2 when the sink fails.
int passImage(CheckReader* reader, uint64_t length, uint16_t* sum, const CheckSink* sink) {
    *sum = 0;
    while (length > 0) {
        size_t readable = reader_ensure(reader, 1);
        if (readable == 0)
            return -1;
        size_t take = readable < length ? readable : size_t(length);
        *sum = sbf_checksumAdd(*sum, reader_data(reader), take);
        if (sink && sink->imageData(sink->context, reader_data(reader), take) != 0)
            return -2;
        reader_skip(reader, take);
        length -= take;
    }
    return 0;
}

// After the image: its trailer, or what stands in its place.
void passTrailer(CheckReader* reader, uint64_t size, uint32_t address, CheckReport* report) {
    uint64_t end = reader_position(reader);
    if (end == size) {
        check_add(report, end, true, address, CheckWarning, CheckNoTrailerAtEnd);
        return;
    }
    size_t readable = reader_ensure(reader, RecordTrailerSize + RecordHeaderSize);
    const uint8_t* data = reader_data(reader);
    if (readable >= RecordTrailerSize && std::memcmp(data, RecordTrailer, RecordTrailerSize) == 0) {
        reader_skip(reader, RecordTrailerSize);
    } else if (sbf_isRecordHeader(data, readable, 0)) {
        check_add(report, end, true, address, CheckWarning, CheckNoTrailer);
    } else if (end + RecordTrailerSize == size ||
               (readable > RecordTrailerSize &&
                sbf_isRecordHeader(data + RecordTrailerSize, readable - RecordTrailerSize, 0))) {
        check_add(report, end, true, address, CheckWarning, CheckTrailerDamaged);
        reader_skip(reader, RecordTrailerSize);
    }
    // Otherwise whatever lies here is reported as bytes that are no record.
}

// 0 when the leading text lets the check go on.
int checkLeadingText(const uint8_t* data, size_t readable, CheckReport* report) {
    if (readable < SuperfileLeadingTextLength ||
        std::memcmp(data, SuperfileLeadingText, SuperfileLeadingTextLength) != 0) {
        report->notFlashFile = true;
        check_add(report, 0, false, 0, CheckError, CheckNotFlashFile);
        return -1;
    }
    if (readable > SuperfileLeadingTextLength && data[SuperfileLeadingTextLength] != 0) {
        uint8_t after = data[SuperfileLeadingTextLength];
        if (after == '\r' || after == '\n' || after == 'S') {
            check_add(report, 0, false, 0, CheckError, CheckShxUnderSbfName);
            return -1;
        }
        check_add(report, 0, false, 0, CheckError, CheckLeadingTextLonger);
    }
    return 0;
}

int checkInput(const CheckInput& input, CheckReport* report, const CheckSink* sink) {
    *report = CheckReport{};
    uint64_t size = input.size;
    CheckReader reader;
    reader_open(&reader, &input, 0);
    size_t readable = reader_ensure(&reader, SuperfileHeaderSize);
    if (checkLeadingText(reader_data(&reader), readable, report) != 0)
        return -1;
    if (size < SuperfileHeaderSize || readable < SuperfileHeaderSize) {
        check_add(report, size, false, 0, CheckError, CheckHeaderCut, {check_number(size)});
        return -1;
    }
    const uint8_t* header = reader_data(&reader);
    report->statedRecords =
        uint16_t(header[RecordCountOffset] | header[RecordCountOffset + 1] << 8);
    std::vector<Descriptor> descriptors = readDescriptors(header);
    reader_skip(&reader, SuperfileHeaderSize);

    std::vector<CheckImage>& images = report->images;
    bool padded = false;
    Stray tail{};
    while (reader_position(&reader) < size && !reader.failed) {
        uint64_t p = reader_position(&reader);
        readable = reader_ensure(&reader, RecordHeaderSize);
        const uint8_t* data = reader_data(&reader);
        if (!sbf_isRecordHeader(data, readable, 0)) {
            Stray stray = passStray(&reader);
            if (stray.start + stray.count == size && isPadding(stray, size)) {
                padded = true; // judged once the records are known
                tail = stray;
            } else {
                reportStray(stray, size, report);
            }
            continue;
        }
        uint32_t length = sbf_readBigEndian32(data + 9);
        uint32_t address = sbf_readBigEndian32(data + 13);
        for (size_t i = 1; i < 6; ++i)
            if (data[i] != 0) {
                check_add(report, p, true, address, CheckWarning, CheckHeaderPaddingNotZero);
                break;
            }
        reader_skip(&reader, RecordHeaderSize);
        uint64_t start = reader_position(&reader);
        if (images.size() >= CheckImageLimit) {
            check_add(report, p, true, address, CheckError, CheckTooManyImages,
                      {check_number(CheckImageLimit)});
            break;
        }
        if (length > size - start) {
            check_add(report, p, true, address, CheckError, CheckRecordPastEnd,
                      {check_number(length), check_number(size - start)});
            images.push_back({address, length, 0, p, start});
            break;
        }
        if (sink && sink->imageStart(sink->context, address) != 0)
            return -2;
        uint16_t sum = 0;
        int passed = passImage(&reader, length, &sum, sink);
        if (passed == -2 || (sink && sink->imageEnd(sink->context) != 0))
            return -2;
        if (passed != 0)
            break; // the file could not be read
        images.push_back({address, length, sum, p, start});
        for (Descriptor& descriptor : descriptors) {
            if (descriptor.start != address)
                continue;
            descriptor.matched = true;
            if (descriptor.checksum != sum)
                check_add(report, p, true, address, CheckError, CheckChecksumDiffers,
                          {check_hex16(sum), check_hex16(descriptor.checksum),
                           check_number(descriptor.offset)});
        }
        passTrailer(&reader, size, address, report);
    }
    if (reader.failed) {
        check_add(report, reader_position(&reader), false, 0, CheckError, CheckUnreadable);
        return -1;
    }

    if (report->statedRecords != images.size())
        check_add(report, RecordCountOffset, false, 0, CheckError, CheckCountDiffers,
                  {check_number(report->statedRecords), check_number(images.size())});

    // A descriptor without a record and a record without a descriptor together look like
    // a changed address in a record header.
    size_t unmatchedDescriptors = 0;
    for (const Descriptor& descriptor : descriptors)
        unmatchedDescriptors += descriptor.matched ? 0 : 1;
    for (const CheckImage& image : images) {
        bool described = false;
        for (const Descriptor& descriptor : descriptors)
            described = described || descriptor.start == image.address;
        if (!described && !descriptors.empty())
            check_add(report, image.where, true, image.address,
                      unmatchedDescriptors > 0 ? CheckError : CheckWarning,
                      unmatchedDescriptors > 0 ? CheckNoDescriptorDamaged : CheckNoDescriptor);
    }
    for (const Descriptor& descriptor : descriptors)
        if (!descriptor.matched)
            check_add(report, descriptor.offset, true, descriptor.start, CheckWarning,
                      CheckDescriptorUnmatched);

    // Padding behind the last record is taken only where the header vouches for the
    // records: its count matches and every descriptor found its record.
    if (padded) {
        if (report->statedRecords == images.size() && unmatchedDescriptors == 0 && !images.empty())
            check_add(report, tail.start, false, 0, CheckWarning, CheckPadding,
                      {check_number(tail.count), tail.first == 0 ? "00" : "1A"});
        else
            reportStray(tail, size, report);
    }

    check_layout(input, size, report);
    check_finish(report);
    return report->errors == 0 ? 0 : -1;
}

} // namespace

int check_superfileInput(const CheckInput& input, CheckReport* report, const CheckSink* sink) {
    return checkInput(input, report, sink);
}

int check_superfile(const uint8_t* data, size_t size, CheckReport* report, const CheckSink* sink) {
    CheckInput input;
    input.data = data;
    input.size = size;
    return checkInput(input, report, sink);
}
