// The SHX check, line by line: the leading text, each record's hex digits, count and
// checksum, the S3 records of a block following each other without gaps and in ascending
// order (the splitter joins them back to back), record types the splitter passes over,
// and the layout of the blocks.
#include <cstring>

#include "superfile/check_internal.h"
#include "superfile/layout.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct Block {
    bool open = false;
    bool addressKnown = false; // false while only malformed records opened it
    uint32_t address = 0;
    uint64_t line = 0;
    uint64_t length = 0;
    uint64_t next = 0;   // where the next record's data should go
    bool synced = false; // false after a record whose length is unknown
    bool pastEnd = false;
};

struct ShxCheck {
    CheckReport* report;
    Block block;
    std::vector<CheckedImage> images;
    std::vector<uint8_t> bytes; // the decoded bytes of the current record
    uint64_t lastLine = 0;
};

void closeBlock(ShxCheck* check) {
    Block& block = check->block;
    if (!block.open)
        return;
    check->images.push_back({block.address, block.length, block.line});
    block = Block{};
}

// Decodes "S?" + hex pairs; the first byte is the count. 0, or -1 after a finding.
int decodeRecord(ShxCheck* check, const char* text, size_t length, uint64_t line,
                 CheckSeverity severity) {
    check->bytes.clear();
    for (size_t i = 2; i < length; ++i) {
        if (hexValue(text[i]) < 0) {
            char c = text[i];
            bool lower = (c >= 'a' && c <= 'f');
            check_add(check->report, line, false, 0, severity,
                      lower ? "a lower-case hex digit '%c' at column %zu (only upper case is "
                              "read)"
                            : "a character that is no hex digit (0x%02X) at column %zu",
                      lower ? c : (unsigned char)c, i + 1);
            return -1;
        }
    }
    if ((length - 2) % 2 != 0 || length < 4) {
        check_add(check->report, line, false, 0, severity,
                  "the record has an odd number of hex digits or none");
        return -1;
    }
    for (size_t i = 2; i + 1 < length; i += 2)
        check->bytes.push_back(uint8_t(hexValue(text[i]) << 4 | hexValue(text[i + 1])));
    size_t count = check->bytes[0];
    if (count + 1 != check->bytes.size()) {
        check_add(check->report, line, false, 0, severity,
                  "the count says %zu bytes follow, the line holds %zu", count,
                  check->bytes.size() - 1);
        return -1;
    }
    return 0;
}

// Whether the record's checksum byte is the complement of the sum of the others.
bool checksumMatches(const std::vector<uint8_t>& bytes, unsigned* expected) {
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    *expected = ~sum & 0xFF;
    return bytes.back() == *expected;
}

