/*
 * Converts between a superfile and an SHX file in either direction. Superfile to SHX finds the
 * records in the file and writes each one as a block after the leading text. SHX to superfile
 * first writes a zeroed header to hold its place. The SHX parser then drives startRecord,
 * addRecordData and endRecord through a sink; these write each record's header, data and trailer,
 * then go back and patch the header with the final length. Header fields and descriptors are
 * filled in last, and the header is written again at offset 0. convert_file picks the direction
 * from the names' endings and writes through a temporary file.
 */
#include "superfile/convert.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/file.h"
#include "platform/file_view.h"
#include "platform/platform.h"
#include "superfile/catalogue.h"
#include "superfile/checksum.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "superfile/shx_parse.h"
#include "superfile/shx_write.h"
#include "superfile/split.h"

namespace {

// Offset 0 marks a group with no descriptor; every offset planDescriptors hands out is
// DescriptorTableOffset or beyond.
constexpr size_t NoDescriptor = 0;

// One record as it is being written: its load address, the running length and check value, and
// where its header sits in out so endRecord can rewrite it.
struct WrittenRecord {
    uint32_t address;
    uint32_t length;
    uint16_t checksum;
    fpos_t headerAt;
};

// The sink's context: the output stream and the records in writing order. tooLong is set when a
// block's length would pass 32 bits.
struct ShxToSbf {
    FILE* out;
    std::vector<WrittenRecord> records;
    bool tooLong;
};

// Takes the stream position before writing a header with length 0, so endRecord can come back to
// it. The record is pushed only after the write succeeds.
int startRecord(void* context, uint32_t address) {
    ShxToSbf* to = static_cast<ShxToSbf*>(context);
    WrittenRecord record{address, 0, 0, {}};
    if (std::fgetpos(to->out, &record.headerAt) != 0)
        return -1;
    uint8_t header[RecordHeaderSize];
    sbf_writeRecordHeader(header, 0, address); // the length is known at the block's end
    if (std::fwrite(header, 1, sizeof header, to->out) != sizeof header)
        return -1;
    to->records.push_back(record);
    return 0;
}

// Needs startRecord to have run first, because it extends records.back(). Each piece adds to the
// length, continues the check value and goes straight to out.
int addRecordData(void* context, const uint8_t* bytes, size_t length) {
    ShxToSbf* to = static_cast<ShxToSbf*>(context);
    WrittenRecord& record = to->records.back();
    // Written as a subtraction so the sum cannot wrap. For example, length 0x20 on a record of
    // 0xFFFFFFF0 bytes fails, since 0x20 > 0x0F.
    if (length > UINT32_MAX - record.length) {
        to->tooLong = true;
        return -1;
    }
    record.length += uint32_t(length);
    // Continuing the sum piece by piece gives the same value as sbf_checksum over the whole image.
    record.checksum = sbf_checksumAdd(record.checksum, bytes, length);
    return std::fwrite(bytes, 1, length, to->out) == length ? 0 : -1;
}

int endRecord(void* context) {
    ShxToSbf* to = static_cast<ShxToSbf*>(context);
    const WrittenRecord& record = to->records.back();
    if (std::fwrite(RecordTrailer, 1, RecordTrailerSize, to->out) != RecordTrailerSize)
        return -1;
    fpos_t end;
    uint8_t header[RecordHeaderSize];
    sbf_writeRecordHeader(header, record.length, record.address);
    // Saves the end position, writes the header with the true length over its placeholder, and
    // returns to the end so the next record follows this trailer.
    if (std::fgetpos(to->out, &end) != 0 || std::fsetpos(to->out, &record.headerAt) != 0 ||
        std::fwrite(header, 1, sizeof header, to->out) != sizeof header ||
        std::fsetpos(to->out, &end) != 0)
        return -1;
    return 0;
}

// Descriptor offsets by the builder's rule: the loader's at the table's start, then per
// group an empty block and its descriptor when present, nothing when absent behind a
// present one, else an empty block. Indexed by group number; NoDescriptor where absent.
void planDescriptors(const std::vector<WrittenRecord>& records, size_t offsets[CodeGroupCount]) {
    // A group counts as present when its size is nonzero and some record starts at its start
    // address.
    bool present[CodeGroupCount] = {};
    for (const WrittenRecord& record : records)
        for (int n = 0; n < CodeGroupCount; ++n)
            if (CodeGroupCatalogue[n].size != 0 && CodeGroupCatalogue[n].start == record.address)
                present[n] = true;
    for (int n = 0; n < CodeGroupCount; ++n)
        offsets[n] = NoDescriptor;
    if (present[0])
        offsets[0] = DescriptorTableOffset;
    size_t at = DescriptorTableOffset + 2 * DescriptorSize;
    // Trace with D = DescriptorSize and T = DescriptorTableOffset, where groups 1 and 3 are
    // present and 2 is absent. Group 1 gets T+3D and at becomes T+4D. Group 2 adds nothing because
    // group 1 before it is present. Group 3 gets T+5D and at becomes T+6D.
    for (int n = 1; n < CodeGroupCount; ++n) {
        if (present[n]) {
            offsets[n] = at + DescriptorSize;
            at += 2 * DescriptorSize;
        } else if (!present[n - 1] || n == 1) {
            at += DescriptorSize;
        }
    }
}

// Only the path is folded to lower case, so suffix must be given in lower case. "X.SHX" matches
// ".shx".
bool endsWith(const std::string& path, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (path.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = path[path.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

} // namespace

// Returns -1 when the records cannot be found, and stops at the first block whose write fails.
int convert_superfileToShx(const uint8_t* data, size_t size, FILE* out) {
    std::vector<SbfRecord> records;
    if (sbf_findRecords(data, size, &records) != 0 || shx_writeLeadingText(out) != 0)
        return -1;
    for (const SbfRecord& record : records)
        if (shx_writeBlock(out, record.address, data + record.offset, record.length) != 0)
            return -1;
    return 0;
}

int convert_shxToSuperfile(FILE* in, FILE* out, time_t now) {
    std::vector<uint8_t> header(SuperfileHeaderSize, 0);
    if (std::fwrite(header.data(), 1, header.size(), out) != header.size())
        return -1; // its place is held until every check value is known
    ShxToSbf to{out, {}, false};
    ShxSink sink{&to, startRecord, addRecordData, endRecord};
    SplitFailure why;
    // The header holds the record count in 16 bits, so a file with more than 65535 blocks is
    // refused.
    if (shx_parseStream(in, sink, &why) != 0 || to.records.size() > UINT16_MAX)
        return -1;
    char timeText[CreationTimeWidth];
    if (sbf_formatTime(now, timeText, sizeof timeText) != 0)
        return -1;
    sbf_writeHeaderFields(header.data(), timeText, uint16_t(to.records.size()));
    size_t offsets[CodeGroupCount];
    planDescriptors(to.records, offsets);
    // Writes a descriptor only for groups that planDescriptors placed and whose start equals this
    // record's address. The descriptor carries the group's range and the record's check value.
    for (const WrittenRecord& record : to.records)
        for (int n = 0; n < CodeGroupCount; ++n) {
            const CodeGroup& group = CodeGroupCatalogue[n];
            if (offsets[n] != NoDescriptor && group.start == record.address)
                sbf_writeDescriptor(header.data() + offsets[n], group.start,
                                    catalogue_lastAddress(group), record.checksum);
        }
    // Seeks back to offset 0 to write the finished header, which is why out must be seekable.
    if (std::fseek(out, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), out) != header.size())
        return -1;
    return 0;
}

int convert_file(const std::string& inPath, const std::string& outPath, ConvertFailure* why) {
    bool fromShx = endsWith(inPath, ".shx"), fromSbf = endsWith(inPath, ".sbf");
    bool toShx = endsWith(outPath, ".shx"), toSbf = endsWith(outPath, ".sbf");
    // Exactly one side must be .sbf and the other .shx. For example, a.sbf to b.sbf gives
    // ConvertWrongKinds.
    if (!((fromSbf && toShx) || (fromShx && toSbf))) {
        *why = ConvertWrongKinds;
        return -1;
    }
    // Everything is written to outPath plus ".partial". outPath is touched only by the final
    // replace, so a failure anywhere leaves it as it was.
    std::string tempPath = outPath + ".partial";
    int result = -1;
    {
        File out = file_open(tempPath, "wb");
        if (!out) {
            *why = ConvertCannotWrite;
            return -1;
        }
        std::setvbuf(out.get(), nullptr, _IOFBF, 256 * 1024);
        if (fromSbf) {
            FileView view;
            // wholeSoon is true because the conversion reads the entire input.
            if (fileview_open(inPath, &view, true) != 0)
                *why = ConvertCannotRead;
            else if (convert_superfileToShx(view.data, view.size, out.get()) != 0)
                *why = ConvertCannotWrite;
            else
                result = 0;
        } else {
            File in = file_open(inPath, "rb");
            if (!in)
                *why = ConvertCannotRead;
            else if (convert_shxToSuperfile(in.get(), out.get(), std::time(nullptr)) != 0)
                *why = ConvertCannotConvert;
            else
                result = 0;
        }
        // The stream is closed before the replace. A close failure counts only when nothing failed
        // earlier, so the first reason stays in *why.
        if (file_close(&out) != 0 && result == 0) {
            *why = ConvertCannotWrite;
            result = -1;
        }
    }
    if (result == 0 && file_replace(tempPath.c_str(), outPath.c_str()) != 0) {
        *why = ConvertCannotWrite;
        result = -1;
    }
    // The partial file is removed on every failure, including a failed replace.
    if (result != 0)
        std::remove(tempPath.c_str());
    return result;
}
