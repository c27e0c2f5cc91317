// Writers for the Windows image files the program's resources are made of.
#pragma once
#include <string>
#include <vector>

#include "raster.h"

struct IconImage {
    const Image* image;
    int bitsPerPixel; // 32 (with alpha) or 8 (palette and transparency mask)
};

// 0, or -1 when the file cannot be written.
int ico_write(const std::string& path, const std::vector<IconImage>& images);
// A binary PPM of the image flattened on white, for the text pass of the About bitmap.
int ppm_write(const std::string& path, const Image& image);
