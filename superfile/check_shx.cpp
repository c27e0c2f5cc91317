// The SHX check, line by line in one pass: the leading text, each record's hex digits,
// count and checksum, the S3 records of a block following each other without gaps and in
// ascending order (the splitter joins them back to back), every block ended by S7, S5/S6
// count records against the data records since the last count record or S0 header (files
// of several writers are joined this way), record types the splitter passes over, and the
// layout of the blocks. Blanks, tabs and extra CRs around a record and a lone CR as a line
// end are read as the splitter reads them: one warning for the file.
#include <cstring>

#include "superfile/check_internal.h"
#include "superfile/checksum.h"
#include "superfile/hex_digit.h"
#include "superfile/layout.h"

namespace {

constexpr size_t MaxLine = 65536;
constexpr size_t MaxRecordBytes = 256; // the count byte and up to 255 bytes behind it
constexpr size_t SinkPiece = 10240;

struct Line {
    const char* text;
    size_t length;
    bool tooLong;
    bool oddEnd; // a lone CR, or more than one CR before the LF
};

// The next line from the reader: 0, or -1 at the input's end. A line end is LF, or a run
// of CRs with or without an LF behind it.
int nextLine(CheckReader* reader, Line* line) {
    size_t readable = reader_ensure(reader, MaxLine + 4);
    if (readable == 0)
        return -1;
    const char* text = reinterpret_cast<const char*>(reader_data(reader));
    size_t limit = readable < MaxLine + 1 ? readable : MaxLine + 1;
    const void* lf = std::memchr(text, '\n', limit);
    size_t end = lf ? size_t(static_cast<const char*>(lf) - text) : limit;
    const void* cr = std::memchr(text, '\r', end);
    if (cr)
        end = size_t(static_cast<const char*>(cr) - text);
    *line = Line{text, end, false, false};
    if (end == limit) {
        if (readable <= MaxLine) { // the input's last line, without a line end
            reader_skip(reader, readable);
            return 0;
        }
        // Passed over up to its end.
        line->tooLong = true;
        line->length = 0;
        for (;;) {
            readable = reader_ensure(reader, MaxLine);
            if (readable == 0)
                return 0;
            const uint8_t* data = reader_data(reader);
            size_t i = 0;
            while (i < readable && data[i] != '\n' && data[i] != '\r')
                ++i;
            reader_skip(reader, i);
            if (i < readable)
                break;
        }
        readable = reader_ensure(reader, MaxLine);
        text = reinterpret_cast<const char*>(reader_data(reader));
        end = 0;
    }
    size_t after = end;
    if (text[after] == '\n') {
        ++after;
    } else {
        while (after < readable && text[after] == '\r')
            ++after;
        bool lf = after < readable && text[after] == '\n';
        if (lf)
            ++after;
        line->oddEnd = !lf || after - end != 2;
    }
    reader_skip(reader, after);
    return 0;
}

void trim(Line* line, bool* blanks) {
    *blanks = false;
    while (line->length > 0 && (line->text[0] == ' ' || line->text[0] == '\t')) {
        ++line->text;
        --line->length;
        *blanks = true;
    }
    while (line->length > 0 &&
           (line->text[line->length - 1] == ' ' || line->text[line->length - 1] == '\t')) {
        --line->length;
        *blanks = true;
    }
}

enum DecodeProblem { DecodeOk, DecodeLowerHex, DecodeNotHex, DecodeOdd, DecodeCount };

// Decodes "S?" and hex pairs; the first byte is the count.
DecodeProblem decodeRecord(const char* text, size_t length, uint8_t* bytes, size_t* count,
                           size_t* column) {
    for (size_t i = 2; i < length; ++i)
        if (hex_digitValue(text[i]) < 0) {
            *column = i;
            return text[i] >= 'a' && text[i] <= 'f' ? DecodeLowerHex : DecodeNotHex;
        }
    if (length < 4 || (length - 2) % 2 != 0)
        return DecodeOdd;
    size_t pairs = (length - 2) / 2;
    size_t decoded = pairs < MaxRecordBytes ? pairs : MaxRecordBytes;
    for (size_t i = 0; i < decoded; ++i)
        bytes[i] = uint8_t(hex_digitValue(text[2 + 2 * i]) << 4 | hex_digitValue(text[3 + 2 * i]));
    *count = pairs;
    return size_t(bytes[0]) + 1 == pairs ? DecodeOk : DecodeCount;
}

// Whether the record's checksum byte is the complement of the sum of the others.
bool checksumMatches(const uint8_t* bytes, size_t count, unsigned* expected) {
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < count; ++i)
        sum += bytes[i];
    *expected = ~sum & 0xFF;
    return bytes[count - 1] == *expected;
}

