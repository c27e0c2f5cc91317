/*
 * Decodes SHX text piece by piece through a resumable state machine, so the leading text, a record
 * or even one hex pair may be split across two pieces. shx_parserFeed moves the ShxParser through
 * the leading text, the search for 'S', the record type, the count, the address, the data and the
 * checksum. Decoded bytes collect in the parser's output buffer and reach blockData when the
 * buffer fills or the block closes. Callers must run shx_parserInit, then Feed for each piece in
 * file order, then Finish once.
 */
#include "superfile/shx_parse.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file.h"
#include "superfile/hex_digit.h"
#include "superfile/layout.h"

namespace {

int fail(ShxParser* parser, SplitFailure why) {
    parser->failure = why;
    return -1;
}

// When the buffer is empty, nothing is sent, so a block without data gets no blockData call.
int flushOutput(ShxParser* parser) {
    if (parser->fill == 0)
        return 0;
    size_t fill = parser->fill;
    parser->fill = 0;
    return parser->sink.blockData(parser->sink.context, parser->output, fill);
}

// Does nothing when no block is open, so a repeated S7 or a Finish after S7 ends nothing twice.
// blockOpen is cleared before the sink calls.
int closeBlock(ShxParser* parser) {
    if (!parser->blockOpen)
        return 0;
    parser->blockOpen = false;
    if (flushOutput(parser) != 0 || parser->sink.blockEnd(parser->sink.context) != 0)
        return fail(parser, SplitWriteFailed);
    return 0;
}

// Precondition: fill < ShxOutputBufferSize. It holds because every path that fills the buffer
// flushes it at full.
int putByte(ShxParser* parser, uint8_t byte) {
    parser->output[parser->fill++] = byte;
    if (parser->fill == ShxOutputBufferSize && flushOutput(parser) != 0)
        return fail(parser, SplitWriteFailed);
    return 0;
}

// Decodes data digits from text[*at]; stops at the record's end or the piece's end.
int feedData(ShxParser* parser, const char* text, size_t length, size_t* at) {
    // A digit left over from the previous piece pairs with this piece's first character. For
    // example, a piece ending in "3" followed by one starting with "F" gives 0x3F.
    size_t i = *at;
    if (parser->highNibble >= 0 && i < length) {
        int low = hex_digitValue(text[i++]);
        if (low < 0)
            return fail(parser, SplitDamaged);
        int high = parser->highNibble;
        parser->highNibble = -1;
        --parser->remaining;
        if (putByte(parser, uint8_t(high << 4 | low)) != 0)
            return -1;
    }
    // Needs at least two characters, so a complete pair is available.
    while (parser->remaining > 0 && i + 1 < length) {
        // Whole pairs, as many as the record, the piece and the output buffer allow.
        size_t pairs = (length - i) / 2;
        if (pairs > parser->remaining)
            pairs = parser->remaining;
        if (pairs > ShxOutputBufferSize - parser->fill)
            pairs = ShxOutputBufferSize - parser->fill;
        const unsigned char* in = reinterpret_cast<const unsigned char*>(text + i);
        uint8_t* out = parser->output + parser->fill;
        int bad = 0;
        for (size_t k = 0; k < pairs; ++k) {
            int high = hex_digitValue(char(in[2 * k]));
            int low = hex_digitValue(char(in[2 * k + 1]));
            // A negative value from hex_digitValue sets the sign bit of bad, so one test after the
            // loop catches any bad digit in the batch. fill only advances after that test, so
            // bytes of a bad batch are never sent.
            bad |= high | low;
            out[k] = uint8_t(high << 4 | low);
        }
        if (bad < 0)
            return fail(parser, SplitDamaged);
        i += 2 * pairs;
        parser->fill += pairs;
        parser->remaining -= uint32_t(pairs);
        if (parser->fill == ShxOutputBufferSize && flushOutput(parser) != 0)
            return fail(parser, SplitWriteFailed);
    }
    // An odd character at the end of the piece is kept as highNibble for the next piece.
    if (parser->remaining > 0 && i < length) {
        int high = hex_digitValue(text[i++]);
        if (high < 0)
            return fail(parser, SplitDamaged);
        parser->highNibble = high;
    }
    *at = i;
    return 0;
}

} // namespace

void shx_parserInit(ShxParser* parser, const ShxSink& sink) {
    parser->sink = sink;
    parser->state = ShxLead;
    parser->leadMatched = 0;
    parser->digits = 0;
    parser->value = 0;
    parser->remaining = 0;
    parser->highNibble = -1;
    parser->blockOpen = false;
    parser->failure = SplitOk;
    parser->fill = 0;
}