void checkS3(ShxCheck* check, const char* text, size_t length, uint64_t line) {
    CheckReport* report = check->report;
    Block& block = check->block;
    int decoded = decodeRecord(check, text, length, line, CheckError);
    if (decoded == 0 && check->bytes.size() < 6)
        check_add(report, line, false, 0, CheckError,
                  "an S3 record needs a count of at least 5 (address and checksum)");
    if (decoded != 0 || check->bytes.size() < 6) {
        // The data's length is unknown: the next record starts afresh.
        block.synced = false;
        if (!block.open) {
            block.open = true;
            block.line = line;
        }
        return;
    }
    const std::vector<uint8_t>& bytes = check->bytes;
    uint32_t address =
        uint32_t(bytes[1]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 8 | bytes[4];
    size_t data = bytes.size() - 6;
    unsigned expected;
    if (!checksumMatches(bytes, &expected))
        check_add(report, line, true, address, CheckError,
                  "checksum 0x%02X, the record's bytes give 0x%02X", unsigned(bytes.back()),
                  expected);
    if (!block.open || !block.addressKnown) {
        if (!block.open)
            block.line = line;
        block.open = true;
        block.addressKnown = true;
        block.address = address;
    } else if (!block.synced) {
        // After a malformed record the expected address is unknown.
    } else if (address > block.next) {
        check_add(report, line, true, address, CheckError,
                  "a gap of %llu bytes after 0x%08llX: the splitter joins the block's records "
                  "back to back, so this data would land at the wrong address",
                  (unsigned long long)(address - block.next), (unsigned long long)block.next);
    } else if (address < block.next) {
        check_add(report, line, true, address, CheckError,
                  "steps back %llu bytes from 0x%08llX: the splitter joins the block's records "
                  "back to back, so this data would land at the wrong address",
                  (unsigned long long)(block.next - address), (unsigned long long)block.next);
    }
    block.synced = true;
    block.next = uint64_t(address) + data;
    block.length += data;
    if (block.next > (uint64_t(1) << 32) && !block.pastEnd) {
        block.pastEnd = true;
        check_add(report, line, true, address, CheckError,
                  "the record runs past the 32-bit address space");
    }
}

void checkLine(ShxCheck* check, const char* text, size_t length, uint64_t line) {
    CheckReport* report = check->report;
    if (length == 0)
        return;
    if (text[0] != 'S' || length < 2) {
        // The splitter acts on "S3" and "S7" wherever they stand.
        bool acted = false;
        for (size_t i = 0; i + 1 < length && !acted; ++i)
            acted = text[i] == 'S' && (text[i + 1] == '3' || text[i + 1] == '7');
        check_add(report, line, false, 0, acted ? CheckError : CheckWarning,
                  acted ? "text that is no S-record holds \"S3\" or \"S7\", which the splitter "
                          "would read as a record"
                        : "text that is no S-record (passed over)");
        return;
    }
    // A record holds hex digits only; an "S3" or "S7" inside one would be read by the
    // splitter as a record of its own.
    for (size_t i = 2; i + 1 < length; ++i)
        if (text[i] == 'S' && (text[i + 1] == '3' || text[i + 1] == '7')) {
            check_add(report, line, false, 0, CheckError,
                      "\"S%c\" inside a record, which the splitter would read as a record",
                      text[i + 1]);
            return;
        }
    check->lastLine = line;
    char type = text[1];
    switch (type) {
    case '3':
        checkS3(check, text, length, line);
        break;
    case '7': {
        unsigned expected;
        if (decodeRecord(check, text, length, line, CheckWarning) == 0 &&
            !checksumMatches(check->bytes, &expected))
            check_add(report, line, false, 0, CheckWarning,
                      "S7 checksum 0x%02X, the record's bytes give 0x%02X",
                      unsigned(check->bytes.back()), expected);
        if (!check->block.open)
            check_add(report, line, false, 0, CheckWarning, "S7 ends no block");
        closeBlock(check);
        break;
    }
    case '1':
    case '2':
    case '8':
    case '9':
        check_add(report, line, false, 0, CheckWarning,
                  "S%c record passed over (only S3 data and S7 ends are read)", type);
        break;
    case '0':
    case '5':
    case '6':
        break;
    default:
        check_add(report, line, false, 0, CheckWarning, "unknown record type (passed over)");
        break;
    }
}

} // namespace

int check_shx(const char* text, size_t size, CheckReport* report) {
    *report = CheckReport{};
    report->shx = true;
    if (size < SuperfileLeadingTextLength ||
        std::memcmp(text, SuperfileLeadingText, SuperfileLeadingTextLength) != 0) {
        report->notFlashFile = true;
        check_add(report, 1, false, 0, CheckError,
                  "not a flash file: it does not begin with \"P2K Superfile\"");
        return -1;
    }
    ShxCheck check;
    check.report = report;
    size_t at = SuperfileLeadingTextLength; // the rest of line 1 is read like any line
    uint64_t line = 1;
    while (at < size) {
        const void* newline = std::memchr(text + at, '\n', size - at);
        size_t end = newline ? size_t(static_cast<const char*>(newline) - text) : size;
        size_t length = end - at;
        if (length > 0 && text[at + length - 1] == '\r')
            --length;
        checkLine(&check, text + at, length, line);
        at = end + 1;
        ++line;
    }
    if (check.block.open) {
        check_add(report, check.lastLine, true, check.block.address, CheckWarning,
                  "the last block has no S7 end record (it is taken all the same)");
        closeBlock(&check);
    }
    check_layout(check.images, "block", line, report);
    check_finish(report);
    return report->errors == 0 ? 0 : -1;
}