struct Block {
    bool open = false;
    bool addressKnown = false; // false while only malformed records opened it
    bool sinkOpen = false;
    uint32_t address = 0;
    uint64_t line = 0;
    uint64_t start = 0; // offset of its first record
    uint64_t length = 0;
    uint64_t next = 0;   // where the next record's data should go
    bool synced = false; // false after a record whose length is unknown
    bool pastEnd = false;
    uint16_t checksum = 0;
};

struct ShxCheck {
    CheckReport* report;
    const CheckSink* sink;
    bool sinkFailed = false;
    Block block;
    uint64_t lastLine = 0;
    bool toleranceWarned = false;
    uint64_t dataRecords = 0; // S1/S2/S3 since the last count or header record
    uint8_t bytes[MaxRecordBytes];
    size_t count = 0;
    size_t fill = 0;
    uint8_t out[SinkPiece];
};

void flushSink(ShxCheck* check) {
    if (check->fill > 0 && !check->sinkFailed &&
        check->sink->imageData(check->sink->context, check->out, check->fill) != 0)
        check->sinkFailed = true;
    check->fill = 0;
}

void closeBlock(ShxCheck* check) {
    Block& block = check->block;
    if (!block.open)
        return;
    if (block.sinkOpen) {
        flushSink(check);
        if (!check->sinkFailed && check->sink->imageEnd(check->sink->context) != 0)
            check->sinkFailed = true;
    }
    if (check->report->images.size() < CheckImageLimit)
        check->report->images.push_back(
            {block.address, block.length, block.checksum, block.line, block.start});
    else if (check->report->images.size() == CheckImageLimit)
        check_add(check->report, block.line, true, block.address, CheckError, CheckTooManyImages,
                  {check_number(CheckImageLimit)});
    block = Block{};
}

// 0 with check->bytes and check->count set; -1 after a finding.
int decodeLine(ShxCheck* check, const Line& line, uint64_t number, CheckSeverity severity) {
    size_t column = 0;
    DecodeProblem problem =
        decodeRecord(line.text, line.length, check->bytes, &check->count, &column);
    CheckReport* report = check->report;
    switch (problem) {
    case DecodeOk:
        return 0;
    case DecodeLowerHex:
        check_add(report, number, false, 0, severity, CheckLowerHex,
                  {std::string(1, line.text[column]), check_number(column + 1)});
        break;
    case DecodeNotHex:
        check_add(report, number, false, 0, severity, CheckNotHex,
                  {check_hex8((unsigned char)line.text[column]), check_number(column + 1)});
        break;
    case DecodeOdd:
        check_add(report, number, false, 0, severity, CheckOddDigits);
        break;
    case DecodeCount:
        check_add(report, number, false, 0, severity, CheckCountMismatch,
                  {check_number(check->bytes[0]), check_number(check->count - 1)});
        break;
    }
    return -1;
}

void putData(ShxCheck* check, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        check->out[check->fill++] = data[i];
        if (check->fill == SinkPiece)
            flushSink(check);
    }
}

