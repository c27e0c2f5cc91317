// Draws the program's icons and the pictures of the About bitmap.
// Usage: draw_images RESOURCES_DIR ABOUT_BASE.ppm
// The icons go to RESOURCES_DIR/icons; the About base (white ground, pictures, no text)
// goes to the given file, where make-images.sh adds the text and reduces it to 256 colours.
#include <cstdio>
#include <string>
#include <vector>

#include "image_files.h"
#include "pictures.h"

namespace {

using Picture = void (*)(Place);

Image drawIcon(Picture picture, int size) {
    Image image = image_create(size, size, rgb(0, 0, 0, 0));
    picture(Place{&image, 0, 0, static_cast<double>(size)});
    return image;
}

struct IconFile {
    const char* name;
    Picture picture;
    std::vector<int> sizes;
    bool withPalette; // also an 8-bit image of each size, for systems without alpha
};

int writeIcon(const std::string& folder, const IconFile& file) {
    std::vector<Image> images;
    images.reserve(file.sizes.size());
    for (int size : file.sizes)
        images.push_back(drawIcon(file.picture, size));
    std::vector<IconImage> entries;
    for (const Image& image : images) {
        if (file.withPalette)
            entries.push_back({&image, 8});
        entries.push_back({&image, 32});
    }
    std::string path = folder + "/" + file.name;
    if (ico_write(path, entries) != 0) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return -1;
    }
    return 0;
}

// Layout shared with make-images.sh, which writes the text beside these pictures.
const int CreditTop = 134;
const int CreditStep = 30;
const int CreditPicture = 22;

Image drawAboutBase() {
    Image image = image_create(290, 265, rgb(1, 1, 1));
    pic_flame(Place{&image, 16, 14, 52});
    // A golden rule under the name.
    image_fill(
        image, rect(18.0 / 290, 88.0 / 290, 272.0 / 290, 90.5 / 290),
        linear({18.0 / 290, 0}, rgb(0.93, 0.4, 0.03), {272.0 / 290, 0}, rgb(1.0, 0.8, 0.2, 0.2)));
    Picture credits[] = {pic_lightning, pic_floppy, pic_phone, pic_button};
    for (int i = 0; i < 4; i++)
        credits[i](Place{&image, 20, static_cast<double>(CreditTop + i * CreditStep),
                         static_cast<double>(CreditPicture)});
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: draw_images RESOURCES_DIR ABOUT_BASE.ppm\n");
        return 2;
    }
    std::string icons = std::string(argv[1]) + "/icons";
    const IconFile files[] = {
        {"flame.ico", pic_flame, {16, 24, 32, 48}, false},
        {"arrow_right.ico", pic_arrowRight, {24}, true},
        {"arrow_left.ico", pic_arrowLeft, {24}, true},
        {"pencil.ico", pic_pencil, {32}, false},
        // The hot disk is the normal one, pixel for pixel.
        {"floppy.ico", pic_floppy, {32}, false},
        {"floppy_hot.ico", pic_floppy, {32}, false},
        {"spanner.ico", pic_spanner, {24}, false},
        {"cross.ico", pic_cross, {24}, true},
        {"floppy_blue.ico", pic_floppyBlue, {24}, true},
        {"info.ico", pic_info, {24}, false},
    };
    for (const IconFile& file : files)
        if (writeIcon(icons, file) != 0)
            return 1;
    if (ppm_write(argv[2], drawAboutBase()) != 0) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
