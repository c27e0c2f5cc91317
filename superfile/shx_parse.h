// A streaming reader of SHX files: the text "P2K Superfile", then S-records. Each run of
// S3 records ended by S7 (or by the end of the file) is one block, whose data bytes
// form one image loaded at the block's first S3 address. Other record types and any
// text between records are passed over; record checksums are not verified.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "superfile/split.h"

// Receives the blocks; each callback returns 0, or -1 to stop the reading.
struct ShxSink {
    void* context;
    int (*blockStart)(void* context, uint32_t address);
    int (*blockData)(void* context, const uint8_t* bytes, size_t length);
    int (*blockEnd)(void* context);
};

constexpr size_t ShxOutputBufferSize = 10240;

enum ShxState { ShxLead, ShxScan, ShxAfterS, ShxCount, ShxAddress, ShxData, ShxChecksum };

struct ShxParser {
    ShxSink sink;
    ShxState state;
    size_t leadMatched;
    int digits;
    uint32_t value;
    uint32_t remaining; // data bytes still expected from the current S3 record
    int highNibble;     // first digit of a byte split between two pieces, or -1
    bool blockOpen;
    SplitFailure failure;
    size_t fill;
    uint8_t output[ShxOutputBufferSize];
};

void shx_parserInit(ShxParser* parser, const ShxSink& sink);
// Feeds the next piece of the file; 0, or -1 with parser->failure set.
int shx_parserFeed(ShxParser* parser, const char* text, size_t length);
// At the end of the file: closes an open block; -1 when the file ended inside the
// leading text or inside an S3 record.
int shx_parserFinish(ShxParser* parser);

// Reads an open file from its current position to its end through a parser, in
// fixed-size pieces; 0 or -1 with *failure set.
int shx_parseStream(FILE* file, const ShxSink& sink, SplitFailure* failure);
// Reads a whole file through a parser in fixed-size pieces; 0 or -1 with *failure set.
int shx_parseFile(const char* path, const ShxSink& sink, SplitFailure* failure);
