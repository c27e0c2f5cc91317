// Pieces of a superfile: the header fields, descriptors, record headers and trailers,
// and the record scan that a reader of superfiles uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

uint32_t sbf_readBigEndian32(const uint8_t* bytes);
void sbf_writeBigEndian32(uint8_t* bytes, uint32_t value);
uint32_t sbf_readLittleEndian32(const uint8_t* bytes);
void sbf_writeLittleEndian32(uint8_t* bytes, uint32_t value);

// "Thu August 31 8.54.9 2006": the creation time text of a header, taken in UTC.
// out receives at most size - 1 characters and a terminator; 0 or -1.
int sbf_formatTime(time_t when, char* out, size_t size);

// Fills the fixed texts and the record count of a zeroed 8172-byte header; the
// descriptor table is left to sbf_writeDescriptor.
void sbf_writeHeaderFields(uint8_t* header, const char* timeText, uint16_t recordCount);
// One 28-byte descriptor at block.
void sbf_writeDescriptor(uint8_t* block, uint32_t start, uint32_t last, uint16_t checksum);
void sbf_writeRecordHeader(uint8_t* out, uint32_t length, uint32_t address);
extern const uint8_t RecordTrailer[12];

// The leading text test of the splitter: the zero-terminated text at offset 0 must not
// sort after "P2K Superfile" (an ordering test, kept as stored files rely on it).
bool sbf_leadingTextAccepted(const uint8_t* data, size_t size);

// True when a record header starts at data[p] (all 17 bytes inside size).
bool sbf_isRecordHeader(const uint8_t* data, size_t size, size_t p);

struct SbfRecord {
    uint32_t address;
    uint32_t length;
    size_t offset; // of the first image byte
};

// Finds the records behind the header in scan order. -1 when the file is shorter than
// the header or a record's stated length runs past its end; records then holds the
// records found before the fault.
int sbf_findRecords(const uint8_t* data, size_t size, std::vector<SbfRecord>* records);

// The descriptor block at byte at of the header: 0 with its start address and check
// value, or -1 when the block is empty (all zero).
int sbf_readDescriptor(const uint8_t* header, size_t at, uint32_t* start, uint16_t* checksum);
// The check value that the descriptor table gives for address: 0 and *checksum set,
// or -1 when no descriptor names the address.
int sbf_findDescriptorChecksum(const uint8_t* header, uint32_t address, uint16_t* checksum);
