/*
 * Implements the painter as std::function closures: each shape or paint is built from smaller ones
 * and evaluated point by point, rather than stored as geometry. image_fillAt walks the pixels of
 * the target square and counts how many of a 5 × 5 grid of samples the shape holds. It then blends
 * the paint, sampled once at the pixel centre, over the premultiplied pixel by that coverage.
 * image_rgba8 converts the stored values back to straight 8-bit values. Nested combinators call
 * their inner shapes on every sample, so the cost grows with depth; erode makes up to 17 calls per
 * sample.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace {
// This is the sample count per axis, so each pixel takes 25 samples and coverage steps by 1/25.
const int Samples = 5;
const double Pi = 3.14159265358979323846;
} // namespace

Image image_create(int width, int height, Rgba fill) {
    Image image;
    image.width = width;
    image.height = height;
    // Pixels are stored premultiplied: a fill of (1, 0, 0, 0.5) is stored as (0.5, 0, 0, 0.5).
    Rgba pre{fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a};
    image.pixels.assign(static_cast<size_t>(width) * height, pre);
    return image;
}

void image_fillAt(Image& image, double left, double top, double scale, const Shape& shape,
                  const Paint& paint) {
    // The square is clipped to the image, and floor/ceil include pixels it covers only in part.
    // For example, left 2.5 with scale 16 gives x0 = 2 and x1 = 19.
    int x0 = std::max(0, static_cast<int>(std::floor(left)));
    int y0 = std::max(0, static_cast<int>(std::floor(top)));
    int x1 = std::min(image.width, static_cast<int>(std::ceil(left + scale)));
    int y1 = std::min(image.height, static_cast<int>(std::ceil(top + scale)));
    for (int py = y0; py < y1; py++)
        for (int px = x0; px < x1; px++) {
            int inside = 0;
            for (int j = 0; j < Samples; j++)
                for (int i = 0; i < Samples; i++) {
                    // The samples sit at 0.1, 0.3, 0.5, 0.7 and 0.9 of a pixel, mapped back to
                    // unit coordinates.
                    double u = (px + (i + 0.5) / Samples - left) / scale;
                    double v = (py + (j + 0.5) / Samples - top) / scale;
                    inside += shape(u, v) ? 1 : 0;
                }
            if (!inside)
                continue;
            double coverage = static_cast<double>(inside) / (Samples * Samples);
            Rgba c = paint((px + 0.5 - left) / scale, (py + 0.5 - top) / scale);
            // For example, coverage 10/25 = 0.4 with paint alpha 0.5 gives a = 0.2.
            double a = std::clamp(c.a, 0.0, 1.0) * coverage;
            Rgba& d = image.pixels[static_cast<size_t>(py) * image.width + px];
            // This is source-over in premultiplied form: the paint's straight colour is multiplied
            // by a here, while the destination is already premultiplied.
            d.r = c.r * a + d.r * (1 - a);
            d.g = c.g * a + d.g * (1 - a);
            d.b = c.b * a + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
}

void image_fill(Image& image, const Shape& shape, const Paint& paint) {
    // The scale is the width, so on an image taller than it is wide, rows from `width` down are
    // never reached.
    image_fillAt(image, 0, 0, image.width, shape, paint);
}

void image_rgba8(const Image& image, int x, int y, uint8_t out[4]) {
    const Rgba& p = image.pixels[static_cast<size_t>(y) * image.width + x];
    auto byte = [](double v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    // A fully transparent pixel comes out as four zero bytes, which also avoids dividing by zero
    // alpha below.
    if (p.a <= 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // Dividing by alpha un-premultiplies: a stored (0.5, 0, 0, 0.5) becomes 255, 0, 0, 128.
    out[0] = byte(p.r / p.a);
    out[1] = byte(p.g / p.a);
    out[2] = byte(p.b / p.a);
    out[3] = byte(p.a);
}

Rgba rgb(double r, double g, double b, double a) {
    return Rgba{r, g, b, a};
}

Paint solid(Rgba colour) {
    return [colour](double, double) { return colour; };
}

Paint linear(Point p0, Rgba c0, Point p1, Rgba c1) {
    return [=](double x, double y) {
        double dx = p1.x - p0.x, dy = p1.y - p0.y;
        // t is the point's projection onto p0→p1. For p0 (0, 0.1) and p1 (0, 0.92), y = 0.51 gives
        // t = 0.5.
        double t = ((x - p0.x) * dx + (y - p0.y) * dy) / (dx * dx + dy * dy);
        t = std::clamp(t, 0.0, 1.0);
        return Rgba{c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t,
                    c0.a + (c1.a - c0.a) * t};
    };
}

Paint radial(Point centre, double radius, Rgba inner, Rgba outer) {
    return [=](double x, double y) {
        // Past `radius`, t clamps to 1 and the colour stays at `outer`.
        double t = std::clamp(std::hypot(x - centre.x, y - centre.y) / radius, 0.0, 1.0);
        return Rgba{inner.r + (outer.r - inner.r) * t, inner.g + (outer.g - inner.g) * t,
                    inner.b + (outer.b - inner.b) * t, inner.a + (outer.a - inner.a) * t};
    };
}

Shape circle(Point c, double r) {
    return
        [=](double x, double y) { return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= r * r; };
}

Shape rect(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

Shape roundRect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1)
            return false;
        // The point is clamped into the rectangle shrunk by r, and the nearest such point must lie
        // within r. This turns each corner into a quarter circle and leaves the edges straight.
        double cx = std::clamp(x, x0 + r, x1 - r);
        double cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

Shape capsule(Point a, Point b, double r) {
    return [=](double x, double y) {
        double dx = b.x - a.x, dy = b.y - a.y;
        // Projecting onto the segment and clamping t to 0..1 finds the nearest segment point, so
        // both ends come out round.
        double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        double px = a.x + dx * t - x, py = a.y + dy * t - y;
        return px * px + py * py <= r * r;
    };
}

Shape polygon(std::vector<Point> pts) {
    return [pts = std::move(pts)](double x, double y) {
        int winding = 0;
        size_t n = pts.size();
        for (size_t i = 0; i < n; i++) {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % n];
            // The sign of this cross product tells which side of edge a→b the point lies on. An
            // upward crossing with the point on the positive side adds 1, and a downward crossing
            // on the negative side subtracts 1. Any non-zero total counts as inside, so
            // overlapping loops stay filled.
            double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            if (a.y <= y) {
                if (b.y > y && side > 0)
                    winding++;
            } else if (b.y <= y && side < 0) {
                winding--;
            }
        }
        return winding != 0;
    };
}

Shape unite(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) || b(x, y); };
}

Shape intersect(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && b(x, y); };
}

Shape subtract(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

Shape rotate(Shape shape, double degrees, Point c) {
    // Each test point is turned back by -degrees and checked against the untouched shape, which
    // turns the shape itself by +degrees.
    double s = std::sin(-degrees * Pi / 180), k = std::cos(-degrees * Pi / 180);
    return [=](double x, double y) {
        double dx = x - c.x, dy = y - c.y;
        return shape(c.x + dx * k - dy * s, c.y + dx * s + dy * k);
    };
}

Shape mirrorX(Shape shape) {
    // This reflects about x = 0.5.
    return [=](double x, double y) { return shape(1 - x, y); };
}

Shape erode(Shape shape, double d) {
    return [=](double x, double y) {
        if (!shape(x, y))
            return false;
        // The 16 directions are 22.5° apart. Parts narrower than about 2d disappear, and the gaps
        // between directions allow small errors on sharp corners.
        for (int i = 0; i < 16; i++) {
            double angle = i * Pi / 8;
            if (!shape(x + d * std::cos(angle), y + d * std::sin(angle)))
                return false;
        }
        return true;
    };
}

void bezier(std::vector<Point>& out, Point p0, Point p1, Point p2, Point p3) {
    const int steps = 24;
    // The loop starts at i = 1, so p0 is left out and chained curves do not repeat their join
    // points.
    for (int i = 1; i <= steps; i++) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back(
            {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}
