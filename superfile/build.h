// Joining the RAM loader and read-out images into a superfile.
#pragma once
#include <cstdint>
#include <string>

#include "superfile/catalogue.h"

// Writes a superfile at outPath: the loader record (Default.ldr from installDir with
// the group table entries of every unselected group set to FF, also left in workDir as
// 08000000.smg), then one record per selected group in catalogue order, each from the
// image file named by the group's start in workDir. groupCount goes into the header's
// record count (plus one for the loader). The file is written under a temporary name
// beside outPath and renamed over it at the end, so a failed build (a missing or short
// Default.ldr, a missing image, a failed write) leaves no half-written superfile.
// 0 or -1.
int sbf_build(const std::string& outPath, uint16_t groupCount, const CodeGroupSelection& selection,
              const std::string& installDir, const std::string& workDir);
