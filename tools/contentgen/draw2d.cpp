// The drawing toolkit: canvas compositing, signed-distance shapes, paints,
// masks, noise and the conversion to 24-bit images.
#include "draw2d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace contentgen {

// Shapes and paints are closures that map a point to a signed distance or a premultiplied colour;
// they capture copies of their inputs, so they can be nested freely and outlive their arguments.
// The fills visit each canvas pixel, turn the distance at its centre into a coverage and pass that
// on to Canvas::blend or Canvas::add, which drop pixels outside the canvas. A Mask holds the same
// coverage as a grid, to be dilated or shifted before painting. Colours stay premultiplied until
// packOver lays them over a background and rounds them to bytes.
static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Colour rgb(int r, int g, int b, float alpha) {
    return Colour{r / 255.0f * alpha, g / 255.0f * alpha, b / 255.0f * alpha, alpha};
}

// t is not clamped here; the gradients clamp it before they call.
Colour mix(const Colour& from, const Colour& to, float t) {
    return Colour{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                  from.a + (to.a - from.a) * t};
}

Colour scaled(const Colour& colour, float factor) {
    return Colour{colour.r * factor, colour.g * factor, colour.b * factor, colour.a * factor};
}

Colour shade(const Colour& colour, float factor) {
    // The cap at alpha keeps the colour validly premultiplied: red 0.4 at alpha 0.5 with factor 2
    // becomes 0.5, not 0.8.
    return Colour{std::min(colour.r * factor, colour.a), std::min(colour.g * factor, colour.a),
                  std::min(colour.b * factor, colour.a), colour.a};
}

Canvas::Canvas(int w, int h, Colour fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}

void Canvas::blend(int x, int y, const Colour& source, float coverage) {
    // at() does no bounds check, so this test has to come before it.
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
    Colour& d = at(x, y);
    const float k = coverage;
    const float keep = 1.0f - source.a * k;
    d.r = source.r * k + d.r * keep;
    d.g = source.g * k + d.g * keep;
    d.b = source.b * k + d.b * keep;
    d.a = source.a * k + d.a * keep;
}

void Canvas::add(int x, int y, const Colour& light, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
    Colour& d = at(x, y);
    d.r = std::min(1.0f, d.r + light.r * coverage);
    d.g = std::min(1.0f, d.g + light.g * coverage);
    d.b = std::min(1.0f, d.b + light.b * coverage);
    d.a = std::min(1.0f, d.a + light.a * coverage);
}

namespace shape {

Shape circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape box(float cx, float cy, float halfWidth, float halfHeight, float cornerRadius) {
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - (halfWidth - cornerRadius);
        const float qy = std::fabs(y - cy) - (halfHeight - cornerRadius);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // Outside, the hypot term measures to the rounded corner or side; inside it is zero and
        // the larger of qx and qy gives the nearest side. With half sizes 10 by 5 and corner
        // radius 2, a point 13 right of the centre has qx 5 and qy -3, so the result is 5 + 0 - 2
        // = 3.
        return outside + std::min(std::max(qx, qy), 0.0f) - cornerRadius;
    };
}

Shape capsule(float ax, float ay, float bx, float by, float radius) {
    return taperedCapsule(ax, ay, bx, by, radius, radius);
}

Shape taperedCapsule(float ax, float ay, float bx, float by, float ra, float rb) {
    return [=](float x, float y) {
        const float dx = bx - ax, dy = by - ay;
        const float length2 = dx * dx + dy * dy;
        // h is the point's projection on the axis, 0 at a and 1 at b. Clamping it makes the round
        // ends, and a zero-length axis falls back to a circle of radius ra.
        float h = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.0f;
        h = clamp01(h);
        return std::hypot(x - ax - dx * h, y - ay - dy * h) - (ra + (rb - ra) * h);
    };
}

Shape polygon(const std::vector<float>& xy) {
    return [xy](float x, float y) {
        const size_t n = xy.size() / 2;
        float best = 1e30f;
        float sign = 1.0f;
        // j trails i and starts at the last point, so the closing edge is included without
        // repeating the first point. An empty list skips the loop and stays far outside
        // everywhere.
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const float vix = xy[2 * i], viy = xy[2 * i + 1];
            const float vjx = xy[2 * j], vjy = xy[2 * j + 1];
            const float ex = vjx - vix, ey = vjy - viy;
            const float wx = x - vix, wy = y - viy;
            const float h = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            const float bx = wx - ex * h, by = wy - ey * h;
            best = std::min(best, bx * bx + by * by);
            // Crossing test of the even-odd rule.
            const bool c1 = y >= viy, c2 = y<vjy, c3 = ex * wy> ey * wx;
            // Each edge crossed flips the sign, whichever way the points wind. The comparison is
            // half-open in y, so a vertex shared by two edges is not counted twice.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(best);
    };
}

