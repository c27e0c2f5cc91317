/*
 * Paints each icon picture from shapes given in unit coordinates, placed into the square that a
 * Place names. Y grows downward, so 0.96 lies near the bottom edge and 0.03 near the top. Most
 * pictures use `outlined` first: it fills the whole shape in the rim colour, then fills the shape
 * eroded by the rim width with the body paint, so only a thin edge band keeps the rim colour.
 * Sheens and details are painted afterwards over the same pixels. Curved outlines are built by
 * appending flattened Bézier segments to one point list, which is then closed as a polygon.
 */
#include "pictures.h"

#include <algorithm>

namespace {

void fill(Place at, const Shape& shape, const Paint& paint) {
    image_fillAt(*at.image, at.left, at.top, at.size, shape, paint);
}

// A dark rim one `width` wide, then the body painted inside it.
void outlined(Place at, const Shape& shape, double width, Rgba rim, const Paint& body) {
    fill(at, shape, solid(rim));
    fill(at, erode(shape, width), body);
}

// Rim width in unit coordinates: about one pixel, a little more on big images.
double rimWidth(Place at, double pixels = 1.1) {
    // For a 16-pixel icon, 1.1/16 ≈ 0.069, which is 1.1 pixels. From about 37 pixels up, 0.03
    // wins: at 48 pixels that is 1.44 pixels, so the rim thickens with the size.
    return std::max(pixels / at.size, 0.03);
}

// A soft white sheen over the upper part of a shape.
void gloss(Place at, const Shape& shape, double bottom, double strength) {
    // The wide rect keeps only the part above `bottom` and leaves x unconstrained. With bottom 0.5
    // and strength 0.45, the white's alpha falls from 0.45 at y=0 to 0.235 at y=0.25, then to 0.02
    // at the cut.
    fill(at, intersect(shape, rect(-1, -1, 2, bottom)),
         linear({0, 0}, rgb(1, 1, 1, strength), {0, bottom}, rgb(1, 1, 1, 0.02)));
}

Shape flameOuter() {
    // Each bezier call drops its first point, so the segments join without repeats. The last
    // segment ends on the start point, which leaves a zero-length closing edge that the winding
    // test never counts.
    std::vector<Point> p{{0.5, 0.96}};
    bezier(p, {0.5, 0.96}, {0.22, 0.96}, {0.1, 0.74}, {0.19, 0.53});
    bezier(p, {0.19, 0.53}, {0.25, 0.4}, {0.3, 0.42}, {0.34, 0.28});
    bezier(p, {0.34, 0.28}, {0.4, 0.36}, {0.4, 0.42}, {0.42, 0.46});
    bezier(p, {0.42, 0.46}, {0.48, 0.3}, {0.6, 0.2}, {0.56, 0.03});
    bezier(p, {0.56, 0.03}, {0.72, 0.18}, {0.9, 0.36}, {0.85, 0.62});
    bezier(p, {0.85, 0.62}, {0.83, 0.84}, {0.7, 0.96}, {0.5, 0.96});
    return polygon(p);
}

Shape flameInner() {
    // The core is painted with no rim over the outer flame, as a lighter centre.
    std::vector<Point> p{{0.5, 0.91}};
    bezier(p, {0.5, 0.91}, {0.34, 0.91}, {0.27, 0.78}, {0.34, 0.64});
    bezier(p, {0.34, 0.64}, {0.4, 0.54}, {0.5, 0.5}, {0.54, 0.4});
    bezier(p, {0.54, 0.4}, {0.64, 0.52}, {0.72, 0.62}, {0.69, 0.74});
    bezier(p, {0.69, 0.74}, {0.67, 0.86}, {0.6, 0.91}, {0.5, 0.91});
    return polygon(p);
}

void floppy(Place at, Rgba light, Rgba dark, Rgba rim) {
    // The cut from (0.82, 0.1) to (0.92, 0.2) bevels the top-right corner.
    Shape body = polygon({{0.08, 0.1}, {0.82, 0.1}, {0.92, 0.2}, {0.92, 0.92}, {0.08, 0.92}});
    outlined(at, body, rimWidth(at), rim, linear({0, 0.1}, light, {0, 0.92}, dark));
    // Metal shutter with its window.
    Shape shutter = rect(0.26, 0.1, 0.72, 0.4);
    // The shutter's rim is thinner than the body's: 0.8 pixels instead of 1.1 pixels.
    outlined(at, shutter, rimWidth(at, 0.8), rgb(0.35, 0.37, 0.42),
             linear({0.26, 0}, rgb(0.93, 0.94, 0.96), {0.72, 0}, rgb(0.66, 0.68, 0.72)));
    // The dark slot is the shutter's window and is painted after the shutter so it sits on top.
    fill(at, rect(0.54, 0.15, 0.64, 0.34), solid(rgb(0.25, 0.27, 0.32)));
    // Paper label with ruled lines.
    Shape label = roundRect(0.18, 0.5, 0.82, 0.92, 0.04);
    fill(at, label, linear({0, 0.5}, rgb(1, 1, 1), {0, 0.92}, rgb(0.9, 0.91, 0.93)));
    // The ruled lines appear only from 20 pixels up. Their thickness is max(0.035, 0.9/size): at
    // 20 pixels that gives 0.045 (0.9 pixels), and at 48 pixels it gives 0.035 (1.68 pixels).
    if (at.size >= 20)
        for (double y : {0.62, 0.72, 0.82})
            fill(at, rect(0.26, y, 0.74, y + std::max(0.035, 0.9 / at.size)),
                 solid(rgb(0.55, 0.65, 0.85)));
}

} // namespace