// Each case consumes at least one character or jumps to the end of the piece, so the loop always
// advances.
int shx_parserFeed(ShxParser* parser, const char* text, size_t length) {
    size_t i = 0;
    while (i < length) {
        switch (parser->state) {
        case ShxLead:
            // Matches one character per step, so the leading text may straddle pieces. It must
            // start at the very first byte: any other character there rejects the file.
            if (text[i++] != SuperfileLeadingText[parser->leadMatched])
                return fail(parser, SplitNotSuperfile);
            if (++parser->leadMatched == SuperfileLeadingTextLength)
                parser->state = ShxScan;
            break;
        case ShxScan: {
            // Everything up to the next 'S' is skipped: line ends, checksums already read, and the
            // bodies of record types that are not handled.
            const void* s = std::memchr(text + i, 'S', length - i);
            if (s == nullptr) {
                i = length;
                break;
            }
            i = size_t(static_cast<const char*>(s) - text) + 1;
            parser->state = ShxAfterS;
            break;
        }
        case ShxAfterS: {
            char type = text[i++];
            parser->state = ShxScan; // any other type: the rest of its record is passed over
            if (type == '3') {
                parser->state = ShxCount;
                parser->digits = 0;
                parser->value = 0;
            } else if (type == '7' && closeBlock(parser) != 0) {
                return -1;
            }
            break;
        }
        case ShxCount:
        case ShxAddress:
        case ShxChecksum: {
            int digit = hex_digitValue(text[i++]);
            if (digit < 0)
                return fail(parser, SplitDamaged);
            // Digits accumulate most significant first. Example: count "15" gives 0x15 = 21, which
            // is 4 address bytes, 16 data bytes and 1 checksum byte, so remaining becomes 16.
            parser->value = parser->value << 4 | uint32_t(digit);
            ++parser->digits;
            if (parser->state == ShxCount && parser->digits == 2) {
                if (parser->value < 5) // four address bytes and the checksum at least
                    return fail(parser, SplitDamaged);
                parser->remaining = parser->value - 5;
                parser->state = ShxAddress;
                parser->digits = 0;
                parser->value = 0;
            } else if (parser->state == ShxAddress && parser->digits == 8) {
                // Later records of a block are taken to follow without gaps: only the
                // first address names the image.
                if (!parser->blockOpen) {
                    // The buffer is emptied at the start of each block so bytes never carry over
                    // between images.
                    if (parser->sink.blockStart(parser->sink.context, parser->value) != 0)
                        return fail(parser, SplitWriteFailed);
                    parser->blockOpen = true;
                    parser->fill = 0;
                }
                // A count of exactly 5 has no data, so the address goes straight to the checksum.
                parser->state = parser->remaining > 0 ? ShxData : ShxChecksum;
                parser->digits = 0;
            } else if (parser->state == ShxChecksum && parser->digits == 2) {
                // The two checksum digits are only checked to be hex; their value is never
                // compared.
                parser->state = ShxScan;
            }
            break;
        }
        case ShxData:
            if (feedData(parser, text, length, &i) != 0)
                return -1;
            // feedData returns either at the end of the piece or when remaining hits 0. The state
            // stays ShxData in the first case, so the next piece resumes the data.
            if (parser->remaining == 0) {
                parser->state = ShxChecksum;
                parser->digits = 0;
            }
            break;
        }
    }
    return 0;
}

// ShxScan and ShxAfterS fall to default as clean ends, so a trailing 'S' without a type is
// accepted. ShxLead covers empty files and files shorter than the leading text.
int shx_parserFinish(ShxParser* parser) {
    switch (parser->state) {
    case ShxLead:
        return fail(parser, SplitNotSuperfile);
    case ShxCount:
    case ShxAddress:
    case ShxData:
    case ShxChecksum:
        return fail(parser, SplitDamaged);
    default:
        return closeBlock(parser);
    }
}

int shx_parseStream(FILE* file, const ShxSink& sink, SplitFailure* failure) {
    constexpr size_t PieceSize = 64 * 1024;
    // Both the 64 KiB piece and the parser, with its 10240-byte buffer, live on the heap.
    std::unique_ptr<char[]> piece(new char[PieceSize]);
    std::unique_ptr<ShxParser> parser(new ShxParser);
    shx_parserInit(parser.get(), sink);
    std::setvbuf(file, nullptr, _IONBF, 0); // the pieces are large already
    size_t n;
    while ((n = std::fread(piece.get(), 1, PieceSize, file)) > 0) {
        if (shx_parserFeed(parser.get(), piece.get(), n) != 0) {
            *failure = parser->failure;
            return -1;
        }
    }
    // fread returns 0 both at the end of the file and on an error. ferror tells them apart, and a
    // read error is reported as SplitCannotOpen.
    if (std::ferror(file)) {
        *failure = SplitCannotOpen;
        return -1;
    }
    if (shx_parserFinish(parser.get()) != 0) {
        *failure = parser->failure;
        return -1;
    }
    *failure = SplitOk;
    return 0;
}

int shx_parseFile(const char* path, const ShxSink& sink, SplitFailure* failure) {
    // An open failure returns before any sink callback runs.
    File file = file_open(path, "rb");
    if (!file) {
        *failure = SplitCannotOpen;
        return -1;
    }
    return shx_parseStream(file.get(), sink, failure);
}