Shape leaf(float bx, float by, float length, float width, float angle) {
    // The leaf is the overlap of two circles of radius r centred c to either side of its axis.
    // Length 8 and width 4 give c = 48 / 16 = 3 and r = 5: both circles pass through the base, as
    // hypot(4, 3) = 5, and reach r - c = 2 from the axis. Width must be above zero.
    const float c = (length * length - width * width) / (4.0f * width);
    const float r = width / 2.0f + c;
    const float ca = std::cos(angle), sa = std::sin(angle);
    return [=](float x, float y) {
        // Into the leaf's own frame: base at the origin, tip at (length, 0).
        const float px = (x - bx) * ca + (y - by) * sa;
        const float py = -(x - bx) * sa + (y - by) * ca;
        const float d1 = std::hypot(px - length / 2, py - c) - r;
        const float d2 = std::hypot(px - length / 2, py + c) - r;
        return std::max(d1, d2);
    };
}

Shape unite(const Shape& a, const Shape& b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape intersect(const Shape& a, const Shape& b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Shape subtract(const Shape& a, const Shape& b) {
    // Negating b swaps its inside and outside, so this intersects a with everything that is not b.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape outline(const Shape& a, float halfWidth) {
    return [=](float x, float y) { return std::fabs(a(x, y)) - halfWidth; };
}

Shape grow(const Shape& a, float amount) {
    return [=](float x, float y) { return a(x, y) - amount; };
}

Shape moved(const Shape& a, float dx, float dy) {
    return [=](float x, float y) { return a(x - dx, y - dy); };
}

Shape rotated(const Shape& a, float cx, float cy, float angle) {
    const float ca = std::cos(angle), sa = std::sin(angle);
    return [=](float x, float y) {
        const float px = x - cx, py = y - cy;
        // The sample point is turned backwards, which turns the shape forwards, from the x axis
        // towards the y axis.
        return a(cx + px * ca + py * sa, cy - px * sa + py * ca);
    };
}

}  // namespace shape

namespace paint {

Paint solid(const Colour& colour) {
    return [colour](float, float) { return colour; };
}

Paint linear(float x0, float y0, const Colour& c0, float x1, float y1, const Colour& c1) {
    const float dx = x1 - x0, dy = y1 - y0;
    // The floor avoids a division by zero when both ends coincide; the paint is then c0
    // everywhere.
    const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
    return [=](float x, float y) { return mix(c0, c1, clamp01(((x - x0) * dx + (y - y0) * dy) / length2)); };
}

Paint radial(float cx, float cy, float radius, const Colour& inner, const Colour& outer) {
    return [=](float x, float y) { return mix(inner, outer, clamp01(std::hypot(x - cx, y - cy) / radius)); };
}

}  // namespace paint

static float coverageAt(const Shape& shape, int x, int y, float softness) {
    // With softness 1, a distance of -0.5 gives full coverage, 0 gives half and 0.5 none; softness
    // 4 spreads the same ramp from -2 to 2. Softness is a divisor and must be above zero.
    return clamp01(0.5f - shape(x + 0.5f, y + 0.5f) / softness);
}

void fill(Canvas& canvas, const Shape& shape, const Paint& paint, float softness) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const float k = coverageAt(shape, x, y, softness);
            if (k > 0) canvas.blend(x, y, paint(x + 0.5f, y + 0.5f), k);
        }
}

void fill(Canvas& canvas, const Shape& shape, const Colour& colour, float softness) {
    fill(canvas, shape, paint::solid(colour), softness);
}

void glow(Canvas& canvas, const Shape& shape, const Paint& paint, float softness) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const float k = coverageAt(shape, x, y, softness);
            if (k > 0) canvas.add(x, y, paint(x + 0.5f, y + 0.5f), k);
        }
}

Mask maskOf(const Shape& shape, int width, int height) {
    Mask mask(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask.at(x, y) = coverageAt(shape, x, y, 1.0f);
    return mask;
}

Mask dilated(const Mask& mask, float radius) {
    Mask out(mask.width, mask.height);
    // Weights reach zero at radius + 0.5, so this square holds every offset that counts. For
    // radius 1.5, offset (1, 1) weighs 2 - 1.41 = 0.59 and (2, 0) weighs nothing. The work per
    // pixel grows with the square of the radius.
    const int reach = int(std::ceil(radius)) + 1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float best = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const float weight = clamp01(radius + 0.5f - std::hypot(float(dx), float(dy)));
                    if (weight > 0) best = std::max(best, mask.sample(x + dx, y + dy) * weight);
                }
            out.at(x, y) = best;
        }
    return out;
}

void composite(Canvas& target, const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height; ++sy)
        for (int sx = 0; sx < source.width; ++sx) target.blend(x + sx, y + sy, source.at(sx, sy));
}

