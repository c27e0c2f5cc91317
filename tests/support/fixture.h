// Deterministic test data for the image set: a RAM loader and the images of the eight
// offered code groups, the same bytes on every run and every system.
//
// Library (target vantrel_fixture):
//   fixture_loaderBytes()                 102400 bytes; bytes 256..399 hold a group table
//                                         with no FF entry, so blanked entries show.
//   fixture_imageBytes(group, size)       pseudo-random image bytes of a group
//   fixture_imageSize(group, scale)       catalogue size / scale (at least 1 byte)
//   fixture_writeLoader(dir)              writes dir/Default.ldr
//   fixture_writeImages(dir, scale, sel)  writes dir/<START>.smg for every selected group
//
// Tool (program vantrel-fixture):
//   vantrel-fixture [--scale N] [--groups LIST] DIR
//     writes DIR/Default.ldr and the images of the listed groups (default all eight,
//     LIST as for vantrel: 1,2,4,5,8,15,17,18) at catalogue size divided by N
//     (default 1: the full 66 MB set; 64 gives about 1 MB for quick runs).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "superfile/catalogue.h"

constexpr uint32_t FixtureLoaderSize = 102400;

std::vector<uint8_t> fixture_loaderBytes();
std::vector<uint8_t> fixture_imageBytes(int group, uint32_t size);
uint32_t fixture_imageSize(int group, int scale);

// 0 or -1.
int fixture_writeLoader(const std::string& dir);
int fixture_writeImages(const std::string& dir, int scale, const CodeGroupSelection& selection);