void checkS3(ShxCheck* check, const Line& line, uint64_t number, uint64_t lineStart) {
    CheckReport* report = check->report;
    Block& block = check->block;
    if (!block.open) {
        block.open = true;
        block.line = number;
        block.start = lineStart;
    }
    int decoded = decodeLine(check, line, number, CheckError);
    if (decoded == 0 && check->count < 6)
        check_add(report, number, false, 0, CheckError, CheckCountBelow5);
    if (decoded != 0 || check->count < 6) {
        block.synced = false; // the data's length is unknown: the next record starts afresh
        return;
    }
    const uint8_t* bytes = check->bytes;
    uint32_t address =
        uint32_t(bytes[1]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 8 | bytes[4];
    size_t data = check->count - 6;
    unsigned expected;
    if (!checksumMatches(bytes, check->count, &expected))
        check_add(report, number, true, address, CheckError, CheckRecordChecksum,
                  {check_hex8(bytes[check->count - 1]), check_hex8(expected)});
    if (!block.addressKnown) {
        block.addressKnown = true;
        block.address = address;
        if (check->sink && !check->sinkFailed) {
            if (check->sink->imageStart(check->sink->context, address) != 0)
                check->sinkFailed = true;
            block.sinkOpen = true;
            check->fill = 0;
        }
    } else if (!block.synced) {
        // After a malformed record the expected address is unknown.
    } else if (address > block.next) {
        check_add(report, number, true, address, CheckError, CheckGap,
                  {check_number(address - block.next), check_hex32(block.next)});
    } else if (address < block.next) {
        check_add(report, number, true, address, CheckError, CheckStepBack,
                  {check_number(block.next - address), check_hex32(block.next)});
    }
    block.synced = true;
    block.next = uint64_t(address) + data;
    block.length += data;
    block.checksum = sbf_checksumAdd(block.checksum, bytes + 5, data);
    if (block.sinkOpen)
        putData(check, bytes + 5, data);
    if (block.next > (uint64_t(1) << 32) && !block.pastEnd) {
        block.pastEnd = true;
        check_add(report, number, true, address, CheckError, CheckBlockPastEnd);
    }
}

void checkCountRecord(ShxCheck* check, const Line& line, uint64_t number) {
    uint64_t seen = check->dataRecords;
    check->dataRecords = 0;
    if (decodeLine(check, line, number, CheckError) != 0)
        return;
    unsigned expected;
    if (!checksumMatches(check->bytes, check->count, &expected)) {
        check_add(check->report, number, false, 0, CheckError, CheckRecordChecksum,
                  {check_hex8(check->bytes[check->count - 1]), check_hex8(expected)});
        return;
    }
    uint64_t stated = 0;
    for (size_t i = 1; i + 1 < check->count; ++i)
        stated = stated << 8 | check->bytes[i];
    if (check->count < 3 || check->count > 10 || stated != seen)
        check_add(check->report, number, false, 0, CheckError, CheckCountRecordDiffers,
                  {std::string(1, line.text[1]), check_number(stated), check_number(seen)});
}

void checkLine(ShxCheck* check, Line line, uint64_t number, uint64_t lineStart) {
    CheckReport* report = check->report;
    if (line.tooLong) {
        check_add(report, number, false, 0, CheckError, CheckLineTooLong, {check_number(MaxLine)});
        return;
    }
    bool blanks = false;
    trim(&line, &blanks);
    if ((blanks || line.oddEnd) && !check->toleranceWarned) {
        check->toleranceWarned = true;
        check_add(report, number, false, 0, CheckWarning, CheckLineEnds);
    }
    size_t length = line.length;
    const char* text = line.text;
    if (length == 0)
        return;
    if (text[0] != 'S' || length < 2) {
        // The splitter acts on "S3" and "S7" wherever they stand.
        bool acted = false;
        for (size_t i = 0; i + 1 < length && !acted; ++i)
            acted = text[i] == 'S' && (text[i + 1] == '3' || text[i + 1] == '7');
        check_add(report, number, false, 0, acted ? CheckError : CheckWarning,
                  acted ? CheckTextWithRecord : CheckText);
        return;
    }
    // A record holds hex digits only; an "S3" or "S7" inside one would be read by the
    // splitter as a record of its own.
    for (size_t i = 2; i + 1 < length; ++i)
        if (text[i] == 'S' && (text[i + 1] == '3' || text[i + 1] == '7')) {
            check_add(report, number, false, 0, CheckError, CheckRecordInsideRecord,
                      {std::string(1, text[i + 1])});
            return;
        }
    check->lastLine = number;
    char type = text[1];
    if (type == '1' || type == '2' || type == '3')
        ++check->dataRecords;
    switch (type) {
    case '3':
        checkS3(check, line, number, lineStart);
        break;
    case '7': {
        unsigned expected;
        if (decodeLine(check, line, number, CheckWarning) == 0 &&
            !checksumMatches(check->bytes, check->count, &expected))
            check_add(report, number, false, 0, CheckWarning, CheckS7Checksum,
                      {check_hex8(check->bytes[check->count - 1]), check_hex8(expected)});
        if (!check->block.open)
            check_add(report, number, false, 0, CheckWarning, CheckS7EndsNoBlock);
        closeBlock(check);
        break;
    }
    case '5':
    case '6':
        checkCountRecord(check, line, number);
        break;
    case '1':
    case '2':
    case '8':
    case '9':
        check_add(report, number, false, 0, CheckWarning, CheckOtherRecordType,
                  {std::string(1, type)});
        break;
    case '0':
        check->dataRecords = 0; // a header: the output of another writer begins here
        break;
    default:
        check_add(report, number, false, 0, CheckWarning, CheckUnknownRecordType);
        break;
    }
}

} // namespace

