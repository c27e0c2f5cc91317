// A tiny anti-aliased painter: shapes are inside-tests in unit coordinates (0..1 across
// the image), paints give a colour per point, and every pixel is supersampled.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

struct Point {
    double x, y;
};

using Shape = std::function<bool(double x, double y)>;
using Paint = std::function<Rgba(double x, double y)>;

// Premultiplied colour, row by row from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
};

Image image_create(int width, int height, Rgba fill);
// Composites `paint` over the image where `shape` holds, with coverage from 5 x 5 samples.
// The unit square maps to a square of `scale` pixels placed at (left, top).
void image_fill(Image& image, const Shape& shape, const Paint& paint);
void image_fillAt(Image& image, double left, double top, double scale, const Shape& shape,
                  const Paint& paint);
// Straight (not premultiplied) 8-bit RGBA of a pixel.
void image_rgba8(const Image& image, int x, int y, uint8_t out[4]);

Rgba rgb(double r, double g, double b, double a = 1);
Paint solid(Rgba colour);
// Colour runs from c0 at p0 to c1 at p1 along the line between them, flat beyond.
Paint linear(Point p0, Rgba c0, Point p1, Rgba c1);
Paint radial(Point centre, double radius, Rgba inner, Rgba outer);

Shape circle(Point centre, double radius);
Shape rect(double x0, double y0, double x1, double y1);
Shape roundRect(double x0, double y0, double x1, double y1, double radius);
Shape capsule(Point a, Point b, double radius);
// Non-zero winding.
Shape polygon(std::vector<Point> points);
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
// The shape turned by `degrees` (clockwise on screen) about `centre`.
Shape rotate(Shape shape, double degrees, Point centre);
Shape mirrorX(Shape shape);
// Points that stay inside when moved by `distance` in any of 16 directions.
Shape erode(Shape shape, double distance);

// Flattened cubic curve from p0 to p3, appended without its first point.
void bezier(std::vector<Point>& out, Point p0, Point p1, Point p2, Point p3);