void fill(Canvas& canvas, const Mask& mask, const Paint& paint, int dx, int dy) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            // Subtracting the shift moves the mask right and down. The paint still gets canvas
            // coordinates, so a gradient does not move with the mask.
            const float k = mask.sample(x - dx, y - dy);
            if (k > 0) canvas.blend(x, y, paint(x + 0.5f, y + 0.5f), k);
        }
}

uint32_t hash32(uint32_t a, uint32_t b, uint32_t c) {
    // Unsigned arithmetic wraps the same way on every platform. Changing a constant or shift here
    // changes all the noise built on this hash.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

static float lattice(int x, int y, uint32_t seed) {
    // The shift keeps 24 bits, which a float holds exactly, so the result stays below 1.
    return float(hash32(uint32_t(x), uint32_t(y) ^ (seed * 0x27D4EB2Du), seed) >> 8) * (1.0f / 16777216.0f);
}

// The slope and curvature are zero at 0 and 1, so neighbouring noise cells join without visible
// creases.
static float smootherStep(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

static int wrap(int v, int period) {
    if (period <= 0) return v;
    // The remainder keeps the sign of v: -1 with period 4 gives -1 here, then 3.
    v %= period;
    return v < 0 ? v + period : v;
}

float valueNoise(float x, float y, uint32_t seed, int periodX, int periodY) {
    // Floor, not truncation, keeps cells continuous below zero: -0.3 lies in cell -1 at 0.7.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = smootherStep(x - fx), ty = smootherStep(y - fy);
    // Both corners wrap separately, so with period 4 the last cell, 3, blends towards lattice
    // column 0 and the tile closes.
    const int x0 = wrap(ix, periodX), x1 = wrap(ix + 1, periodX);
    const int y0 = wrap(iy, periodY), y1 = wrap(iy + 1, periodY);
    const float a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
    const float c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fractalNoise(float x, float y, int octaves, uint32_t seed, int periodX, int periodY, float gain) {
    float sum = 0, weight = 1, total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        // Each octave gets its own seed, so the layers do not repeat one lattice at different
        // scales.
        sum += weight * valueNoise(x, y, seed + uint32_t(octave) * 101u, periodX, periodY);
        total += weight;
        weight *= gain;
        x *= 2;
        y *= 2;
        // The periods double along with the coordinates, or the finer octaves would repeat inside
        // the tile; 0 stays 0, meaning no tiling.
        periodX *= 2;
        periodY *= 2;
    }
    // Dividing by the summed weights keeps the range: three octaves at gain 0.5 total 1.75. At
    // least one octave is needed.
    return sum / total;
}

// Clamping first keeps a channel from spilling into its neighbour when packed.
static uint32_t toByte(float v) { return uint32_t(std::lround(clamp01(v) * 255.0f)); }

static uint32_t packOver(const Colour& c, const Colour& background) {
    // The background counts as opaque; its own alpha is not read.
    const float keep = 1.0f - c.a;
    return 0xFF000000u | toByte(c.r + background.r * keep) << 16 | toByte(c.g + background.g * keep) << 8 |
           toByte(c.b + background.b * keep);
}

Image flatten(const Canvas& canvas, const Colour& background) {
    Image image(canvas.width, canvas.height);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) image.pixels[i] = packOver(canvas.pixels[i], background);
    return image;
}

Image flattenKeyed(const Canvas& canvas, const Colour& fringe) {
    Image image(canvas.width, canvas.height);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Colour& c = canvas.pixels[i];
        // Keying is all or nothing, so an edge pixel is either dropped or made opaque. At alpha
        // 0.6 it is kept, with 0.4 of the fringe mixed in.
        if (c.a < 0.5f) {
            image.pixels[i] = 0xFFFFFFFFu;
            continue;
        }
        uint32_t packed = packOver(c, fringe);
        // Pure white would be keyed away.
        if (packed == 0xFFFFFFFFu) packed = 0xFFFFFFFEu;
        image.pixels[i] = packed;
    }
    return image;
}

void writeImageOrThrow(const Image& image, const std::string& path, int jpegQuality) {
    bool written = false;
    try {
        written = writeImage(image, path, jpegQuality);
    } catch (const std::exception& failure) {
        // A folder that cannot be made: still name the file.
        throw std::runtime_error("cannot write " + path + ": " + failure.what());
    }
    // writeImage can also fail by returning false, so both kinds of failure end in the same
    // exception type.
    if (!written) throw std::runtime_error("cannot write " + path);
}

void makePicture(const std::string& path, const std::function<Image()>& paint, int jpegQuality) {
    Image image;
    try {
        image = paint();
    } catch (const std::exception& failure) {
        throw std::runtime_error("cannot write " + path + ": " + failure.what());
    }
    // This stays outside the try block because its errors already name the path.
    writeImageOrThrow(image, path, jpegQuality);
}

}  // namespace contentgen
