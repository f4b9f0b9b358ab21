// Paints the mesh textures: tileable value noise and cell patterns, mixed
// into grass, earth, rock, wood, cobbles, sand, honeycomb and brick, plus the
// colour palette of the models. Everything is seeded, so runs repeat exactly.
#include "meshtextures.h"

#include "meshbuild.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace contentgen::meshkit {

namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb operator*(const Rgb& c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Rgb operator+(const Rgb& a, const Rgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb lerp(const Rgb& a, const Rgb& b, float t) { return a * (1 - t) + b * t; }
Rgb rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

uint32_t pack(const Rgb& c) {
    auto channel = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}
Rgb unpack(uint32_t p) { return {((p >> 16) & 255) / 255.0f, ((p >> 8) & 255) / 255.0f, (p & 255) / 255.0f}; }

float smooth(float t) { return t * t * (3 - 2 * t); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float hashUnit(int x, int y, uint32_t seed) { return (hash(x, y, seed) & 0xFFFFFF) / 16777216.0f; }

// Value noise on a lattice of `cells` x `cells` that wraps, so the texture tiles.
float valueNoise(float u, float v, int cells, uint32_t seed) {
    float x = u * cells, y = v * cells;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = smooth(x - x0), fy = smooth(y - y0);
    auto at = [&](int i, int j) {
        return hashUnit(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
    };
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Several octaves of wrapping noise, 0..1.
float fractal(float u, float v, int cells, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(u, v, cells << o, seed + uint32_t(o) * 101u) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

// Distances to the nearest and second nearest of a wrapping grid of jittered
// points (in cell units), and the nearest point's id.
struct Cell {
    float nearest = 9, second = 9;
    uint32_t id = 0;
};
Cell cells(float u, float v, int count, uint32_t seed) {
    Cell out;
    float x = u * count, y = v * count;
    int cx = int(std::floor(x)), cy = int(std::floor(y));
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            int gx = cx + i, gy = cy + j;
            int wx = ((gx % count) + count) % count, wy = ((gy % count) + count) % count;
            float px = gx + 0.15f + 0.7f * hashUnit(wx, wy, seed);
            float py = gy + 0.15f + 0.7f * hashUnit(wx, wy, seed + 7);
            float d = std::hypot(x - px, y - py);
            if (d < out.nearest) {
                out.second = out.nearest;
                out.nearest = d;
                out.id = hash(wx, wy, seed + 13);
            } else if (d < out.second) {
                out.second = d;
            }
        }
    return out;
}

Image paint(int w, int h, const std::function<Rgb(float u, float v)>& colourAt) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.at(x, y) = pack(colourAt((x + 0.5f) / w, (y + 0.5f) / h));
    return img;
}

// The shaded twin of a side texture: darker and a little cooler, as if the
// face were turned away from the sun.
Image shaded(const Image& source, float factor) {
    Image out = source;
    for (uint32_t& p : out.pixels) {
        Rgb c = unpack(p) * factor;
        c.b += (1 - factor) * 0.08f;
        c.r -= (1 - factor) * 0.02f;
        p = pack(c);
    }
    return out;
}

Rgb grassColour(float u, float v, uint32_t seed) {
    float broad = fractal(u, v, 4, 3, seed);
    float fine = fractal(u, v, 32, 2, seed + 50);
    Rgb base = lerp(rgb(78, 150, 52), rgb(128, 186, 70), broad);
    base = lerp(base, rgb(54, 112, 40), clamp01((0.45f - fine) * 2.5f));
    // Blades: short bright streaks.
    float streak = valueNoise(u * 1.0f, v * 4.0f, 64, seed + 90);
    if (streak > 0.78f) base = lerp(base, rgb(170, 214, 96), (streak - 0.78f) * 3.5f);
    return base;
}

Image grassTop() {
    Image img = paint(256, 256, [](float u, float v) { return grassColour(u, v, 11); });
    // Small flowers scattered on a wrapping grid.
    for (int i = 0; i < 26; ++i) {
        int cx = int(hashUnit(i, 1, 77) * 256), cy = int(hashUnit(i, 2, 77) * 256);
        Rgb petal = (i % 3 == 0) ? rgb(250, 250, 235) : (i % 3 == 1) ? rgb(255, 214, 64) : rgb(240, 140, 180);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if (dx * dx + dy * dy > 5) continue;
                int x = (cx + dx + 256) % 256, y = (cy + dy + 256) % 256;
                img.at(x, y) = pack(dx == 0 && dy == 0 ? rgb(230, 150, 30) : petal);
            }
    }
    return img;
}

Rgb earthColour(float u, float v, uint32_t seed) {
    float n = fractal(u, v, 4, 4, seed);
    Rgb c = lerp(rgb(104, 70, 44), rgb(150, 106, 66), n);
    Cell pebble = cells(u, v, 10, seed + 3);
    if (pebble.nearest < 0.22f) {
        float t = 1 - pebble.nearest / 0.22f;
        Rgb stone = lerp(rgb(120, 112, 100), rgb(170, 160, 140), hashUnit(int(pebble.id & 1023), 0, seed));
        c = lerp(c, stone * (0.8f + 0.3f * t), clamp01(t * 3));
    }
    return c;
}

// Side of a grassy block: a ragged fringe of grass hanging over earth.
Image grassEdge() {
    return paint(128, 128, [](float u, float v) {
        float fringe = 0.16f + 0.10f * valueNoise(u, 0, 8, 21) + 0.08f * valueNoise(u, 0, 64, 22);
        if (v < fringe) {
            Rgb g = grassColour(u, v, 11);
            return g * (1.0f - 0.35f * v / fringe);
        }
        Rgb e = earthColour(u, v, 31);
        float shadow = clamp01(1 - (v - fringe) / 0.12f);
        return e * (1 - 0.45f * shadow);
    });
}

Rgb rockColour(float u, float v, uint32_t seed) {
    // Layered stone: horizontal strata warped by noise, with cracks.
    float warp = fractal(u, v, 4, 3, seed) * 0.25f;
    float strata = std::sin((v + warp) * 2 * 3.14159265f * 5) * 0.5f + 0.5f;
    float n = fractal(u, v, 8, 3, seed + 5);
    Rgb c = lerp(rgb(112, 104, 96), rgb(164, 154, 138), 0.55f * strata + 0.45f * n);
    Cell crack = cells(u, v, 5, seed + 9);
    float edge = crack.second - crack.nearest;
    if (edge < 0.06f) c = c * (0.55f + 0.45f * edge / 0.06f);
    return c;
}

Image rock() {
    return paint(128, 128, [](float u, float v) { return rockColour(u, v, 41); });
}

Image underside() {
    return paint(128, 128, [](float u, float v) {
        Rgb c = rockColour(u, v, 43) * 0.55f;
        // Hanging roots.
        float root = valueNoise(u, v * 0.25f, 16, 44);
        if (root > 0.72f) c = lerp(c, rgb(80, 56, 36), (root - 0.72f) * 3);
        return c;
    });
}

Rgb woodGrain(float u, float v, uint32_t seed) {
    float grain = fractal(u * 0.25f, v * 2.0f, 8, 3, seed);
    float rings = std::sin((v * 6 + grain * 3) * 6.2831853f) * 0.5f + 0.5f;
    return lerp(rgb(132, 88, 50), rgb(186, 134, 82), 0.6f * grain + 0.4f * rings);
}

// Bridge boards running along V, with dark gaps and nail heads.
Image planks() {
    return paint(128, 128, [](float u, float v) {
        const int boards = 4;
        float x = u * boards;
        int board = int(x);
        float f = x - board;
        float shift = hashUnit(board, 0, 51);
        Rgb c = woodGrain(u, v + shift, 52 + uint32_t(board));
        c = c * (0.88f + 0.2f * hashUnit(board, 1, 53));
        if (f < 0.05f || f > 0.95f) c = c * 0.35f;
        float seam = std::fmod(v + shift, 1.0f);
        if (seam < 0.015f) c = c * 0.45f;
        for (float nv : {0.2f, 0.7f})
            for (float nu : {0.15f, 0.85f})
                if (std::hypot((f - nu) * 32, (std::fmod(v + shift, 1.0f) - nv) * 128) < 2.0f) c = rgb(70, 66, 62);
        return c;
    });
}

// Beams for the sides of bridges and posts: grain along U.
Image beam() {
    return paint(128, 128, [](float u, float v) {
        Rgb c = woodGrain(v, u, 61);
        float band = std::fmod(v * 2, 1.0f);
        if (band < 0.04f) c = c * 0.4f;
        return c;
    });
}

Image cobbles() {
    return paint(256, 256, [](float u, float v) {
        Cell c = cells(u, v, 8, 71);
        float edge = c.second - c.nearest;
        float tone = hashUnit(int(c.id & 4095), 3, 72);
        Rgb stone = lerp(rgb(150, 140, 124), rgb(200, 190, 168), tone);
        stone = stone * (0.85f + 0.25f * fractal(u, v, 16, 2, 73));
        // Rounded tops: lighter in the middle of each stone.
        stone = stone * (0.8f + 0.3f * clamp01(edge * 3));
        if (edge < 0.07f) return lerp(rgb(70, 64, 52), stone, edge / 0.07f * 0.6f);
        return stone;
    });
}

Image sand() {
    return paint(128, 128, [](float u, float v) {
        float n = fractal(u, v, 8, 4, 81);
        float ripple = std::sin((v + 0.08f * fractal(u, v, 4, 2, 82)) * 6.2831853f * 6) * 0.5f + 0.5f;
        Rgb c = lerp(rgb(206, 180, 128), rgb(236, 214, 160), 0.6f * n + 0.4f * ripple);
        if (hashUnit(int(u * 128), int(v * 128), 83) > 0.97f) c = c * 0.8f;
        return c;
    });
}

// Amber honeycomb tiles: a wrapping lattice of hexagonal cells, four
// across and four rows down, every other row shifted by half a cell.
Image honeycomb() {
    return paint(128, 128, [](float u, float v) {
        const float spacing = 32;
        float px = u * 128, py = v * 128;
        float bestD = 1e9f, secondD = 1e9f;
        int bestId = 0;
        for (int row = -1; row <= 4; ++row)
            for (int col = -1; col <= 4; ++col) {
                float cx = (col + ((row & 1) ? 0.5f : 0.0f)) * spacing, cy = row * spacing;
                float d = std::hypot(px - cx, py - cy);
                int id = ((row % 4 + 4) % 4) * 4 + ((col % 4 + 4) % 4);
                if (d < bestD) {
                    secondD = bestD;
                    bestD = d;
                    bestId = id;
                } else if (d < secondD) {
                    secondD = d;
                }
            }
        float edge = secondD - bestD;
        Rgb fillColour = lerp(rgb(228, 150, 24), rgb(252, 196, 66), hashUnit(bestId, 0, 91));
        fillColour = fillColour * (0.78f + 0.32f * clamp01(1 - bestD / 20));
        if (edge < 4) return lerp(rgb(140, 80, 16), fillColour, edge / 4 * 0.5f);
        return fillColour;
    });
}

Image bricks() {
    return paint(128, 128, [](float u, float v) {
        const int rows = 6, perRow = 3;
        float y = v * rows;
        int row = int(y);
        float fy = y - row;
        float x = u * perRow + ((row & 1) ? 0.5f : 0.0f);
        int brick = int(std::floor(x));
        float fx = x - brick;
        float tone = hashUnit((brick % perRow + perRow) % perRow, row, 101);
        Rgb c = lerp(rgb(150, 136, 116), rgb(190, 174, 146), tone);
        c = c * (0.85f + 0.25f * fractal(u, v, 16, 2, 102));
        if (fy < 0.1f || fx < 0.04f) return rgb(92, 84, 72);
        if (fy < 0.22f) c = c * 1.08f;  // the lit upper lip of each course
        return c;
    });
}

// Paving slabs for the tops of walls and for courtyards.
Image slabs() {
    return paint(128, 128, [](float u, float v) {
        float x = u * 2, y = v * 2;
        float fx = x - std::floor(x), fy = y - std::floor(y);
        int id = int(std::floor(x)) + 2 * int(std::floor(y));
        Rgb c = lerp(rgb(170, 164, 150), rgb(204, 196, 176), hashUnit(id, 0, 111));
        c = c * (0.85f + 0.22f * fractal(u, v, 8, 3, 112));
        if (fx < 0.03f || fy < 0.03f) return rgb(96, 90, 80);
        return c;
    });
}

// Danger marks: the ground a level paints where a hazard's touch reaches,
// so that what hurts is what is seen. Their names start with "zone_", which
// the level checker looks for.

// A tangle of bramble over dark soil, pale thorns along the stems, a few berries.
Image thornGround() {
    return paint(128, 128, [](float u, float v) {
        Rgb soil = lerp(rgb(58, 44, 30), rgb(84, 64, 40), fractal(u, v, 8, 3, 131));
        Cell stem = cells(u, v, 6, 132);
        float edge = stem.second - stem.nearest;
        Rgb c = soil;
        if (edge < 0.09f) c = lerp(rgb(30, 78, 30), rgb(62, 120, 44), edge / 0.09f);
        // Thorns: short pale points sticking out of the stems.
        float thorn = hashUnit(int(u * 64), int(v * 64), 133);
        if (edge < 0.14f && edge > 0.08f && thorn > 0.8f) c = rgb(232, 224, 196);
        Cell berry = cells(u, v, 5, 134);
        if (berry.nearest < 0.07f && (berry.id & 3) == 0) c = rgb(176, 30, 60);
        return c;
    });
}

// Grey ash with embers glowing through it.
Image emberGround() {
    return paint(128, 128, [](float u, float v) {
        Rgb ash = lerp(rgb(46, 40, 38), rgb(96, 88, 82), fractal(u, v, 8, 3, 141));
        Cell ember = cells(u, v, 9, 142);
        float heat = hashUnit(int(ember.id & 1023), 0, 143);
        if (heat > 0.45f && ember.nearest < 0.3f) {
            float t = clamp01(1 - ember.nearest / 0.3f) * (heat - 0.45f) / 0.55f;
            return lerp(ash, lerp(rgb(200, 40, 10), rgb(255, 196, 60), t), clamp01(t * 2.2f));
        }
        return ash;
    });
}

// Dark iron with amber warning stripes and rivets.
Image warningPlate() {
    return paint(128, 128, [](float u, float v) {
        Rgb iron = lerp(rgb(62, 60, 64), rgb(92, 90, 96), fractal(u, v, 8, 2, 151));
        float stripe = std::fmod(u + v, 0.5f) / 0.5f;
        Rgb c = stripe < 0.5f ? lerp(iron, rgb(236, 168, 30), 0.85f) : iron * 0.7f;
        float ru = std::fmod(u * 4, 1.0f) - 0.5f, rv = std::fmod(v * 4, 1.0f) - 0.5f;
        if (ru * ru + rv * rv < 0.012f) c = rgb(150, 148, 150);
        return c;
    });
}

// Scorched ground sparkling with the amber dust of spent shots: the lanes
// of shooters and of rolling spike balls.
Image scorchedLane() {
    return paint(128, 128, [](float u, float v) {
        Rgb c = lerp(rgb(70, 44, 34), rgb(120, 74, 46), fractal(u, v, 8, 3, 161));
        Cell spark = cells(u, v, 12, 162);
        if (spark.nearest < 0.16f && (spark.id & 1)) c = lerp(c, rgb(255, 176, 40), clamp01(1 - spark.nearest / 0.16f));
        return c;
    });
}

}  // namespace

Image paletteImage() {
    static const Rgb base[PALETTE_COLUMNS] = {
        rgb(176, 112, 52),  rgb(236, 198, 140), rgb(44, 30, 26),   rgb(248, 248, 242), rgb(64, 112, 196),
        rgb(196, 62, 52),   rgb(246, 176, 36),  rgb(206, 120, 22), rgb(255, 210, 70),  rgb(196, 104, 62),
        rgb(196, 146, 88),  rgb(122, 82, 46),   rgb(110, 78, 52),  rgb(86, 168, 62),   rgb(48, 114, 48),
        rgb(240, 184, 52),  rgb(156, 154, 148), rgb(98, 98, 104),  rgb(224, 188, 108), rgb(62, 126, 52),
        rgb(160, 60, 160),  rgb(255, 128, 24),  rgb(255, 236, 96), rgb(176, 182, 192), rgb(154, 92, 226),
        rgb(96, 226, 236),  rgb(246, 238, 214), rgb(156, 42, 42),  rgb(116, 186, 72),  rgb(146, 98, 62),
        rgb(244, 134, 176), rgb(255, 244, 180)};
    const int columnWidth = 8, height = 256;
    Image img(PALETTE_COLUMNS * columnWidth, height);
    for (int y = 0; y < height; ++y) {
        float s = paletteShadeForRow((y + 0.5f) / height);
        for (int c = 0; c < PALETTE_COLUMNS; ++c) {
            Rgb lit = base[c] * (0.30f + 0.86f * s);
            // Warm highlights on top, a cool tint deep in the shadow.
            if (s > 0.8f) lit = lit + (Rgb{1, 0.97f, 0.85f} + base[c] * -1.0f) * ((s - 0.8f) * 0.6f);
            lit = lerp(lit, rgb(52, 44, 96) * (0.3f + 0.86f * s), (1 - s) * (1 - s) * 0.22f);
            for (int x = 0; x < columnWidth; ++x) img.at(c * columnWidth + x, y) = pack(lit);
        }
    }
    return img;
}

Image glowImage() {
    return paint(64, 64, [](float u, float v) {
        float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
        float core = clamp01(1 - d / 0.35f);
        float halo = std::pow(clamp01(1 - d), 2.2f);
        return rgb(255, 150, 40) * halo + rgb(255, 250, 220) * (core * core);
    });
}

Image pageImage() {
    return paint(128, 128, [](float u, float v) {
        Rgb paper = rgb(246, 236, 208) * (0.92f + 0.08f * fractal(u, v, 4, 2, 121));
        // Lines of writing: short words of dark ink between the margins.
        if (u > 0.12f && u < 0.88f && v > 0.12f && v < 0.9f) {
            float line = (v - 0.12f) * 14;
            int row = int(line);
            float fl = line - row;
            float word = valueNoise(u * 1.0f, row * 0.37f, 24, 122);
            float rowEnd = 0.55f + 0.33f * hashUnit(row, 0, 123);
            if (fl > 0.35f && fl < 0.62f && word > 0.38f && u < rowEnd) return rgb(70, 52, 40);
        }
        // A red initial at the top.
        if (std::hypot(u - 0.2f, v - 0.14f) < 0.05f) return rgb(176, 40, 36);
        return paper;
    });
}

std::vector<LevelTexture> levelTextures() {
    std::vector<LevelTexture> out;
    auto add = [&](const std::string& name, const Image& image, bool withShade) {
        out.push_back({name + ".bmp", image});
        if (withShade) out.push_back({name + "_shade.bmp", shaded(image, 0.64f)});
    };
    add("lvl_grass", grassTop(), false);
    add("lvl_grassedge", grassEdge(), true);
    add("lvl_rock", rock(), true);
    add("lvl_under", underside(), false);
    add("lvl_planks", planks(), false);
    add("lvl_beam", beam(), true);
    add("lvl_cobble", cobbles(), false);
    add("lvl_sand", sand(), false);
    add("lvl_comb", honeycomb(), true);
    add("lvl_brick", bricks(), true);
    add("lvl_slab", slabs(), false);
    add(ZONE_THORNS, thornGround(), false);
    add(ZONE_EMBERS, emberGround(), false);
    add(ZONE_WARNING, warningPlate(), false);
    add(ZONE_LANE, scorchedLane(), false);
    return out;
}

}  // namespace contentgen::meshkit
