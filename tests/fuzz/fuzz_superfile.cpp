// The superfile record scan and the superfile check on any bytes. Beyond the sanitizers
// it holds the check to its promise: a file it passes splits into the records it saw.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "superfile/check.h"
#include "superfile/layout.h"
#include "superfile/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<SbfRecord> records;
    int scanned = sbf_findRecords(data, size, &records);
    for (const SbfRecord& record : records)
        if (record.offset > size || record.length > size - record.offset)
            __builtin_trap();

    CheckReport report;
    int checked = check_superfile(data, size, &report);
    for (const CheckFinding& finding : report.findings)
        check_formatFinding(report, finding);
    if (checked == 0) {
        unsigned stated = data[RecordCountOffset] | data[RecordCountOffset + 1] << 8;
        if (scanned != 0 || records.size() != stated || records.size() < 2 ||
            !sbf_leadingTextAccepted(data, size))
            __builtin_trap();
    }
    return 0;
}
