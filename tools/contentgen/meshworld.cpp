// The title-screen island and the eight levels. Levels are laid out along -Z
// (the direction a player faces at the start), with ground mostly at
// height 100 above water at 0. Sizes follow the player: it walks 400 units a
// second, jumps about 250 high and 350 far, and its collision body is about
// 70 wide and 155 tall, so paths are at least 140 wide and gates 220 tall.
// The artifacts of each level are placed by data.xml to fit these shapes.
#include "meshcontent.h"

#include <algorithm>
#include <cmath>

namespace contentgen::meshkit {

namespace {

constexpr float PI = 3.14159265358979f;

// One level's geometry with its surface skins and decoration helpers.
class World {
public:
    MeshBuilder b;
    PaletteBrush pal;
    Skin grassy, path, wood, comb, wall, sandy, stone;

    World() : pal(b) {
        auto planar = [&](const char* file, float scale, float anchor = 0) {
            return Paint::planar(b.material(file, std::string(file) + ".bmp"), scale, anchor);
        };
        const Paint rock = planar("lvl_rock", 160), rockShade = planar("lvl_rock_shade", 160);
        const Paint under = planar("lvl_under", 160);
        grassy.top = planar("lvl_grass", 220);
        grassy.side = planar("lvl_grassedge", 120);
        grassy.sideShade = planar("lvl_grassedge_shade", 120);
        grassy.bottom = under;
        grassy.band = 60;
        grassy.lower = rock;
        grassy.lowerShade = rockShade;
        stone = Skin{planar("lvl_slab", 160), rock, rockShade, under, 0, rock, rockShade};
        path = Skin{planar("lvl_cobble", 200), rock, rockShade, under, 0, rock, rockShade};
        sandy = Skin{planar("lvl_sand", 200), rock, rockShade, under, 0, rock, rockShade};
        const Paint beam = planar("lvl_beam", 100), beamShade = planar("lvl_beam_shade", 100);
        wood = Skin{planar("lvl_planks", 160), beam, beamShade, beamShade, 0, beam, beamShade};
        const Paint combSide = planar("lvl_comb_shade", 120);
        comb = Skin{planar("lvl_comb", 120), planar("lvl_comb", 120), combSide, combSide, 0, rock, rockShade};
        const Paint brick = planar("lvl_brick", 200), brickShade = planar("lvl_brick_shade", 200);
        wall = Skin{planar("lvl_slab", 160), brick, brickShade, under, 0, brick, brickShade};
    }

    // Side textures line up with the top edge of each block.
    Skin anchored(const Skin& skin, float top) const {
        Skin s = skin;
        for (Paint* p : {&s.side, &s.sideShade, &s.lower, &s.lowerShade}) p->anchorY = top;
        return s;
    }

    void block(float x0, float z0, float x1, float z1, float top, float bottom, const Skin& skin) {
        b.box(Vec3(std::min(x0, x1), bottom, std::min(z0, z1)), Vec3(std::max(x0, x1), top, std::max(z0, z1)),
              anchored(skin, top));
    }

    // A ramp from height `low` to `high` rising along direction 0..3
    // (+X, +Z, -X, -Z), standing on `bottom`.
    void ramp(float x0, float z0, float x1, float z1, float bottom, float low, float high, int direction,
              const Skin& skin) {
        b.ramp(std::min(x0, x1), std::min(z0, z1), std::max(x0, x1), std::max(z0, z1), bottom, low, high, direction,
               anchored(skin, high));
    }

