// The check of a flash file before anything of it reaches a phone: everything that can be
// told from the file alone. It streams the file in fixed-size pieces (memory does not grow
// with the file), writes nothing and shows nothing, and returns findings as codes with
// their numbers; the words come from the caller's language texts (or check_englishText).
// Given a sink, the same pass hands over the images as the check reads them, so a split
// can ride on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum CheckSeverity { CheckWarning, CheckError };

// Finding codes. The numbers are fixed (a language file holds one text per code, in this
// order); new codes go at the end. %1..%3 in a text stand for the finding's arguments.
enum CheckCode {
    CheckNotFlashFile = 1,
    CheckShxUnderSbfName,
    CheckLeadingTextLonger,
    CheckHeaderCut,
    CheckStrayBytes,
    CheckCutInRecordHeader,
    CheckTailBytes,
    CheckPadding,
    CheckHeaderPaddingNotZero,
    CheckRecordPastEnd,
    CheckChecksumDiffers,
    CheckNoTrailerAtEnd,
    CheckNoTrailer,
    CheckTrailerDamaged,
    CheckCountDiffers,
    CheckNoDescriptorDamaged,
    CheckNoDescriptor,
    CheckDescriptorUnmatched,
    CheckLowerHex,
    CheckNotHex,
    CheckOddDigits,
    CheckCountMismatch,
    CheckCountBelow5,
    CheckRecordChecksum,
    CheckGap,
    CheckStepBack,
    CheckBlockPastEnd,
    CheckTextWithRecord,
    CheckText,
    CheckRecordInsideRecord,
    CheckS7Checksum,
    CheckS7EndsNoBlock,
    CheckOtherRecordType,
    CheckUnknownRecordType,
    CheckEndsInsideBlock,
    CheckCountRecordDiffers,
    CheckLineEnds,
    CheckLineTooLong,
    CheckNoImage,
    CheckLoaderOutside,
    CheckLoaderEmpty,
    CheckEmptyImage,
    CheckNothingToWrite,
    CheckPastAddressSpace,
    CheckUnknownMemory,
    CheckSameAddressSameBytes,
    CheckSameAddressOtherBytes,
    CheckOverlapOtherBytes,
    CheckTooManyImages,
    CheckUnreadable,
    CheckCodeEnd // one past the last code
};

struct CheckFinding {
    uint64_t where;  // byte offset in a superfile, line number (from 1) in an SHX file
    bool hasAddress; // whether address names the record or block concerned
    uint32_t address;
    CheckSeverity severity;
    CheckCode code;
    std::vector<std::string> args; // %1, %2, %3 of the code's text
};

// One image as the splitter writes it: load address, length, sum of its bytes (the
// superfile check value), and where its record or block begins (offset or line).
struct CheckImage {
    uint32_t address;
    uint64_t length;
    uint16_t checksum;
    uint64_t where;
    uint64_t start; // byte offset of the image's first byte (superfile) or first record (SHX)
};

// A damaged file can have a finding on every line; only the first ones are kept, the
// counts go on.
constexpr size_t CheckFindingLimit = 1000;
// More images than a superfile's 16-bit record count can name are not followed.
constexpr size_t CheckImageLimit = 65535;

struct CheckReport {
    bool shx = false;
    bool notFlashFile = false; // it does not even begin with "P2K Superfile"
    int errors = 0;
    int warnings = 0;
    uint16_t statedRecords = 0;         // superfiles: the header's record count
    std::vector<CheckFinding> findings; // in file order
    std::vector<CheckImage> images;     // as the splitter would write them, in file order
};

// Receives the images while the check reads them; each returns 0, or -1 to stop the
// check (a failed write: *report then says nothing of the file's fitness).
struct CheckSink {
    void* context;
    int (*imageStart)(void* context, uint32_t address);
    int (*imageData)(void* context, const uint8_t* bytes, size_t length);
    int (*imageEnd)(void* context);
};

// Each returns 0 when the file has no error (warnings allowed), -1 otherwise; sink may be
// null. A sink's failure returns -2.
int check_superfile(const uint8_t* data, size_t size, CheckReport* report,
                    const CheckSink* sink = nullptr);
int check_shx(const char* text, size_t size, CheckReport* report, const CheckSink* sink = nullptr);
// Reads the file in pieces and checks it as a superfile or, when its name ends in "shx",
// as an SHX file, like the splitters decide. A file that cannot be read is one error.
int check_flashFile(const std::string& path, CheckReport* report, const CheckSink* sink = nullptr);

// The built-in English text of a code, with %1..%3 for its arguments.
const char* check_englishText(CheckCode code);
// The text with its arguments filled in; text null means the English one.
std::string check_findingText(const CheckFinding& finding, const char* text = nullptr);
// The words around the findings, in the caller's language; English unless given.
struct CheckWords {
    const char* line = "line";
    const char* offset = "offset";
    const char* error = "error";
    const char* warning = "warning";
    const char* oneError = "%1 error";
    const char* errors = "%1 errors";
    const char* oneWarning = "%1 warning";
    const char* warnings = "%1 warnings";
};
// "offset 8172, 0x08000000: error: ..." or "line 3: warning: ...", with the given text for
// the finding's code (null: the English one) and the given words.
std::string check_formatFinding(const CheckReport& report, const CheckFinding& finding,
                                const char* text = nullptr, const CheckWords& words = {});
// "2 errors, 1 warning".
std::string check_formatCounts(const CheckReport& report, const CheckWords& words = {});
// Bytes the update writes into flash: image bytes outside the RAM loader's range in every
// image after the first.
uint64_t check_flashBytes(const CheckReport& report);
