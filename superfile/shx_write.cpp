/*
 * Formats images as S-record text. formatRecord builds one S3 or S7 line with its count and
 * checksum. shx_writeBlock cuts an image into S3 records of at most 32 bytes, batches the lines in
 * a stack buffer that it flushes before it could overflow, and ends the block with an S7 that
 * carries the block's start address.
 */
#include "superfile/shx_write.h"

#include <cstring>

#include "superfile/layout.h"

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// "S3" or "S7", count, address and data, checksum and CR LF into line; its length.
size_t formatRecord(char* line, char type, uint32_t address, const uint8_t* data, size_t length) {
    size_t n = 0;
    line[n++] = 'S';
    line[n++] = type;
    // The count covers the 4 address bytes, the data and 1 checksum byte. The checksum is the
    // complement of the low byte of the sum of the count, address and data bytes. Example: address
    // 0x08000000 with no data gives sum 5 + 8 = 0x0D and the line "S30508000000F2\r\n".
    unsigned count = unsigned(4 + length + 1);
    unsigned sum = count;
    auto put = [&](unsigned byte) {
        line[n++] = HexDigits[byte >> 4];
        line[n++] = HexDigits[byte & 15];
    };
    put(count);
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned byte = (address >> shift) & 0xFF;
        sum += byte;
        put(byte);
    }
    for (size_t i = 0; i < length; ++i) {
        sum += data[i];
        put(data[i]);
    }
    put(~sum & 0xFF);
    line[n++] = '\r';
    line[n++] = '\n';
    return n;
}

} // namespace

int shx_writeLeadingText(FILE* out) {
    static const char lead[] = "P2K Superfile\r\n";
    return std::fwrite(lead, 1, sizeof lead - 1, out) == sizeof lead - 1 ? 0 : -1;
}

int shx_writeBlock(FILE* out, uint32_t address, const uint8_t* data, size_t length) {
    // Records are gathered into one piece before each write.
    constexpr size_t LineMax = 4 + 2 * (4 + ShxRecordDataSize + 1) + 2;
    constexpr size_t PieceLines = 256;
    static_assert(ShxRecordDataSize + 5 <= 255, "the count is one byte");
    char piece[LineMax * PieceLines];
    size_t fill = 0;
    size_t at = 0;
    uint32_t recordAddress = address;
    do {
        size_t n = length - at < ShxRecordDataSize ? length - at : ShxRecordDataSize;
        fill += formatRecord(piece + fill, '3', recordAddress, data + at, n);
        at += n;
        recordAddress += uint32_t(n);
        // The buffer is flushed once another full line would not fit, so room always remains for
        // the closing S7 line.
        if (fill + LineMax > sizeof piece) {
            if (std::fwrite(piece, 1, fill, out) != fill)
                return -1;
            fill = 0;
        }
    } while (at < length);
    fill += formatRecord(piece + fill, '7', address, nullptr, 0);
    return std::fwrite(piece, 1, fill, out) == fill ? 0 : -1;
}