    // A floating island: a ragged round top, a grassy rim and a rocky cone
    // underneath; `depth` is how far the cone reaches below the top.
    void island(float cx, float cz, float radius, float top, float depth, uint32_t seed, const Skin* skinIn = nullptr) {
        const Skin skin = anchored(skinIn ? *skinIn : grassy, top);
        const int sides = 18;
        Rng rng(seed);
        std::vector<float> radii;
        for (int i = 0; i < sides; ++i) radii.push_back(radius * float(0.9 + 0.1 * rng.unit()));
        auto ring = [&](int i, float scale, float y) {
            float a = 2 * PI * i / sides;
            float r = radii[size_t(i % sides)] * scale;
            return Vec3(cx + r * std::cos(a), y, cz + r * std::sin(a));
        };
        const float rimY = top - 60, midY = top - depth * 0.55f, tipY = top - depth;
        for (int i = 0; i < sides; ++i) {
            int j = i + 1;
            b.triangle(Vec3(cx, top, cz), ring(i, 1, top), ring(j, 1, top), Vec3(0, 1, 0), skin.top);
            Vec3 out = normalized(ring(i, 1, top) + ring(j, 1, top) - Vec3(cx, top, cz) * 2);
            out.y = 0;
            b.quad(ring(i, 1, rimY), ring(j, 1, rimY), ring(j, 1, top), ring(i, 1, top), out, skin.pick(out, false));
            Vec3 slope = normalized(out + Vec3(0, -0.45f, 0));
            b.quad(ring(i, 0.72f, midY), ring(j, 0.72f, midY), ring(j, 1, rimY), ring(i, 1, rimY), slope,
                   skin.pick(out, true));
            Vec3 under = normalized(out + Vec3(0, -1.2f, 0));
            b.triangle(Vec3(cx, tipY, cz), ring(j, 0.72f, midY), ring(i, 0.72f, midY), under, skin.bottom);
        }
    }

    // A round column of `sides` faces from `bottom` to `top`.
    void pillar(float cx, float cz, float radius, float top, float bottom, int sides, const Skin& skinIn) {
        const Skin skin = anchored(skinIn, top);
        for (int i = 0; i < sides; ++i) {
            float a0 = 2 * PI * i / sides, a1 = 2 * PI * (i + 1) / sides;
            Vec3 p0(cx + radius * std::cos(a0), 0, cz + radius * std::sin(a0));
            Vec3 p1(cx + radius * std::cos(a1), 0, cz + radius * std::sin(a1));
            b.triangle(Vec3(cx, top, cz), Vec3(p0.x, top, p0.z), Vec3(p1.x, top, p1.z), Vec3(0, 1, 0), skin.top);
            Vec3 out = normalized(Vec3(std::cos((a0 + a1) / 2), 0, std::sin((a0 + a1) / 2)));
            Vec3 q[4] = {Vec3(p0.x, bottom, p0.z), Vec3(p1.x, bottom, p1.z), Vec3(p1.x, top, p1.z), Vec3(p0.x, top, p0.z)};
            float cut = top - skin.band;
            if (skin.band > 0 && cut > bottom) {
                b.quad(Vec3(p0.x, cut, p0.z), Vec3(p1.x, cut, p1.z), q[2], q[3], out, skin.pick(out, false));
                b.quad(q[0], q[1], Vec3(p1.x, cut, p1.z), Vec3(p0.x, cut, p0.z), out, skin.pick(out, true));
            } else {
                b.quad(q[0], q[1], q[2], q[3], out, skin.pick(out, false));
            }
        }
    }