void pic_flame(Place at) {
    Shape outer = flameOuter();
    // The body gradient runs from orange at the bottom (y 0.95) to yellow near the tip (y 0.1).
    outlined(at, outer, rimWidth(at), rgb(0.62, 0.22, 0.0),
             linear({0, 0.95}, rgb(0.93, 0.33, 0.02), {0, 0.1}, rgb(1.0, 0.78, 0.12)));
    fill(at, flameInner(), linear({0, 0.9}, rgb(1.0, 0.97, 0.7), {0, 0.42}, rgb(1.0, 0.84, 0.25)));
}

void pic_arrowRight(Place at) {
    Shape arrow = polygon({{0.08, 0.37},
                           {0.48, 0.37},
                           {0.48, 0.13},
                           {0.93, 0.5},
                           {0.48, 0.87},
                           {0.48, 0.63},
                           {0.08, 0.63}});
    outlined(at, arrow, rimWidth(at), rgb(0.04, 0.18, 0.5),
             linear({0, 0.15}, rgb(0.5, 0.75, 1.0), {0, 0.85}, rgb(0.08, 0.33, 0.85)));
    // The sheen is clipped to the eroded arrow, so it never covers the rim.
    gloss(at, erode(arrow, rimWidth(at)), 0.5, 0.45);
}

void pic_arrowLeft(Place at) {
    // The right arrow mirrored, painted straight so the light still comes from above.
    Shape arrow = mirrorX(polygon({{0.08, 0.37},
                                   {0.48, 0.37},
                                   {0.48, 0.13},
                                   {0.93, 0.5},
                                   {0.48, 0.87},
                                   {0.48, 0.63},
                                   {0.08, 0.63}}));
    outlined(at, arrow, rimWidth(at), rgb(0.04, 0.18, 0.5),
             linear({0, 0.15}, rgb(0.5, 0.75, 1.0), {0, 0.85}, rgb(0.08, 0.33, 0.85)));
    gloss(at, erode(arrow, rimWidth(at)), 0.5, 0.45);
}

void pic_pencil(Place at) {
    // Drawn lying along x with the point on the left, then turned to point down-left.
    const double turn = -45;
    const Point centre{0.5, 0.5};
    // The same turn is applied to each part, so the part masks line up with the turned whole.
    auto turned = [&](Shape s) { return rotate(s, turn, centre); };
    Shape wood = polygon({{0.04, 0.5}, {0.27, 0.39}, {0.27, 0.61}});
    Shape lead = polygon({{0.04, 0.5}, {0.12, 0.462}, {0.12, 0.538}});
    Shape body = rect(0.27, 0.39, 0.73, 0.61);
    Shape ferrule = rect(0.73, 0.39, 0.82, 0.61);
    Shape eraser = roundRect(0.78, 0.39, 0.96, 0.61, 0.07);
    Shape whole = turned(unite(unite(wood, body), unite(ferrule, eraser)));
    // The whole outline is filled in the rim colour first. Each part is then painted only where it
    // meets the eroded whole, so a rim shows around the outer edge but not between parts.
    fill(at, whole, solid(rgb(0.3, 0.18, 0.08)));
    Shape inner = erode(whole, rimWidth(at));

    fill(at, intersect(inner, turned(wood)), solid(rgb(0.97, 0.84, 0.62)));
    // The lead is painted after the wood so it covers the wood's tip.
    fill(at, intersect(inner, turned(lead)), solid(rgb(0.22, 0.22, 0.25)));
    // Three faces of the hexagonal body, light to dark.
    fill(at, intersect(inner, turned(rect(0.27, 0.39, 0.73, 0.465))), solid(rgb(1.0, 0.88, 0.35)));
    fill(at, intersect(inner, turned(rect(0.27, 0.465, 0.73, 0.535))),
         solid(rgb(0.98, 0.72, 0.08)));
    fill(at, intersect(inner, turned(rect(0.27, 0.535, 0.73, 0.61))), solid(rgb(0.86, 0.52, 0.04)));
    fill(at, intersect(inner, turned(ferrule)),
         linear({0.3, 0.3}, rgb(0.92, 0.93, 0.95), {0.7, 0.7}, rgb(0.55, 0.57, 0.62)));
    // This narrow band inside the ferrule is painted darker as a groove.
    fill(at, intersect(inner, turned(rect(0.775, 0.39, 0.785, 0.61))),
         solid(rgb(0.45, 0.47, 0.52)));
    // The eraser's end that lies under the ferrule (x up to 0.82) is cut away, so the ferrule
    // stays visible there.
    fill(at, intersect(inner, turned(subtract(eraser, rect(0, 0, 0.82, 1)))),
         solid(rgb(0.95, 0.52, 0.58)));
}

