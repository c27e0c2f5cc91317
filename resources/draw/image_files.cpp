/*
 * Writes drawn images as Windows .ico files and as binary PPM. ico_write turns each requested
 * image into a bitmap block: either 32-bit with alpha, or 8-bit with a palette built from the
 * exact colours or by median cut. It then writes a directory of 16-byte entries pointing at those
 * blocks. Both kinds of block end in a 1-bit transparency mask using the same alpha threshold of
 * 128, so a pixel below half cover is transparent in either. All numbers go out little-endian
 * through put16 and put32.
 */
#include "image_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using Bytes = std::vector<uint8_t>;
using Colour = std::array<uint8_t, 3>;

void put16(Bytes& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The AND mask: 1 marks a transparent pixel; rows bottom-up, padded to 32 bits.
void putMask(Bytes& out, const Image& image) {
    // One bit per pixel, rounded up to whole 32-bit words: width 24 gives 4 bytes per row, width
    // 33 gives 8.
    int stride = ((image.width + 31) / 32) * 4;
    for (int y = image.height - 1; y >= 0; y--) {
        Bytes row(stride, 0);
        for (int x = 0; x < image.width; x++) {
            uint8_t p[4];
            image_rgba8(image, x, y, p);
            if (p[3] < 128)
                row[x / 8] |= 0x80 >> (x % 8);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

// A 40-byte bitmap header: size, width, height, one plane, bits per pixel, then zero for
// compression, image size and both resolutions, the colour count, and zero important colours.
void putHeader(Bytes& out, const Image& image, int bits, uint32_t colours) {
    put32(out, 40);
    put32(out, image.width);
    // A 16-pixel icon's header therefore says height 32.
    put32(out, image.height * 2); // colour rows and mask rows
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, colours);
    put32(out, 0);
}

// Pixels go bottom-up in B, G, R, A order. Alpha stays in the colour data, and the mask is
// appended as well.
Bytes dib32(const Image& image) {
    Bytes out;
    putHeader(out, image, 32, 0);
    for (int y = image.height - 1; y >= 0; y--)
        for (int x = 0; x < image.width; x++) {
            uint8_t p[4];
            image_rgba8(image, x, y, p);
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    putMask(out, image);
    return out;
}

// Median cut: split the box with the widest channel range at its median until there
// are `count` boxes; each box's mean is a palette entry.
std::vector<Colour> medianCut(std::vector<Colour> colours, size_t count) {
    // Starts with one box holding every visible pixel, duplicates included, so frequent colours
    // weigh more in each box's mean.
    std::vector<std::vector<Colour>> boxes{colours};
    while (boxes.size() < count) {
        size_t best = 0;
        int bestRange = -1, bestChannel = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            // A box of a single pixel cannot be split.
            if (boxes[i].size() < 2)
                continue;
            for (int c = 0; c < 3; c++) {
                auto [lo, hi] = std::minmax_element(
                    boxes[i].begin(), boxes[i].end(),
                    [c](const Colour& a, const Colour& b) { return a[c] < b[c]; });
                int range = (*hi)[c] - (*lo)[c];
                if (range > bestRange) {
                    bestRange = range;
                    best = i;
                    bestChannel = c;
                }
            }
        }
        // Stops early when no box has two different values in any channel, so the palette can have
        // fewer than count entries.
        if (bestRange <= 0)
            break;
        std::vector<Colour>& box = boxes[best];
        std::sort(box.begin(), box.end(), [bestChannel](const Colour& a, const Colour& b) {
            return a[bestChannel] < b[bestChannel];
        });
        // The lower half stays in place and the upper half becomes a new box. A box of 5 splits
        // into 2 and 3.
        std::vector<Colour> upper(box.begin() + box.size() / 2, box.end());
        box.resize(box.size() / 2);
        boxes.push_back(std::move(upper));
    }
    std::vector<Colour> palette;
    for (const auto& box : boxes) {
        if (box.empty())
            continue;
        unsigned sum[3] = {0, 0, 0};
        for (const Colour& c : box)
            for (int k = 0; k < 3; k++)
                sum[k] += c[k];
        // The means are truncated toward zero.
        palette.push_back({static_cast<uint8_t>(sum[0] / box.size()),
                           static_cast<uint8_t>(sum[1] / box.size()),
                           static_cast<uint8_t>(sum[2] / box.size())});
    }
    return palette;
}

Bytes dib8(const Image& image) {
    // Visible pixels keep their own colour; edge pixels below half cover are masked out.
    std::vector<Colour> visible;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            uint8_t p[4];
            image_rgba8(image, x, y, p);
            if (p[3] >= 128)
                visible.push_back({p[0], p[1], p[2]});
        }
    std::map<Colour, int> unique;
    for (const Colour& c : visible)
        unique[c] = 0;
    std::vector<Colour> palette;
    // Up to 255 distinct colours are kept exactly, because index 0 is reserved and only 255 slots
    // remain.
    if (unique.size() <= 255) {
        for (auto& [c, index] : unique)
            palette.push_back(c);
    } else {
        palette = medianCut(visible, 255);
    }
    // Every masked pixel is written as index 0, and the mask's 1 bits make those pixels
    // transparent.
    palette.insert(palette.begin(), Colour{0, 0, 0}); // index 0 behind the mask
    // Unused slots are filled with black. nearest searches them too, so a visible black pixel can
    // map to one of them.
    palette.resize(256, Colour{0, 0, 0});

    // Picks the entry with the smallest squared RGB distance, from 1 to 255, never 0. Only a
    // strictly smaller distance replaces the best, so ties go to the lowest index.
    auto nearest = [&palette](const Colour& c) {
        int best = 1, bestDistance = 1 << 30;
        for (int i = 1; i < 256; i++) {
            int d = 0;
            for (int k = 0; k < 3; k++)
                d += (palette[i][k] - c[k]) * (palette[i][k] - c[k]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    };

    Bytes out;
    putHeader(out, image, 8, 256);
    for (const Colour& c : palette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    // One byte per pixel, padded to a multiple of four: width 24 stays 24, width 30 becomes 32.
    int stride = (image.width + 3) & ~3;
    for (int y = image.height - 1; y >= 0; y--) {
        Bytes row(stride, 0);
        for (int x = 0; x < image.width; x++) {
            uint8_t p[4];
            image_rgba8(image, x, y, p);
            row[x] = p[3] >= 128 ? static_cast<uint8_t>(nearest({p[0], p[1], p[2]})) : 0;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    putMask(out, image);
    return out;
}

struct FileCloser {
    void operator()(FILE* f) const {
        fclose(f);
    }
};

int writeAll(const std::string& path, const Bytes& bytes) {
    // The file is closed on every return, including after a short write.
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "wb"));
    if (!file)
        return -1;
    if (fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return -1;
    return 0;
}

} // namespace

// A bitsPerPixel of 8 gives a palette block; any other value gives a 32-bit block. Each image
// pointer is read during the call only.
int ico_write(const std::string& path, const std::vector<IconImage>& images) {
    std::vector<Bytes> dibs;
    for (const IconImage& i : images)
        dibs.push_back(i.bitsPerPixel == 8 ? dib8(*i.image) : dib32(*i.image));
    Bytes out;
    put16(out, 0);
    put16(out, 1); // icon
    put16(out, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image, so with three
    // images the first block starts at 54.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); i++) {
        const Image& image = *images[i].image;
        // Each dimension has a single byte, and 0 stands for 256 or more.
        out.push_back(image.width >= 256 ? 0 : image.width);
        out.push_back(image.height >= 256 ? 0 : image.height);
        out.push_back(0); // colour count: 0 for 256 and more
        out.push_back(0);
        put16(out, 1);
        put16(out, images[i].bitsPerPixel);
        put32(out, static_cast<uint32_t>(dibs[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(dibs[i].size());
    }
    for (const Bytes& dib : dibs)
        out.insert(out.end(), dib.begin(), dib.end());
    return writeAll(path, out);
}

int ppm_write(const std::string& path, const Image& image) {
    std::string header =
        "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    Bytes out(header.begin(), header.end());
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            uint8_t p[4];
            image_rgba8(image, x, y, p);
            for (int k = 0; k < 3; k++)
                out.push_back(static_cast<uint8_t>((p[k] * p[3] + 255 * (255 - p[3])) / 255));
        }
    return writeAll(path, out);
}