    // A plank bridge from (x0, z0) to (x1, z1) along X or Z, with posts,
    // rails and legs into the water.
    void bridge(float x0, float z0, float x1, float z1, float top) {
        const bool alongX = std::fabs(x1 - x0) > std::fabs(z1 - z0);
        // The deck lies a little above the ground it starts from, so the two
        // surfaces never share a plane.
        block(x0, z0, x1, z1, top + 2, top - 16, wood);
        const float length = alongX ? std::fabs(x1 - x0) : std::fabs(z1 - z0);
        const int posts = std::max(2, int(length / 160) + 1);
        for (int i = 0; i < posts; ++i) {
            float t = float(i) / (posts - 1);
            for (int side = 0; side < 2; ++side) {
                float px, pz;
                if (alongX) {
                    px = x0 + (x1 - x0) * t;
                    pz = side ? std::max(z0, z1) - 8 : std::min(z0, z1) + 8;
                } else {
                    pz = z0 + (z1 - z0) * t;
                    px = side ? std::max(x0, x1) - 8 : std::min(x0, x1) + 8;
                }
                block(px - 7, pz - 7, px + 7, pz + 7, top + 46, top - 16, wood);
                if (i % 2 == 0) block(px - 9, pz - 9, px + 9, pz + 9, top - 16, -150, wood);
            }
        }
        for (int side = 0; side < 2; ++side) {
            if (alongX) {
                float pz = side ? std::max(z0, z1) - 8 : std::min(z0, z1) + 8;
                block(x0, pz - 4, x1, pz + 4, top + 44, top + 36, wood);
            } else {
                float px = side ? std::max(x0, x1) - 8 : std::min(x0, x1) + 8;
                block(px - 4, z0, px + 4, z1, top + 44, top + 36, wood);
            }
        }
    }

    // A tree: a tapering trunk and a crown of round leaf clusters; golden
    // trees are the honey trees of the grove.
    void tree(float x, float y, float z, float size, uint32_t seed, bool golden) {
        Rng rng(seed);
        b.cylinder(Vec3(x, y - 10, z), 16 * size, 10 * size, 150 * size, 8, pal(BARK), false);
        const PaletteColour leaf = golden ? AMBER_LEAF : LEAF;
        const PaletteColour deep = golden ? HONEY_DEEP : LEAF_DARK;
        b.sphere(Vec3(x, y + 190 * size, z), Vec3(80, 70, 80) * size, 10, 6, pal(leaf));
        for (int i = 0; i < 4; ++i) {
            float a = float(i * PI / 2 + rng.unit());
            Vec3 at(x + std::cos(a) * 60 * size, y + (150 + 40 * float(rng.unit())) * size, z + std::sin(a) * 60 * size);
            b.sphere(at, Vec3(50, 44, 50) * size, 8, 5, pal(i % 2 ? deep : leaf));
        }
        if (golden)
            for (int i = 0; i < 3; ++i) {
                float a = float(2 * PI * rng.unit());
                b.sphere(Vec3(x + std::cos(a) * 75 * size, y + 150 * size, z + std::sin(a) * 75 * size),
                         Vec3(8, 11, 8) * size, 8, 5, pal(HONEY, 0.2f));
            }
    }

    void rock(float x, float y, float z, float size, uint32_t seed) {
        Rng rng(seed);
        MeshBuilder r;
        PaletteBrush rp(r);
        r.sphere(Vec3(0, 0, 0), Vec3(1.0f, 0.7f, 0.85f) * size, 7, 4, rp(seed % 2 ? STONE : STONE_DARK));
        r.rotate(Vec3(0, float(rng.unit() * 180), 0));
        r.translate(Vec3(x, y + size * 0.35f, z));
        b.append(r);
    }

    // A straw beehive on a little stand.
    void skep(float x, float y, float z, float size) {
        b.box(Vec3(x - 34 * size, y, z - 34 * size), Vec3(x + 34 * size, y + 14 * size, z + 34 * size), pal(WOOD_DARK));
        std::vector<std::pair<float, float>> profile;
        for (int i = 0; i <= 8; ++i) {
            float t = i / 8.0f;
            float r = 30 * std::sqrt(std::max(0.0f, 1 - t * t)) + (i % 2 ? 2.5f : 0);
            profile.push_back({r * size, (14 + 64 * t) * size});
        }
        b.lathe(Vec3(x, y, z), profile, 12, pal(STRAW));
        b.box(Vec3(x - 7 * size, y + 14 * size, z + 26 * size), Vec3(x + 7 * size, y + 24 * size, z + 31 * size),
              pal(INK));
    }

