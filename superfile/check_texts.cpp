// The findings' built-in English words and the filling in of their numbers.
#include <cstdio>

#include "superfile/check_internal.h"

namespace {

// Indexed by code - 1; kept equal to the check's texts in lang/LangEn.lng.
const char* const EnglishTexts[CheckCodeEnd - 1] = {
    "not a flash file: it does not begin with \"P2K Superfile\"",
    "S-records follow the leading text: this is an SHX file, name it .shx",
    "the leading text is \"P2K Superfile\" followed by more characters",
    "the file ends inside the 8172-byte header (%1 bytes)",
    "%1 bytes that are no record before the record header at offset %2 (a damaged record "
    "header is skipped this way)",
    "the file ends inside a record header (%1 of 17 bytes)",
    "%1 bytes at the end of the file belong to no record",
    "%1 bytes of padding (%2) after the last record (passed over)",
    "record header bytes 1 to 5 are not zero",
    "the record's length %1 runs past the end of the file (%2 bytes left)",
    "the image's check value %1 differs from its descriptor's %2 (offset %3): the image is "
    "damaged",
    "the file ends without the last record's trailer",
    "the record has no trailer",
    "the record's trailer is not 00 00 00 00 03 02 02 00 00 00 00 03",
    "the header says %1 records, the file holds %2",
    "no descriptor names this record's address; a descriptor names an address no record has: "
    "the record header may be damaged",
    "no descriptor names this record's address",
    "the descriptor names an address that no record has",
    "a lower-case hex digit '%1' at column %2 (only upper case is read)",
    "a character that is no hex digit (%1) at column %2",
    "the record has an odd number of hex digits or none",
    "the count says %1 bytes follow, the line holds %2",
    "an S3 record needs a count of at least 5 (address and checksum)",
    "checksum %1, the record's bytes give %2",
    "a gap of %1 bytes after %2: the splitter joins the block's records back to back, so this "
    "data would land at the wrong address",
    "steps back %1 bytes from %2: the splitter joins the block's records back to back, so this "
    "data would land at the wrong address",
    "the record runs past the 32-bit address space",
    "text that is no S-record holds \"S3\" or \"S7\", which the splitter would read as a record",
    "text that is no S-record (passed over)",
    "\"S%1\" inside a record, which the splitter would read as a record",
    "S7 checksum %1, the record's bytes give %2",
    "S7 ends no block",
    "S%1 record passed over (only S3 data and S7 ends are read)",
    "unknown record type (passed over)",
    "the file ends inside a block: its last block has no S7 end record",
    "the S%1 count record says %2 data records, %3 came since the previous count or header "
    "record",
    "blanks, tabs or line ends other than LF and CR LF around the records (read all the same)",
    "a line longer than %1 characters",
    "no image in the file: nothing to write",
    "the first image (the RAM loader, %1 bytes) is not inside the loader's range %2-%3",
    "the RAM loader is 0 bytes long",
    "an image of 0 bytes: it writes nothing",
    "nothing to write into flash: no image byte lies outside the RAM loader's range %1-%2",
    "address + length (%1 bytes) runs past the 32-bit address space",
    "%1 bytes at %2 lie outside all known memory (the code groups and the code-group map's "
    "ranges)",
    "a second image at %1 with the same bytes (the first begins at %2)",
    "a second image at %1 with other bytes (the first begins at %2): it would replace the "
    "first in the image set",
    "%1 bytes overlap the image at %2 (which begins at %3) with other bytes",
    "more than %1 images",
    "the file cannot be read",
};

// The text with its %1 replaced by the count.
std::string withCount(const char* text, int count) {
    std::string out = text;
    size_t at = out.find("%1");
    if (at != std::string::npos)
        out.replace(at, 2, std::to_string(count));
    return out;
}

} // namespace

const char* check_englishText(CheckCode code) {
    if (code < 1 || code >= CheckCodeEnd)
        return "";
    return EnglishTexts[code - 1];
}

std::string check_findingText(const CheckFinding& finding, const char* text) {
    if (text == nullptr || *text == 0)
        text = check_englishText(finding.code);
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '3') {
            size_t index = size_t(c[1] - '1');
            if (index < finding.args.size())
                out += finding.args[index];
            ++c;
            continue;
        }
        out += *c;
    }
    return out;
}

void check_add(CheckReport* report, uint64_t where, bool hasAddress, uint32_t address,
               CheckSeverity severity, CheckCode code, std::vector<std::string> args) {
    if (severity == CheckError)
        ++report->errors;
    else
        ++report->warnings;
    if (report->findings.size() >= CheckFindingLimit)
        return;
    report->findings.push_back({where, hasAddress, address, severity, code, std::move(args)});
}

std::string check_number(uint64_t value) {
    return std::to_string(value);
}

std::string check_hex32(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", (unsigned long long)value);
    return text;
}

std::string check_hex16(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

std::string check_hex8(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

std::string check_formatFinding(const CheckReport& report, const CheckFinding& finding,
                                const char* text, const CheckWords& words) {
    std::string prefix =
        std::string(report.shx ? words.line : words.offset) + " " + std::to_string(finding.where);
    if (finding.hasAddress)
        prefix += ", " + check_hex32(finding.address);
    prefix += std::string(": ") + (finding.severity == CheckError ? words.error : words.warning);
    return prefix + ": " + check_findingText(finding, text);
}

std::string check_formatCounts(const CheckReport& report, const CheckWords& words) {
    return withCount(report.errors == 1 ? words.oneError : words.errors, report.errors) + ", " +
           withCount(report.warnings == 1 ? words.oneWarning : words.warnings, report.warnings);
}