void pic_floppy(Place at) {
    floppy(at, rgb(0.36, 0.39, 0.46), rgb(0.15, 0.17, 0.22), rgb(0.05, 0.06, 0.08));
}

void pic_floppyBlue(Place at) {
    floppy(at, rgb(0.35, 0.6, 1.0), rgb(0.1, 0.32, 0.78), rgb(0.03, 0.14, 0.42));
}

void pic_spanner(Place at) {
    // Lying along x with the open jaw on the left, then turned so the jaw is top-left.
    Shape head = subtract(circle({0.24, 0.5}, 0.2), rect(0.0, 0.42, 0.27, 0.58));
    Shape handle = capsule({0.3, 0.5}, {0.86, 0.5}, 0.085);
    Shape hole = circle({0.86, 0.5}, 0.035);
    // The hole is subtracted after the union, so it cuts through the handle's end. A turn of +45
    // is clockwise on screen.
    Shape spanner = rotate(subtract(unite(head, handle), hole), 45, {0.5, 0.5});
    outlined(at, spanner, rimWidth(at), rgb(0.2, 0.22, 0.26),
             linear({0.2, 0.2}, rgb(0.93, 0.94, 0.96), {0.8, 0.8}, rgb(0.5, 0.53, 0.58)));
}

void pic_cross(Place at) {
    // Two crossing diagonal capsules of radius 0.13 form the X.
    Shape cross =
        unite(capsule({0.22, 0.22}, {0.78, 0.78}, 0.13), capsule({0.78, 0.22}, {0.22, 0.78}, 0.13));
    outlined(at, cross, rimWidth(at), rgb(0.62, 0.24, 0.0),
             linear({0, 0.1}, rgb(1.0, 0.72, 0.3), {0, 0.9}, rgb(0.95, 0.42, 0.0)));
    gloss(at, erode(cross, rimWidth(at)), 0.45, 0.35);
}

void pic_info(Place at) {
    Shape disc = circle({0.5, 0.5}, 0.46);
    // The radial centre sits up and to the left of the disc's centre, so the lightest point is
    // off-centre.
    outlined(at, disc, rimWidth(at), rgb(0.04, 0.22, 0.56),
             radial({0.38, 0.3}, 0.62, rgb(0.5, 0.76, 1.0), rgb(0.08, 0.36, 0.82)));
    gloss(at, erode(disc, rimWidth(at)), 0.45, 0.3);
    Rgba white = rgb(1, 1, 1);
    // The dot, the stem and two bars form a white "i". The left bar makes the top serif and the
    // wide bar makes the base.
    fill(at, circle({0.5, 0.27}, 0.075), solid(white));
    fill(at, roundRect(0.43, 0.4, 0.57, 0.78, 0.03), solid(white));
    fill(at, roundRect(0.36, 0.4, 0.57, 0.47, 0.02), solid(white));
    fill(at, roundRect(0.36, 0.71, 0.64, 0.78, 0.02), solid(white));
}

void pic_lightning(Place at) {
    Shape bolt = polygon({{0.6, 0.02},
                          {0.18, 0.56},
                          {0.46, 0.56},
                          {0.34, 0.98},
                          {0.84, 0.4},
                          {0.55, 0.4},
                          {0.7, 0.02}});
    outlined(at, bolt, rimWidth(at), rgb(0.7, 0.35, 0.0),
             linear({0, 0}, rgb(1.0, 0.92, 0.35), {0, 1}, rgb(1.0, 0.66, 0.05)));
}

void pic_phone(Place at) {
    Shape body = roundRect(0.26, 0.02, 0.74, 0.98, 0.1);
    outlined(at, body, rimWidth(at), rgb(0.1, 0.1, 0.12),
             linear({0.26, 0}, rgb(0.5, 0.52, 0.58), {0.74, 0}, rgb(0.25, 0.27, 0.32)));
    fill(at, rect(0.34, 0.12, 0.66, 0.46),
         linear({0, 0.12}, rgb(0.7, 0.92, 0.85), {0, 0.46}, rgb(0.35, 0.7, 0.6)));
    // The keypad is a 3 × 3 grid of dots at x 0.38, 0.50, 0.62 and y 0.58, 0.70, 0.82.
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            fill(at, circle({0.38 + col * 0.12, 0.58 + row * 0.12}, 0.04),
                 solid(rgb(0.88, 0.9, 0.94)));
}

void pic_button(Place at) {
    Shape face = roundRect(0.04, 0.22, 0.96, 0.78, 0.16);
    outlined(at, face, rimWidth(at), rgb(0.2, 0.35, 0.6),
             linear({0, 0.22}, rgb(0.98, 0.99, 1.0), {0, 0.78}, rgb(0.72, 0.8, 0.92)));
    // The capsule draws a short bar across the face in the rim colour.
    fill(at, capsule({0.3, 0.5}, {0.7, 0.5}, 0.05), solid(rgb(0.2, 0.35, 0.6)));
}