    void mushroom(float x, float y, float z, float size) {
        b.cylinder(Vec3(x, y, z), 5 * size, 4 * size, 22 * size, 6, pal(PAPER), false);
        b.lathe(Vec3(x, y + 18 * size, z), {{16 * size, 0}, {15 * size, 6 * size}, {10 * size, 12 * size}, {0, 15 * size}},
                8, pal(VEST_RED));
    }

    // A ring of flowers around a point, a few tiny cones with coloured heads.
    void flowers(float x, float y, float z, uint32_t seed) {
        Rng rng(seed);
        for (int i = 0; i < 5; ++i) {
            float a = float(2 * PI * rng.unit()), r = float(10 + 30 * rng.unit());
            Vec3 at(x + std::cos(a) * r, y, z + std::sin(a) * r);
            b.cylinder(at, 1.5f, 1.5f, 16, 4, pal(LEAF_DARK), false);
            b.sphere(at + Vec3(0, 18, 0), Vec3(5, 3, 5), 6, 3, pal(i % 3 == 0 ? BLOSSOM : i % 3 == 1 ? GOLD : PAPER, 0.1f));
        }
    }

    // A lamp post (its light comes from data.xml in the night look).
    void lamp(float x, float y, float z) {
        b.cylinder(Vec3(x, y, z), 6, 4, 120, 6, pal(WOOD_DARK), true);
        b.sphere(Vec3(x, y + 132, z), Vec3(11, 13, 11), 8, 5, pal(GLOW, 0.3f));
        b.cylinder(Vec3(x, y + 142, z), 14, 0, 12, 6, pal(WOOD_DARK), true);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The title screen: a floating island seen by a camera circling at a radius of
// 1500 at eye height 0. The ground sits below the eye line and the tree, the
// cottage and the arch rise into view; nothing reaches past a radius of 900.

MeshBuilder menuScene() {
    World w;
    const float top = -190;
    w.island(0, 0, 760, top, 700, 7);
    // A path of cobbles from the arch to the cottage.
    w.block(-60, 520, 60, -260, top + 3, top - 20, w.path);
    // Honey tree.
    w.tree(-330, top, -120, 2.5f, 31, true);
    // Cottage: log walls, red roof, a round window, a chimney.
    {
        MeshBuilder house;
        PaletteBrush hp(house);
        const float x = 250, z = -200, wdt = 130, dep = 110, h = 130;
        house.box(Vec3(-wdt, 0, -dep), Vec3(wdt, h, dep), hp(WOOD));
        for (int i = 1; i < 6; ++i)
            house.box(Vec3(-wdt - 3, i * 22.0f - 2, -dep - 3), Vec3(wdt + 3, i * 22.0f + 2, dep + 3), hp(WOOD_DARK));
        house.prism({{-wdt - 25, h}, {wdt + 25, h}, {0, h + 110}}, -dep - 25, dep + 25, Skin::uniform(hp(VEST_RED)));
        house.box(Vec3(-35, 0, dep), Vec3(35, 95, dep + 6), hp(WOOD_DARK));
        house.sphere(Vec3(20, 48, dep + 8), Vec3(5, 5, 5), 8, 4, hp(GOLD));
        for (int side = -1; side <= 1; side += 2) {
            house.box(Vec3(side * 85.0f - 22, 55, dep), Vec3(side * 85.0f + 22, 95, dep + 5), hp(HONEY, 0.2f));
            house.box(Vec3(side * 85.0f - 26, 51, dep + 4), Vec3(side * 85.0f + 26, 55, dep + 9), hp(WOOD_DARK));
        }
        house.box(Vec3(60, h + 40, -40), Vec3(100, h + 130, 0), hp(STONE));
        house.scale(Vec3(1.25f, 1.25f, 1.25f));
        house.rotate(Vec3(0, -30, 0));
        house.translate(Vec3(x, top, z));
        w.b.append(house);
    }
    // Beehives, rocks, mushrooms and flowers.
    w.skep(-80, top, 230, 1.3f);
    w.skep(40, top, 300, 1.1f);
    w.skep(-170, top, 330, 1.0f);
    w.rock(420, top, 260, 70, 1);
    w.rock(480, top, 170, 45, 2);
    w.rock(-520, top, 280, 60, 3);
    w.rock(-200, top, -480, 80, 4);
    w.mushroom(-420, top, 120, 2.2f);
    w.mushroom(-470, top, 60, 1.5f);
    w.mushroom(330, top, 120, 1.8f);
    for (int i = 0; i < 6; ++i) {
        float a = i * 1.05f + 0.3f;
        w.flowers(std::cos(a) * 520, top, std::sin(a) * 520, 50u + uint32_t(i));
    }
    // A stone arch at the front of the path.
    {
        MeshBuilder arch;
        PaletteBrush ap(arch);
        for (int side = -1; side <= 1; side += 2) arch.box(Vec3(side * 95.0f - 20, 0, -20), Vec3(side * 95.0f + 20, 170, 20), ap(STONE));
        for (int i = 0; i < 9; ++i) {
            float a0 = PI * i / 9, a1 = PI * (i + 1) / 9;
            arch.prism({{75 * std::cos(a1), 170 + 75 * std::sin(a1)}, {75 * std::cos(a0), 170 + 75 * std::sin(a0)},
                        {115 * std::cos(a0), 170 + 115 * std::sin(a0)}, {115 * std::cos(a1), 170 + 115 * std::sin(a1)}},
                       -22, 22, Skin::uniform(ap(i == 4 ? GOLD : STONE, i % 2 ? -0.05f : 0)));
        }
        arch.scale(Vec3(1.2f, 1.2f, 1.2f));
        arch.translate(Vec3(0, top, 470));
        w.b.append(arch);
    }
    // Small rocks floating round the island.
    const Vec3 floaters[] = {{-820, 120, 300}, {700, 260, -480}, {820, -60, 330}, {-640, 330, -520}, {160, 420, 760}};
    for (int i = 0; i < 5; ++i) {
        MeshBuilder bit;
        World tiny;
        tiny.island(0, 0, 40 + 12 * i, 0, 90, 90u + uint32_t(i));
        bit.append(tiny.b);
        bit.translate(floaters[i]);
        w.b.append(bit);
    }
    return w.b;
}

// ---------------------------------------------------------------------------
// Levels.

namespace {

// 1: a meadow and a path over a land bridge; one key on a hill.
MeshBuilder meadow() {
    World w;
    w.island(0, 0, 520, 100, 420, 101);
    w.block(-170, -420, 170, -1060, 100, -200, w.grassy);
    w.island(0, -1500, 580, 100, 420, 102);
    w.block(-70, 160, 70, -1900, 103, 80, w.path);
    // The hill with the key, and its ramp.
    w.block(200, -1380, 470, -1660, 200, 0, w.grassy);
    w.ramp(250, -1160, 410, -1380, 90, 100, 200, 3, w.path);
    w.tree(-300, 100, 180, 1.0f, 11, false);
    w.tree(300, 100, -120, 0.9f, 12, false);
    w.tree(-330, 100, -1650, 1.2f, 13, true);
    w.tree(-260, 100, -1260, 0.8f, 14, false);
    w.skep(230, 100, 170, 1.0f);
    w.skep(320, 100, 230, 0.8f);
    w.rock(-380, 100, -120, 50, 15);
    w.rock(380, 100, -1800, 60, 16);
    w.mushroom(-200, 100, 320, 1.5f);
    w.mushroom(-130, 100, -900, 1.2f);
    w.lamp(-110, 103, -300);
    w.lamp(-110, 103, -1100);
    w.lamp(110, 103, -1750);
    return w.b;
}

// 2: islands joined by plank bridges over open water.
MeshBuilder bridges() {
    World w;
    w.island(0, 0, 380, 100, 420, 201);
    w.bridge(-80, -330, 80, -860, 100);
    w.island(0, -1150, 360, 100, 420, 202);
    w.bridge(290, -1230, 880, -1070, 100);
    w.island(1150, -1150, 320, 100, 420, 203);
    w.block(1060, -1240, 1240, -1060, 150, 60, w.stone);
    w.bridge(-80, -1480, 80, -1990, 100);
    w.island(0, -2250, 360, 100, 420, 204);
    w.tree(-200, 100, 120, 1.0f, 21, false);
    w.tree(200, 100, -1000, 0.9f, 22, true);
    w.tree(1250, 100, -950, 0.8f, 23, false);
    w.tree(-220, 100, -2350, 1.1f, 24, false);
    w.skep(180, 100, 150, 0.9f);
    w.rock(-230, 100, -1250, 55, 25);
    w.rock(1000, 100, -1300, 45, 26);
    w.mushroom(250, 100, -2300, 1.4f);
    w.lamp(-60, 100, -320);
    w.lamp(60, 100, -1470);
    w.lamp(290, 100, -1060);
    return w.b;
}

// 3: stepping stones to a guarded island and on to the exit.
MeshBuilder steppingStones() {
    World w;
    w.island(0, 0, 300, 100, 420, 301);
    const struct {
        float x, z, top;
    } stones[] = {{0, -520, 130}, {150, -860, 160}, {-20, -1200, 200},
                  {-200, -2330, 220}, {40, -2640, 240}, {-120, -2950, 260}};
    for (const auto& s : stones) w.pillar(s.x, s.z, 110, s.top, -300, 8, w.grassy);
    w.island(0, -1750, 430, 200, 500, 302);
    w.island(60, -3350, 320, 280, 500, 303);
    w.tree(300, 200, -1950, 0.9f, 31, true);
    w.tree(260, 280, -3450, 0.9f, 32, false);
    w.rock(250, 200, -1550, 50, 33);
    w.rock(-200, 100, 150, 40, 34);
    w.skep(170, 100, 120, 0.9f);
    w.mushroom(-250, 200, -1550, 1.6f);
    w.lamp(150, 200, -1450);
    w.lamp(-150, 280, -3250);
    return w.b;
}

// 4: terraces climbing away from the start, joined by ramps.
MeshBuilder terraces() {
    World w;
    w.block(-420, 320, 420, -400, 100, -400, w.grassy);
    w.block(-460, -400, 460, -1000, 220, -400, w.grassy);
    w.block(-460, -1000, 460, -1600, 340, -400, w.grassy);
    w.block(-460, -1600, 460, -2250, 460, -400, w.grassy);
    w.block(190, -1800, 420, -2050, 600, 440, w.stone);
    w.ramp(-320, -140, -160, -400, 90, 100, 220, 3, w.path);
    w.ramp(160, -740, 320, -1000, 210, 220, 340, 3, w.path);
    w.ramp(-320, -1340, -160, -1600, 330, 340, 460, 3, w.path);
    w.tree(330, 100, 150, 1.0f, 41, false);
    w.tree(-350, 220, -850, 0.9f, 42, true);
    w.tree(380, 340, -1450, 0.8f, 43, false);
    w.tree(-380, 460, -2150, 1.0f, 44, false);
    w.rock(-330, 100, 200, 50, 45);
    w.rock(0, 220, -950, 40, 46);
    w.skep(150, 100, 220, 1.0f);
    w.mushroom(350, 220, -550, 1.3f);
    w.lamp(-200, 100, -100);
    w.lamp(200, 220, -720);
    w.lamp(-200, 340, -1320);
    return w.b;
}

// 5: small islands high in the sky, some joined by bridges.
MeshBuilder skyOrchard() {
    World w;
    w.island(0, 0, 300, 0, 380, 501);
    w.island(0, -620, 210, 40, 320, 502);
    w.island(-420, -1030, 220, 80, 320, 503);
    w.island(0, -1480, 280, 120, 380, 504);
    w.island(560, -1480, 200, 120, 320, 505);
    w.bridge(270, -1550, 370, -1410, 120);
    w.island(-460, -1940, 210, 160, 320, 506);
    w.island(0, -2420, 320, 140, 420, 507);
    w.bridge(-70, -1720, 70, -2130, 130);
    w.tree(-150, 0, 120, 0.9f, 51, true);
    w.tree(620, 160, -1560, 0.7f, 52, true);
    w.tree(-520, 160, -2000, 0.7f, 53, false);
    w.tree(180, 140, -2550, 0.9f, 54, true);
    w.skep(150, 0, 100, 0.9f);
    w.rock(-470, 80, -1100, 40, 55);
    w.mushroom(60, 40, -700, 1.2f);
    w.lamp(-100, 40, -560);
    w.lamp(100, 120, -1400);
    return w.b;
}

// 6: a walled keep on a big island: a gate, a honeycomb courtyard, ramps to
// the walls and towers at the corners.
MeshBuilder amberKeep() {
    World w;
    w.island(0, -900, 1150, 100, 500, 601);
    w.block(-80, 250, 80, -520, 103, 80, w.path);
    const float wallTop = 400, floorTop = 104;
    w.block(-560, -520, 560, -1660, floorTop, 60, w.comb);
    // South wall with a gate 200 wide and 260 tall.
    w.block(-660, -500, -100, -600, wallTop, 90, w.wall);
    w.block(100, -500, 660, -600, wallTop, 90, w.wall);
    w.block(-100, -500, 100, -600, wallTop, floorTop + 260, w.wall);
    // West, east and north walls; a path on top of each, 120 wide.
    w.block(-660, -600, -540, -1600, wallTop, 90, w.wall);
    w.block(540, -600, 660, -1600, wallTop, 90, w.wall);
    w.block(-660, -1600, 660, -1720, wallTop, 90, w.wall);
    // Towers at the north corners, reached along the wall tops.
    for (int side = -1; side <= 1; side += 2) {
        float x = side * 640.0f;
        w.block(x - 130, -1530, x + 130, -1790, wallTop + 40, 90, w.wall);
        for (int i = 0; i < 4; ++i) {
            float mx = x - 110 + i * 62;
            w.block(mx, -1790, mx + 30, -1760, wallTop + 80, wallTop + 40, w.wall);
        }
    }
    // Ramps from the courtyard up to the west and east walls.
    w.ramp(-540, -760, -400, -1300, 90, floorTop, wallTop, 3, w.stone);
    w.block(-540, -1300, -400, -1600, wallTop, 90, w.stone);
    w.ramp(400, -760, 540, -1300, 90, floorTop, wallTop, 3, w.stone);
    w.block(400, -1300, 540, -1600, wallTop, 90, w.stone);
    // The last step up onto each tower: a short ramp on the wall top.
    w.ramp(-540, -1430, -400, -1530, wallTop - 5, wallTop, wallTop + 40, 3, w.stone);
    w.ramp(400, -1430, 540, -1530, wallTop - 5, wallTop, wallTop + 40, 3, w.stone);
    w.tree(-300, 100, 100, 1.0f, 61, true);
    w.tree(320, 100, 60, 0.9f, 62, false);
    w.tree(-250, floorTop, -1350, 0.7f, 63, true);
    w.tree(250, floorTop, -1350, 0.7f, 64, true);
    w.rock(-420, 100, -300, 60, 65);
    w.rock(450, 100, -350, 50, 66);
    w.skep(-200, floorTop, -700, 0.9f);
    w.skep(200, floorTop, -700, 0.9f);
    w.lamp(-150, 103, -420);
    w.lamp(150, 103, -420);
    return w.b;
}

// 7: a misty marsh: a boardwalk, an island where a key circles a beehive, and
// stepping stones over the water to a higher island with the second key.
MeshBuilder mistyMarsh() {
    World w;
    w.island(0, 0, 360, 100, 420, 701);
    w.bridge(-80, -320, 80, -800, 100);
    w.island(0, -1100, 420, 100, 420, 702);
    const struct {
        float z, top;
    } stones[] = {{-1640, 130}, {-1940, 160}, {-2240, 190}};
    for (const auto& s : stones) w.pillar(0, s.z, 100, s.top, -300, 8, w.grassy);
    w.island(0, -2700, 400, 220, 500, 703);
    // The high step with the second key's loop above it.
    w.block(140, -2560, 340, -2760, 300, 160, w.stone);
    w.skep(0, 100, -1120, 1.2f);
    w.tree(-300, 100, 150, 1.0f, 71, false);
    w.tree(280, 100, -1250, 0.8f, 72, true);
    w.tree(-300, 220, -2850, 0.9f, 73, false);
    w.rock(300, 100, 80, 45, 74);
    w.rock(-280, 100, -1000, 40, 75);
    w.mushroom(-200, 220, -2550, 1.5f);
    w.mushroom(230, 100, -900, 1.3f);
    w.flowers(150, 100, -150, 76);
    w.lamp(-110, 100, -280);
    w.lamp(110, 100, -1480);
    w.lamp(-130, 220, -2380);
    return w.b;
}

// 8: the summit: a totem's island, ledges climbing to a high plateau with an
// aiming puffball, stones down over the water and the guarded last door.
MeshBuilder amberSummit() {
    World w;
    w.island(0, 0, 380, 100, 420, 801);
    w.bridge(-80, -330, 80, -720, 100);
    w.island(0, -1100, 460, 100, 460, 802);
    // Ledges, each a jump higher than the last.
    w.block(-110, -1600, 110, -1800, 190, -300, w.grassy);
    w.block(-110, -1950, 110, -2150, 280, -300, w.grassy);
    w.block(-110, -2300, 110, -2500, 370, -300, w.grassy);
    w.block(-320, -2600, 320, -3000, 370, -300, w.grassy);
    // Stones down to the last island.
    const struct {
        float z, top;
    } stones[] = {{-3250, 300}, {-3550, 230}, {-3850, 160}};
    for (const auto& s : stones) w.pillar(0, s.z, 100, s.top, -300, 8, w.stone);
    w.island(0, -4350, 440, 100, 460, 803);
    w.block(-320, -4200, -100, -4420, 200, 60, w.stone);
    w.tree(-260, 100, 160, 1.0f, 81, true);
    w.tree(300, 100, -1300, 0.8f, 82, false);
    w.tree(250, 370, -2700, 0.7f, 83, true);
    w.tree(280, 100, -4500, 1.0f, 84, false);
    w.skep(200, 100, 120, 1.0f);
    w.rock(-330, 100, -1200, 50, 85);
    w.rock(330, 100, -4200, 45, 86);
    w.mushroom(-250, 370, -2950, 1.4f);
    w.lamp(-110, 100, -280);
    w.lamp(150, 100, -1450);
    w.lamp(-250, 370, -2650);
    w.lamp(130, 100, -4100);
    return w.b;
}

}  // namespace

std::vector<MeshFile> levelMeshes() {
    return {{"level1.3ds", meadow()},        {"level2.3ds", bridges()},    {"level3.3ds", steppingStones()},
            {"level4.3ds", terraces()},      {"level5.3ds", skyOrchard()}, {"level6.3ds", amberKeep()},
            {"level7.3ds", mistyMarsh()},    {"level8.3ds", amberSummit()}};
}

}  // namespace contentgen::meshkit
