#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "superfile/catalogue.h"
#include "superfile/check_internal.h"

namespace {

constexpr uint64_t AddressSpaceEnd = uint64_t(1) << 32;
constexpr uint64_t ReadStep = 1024; // a read-out image is a whole number of these

bool insideLoaderRange(const CheckedImage& image) {
    const CodeGroup& loader = CodeGroupCatalogue[0];
    return image.address >= loader.start &&
           uint64_t(image.address) + image.length <= uint64_t(loader.start) + loader.size;
}

// Whether every byte of [start, end) lies in some defined code group.
bool coveredByGroups(uint64_t start, uint64_t end) {
    uint64_t at = start;
    while (at < end) {
        bool found = false;
        for (int n = 1; n < CodeGroupCount && !found; ++n) {
            const CodeGroup& group = CodeGroupCatalogue[n];
            uint64_t groupEnd = uint64_t(group.start) + group.size;
            if (group.size != 0 && at >= group.start && at < groupEnd) {
                at = groupEnd;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// A read-out image is its group rounded up to whole 1024-byte steps, so its last bytes
// may reach into the next group. That is harmless when the image there is written later.
bool readOutPadding(const CheckedImage& low, size_t lowIndex, const CheckedImage& high,
                    size_t highIndex) {
    if (highIndex < lowIndex)
        return false;
    for (int n = 1; n < CodeGroupCount; ++n) {
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (group.size == 0 || group.start != low.address)
            continue;
        uint64_t rounded = (uint64_t(group.size) + ReadStep - 1) / ReadStep * ReadStep;
        return low.length == rounded &&
               uint64_t(high.address) >= uint64_t(group.start) + group.size;
    }
    return false;
}

} // namespace

void check_add(CheckReport* report, uint64_t where, bool hasAddress, uint32_t address,
               CheckSeverity severity, const char* format, ...) {
    if (severity == CheckError)
        ++report->errors;
    else
        ++report->warnings;
    if (report->findings.size() >= CheckFindingLimit)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report->findings.push_back({where, hasAddress, address, severity, text});
}

void check_layout(const std::vector<CheckedImage>& images, const char* unit, uint64_t end,
                  CheckReport* report) {
    if (images.empty()) {
        check_add(report, end, false, 0, CheckError, "no %s in the file: nothing to write", unit);
        return;
    }
    const CodeGroup& loader = CodeGroupCatalogue[0];
    const CheckedImage& first = images[0];
    if (!insideLoaderRange(first))
        check_add(report, first.where, true, first.address, CheckError,
                  "the first %s (the RAM loader, %llu bytes) is not inside the loader's range "
                  "0x%08X-0x%08X",
                  unit, (unsigned long long)first.length, unsigned(loader.start),
                  unsigned(loader.start + loader.size - 1));
    if (images.size() < 2)
        check_add(report, end, false, 0, CheckError, "no code group after the RAM loader");

    for (size_t i = 0; i < images.size(); ++i) {
        const CheckedImage& image = images[i];
        uint64_t imageEnd = uint64_t(image.address) + image.length;
        if (imageEnd > AddressSpaceEnd)
            check_add(report, image.where, true, image.address, CheckError,
                      "address + length (%llu bytes) runs past the 32-bit address space",
                      (unsigned long long)image.length);
        else if (i > 0 && image.length > 0 && !coveredByGroups(image.address, imageEnd))
            check_add(report, image.where, true, image.address, CheckWarning,
                      "%llu bytes at 0x%08X lie outside every code group of the catalogue",
                      (unsigned long long)image.length, unsigned(image.address));
    }

    // Sweep in address order against the image that reaches furthest so far.
    std::vector<size_t> order(images.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&images](size_t a, size_t b) {
        return images[a].address < images[b].address;
    });
    size_t reach = order[0];
    for (size_t k = 1; k < order.size(); ++k) {
        size_t i = order[k];
        const CheckedImage& image = images[i];
        const CheckedImage& before = images[reach];
        uint64_t beforeEnd = uint64_t(before.address) + before.length;
        // Report at the later of the two in the file.
        const CheckedImage& later = i > reach ? image : before;
        const CheckedImage& earlier = i > reach ? before : image;
        if (image.address == before.address)
            check_add(report, later.where, true, later.address, CheckError,
                      "a second %s at 0x%08X (the first is at %s %llu)", unit,
                      unsigned(image.address), report->shx ? "line" : "offset",
                      (unsigned long long)earlier.where);
        else if (uint64_t(image.address) < beforeEnd && !readOutPadding(before, reach, image, i))
            check_add(
                report, later.where, true, later.address, CheckError,
                "%llu bytes overlap the %s at 0x%08X (%s %llu)",
                (unsigned long long)(std::min(beforeEnd, uint64_t(image.address) + image.length) -
                                     image.address),
                unit, unsigned(earlier.address), report->shx ? "line" : "offset",
                (unsigned long long)earlier.where);
        if (uint64_t(image.address) + image.length > beforeEnd)
            reach = i;
    }
}

void check_finish(CheckReport* report) {
    std::stable_sort(
        report->findings.begin(), report->findings.end(),
        [](const CheckFinding& a, const CheckFinding& b) { return a.where < b.where; });
}

std::string check_formatFinding(const CheckReport& report, const CheckFinding& finding) {
    char line[640];
    char address[24] = "";
    if (finding.hasAddress)
        std::snprintf(address, sizeof address, ", 0x%08X", unsigned(finding.address));
    std::snprintf(line, sizeof line, "%s %llu%s: %s: %s", report.shx ? "line" : "offset",
                  (unsigned long long)finding.where, address,
                  finding.severity == CheckError ? "error" : "warning", finding.text.c_str());
    return line;
}

std::string check_formatCounts(const CheckReport& report) {
    char line[96];
    std::snprintf(line, sizeof line, "%i error%s, %i warning%s", report.errors,
                  report.errors == 1 ? "" : "s", report.warnings, report.warnings == 1 ? "" : "s");
    return line;
}
