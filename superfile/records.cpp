/*
 * Reads and writes the binary pieces of a superfile: byte-order helpers, the fixed header texts,
 * the 28-byte descriptors, the 17-byte record headers, and a scan that finds the records after the
 * 8172-byte header. Writers and readers use the same offsets from layout.h, so a header written by
 * sbf_writeRecordHeader is exactly what sbf_isRecordHeader recognises. Record headers hold
 * big-endian values. Descriptors and the header's record count are stored low byte first.
 */
#include "superfile/records.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "superfile/layout.h"

// Example: bytes 12 34 56 78 give 0x12345678.
uint32_t sbf_readBigEndian32(const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

void sbf_writeBigEndian32(uint8_t* b, uint32_t value) {
    b[0] = uint8_t(value >> 24);
    b[1] = uint8_t(value >> 16);
    b[2] = uint8_t(value >> 8);
    b[3] = uint8_t(value);
}

// Example: bytes 78 56 34 12 give 0x12345678.
uint32_t sbf_readLittleEndian32(const uint8_t* b) {
    return (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0];
}

void sbf_writeLittleEndian32(uint8_t* b, uint32_t value) {
    b[0] = uint8_t(value);
    b[1] = uint8_t(value >> 8);
    b[2] = uint8_t(value >> 16);
    b[3] = uint8_t(value >> 24);
}

// The fields are not zero-padded, so 08:54:09 prints as "8.54.9". tm_wday (0..6) and tm_mon
// (0..11) index the two name tables directly.
int sbf_formatTime(time_t when, char* out, size_t size) {
    static const char* const dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const monthNames[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    struct tm utc;
    if (clock_utc(when, &utc) != 0)
        return -1;
    int n = std::snprintf(out, size, "%s %s %i %i.%i.%i %i", dayNames[utc.tm_wday],
                          monthNames[utc.tm_mon], utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                          utc.tm_year + 1900);
    // snprintf returns the full length it needed, so n >= size means the text was cut short. Then
    // -1 is returned, although out still holds the shortened, terminated text.
    return n > 0 && size_t(n) < size ? 0 : -1;
}

// Copies at most width - 1 bytes and writes no terminator itself, so it relies on the header being
// zeroed beforehand. For example, a 40-character text in a 32-byte field keeps 31 characters, and
// the field's last byte stays zero.
static void putText(uint8_t* header, size_t offset, size_t width, const char* text) {
    size_t n = std::strlen(text);
    if (n > width - 1)
        n = width - 1; // keep the terminator inside the field
    std::memcpy(header + offset, text, n);
}

void sbf_writeHeaderFields(uint8_t* header, const char* timeText, uint16_t recordCount) {
    putText(header, LeadingTextOffset, 256, SuperfileLeadingText);
    putText(header, VersionTextOffset, 32, "3.00");
    putText(header, SecondVersionTextOffset, 32, "2.00");
    putText(header, CreationTimeOffset, CreationTimeWidth, timeText);
    putText(header, GeneratorTextOffset, 270, "CSF Protected UNIX Generated Superfile");
    header[FormatByteOffset] = 0x02;
    putText(header, ThirdVersionTextOffset, 160, "2.20");
    // The record count goes to bytes 944 and 945, low byte first.
    header[RecordCountOffset] = uint8_t(recordCount);
    header[RecordCountOffset + 1] = uint8_t(recordCount >> 8);
}

// The block is zeroed first, so every byte not set below is 0. The start goes at 0 and the last
// address at 4, both little-endian, bytes 8..11 are 0xFF, and the check value goes at 24..25, low
// byte first.
void sbf_writeDescriptor(uint8_t* block, uint32_t start, uint32_t last, uint16_t checksum) {
    std::memset(block, 0, DescriptorSize);
    sbf_writeLittleEndian32(block, start);
    sbf_writeLittleEndian32(block + 4, last);
    std::memset(block + 8, 0xFF, 4);
    block[17] = 0x08;
    block[18] = 0x04;
    block[19] = 0x03;
    block[24] = uint8_t(checksum);
    block[25] = uint8_t(checksum >> 8);
    block[26] = 0x08;
    block[27] = 0x00;
}

// Byte 0 and bytes 6..8 form the marker that sbf_isRecordHeader tests. The length at 9 and the
// address at 13 are big-endian, so the image starts at out + 17.
void sbf_writeRecordHeader(uint8_t* out, uint32_t length, uint32_t address) {
    std::memset(out, 0, RecordHeaderSize);
    out[0] = 0x02;
    out[6] = 0x03;
    out[7] = 0x02;
    out[8] = 0x01;
    sbf_writeBigEndian32(out + 9, length);
    sbf_writeBigEndian32(out + 13, address);
}

const uint8_t RecordTrailer[12] = {0x00, 0x00, 0x00, 0x00, 0x03, 0x02,
                                   0x02, 0x00, 0x00, 0x00, 0x00, 0x03};

// Traces: "P2K Superfile" followed by a zero reaches the reference's terminator equal and returns
// true. "P2K Superfilf" differs at index 12 with 'f' > 'e' and returns false.
bool sbf_leadingTextAccepted(const uint8_t* data, size_t size) {
    // Compared as unsigned bytes up to the first difference or the reference's end,
    // like the standard string comparison.
    for (size_t i = 0; i <= SuperfileLeadingTextLength; ++i) {
        unsigned expected = static_cast<unsigned char>(SuperfileLeadingText[i]);
        // Bytes past size count as 0, so data shorter than the text sorts first and is accepted.
        unsigned actual = i < size ? data[i] : 0;
        if (actual != expected)
            return actual < expected;
        if (expected == 0)
            break;
    }
    return true;
}

// Checks the bounds before reading any marker byte, so p may point anywhere up to size.
bool sbf_isRecordHeader(const uint8_t* data, size_t size, size_t p) {
    return p + RecordHeaderSize <= size && data[p] == 0x02 && data[p + 6] == 0x03 &&
           data[p + 7] == 0x02 && data[p + 8] == 0x01;
}

// Each 0x02 that carries the marker at +6..+8 counts as a record start. After a record, the scan
// resumes just past its image bytes, so bytes inside an image are never tested. Example: a header
// at 8172 with length 100 gives offset 8189, and the scan continues at 8289.
int sbf_findRecords(const uint8_t* data, size_t size, std::vector<SbfRecord>* records) {
    if (size < SuperfileHeaderSize)
        return -1;
    size_t p = SuperfileHeaderSize;
    while (p < size) {
        // Bytes between records (trailers, padding) are passed over one at a time.
        const void* next = std::memchr(data + p, 0x02, size - p);
        if (next == nullptr)
            break;
        p = static_cast<const uint8_t*>(next) - data;
        if (!sbf_isRecordHeader(data, size, p)) {
            ++p;
            continue;
        }
        SbfRecord record;
        record.length = sbf_readBigEndian32(data + p + 9);
        record.address = sbf_readBigEndian32(data + p + 13);
        record.offset = p + RecordHeaderSize;
        // offset <= size holds here because the record header fit, so comparing against size -
        // offset cannot wrap the way offset + length could.
        if (record.length > size - record.offset)
            return -1;
        records->push_back(record);
        p = record.offset + record.length;
    }
    return 0;
}

int sbf_readDescriptor(const uint8_t* header, size_t at, uint32_t* start, uint16_t* checksum) {
    const uint8_t* block = header + at;
    bool empty = true;
    // The loop stops at the first nonzero byte.
    for (size_t i = 0; i < DescriptorSize && empty; ++i)
        empty = block[i] == 0;
    if (empty)
        return -1;
    *start = sbf_readLittleEndian32(block);
    *checksum = uint16_t(block[24] | (block[25] << 8));
    return 0;
}

// Walks every 28-byte block from 948 that fits inside 8172 bytes: (8172 - 948) / 28 = 258 blocks.
// Empty blocks are skipped rather than ending the table, and the first block whose start equals
// address wins.
int sbf_findDescriptorChecksum(const uint8_t* header, uint32_t address, uint16_t* checksum) {
    for (size_t at = DescriptorTableOffset; at + DescriptorSize <= SuperfileHeaderSize;
         at += DescriptorSize) {
        uint32_t start = 0;
        uint16_t value = 0;
        if (sbf_readDescriptor(header, at, &start, &value) == 0 && start == address) {
            *checksum = value;
            return 0;
        }
    }
    return -1;
}
