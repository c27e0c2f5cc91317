// Pieces shared by the two file checks: the reader that streams a file or a buffer, the
// findings, the images' layout and the reading of an image's bytes back for comparison.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "superfile/check.h"

// What the check reads: a buffer in memory, or an open file of the given size.
struct CheckInput {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    std::FILE* file = nullptr;
};

// A window onto the input that moves forward. Over a buffer it is the buffer itself;
// over a file it holds one piece, so memory stays the same for any file size.
struct CheckReader {
    const CheckInput* input = nullptr;
    std::unique_ptr<uint8_t[]> buffer;
    size_t capacity = 0;
    const uint8_t* window = nullptr;
    size_t windowSize = 0;
    uint64_t windowStart = 0; // input offset of window[0]
    size_t at = 0;            // reading position inside the window
    bool failed = false;      // the file could not be read
};

constexpr size_t CheckPieceSize = 1 << 20;

void reader_open(CheckReader* reader, const CheckInput* input, uint64_t offset,
                 size_t capacity = CheckPieceSize);
// Makes at least want bytes (want <= capacity) readable from the position, fewer only at
// the input's end; returns how many are readable.
size_t reader_ensure(CheckReader* reader, size_t want);
inline const uint8_t* reader_data(const CheckReader* reader) {
    return reader->window + reader->at;
}
// Passes over count bytes that reader_ensure made readable.
inline void reader_skip(CheckReader* reader, size_t count) {
    reader->at += count;
}
inline uint64_t reader_position(const CheckReader* reader) {
    return reader->windowStart + reader->at;
}

void check_add(CheckReport* report, uint64_t where, bool hasAddress, uint32_t address,
               CheckSeverity severity, CheckCode code, std::vector<std::string> args = {});
std::string check_number(uint64_t value);
std::string check_hex32(uint64_t value); // "0x%08X"
std::string check_hex16(unsigned value); // "0x%04X"
std::string check_hex8(unsigned value);  // "0x%02X"

// Reads one image's bytes in address order, from the input, for comparison.
struct ImageCursor {
    CheckReader reader;
    bool shx = false;
    uint64_t left = 0; // superfile: bytes not yet read
    uint8_t record[256];
    size_t recordFill = 0;
    size_t recordAt = 0;
    bool ended = false;
};
void cursor_open(ImageCursor* cursor, const CheckInput* input, bool shx, const CheckImage& image);
// Up to max bytes; 0 at the image's end.
size_t cursor_read(ImageCursor* cursor, uint8_t* out, size_t max);
// The next S3 record's data of an SHX image (shared with the SHX check): count bytes into
// out, or -1 at the block's end.
int shx_cursorRecord(CheckReader* reader, uint8_t* out, size_t* count);

// What the images say together: the RAM loader first and not empty, something to write
// into flash behind it, no empty image, addresses inside known memory and the 32-bit
// space, and where two images share bytes, the same bytes. end is where a finding about
// the whole file goes.
void check_layout(const CheckInput& input, uint64_t end, CheckReport* report);
// The two checks over any input; 0, -1, or -2 when the sink failed.
int check_superfileInput(const CheckInput& input, CheckReport* report, const CheckSink* sink);
int check_shxInput(const CheckInput& input, CheckReport* report, const CheckSink* sink);
// Sorts the findings into file order.
void check_finish(CheckReport* report);
