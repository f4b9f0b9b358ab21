// The drawing toolkit behind every generated picture: a float canvas with
// premultiplied colours, shapes described by signed distances (so every edge
// is antialiased the same way), gradients, tileable noise, coverage
// masks, and the two ways of turning a canvas into an Image (over a colour,
// or on the pure white that the game colour-keys away).
#pragma once

#include "contentgen.h"

#include <functional>
#include <vector>

namespace contentgen {

// Premultiplied colour, each channel 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// A straight 0..255 colour with an opacity, premultiplied.
Colour rgb(int r, int g, int b, float alpha = 1.0f);
Colour mix(const Colour& from, const Colour& to, float t);
Colour scaled(const Colour& colour, float factor);  // fades a colour (and its alpha)
// Straight-colour brightness change that keeps the alpha.
Colour shade(const Colour& colour, float factor);

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Canvas(int w, int h, Colour fill = Colour{});
    Colour& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Colour& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // Source-over at one pixel; coverage scales the source. Ignores pixels outside.
    void blend(int x, int y, const Colour& source, float coverage = 1.0f);
    // Adds light (for glows and stars), clamped at 1.
    void add(int x, int y, const Colour& light, float coverage = 1.0f);
};

// Signed distance in pixels from a point to a shape, negative inside.
using Shape = std::function<float(float x, float y)>;
// Colour of a fill at a point.
using Paint = std::function<Colour(float x, float y)>;

namespace shape {
Shape circle(float cx, float cy, float radius);
// A box centred on (cx, cy) with half sizes and rounded corners.
Shape box(float cx, float cy, float halfWidth, float halfHeight, float cornerRadius = 0);
// A thick line with round ends.
Shape capsule(float ax, float ay, float bx, float by, float radius);
// A thick line whose radius goes from ra at a to rb at b.
Shape taperedCapsule(float ax, float ay, float bx, float by, float ra, float rb);
Shape polygon(const std::vector<float>& xyPairs);
// A pointed leaf (two circle arcs) from its base (bx, by) along an angle in radians.
Shape leaf(float bx, float by, float length, float width, float angle);
Shape unite(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape outline(const Shape& a, float halfWidth);
Shape grow(const Shape& a, float amount);
Shape moved(const Shape& a, float dx, float dy);
// Turns a shape about (cx, cy) by an angle in radians.
Shape rotated(const Shape& a, float cx, float cy, float angle);
}  // namespace shape

namespace paint {
Paint solid(const Colour& colour);
Paint linear(float x0, float y0, const Colour& c0, float x1, float y1, const Colour& c1);
Paint radial(float cx, float cy, float radius, const Colour& inner, const Colour& outer);
}  // namespace paint

// Fills a shape; softness widens the antialiased edge (in pixels).
void fill(Canvas& canvas, const Shape& shape, const Paint& paint, float softness = 1.0f);
void fill(Canvas& canvas, const Shape& shape, const Colour& colour, float softness = 1.0f);
// Adds light inside a shape (for glows).
void glow(Canvas& canvas, const Shape& shape, const Paint& paint, float softness);

// A coverage grid, 0..1, used for text and for effects built from a shape.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    Mask(int w, int h) : width(w), height(h), values(size_t(w) * h, 0.0f) {}
    float& at(int x, int y) { return values[size_t(y) * width + x]; }
    float at(int x, int y) const { return values[size_t(y) * width + x]; }
    float sample(int x, int y) const { return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : at(x, y); }
};

// Coverage of a shape, as fill would draw it.
Mask maskOf(const Shape& shape, int width, int height);
// Grows the mask by a radius (for outlines around text).
Mask dilated(const Mask& mask, float radius);
// Paints through a mask, the mask shifted by (dx, dy).
void fill(Canvas& canvas, const Mask& mask, const Paint& paint, int dx = 0, int dy = 0);

// Draws one canvas over another with its top-left corner at (x, y).
void composite(Canvas& target, const Canvas& source, int x, int y);

// Smooth value noise in [0, 1]. A period above 0 makes it tile with that
// period (in lattice cells) along that axis.
float valueNoise(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0);
// Sums of octaves, each at twice the frequency and `gain` times the weight,
// normalised to [0, 1].
float fractalNoise(float x, float y, int octaves, uint32_t seed, int periodX = 0, int periodY = 0, float gain = 0.5f);
// A fixed hash of integers, for scattering things deterministically.
uint32_t hash32(uint32_t a, uint32_t b = 0, uint32_t c = 0);

// The canvas over an opaque background colour.
Image flatten(const Canvas& canvas, const Colour& background);
// The canvas for a colour-keyed picture: pixels under half covered become
// pure white (the key), the rest are composed over `fringe` so no light halo
// survives the keying, and no kept pixel is pure white.
Image flattenKeyed(const Canvas& canvas, const Colour& fringe);

// Writes an image or throws std::runtime_error naming the file.
void writeImageOrThrow(const Image& image, const std::string& path, int jpegQuality = 90);
// Paints and writes one picture; whatever goes wrong (a font that cannot be
// read, a folder that cannot be made) is reported naming that picture.
void makePicture(const std::string& path, const std::function<Image()>& paint, int jpegQuality = 90);

}  // namespace contentgen
