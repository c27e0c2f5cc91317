// Pieces shared by the two file checks.
#pragma once
#include <cstdint>
#include <vector>

#include "superfile/check.h"

void check_add(CheckReport* report, uint64_t where, bool hasAddress, uint32_t address,
               CheckSeverity severity, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 6, 7)))
#endif
    ;

// One image as the splitter would write it: load address, length, and where it starts.
struct CheckedImage {
    uint32_t address;
    uint64_t length;
    uint64_t where;
};

// What the images say together: the RAM loader first, at least one code group after it,
// no two images on the same bytes, nothing past 2^32, addresses the catalogue knows.
// unit names an image in the texts ("record", "block"); end is where a finding about
// the whole file goes.
void check_layout(const std::vector<CheckedImage>& images, const char* unit, uint64_t end,
                  CheckReport* report);
// Sorts the findings into file order.
void check_finish(CheckReport* report);
