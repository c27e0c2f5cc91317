// The pictures of the program's icons and of the About bitmap. Each paints into the
// square of `size` pixels at (left, top) of an image.
#pragma once
#include "raster.h"

struct Place {
    Image* image;
    double left, top, size;
};

void pic_flame(Place at);
void pic_arrowRight(Place at);
void pic_arrowLeft(Place at);
void pic_pencil(Place at);
void pic_floppy(Place at);
void pic_floppyBlue(Place at);
void pic_spanner(Place at);
void pic_cross(Place at);
void pic_info(Place at);
void pic_lightning(Place at);
void pic_phone(Place at);
void pic_button(Place at);
