// What a flash file holds, for listing: each image's address, length and check value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "superfile/split.h"

enum DescriptorCheck { DescriptorNone, DescriptorMatches, DescriptorDiffers };

struct ImageInfo {
    uint32_t address;
    uint32_t length;
    uint16_t checksum;          // sbf_checksum of the image bytes
    DescriptorCheck descriptor; // superfiles only: the header's check value for the address
};

struct FlashFileInfo {
    bool shx = false;
    uint16_t recordCount = 0; // as the superfile header states it
    std::vector<ImageInfo> images;
};

// Reads a superfile or (by its name) an SHX file the way the splitters do, without
// writing anything; 0, or -1 with *failure set.
int flashfile_info(const std::string& path, FlashFileInfo* info, SplitFailure* failure);