int shx_cursorRecord(CheckReader* reader, uint8_t* out, size_t* count) {
    Line line;
    while (nextLine(reader, &line) == 0) {
        bool blanks;
        trim(&line, &blanks);
        if (line.tooLong || line.length < 2 || line.text[0] != 'S')
            continue;
        if (line.text[1] == '7')
            return -1;
        size_t column, pairs;
        uint8_t bytes[MaxRecordBytes];
        if (line.text[1] != '3' ||
            decodeRecord(line.text, line.length, bytes, &pairs, &column) != DecodeOk || pairs < 6)
            continue;
        *count = pairs - 6;
        std::memcpy(out, bytes + 5, *count);
        return 0;
    }
    return -1;
}

int check_shxInput(const CheckInput& input, CheckReport* report, const CheckSink* sink) {
    *report = CheckReport{};
    report->shx = true;
    CheckReader reader;
    reader_open(&reader, &input, 0);
    size_t readable = reader_ensure(&reader, SuperfileLeadingTextLength);
    if (readable < SuperfileLeadingTextLength ||
        std::memcmp(reader_data(&reader), SuperfileLeadingText, SuperfileLeadingTextLength) != 0) {
        report->notFlashFile = true;
        check_add(report, 1, false, 0, CheckError, CheckNotFlashFile);
        return -1;
    }
    reader_skip(&reader, SuperfileLeadingTextLength); // the rest of line 1 is read like any
    std::unique_ptr<ShxCheck> check(new ShxCheck);
    check->report = report;
    check->sink = sink;
    uint64_t number = 1;
    Line line;
    for (;;) {
        uint64_t lineStart = reader_position(&reader);
        if (nextLine(&reader, &line) != 0)
            break;
        checkLine(check.get(), line, number, lineStart);
        ++number;
    }
    if (reader.failed) {
        check_add(report, number, false, 0, CheckError, CheckUnreadable);
        return -1;
    }
    if (check->block.open) {
        // The splitter takes it as it stands; a file cut at a line end looks just so.
        check_add(report, check->lastLine, true, check->block.address, CheckError,
                  CheckEndsInsideBlock);
        closeBlock(check.get());
    }
    if (check->sinkFailed)
        return -2;
    check_layout(input, number, report);
    check_finish(report);
    return report->errors == 0 ? 0 : -1;
}

int check_shx(const char* text, size_t size, CheckReport* report, const CheckSink* sink) {
    CheckInput input;
    input.data = reinterpret_cast<const uint8_t*>(text);
    input.size = size;
    return check_shxInput(input, report, sink);
}
