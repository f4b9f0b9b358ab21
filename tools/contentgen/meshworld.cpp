// The title-screen island and the eight levels. Levels are laid out along -Z
// (the direction a player faces at the start), with ground mostly at
// height 100 above water at 0. Sizes follow the player: it walks 400 units a
// second, jumps about 250 high and 350 far, and its collision body is about
// 70 wide and 155 tall, so paths are at least 140 wide and gates 220 tall.
// The artifacts of each level are placed by data.xml to fit these shapes.
#include "meshcontent.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace contentgen::meshkit {

namespace {

constexpr float PI = 3.14159265358979f;
// How high above the ground a tree's leaves begin: above the player's
// collision body (155) with room to jump under them.
constexpr float crownClearance = 175;

// One level's geometry with its surface skins and decoration helpers.
class World {
public:
    MeshBuilder b;
    PaletteBrush pal;
    Skin grassy, path, wood, comb, wall, sandy, stone;
    Paint thorns, embers, warning, lane;  // danger marks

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
        thorns = planar(ZONE_THORNS, 120);
        embers = planar(ZONE_EMBERS, 120);
        warning = planar(ZONE_WARNING, 160);
        lane = planar(ZONE_LANE, 120);
    }

    // The ground a hazard's touch reaches, a thin slab on the floor: a
    // diamond `reach` from its middle to each corner, as the touch test
    // (the sum of the axis distances) shapes it.
    void dangerMark(float x, float z, float floor, float reach, const Paint& paint, float lift = 3) {
        const Vec3 c[8] = {{x + reach, floor, z},        {x, floor, z + reach},        {x - reach, floor, z},
                           {x, floor, z - reach},        {x + reach, floor + lift, z}, {x, floor + lift, z + reach},
                           {x - reach, floor + lift, z}, {x, floor + lift, z - reach}};
        b.hexahedron(c, Skin::uniform(paint), false);
    }

    // A band of such ground between two corners (a shooter's lane, a
    // spike ball's track).
    void dangerBand(float x0, float z0, float x1, float z1, float floor, const Paint& paint, float lift = 3) {
        b.box(Vec3(std::min(x0, x1), floor, std::min(z0, z1)), Vec3(std::max(x0, x1), floor + lift, std::max(z0, z1)),
              Skin::uniform(paint), false);
    }

    // Side textures line up with the top edge of each block.
    Skin anchored(const Skin& skin, float top) const {
        Skin s = skin;
        for (Paint* p : {&s.side, &s.sideShade, &s.lower, &s.lowerShade}) p->anchorY = top;
        return s;
    }

    void block(float x0, float z0, float x1, float z1, float top, float bottom, const Skin& skin,
               bool withBottom = true) {
        b.box(Vec3(std::min(x0, x1), bottom, std::min(z0, z1)), Vec3(std::max(x0, x1), top, std::max(z0, z1)),
              anchored(skin, top), withBottom);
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
            Vec3 q[4] = {Vec3(p0.x, bottom, p0.z), Vec3(p1.x, bottom, p1.z), Vec3(p1.x, top, p1.z),
                         Vec3(p0.x, top, p0.z)};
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
    // rails and legs into the water. The upper rail stands as high as the
    // middle of the player's collision body, so that walking into it stops
    // the player rather than lifting it over.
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
                b.box(Vec3(px - 7, top + 2, pz - 7), Vec3(px + 7, top + 100, pz + 7), anchored(wood, top + 100), false);
                if (i % 2 == 0)
                    b.box(Vec3(px - 9, -150, pz - 9), Vec3(px + 9, top - 16, pz + 9), anchored(wood, top - 16), false);
            }
        }
        for (int side = 0; side < 2; ++side)
            for (float rail : {38.0f, 92.0f}) {
                if (alongX) {
                    float pz = side ? std::max(z0, z1) - 8 : std::min(z0, z1) + 8;
                    block(x0, pz - 4, x1, pz + 4, top + rail, top + rail - 12, wood);
                } else {
                    float px = side ? std::max(x0, x1) - 8 : std::min(x0, x1) + 8;
                    block(px - 4, z0, px + 4, z1, top + rail, top + rail - 12, wood);
                }
            }
    }

    // A low wall standing on `floor` from (x0, z0) to (x1, z1): as high as
    // the middle of the player's collision body, which a lower one would
    // lift the player over.
    void lowWall(float x0, float z0, float x1, float z1, float floor, float height = 95) {
        block(x0, z0, x1, z1, floor + height, floor - 20, wall);
    }

    // Low walls along the rim of a round island, `inset` inside its edge,
    // leaving gaps for the ways in: each gap an angle range in degrees
    // (0 along +X, 90 along +Z).
    void rimWall(float cx, float cz, float radius, float floor, const std::vector<std::pair<float, float>>& gaps,
                 float height = 95) {
        const int pieces = 36;
        const Skin skin = anchored(wall, floor + height);
        for (int i = 0; i < pieces; ++i) {
            float a0 = 360.0f * i / pieces, a1 = 360.0f * (i + 1) / pieces;
            bool open = false;
            for (const auto& gap : gaps) open = open || ((a0 + a1) / 2 > gap.first && (a0 + a1) / 2 < gap.second);
            if (open) continue;
            auto at = [&](float a, float r, float y) {
                return Vec3(cx + r * std::cos(a * PI / 180), y, cz + r * std::sin(a * PI / 180));
            };
            const float outer = radius, inner = radius - 18;
            const Vec3 c[8] = {at(a0, inner, floor - 20),     at(a0, outer, floor - 20),
                               at(a1, outer, floor - 20),     at(a1, inner, floor - 20),
                               at(a0, inner, floor + height), at(a0, outer, floor + height),
                               at(a1, outer, floor + height), at(a1, inner, floor + height)};
            b.hexahedron(c, skin, false);
        }
    }

    // A tree: a tapering trunk and a crown of round leaf clusters; golden
    // trees are the honey trees of the grove.
    // The crown stands clear of the player's collision body, which is the
    // player's unscaled mesh (155 high, twice the bear as drawn): a crown
    // any lower catches that body's top under it, holds the player there
    // and can push it down through the ground.
    void tree(float x, float y, float z, float size, uint32_t seed, bool golden) {
        Rng rng(seed);
        const float lowestLeaves = 106 * size;  // the lowest point of the crown below, before the lift
        const float lift = std::max(0.0f, crownClearance - lowestLeaves);
        b.cylinder(Vec3(x, y - 10, z), 16 * size, 10 * size, 150 * size + lift, 8, pal(BARK), false);
        const PaletteColour leaf = golden ? AMBER_LEAF : LEAF;
        const PaletteColour deep = golden ? HONEY_DEEP : LEAF_DARK;
        b.sphere(Vec3(x, y + lift + 190 * size, z), Vec3(80, 70, 80) * size, 10, 6, pal(leaf));
        for (int i = 0; i < 4; ++i) {
            float a = float(i * PI / 2 + rng.unit());
            Vec3 at(x + std::cos(a) * 60 * size, y + lift + (150 + 40 * float(rng.unit())) * size,
                    z + std::sin(a) * 60 * size);
            b.sphere(at, Vec3(50, 44, 50) * size, 8, 5, pal(i % 2 ? deep : leaf));
        }
        if (golden)
            for (int i = 0; i < 3; ++i) {
                float a = float(2 * PI * rng.unit());
                b.sphere(Vec3(x + std::cos(a) * 75 * size, y + lift + 150 * size, z + std::sin(a) * 75 * size),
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
        b.lathe(Vec3(x, y + 18 * size, z),
                {{16 * size, 0}, {15 * size, 6 * size}, {10 * size, 12 * size}, {0, 15 * size}}, 8, pal(VEST_RED));
    }

    // A ring of flowers around a point, a few tiny cones with coloured heads.
    void flowers(float x, float y, float z, uint32_t seed) {
        Rng rng(seed);
        for (int i = 0; i < 5; ++i) {
            float a = float(2 * PI * rng.unit()), r = float(10 + 30 * rng.unit());
            Vec3 at(x + std::cos(a) * r, y, z + std::sin(a) * r);
            b.cylinder(at, 1.5f, 1.5f, 16, 4, pal(LEAF_DARK), false);
            b.sphere(at + Vec3(0, 18, 0), Vec3(5, 3, 5), 6, 3,
                     pal(i % 3 == 0   ? BLOSSOM
                         : i % 3 == 1 ? GOLD
                                      : PAPER,
                         0.1f));
        }
    }

    // A lamp post (its light comes from data.xml in the night look).
    void lamp(float x, float y, float z) {
        b.cylinder(Vec3(x, y, z), 6, 4, 120, 6, pal(WOOD_DARK), true);
        b.sphere(Vec3(x, y + 132, z), Vec3(11, 13, 11), 8, 5, pal(GLOW, 0.3f));
        b.cylinder(Vec3(x, y + 142, z), 14, 0, 12, 6, pal(WOOD_DARK), true);
    }
};

// How far from a hazard's middle its touch reaches a player standing on the
// floor `height` below the hazard's origin, less the half-width of the
// player as drawn: the touch test adds the two widths, the player's taken
// from its unscaled mesh, and the game draws the player at half its size.
float touchReach(const char* file, float height) {
    const float player = contentWidth("player1.3ds");
    return contentWidth(file) + player - height - player * 0.25f;
}

// Where a shot of a four-way shooter stops hurting: it flies 500 units a
// second for a second, and touches as far as its width and the player's.
float laneLength(float height) { return 510 + touchReach("projectile.3ds", height); }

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
        for (int side = -1; side <= 1; side += 2)
            arch.box(Vec3(side * 95.0f - 20, 0, -20), Vec3(side * 95.0f + 20, 170, 20), ap(STONE));
        for (int i = 0; i < 9; ++i) {
            float a0 = PI * i / 9, a1 = PI * (i + 1) / 9;
            arch.prism({{75 * std::cos(a1), 170 + 75 * std::sin(a1)},
                        {75 * std::cos(a0), 170 + 75 * std::sin(a0)},
                        {115 * std::cos(a0), 170 + 115 * std::sin(a0)},
                        {115 * std::cos(a1), 170 + 115 * std::sin(a1)}},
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

// 1: a meadow and a road over a raised causeway to a second island with a
// key on a hill. Walls keep the player out of the water everywhere: here
// falling is never the point.
MeshBuilder meadow() {
    World w;
    w.island(0, 0, 560, 100, 420, 101);
    w.island(0, -1650, 620, 100, 420, 102);
    // The causeway stands higher than the islands it joins, so its top and
    // theirs never lie in one plane (they flickered where they met).
    w.block(-280, -330, 280, -1200, 106, -200, w.grassy);
    w.lowWall(-300, -380, -280, -1190, 106);
    w.lowWall(280, -380, 300, -1190, 106);
    w.rimWall(0, 0, 500, 100, {{235, 305}});
    w.rimWall(0, -1650, 555, 100, {{55, 125}});
    // The road, a little above the grass and the causeway.
    w.block(-70, 200, 70, -2120, 110, 80, w.path);
    // The hill with the key, and a wide ramp up to it.
    w.block(200, -1520, 500, -1820, 200, 0, w.grassy);
    w.ramp(240, -1220, 460, -1520, 90, 100, 200, 3, w.path);
    w.dangerMark(220, -330, 100, touchReach("thornbush.3ds", 0), w.thorns);
    w.dangerMark(-230, -1450, 100, touchReach("thornbush.3ds", 0), w.thorns);
    w.tree(-330, 100, 260, 1.0f, 11, false);
    w.tree(320, 100, 200, 0.9f, 12, false);
    w.tree(-330, 100, -1900, 1.2f, 13, true);
    w.tree(-300, 100, -1250, 0.8f, 14, false);
    w.skep(300, 100, -60, 1.0f);
    w.skep(360, 100, 20, 0.8f);
    w.rock(-380, 100, -120, 50, 15);
    w.rock(380, 100, -2050, 60, 16);
    w.mushroom(-200, 100, 330, 1.5f);
    w.mushroom(-160, 106, -900, 1.2f);
    w.lamp(-110, 110, -300);
    w.lamp(-110, 110, -1100);
    w.lamp(110, 110, -1900);
    return w.b;
}

// 2: islands joined by railed plank bridges over open water; a spike ball
// rolls along a scorched track across the middle island.
MeshBuilder bridges() {
    World w;
    w.island(0, 0, 420, 100, 420, 201);
    w.bridge(-120, -330, 120, -860, 100);
    w.island(0, -1200, 500, 100, 420, 202);
    w.bridge(390, -1340, 900, -1100, 100);
    w.island(1150, -1220, 340, 100, 420, 203);
    w.block(1050, -1320, 1250, -1120, 150, 60, w.stone);
    w.bridge(-120, -1610, 120, -2050, 100);
    w.island(0, -2380, 420, 100, 420, 204);
    w.rimWall(0, 0, 375, 100, {{250, 290}});
    w.rimWall(0, -1200, 445, 100, {{0, 20}, {70, 110}, {250, 290}, {340, 360}});
    w.rimWall(1150, -1220, 300, 100, {{160, 200}});
    w.rimWall(0, -2380, 375, 100, {{70, 110}});
    // The spike ball's track, as far as its touch reaches.
    const float ball = touchReach("spikeball.3ds", 30);
    w.dangerBand(-260 - ball - 20, -950 - ball, 260 + ball + 20, -950 + ball, 100, w.lane);
    w.dangerMark(-260, -1470, 100, touchReach("thornbush.3ds", 0), w.thorns);
    w.dangerMark(-250, -2260, 100, touchReach("thornbush.3ds", 0), w.thorns);
    w.tree(-230, 100, 150, 1.0f, 21, false);
    w.tree(250, 100, -1500, 0.9f, 22, true);
    w.tree(1250, 100, -1000, 0.8f, 23, false);
    w.tree(-220, 100, -2500, 1.1f, 24, false);
    w.skep(220, 100, 150, 0.9f);
    w.rock(-400, 100, -1280, 55, 25);
    w.rock(1000, 100, -1380, 45, 26);
    w.mushroom(250, 100, -2450, 1.4f);
    w.lamp(-90, 102, -400);
    w.lamp(90, 102, -1660);
    w.lamp(440, 102, -1320);
    return w.b;
}

// 3: broad stepping stones to an island held by a four-way totem, whose
// scorched lanes show where its shots fly and where they stop: the way
// goes round the end of one lane, and stones again lead to the exit.
MeshBuilder steppingStones() {
    World w;
    w.island(0, 0, 340, 100, 420, 301);
    w.rimWall(0, 0, 300, 100, {{250, 290}});
    const struct {
        float x, z, top;
    } stones[] = {{0, -620, 130}, {120, -930, 160}, {-20, -1290, 190}, {-60, -2630, 220}, {40, -3040, 250}};
    // Stones wide enough to touch: a crack between them, narrower than the
    // player, would hold one who lands in it. The jump is onto the first.
    for (const auto& s : stones) w.pillar(s.x, s.z, 225, s.top, -300, 24, w.grassy);
    w.island(0, -1950, 540, 200, 500, 302);
    w.rimWall(0, -1950, 484, 200, {{75, 110}, {245, 280}});
    w.island(0, -3560, 360, 280, 500, 303);
    w.rimWall(0, -3560, 320, 280, {{70, 110}});
    // The totem's four lanes, cut where its shots stop hurting or the
    // island ends; the lane along X is whole, the two along Z meet it.
    const float half = touchReach("projectile.3ds", 20), reach = laneLength(20);
    const float tx = 280, tz = -1950;
    w.dangerBand(tx - reach, tz - half, 470, tz + half, 200, w.lane);
    w.dangerBand(tx - half, tz + half, tx + half, -1560, 200, w.lane);
    w.dangerBand(tx - half, -2340, tx + half, tz - half, 200, w.lane);
    w.dangerMark(60, -2330, 200, touchReach("firepit.3ds", 0), w.embers);
    w.tree(430, 200, -1650, 0.9f, 31, true);
    w.tree(200, 280, -3700, 0.9f, 32, false);
    w.rock(-360, 200, -2250, 50, 33);
    w.rock(-200, 100, 170, 40, 34);
    w.skep(170, 100, 150, 0.9f);
    w.mushroom(60, 200, -1560, 1.6f);
    w.lamp(-120, 200, -1560);
    w.lamp(-150, 280, -3400);
    return w.b;
}

// 4: terraces climbing away from the start, joined by ramps, walled along
// the water; a spike trap's plate to walk round, a puffball on a column to
// pass under without stopping, a stone block to climb for the last key, the
// guarded door.
MeshBuilder terraces() {
    World w;
    w.block(-420, 320, 420, -400, 100, -400, w.grassy);
    w.block(-460, -400, 460, -1000, 220, -400, w.grassy);
    w.block(-460, -1000, 460, -1700, 340, -400, w.grassy);
    w.block(-460, -1700, 460, -2350, 460, -400, w.grassy);
    // The stone block stands clear of the wall: from its top a step east
    // would otherwise land on the wall and the next one in the water.
    w.block(130, -1850, 360, -2100, 600, 440, w.stone);
    // Each ramp runs a little into the terrace above it, so that its end
    // and the terrace's front never share a plane.
    // The ramps lean on the side walls: no gap beside them to get caught in.
    w.ramp(-398, -140, -160, -405, 90, 100, 220, 3, w.path);
    w.ramp(160, -740, 438, -1005, 210, 220, 340, 3, w.path);
    w.ramp(-438, -1440, -200, -1705, 330, 340, 460, 3, w.path);
    // Walls along the water, just inside the terraces' edges. Beside each
    // ramp the wall rises with it, as high above the ramp as a wall stands
    // above its floor: a flat wall there would soon be low enough for the
    // player to walk over it into the water. Each rising wall is a little
    // wider than the flat ones it meets and overlaps them, so that no faces
    // share a plane.
    // It stops a unit short of the ramp's ends, whose faces it would
    // otherwise share.
    auto risingWall = [&](float x0, float x1, float rampNear, float rampFar, float low, float high) {
        const float rise = (high - low) / (rampNear - rampFar);
        w.ramp(x0, rampNear - 1, x1, rampFar + 1, low - 19, low + rise + 95, high - rise + 95, 3, w.wall);
    };
    w.lowWall(-418, 318, 418, 298, 100);
    w.lowWall(-418, 298, -398, -150, 100);
    risingWall(-419, -397, -140, -405, 100, 220);
    w.lowWall(398, 298, 418, -398, 100);
    w.lowWall(-458, -402, -438, -998, 220);
    w.lowWall(438, -402, 458, -750, 220);
    risingWall(437, 459, -740, -1005, 220, 340);
    w.lowWall(-458, -1002, -438, -1450, 340);
    risingWall(-459, -437, -1440, -1705, 340, 460);
    w.lowWall(438, -1002, 458, -1698, 340);
    w.lowWall(-458, -1702, -438, -2346, 460);
    w.lowWall(438, -1702, 458, -2346, 460);
    w.lowWall(-438, -2328, 438, -2348, 460);
    // Where a terrace overhangs the wall of the one below, at its front
    // corners, a short wall closes its front edge: the lower wall's top is
    // below the terrace's floor, and a step off the corner would reach the
    // water past it. A unit higher and shallower than the walls it meets and
    // a unit past the terrace's front, so that no faces share a plane.
    auto frontCorner = [&](float x0, float x1, float front, float floor) {
        w.block(x0, front + 1, x1, front - 6, floor + 96, floor - 19, w.wall);
    };
    frontCorner(397, 459, -400, 220);
    frontCorner(-459, -396, -400, 220);
    frontCorner(-459, -437, -1000, 340);
    frontCorner(437, 459, -1700, 460);
    w.dangerMark(40, -700, 220, touchReach("spiketrap.3ds", 0), w.warning);
    w.dangerMark(40, -1500, 340, touchReach("thornbush.3ds", 0), w.thorns);
    w.dangerMark(300, 0, 100, touchReach("thornbush.3ds", 0), w.thorns);
    // The puffball stands high on a column over the walk from the second
    // ramp to the second key: its shots come down on a round patch, which a
    // player crosses briskly but must not stop on. The ramps, keys and honey
    // lie outside that patch.
    w.pillar(-60, -1180, 40, 840, 340, 10, w.stone);
    w.pillar(-60, -1180, 190, 343, 340, 28, Skin::uniform(w.lane));
    w.dangerMark(-300, -1950, 460, touchReach("firepit.3ds", 0), w.embers);
    w.dangerMark(0, -2150, 460, touchReach("guardedexit.3ds", 0), w.warning);
    w.tree(300, 100, 230, 1.0f, 41, false);
    // Its crown hangs at the height of a player on the terrace above, so it
    // stands well back from that terrace's edge: from nearer, a player there
    // walked onto the crown and off it over the wall.
    w.tree(-420, 220, -780, 0.9f, 42, true);
    w.tree(380, 340, -1550, 0.8f, 43, false);
    w.tree(-380, 460, -2250, 1.0f, 44, false);
    w.rock(-330, 100, 200, 50, 45);
    w.rock(-200, 220, -960, 40, 46);
    w.skep(-150, 100, 230, 1.0f);
    w.mushroom(350, 220, -600, 1.3f);
    w.lamp(-260, 100, 60);
    w.lamp(100, 220, -460);
    w.lamp(-120, 340, -1420);
    return w.b;
}

// 5: islands high in the sky, where a fall is the point: broad islands and
// short jumps between them, a spike ball's track to cross twice for the
// first key, a totem's lane to cross for the second, a puffball on a column
// by the door.
MeshBuilder skyOrchard() {
    World w;
    w.island(0, 0, 340, 0, 380, 501);
    w.rimWall(0, 0, 300, 0, {{250, 290}});
    w.bridge(-120, -280, 120, -560, 0);
    w.island(0, -800, 300, 0, 340, 502);
    w.island(-520, -1150, 280, 40, 320, 503);
    w.island(0, -1650, 420, 80, 420, 504);
    w.island(-520, -2150, 220, 120, 320, 505);
    w.island(0, -2620, 340, 100, 420, 506);
    // The spike ball's track across the west of its island, and the
    // totem's lanes, cut at the islands' edges.
    w.rimWall(-520, -1150, 250, 40, {{0, 100}, {260, 360}});
    const float ball = touchReach("spikeball.3ds", 30);
    // The island reaches well past the track's west side: the key there is
    // taken from outside the ball's reach, and a player who stops after it
    // stands clear of the ball and far enough from the wall to turn round
    // with the camera up and see the ball.
    w.dangerBand(-500 - ball, -1340 - ball, -500 + ball, -960 + ball, 40, w.lane);
    const float half = touchReach("projectile.3ds", 20);
    const float tx = 200, tz = -1650;
    w.dangerBand(-370, tz - half, 370, tz + half, 80, w.lane);
    w.dangerBand(tx - half, tz + half, tx + half, -1290, 80, w.lane);
    w.dangerBand(tx - half, -2020, tx + half, tz - half, 80, w.lane);
    w.dangerMark(-230, -2720, 100, touchReach("thornbush.3ds", 0), w.thorns);
    // The puffball stands high on a column at the east of the door's
    // island: its shots come down on a round patch there, away from where
    // the jump lands and from the door.
    w.pillar(230, -2480, 40, 600, 100, 10, w.stone);
    w.pillar(230, -2480, 190, 103, 100, 28, Skin::uniform(w.lane));
    w.tree(-230, 0, -150, 0.9f, 51, true);
    w.tree(-600, 120, -2250, 0.7f, 53, false);
    w.tree(220, 100, -2800, 0.9f, 54, true);
    w.skep(200, 0, -60, 0.9f);
    w.rock(-600, 40, -1050, 40, 55);
    w.mushroom(120, 0, -880, 1.2f);
    w.lamp(-100, 2, -420);
    w.lamp(-200, 80, -1400);
    return w.b;
}

// 6: a walled keep on a big island: a wide gate beside the lane of the
// totem that holds the courtyard, ramps up to the walls, a walk along the
// walls between the towers and over the gate for the keys, then down into
// the courtyard and across a lane to the guarded door.
MeshBuilder amberKeep() {
    World w;
    w.island(0, -900, 1150, 100, 500, 601);
    w.block(-80, 250, 80, -460, 103, 80, w.path);
    const float wallTop = 400, floorTop = 104;
    // The courtyard's floor reaches under the walls, so that its sides and
    // those of the ramps and platforms never share a plane.
    w.block(-545, -635, 545, -1605, floorTop, 60, w.comb);
    // Walls meet edge to edge and stand on the ground without undersides,
    // so that no two faces share a plane; each is broad enough to walk on.
    // The gate is 320 wide and 260 tall.
    w.block(-720, -460, -160, -640, wallTop, 90, w.wall, false);
    w.block(160, -460, 720, -640, wallTop, 90, w.wall, false);
    w.block(-160, -460, 160, -640, wallTop, floorTop + 260, w.wall);
    w.block(-720, -640, -540, -1600, wallTop, 90, w.wall, false);
    w.block(540, -640, 720, -1600, wallTop, 90, w.wall, false);
    w.block(-720, -1600, 720, -1800, wallTop, 90, w.wall, false);
    // Parapets along the outer edges and both sides of the north walk; those
    // outside stay low, where the camera looks over them from behind.
    w.lowWall(-718, -462, -180, -478, wallTop, 60);
    w.lowWall(180, -462, 718, -478, wallTop, 60);
    w.lowWall(-718, -478, -702, -1782, wallTop, 60);
    w.lowWall(702, -478, 718, -1782, wallTop, 60);
    w.lowWall(-718, -1782, 718, -1798, wallTop, 60);
    w.lowWall(-400, -1602, 400, -1618, wallTop);
    // Towers at the north corners: pillars rising from the walls' own top,
    // which the walks cross without a step.
    for (int side = -1; side <= 1; side += 2)
        for (const auto& [px, pz] :
             {std::pair{680.0f, -1600.0f}, std::pair{680.0f, -1760.0f}, std::pair{540.0f, -1760.0f}})
            w.block(side * px, pz, side * (px + 40), pz - 40, wallTop + 160, wallTop, w.wall, false);
    // Ramps from the courtyard up to the west and east walls, and the
    // platforms that join them to the north wall.
    // Each has a parapet on its open side, rising with it.
    for (int side = -1; side <= 1; side += 2) {
        w.ramp(side * 540.0f, -760, side * 380.0f, -1220, 90, floorTop, wallTop, 3, w.stone);
        w.block(side * 540.0f, -1220, side * 380.0f, -1600, wallTop, 90, w.stone, false);
        w.ramp(side * 380.0f, -760, side * 362.0f, -1220, 90, floorTop + 95, wallTop + 95, 3, w.wall);
    }
    // The totem's lanes, into the gate and over the courtyard floor, and the
    // other hazards' marks.
    const float half = touchReach("projectile.3ds", 20);
    w.dangerBand(-362, -1100 - half, 362, -1100 + half, floorTop, w.lane);
    w.dangerBand(-half, -520, half, -640, 100, w.lane);
    w.dangerBand(-half, -635, half, -1100 + half, floorTop, w.lane);
    w.dangerBand(-half, -1100 - half, half, -1600, floorTop, w.lane);
    const float ball = touchReach("spikeball.3ds", 30);
    w.dangerBand(300 - ball, -1600, 300 + ball, -1100 - half, floorTop, w.lane);
    w.dangerMark(280, -820, floorTop, touchReach("spiketrap.3ds", 0), w.warning);
    w.dangerMark(-250, -1480, floorTop, touchReach("guardedexit.3ds", 0), w.warning);
    w.dangerMark(-330, -250, 100, touchReach("firepit.3ds", 0), w.embers);
    w.tree(-420, 100, 120, 1.0f, 61, true);
    w.tree(380, 100, 60, 0.9f, 62, false);
    w.rock(-450, 100, -380, 60, 65);
    w.rock(450, 100, -350, 50, 66);
    w.skep(-200, floorTop, -720, 0.9f);
    w.lamp(-150, 103, -400);
    w.lamp(150, 103, -400);
    return w.b;
}

// 7: a misty marsh: a railed boardwalk, an island where a key flies round a
// beehive and a ghostly spike ball rolls along its track, stepping stones
// over the water to a higher island with a key circling over a stone step.
MeshBuilder mistyMarsh() {
    World w;
    w.island(0, 0, 380, 100, 420, 701);
    w.rimWall(0, 0, 335, 100, {{250, 290}});
    w.bridge(-120, -320, 120, -800, 100);
    w.island(0, -1150, 520, 100, 420, 702);
    w.rimWall(0, -1150, 462, 100, {{70, 110}, {255, 285}});
    const float ball = touchReach("spikeball.3ds", 30);
    w.dangerBand(-350, -1420 - ball, 350, -1420 + ball, 100, w.lane);
    // The stones touch: a crack between them would hold a player.
    const struct { float z, top; } stones[] = {{-1790, 130}, {-2110, 160}, {-2430, 190}};
    for (const auto& s : stones) w.pillar(0, s.z, 175, s.top, -300, 24, w.grassy);
    w.island(0, -2900, 420, 220, 500, 703);
    w.rimWall(0, -2900, 372, 220, {{75, 105}});
    // The high step with the second key's loop above it.
    w.block(140, -2760, 340, -2960, 300, 160, w.stone);
    w.dangerMark(-220, -2800, 220, touchReach("thornbush.3ds", 0), w.thorns);
    w.skep(0, 100, -1120, 1.2f);
    w.tree(-300, 100, 150, 1.0f, 71, false);
    w.tree(320, 100, -1250, 0.8f, 72, true);
    w.tree(-280, 220, -3080, 0.9f, 73, false);
    w.rock(300, 100, 80, 45, 74);
    w.rock(-330, 100, -1000, 40, 75);
    w.mushroom(-200, 220, -2650, 1.5f);
    w.mushroom(260, 100, -900, 1.3f);
    w.flowers(150, 100, -150, 76);
    w.lamp(-100, 102, -380);
    w.lamp(110, 100, -1560);
    w.lamp(-130, 220, -2620);
    return w.b;
}

// 8: the summit: a totem's island with a key flying round clear of its
// lanes, walled ledges climbing to a plateau watched by a puffball, with a
// key circling far from it, stones down over the water, a stone block to
// climb for the last key, and the guarded last door.
MeshBuilder amberSummit() {
    World w;
    w.island(0, 0, 380, 100, 420, 801);
    w.rimWall(0, 0, 335, 100, {{250, 290}});
    w.bridge(-120, -330, 120, -720, 100);
    w.island(0, -1100, 480, 100, 460, 802);
    w.rimWall(0, -1100, 426, 100, {{70, 110}, {240, 262}});
    const float half = touchReach("projectile.3ds", 20);
    const float tx = 220, tz = -1150;
    w.dangerBand(tx - laneLength(20), tz - half, 420, tz + half, 100, w.lane);
    w.dangerBand(tx - half, tz + half, tx + half, -720, 100, w.lane);
    w.dangerBand(tx - half, -1520, tx + half, tz - half, 100, w.lane);
    // Ledges, each a jump higher than the last, walled on both sides.
    const float ledges[][3] = {{-1440, -1660, 190}, {-1660, -1880, 280}, {-1880, -2100, 370}};
    for (const auto& l : ledges) {
        w.block(-360, l[0], -100, l[1], l[2], -300, w.grassy);
        w.lowWall(-358, l[0] - 2, -340, l[1] + 2, l[2]);
        w.lowWall(-120, l[0] - 2, -102, l[1] + 2, l[2]);
    }
    w.block(-420, -2100, 420, -2600, 370, -300, w.grassy);
    w.lowWall(-418, -2102, -400, -2598, 370);
    w.lowWall(400, -2102, 418, -2598, 370);
    w.lowWall(-400, -2102, -360, -2120, 370);
    w.lowWall(-100, -2102, 400, -2120, 370);
    w.dangerMark(100, -2450, 370, touchReach("thornbush.3ds", 0), w.thorns);
    w.dangerMark(380, -2200, 370, touchReach("puffball.3ds", 60), w.thorns);
    // Stones down to the last island, from the plateau's west end: the
    // place to stop and judge the first step lies beyond the puffball's
    // reach. They touch the plateau and one another: a crack between
    // them would hold a player.
    const struct { float x, z, top; } stones[] = {{-250, -2780, 300}, {-150, -3130, 230}, {-50, -3460, 160}};
    for (const auto& s : stones) w.pillar(s.x, s.z, 195, s.top, -300, 24, w.stone);
    w.island(0, -3950, 480, 100, 460, 803);
    w.rimWall(0, -3950, 426, 100, {{78, 118}});
    w.block(-320, -3850, -100, -4070, 200, 60, w.stone);
    w.dangerMark(250, -3900, 100, touchReach("firepit.3ds", 0), w.embers);
    w.dangerMark(0, -4220, 100, touchReach("guardedexit.3ds", 0), w.warning);
    w.tree(-260, 100, 160, 1.0f, 81, true);
    w.tree(330, 100, -900, 0.8f, 82, false);
    w.tree(300, 370, -2550, 0.7f, 83, true);
    w.tree(280, 100, -4150, 1.0f, 84, false);
    w.skep(200, 100, 120, 1.0f);
    w.rock(-330, 100, -800, 50, 85);
    w.rock(330, 100, -3700, 45, 86);
    w.mushroom(-300, 370, -2250, 1.4f);
    w.lamp(-90, 102, -400);
    w.lamp(-130, 100, -1320);
    w.lamp(-380, 370, -2150);
    w.lamp(130, 100, -3700);
    return w.b;
}

}  // namespace

std::vector<MeshFile> levelMeshes() {
    return {{"level1.3ds", meadow()},     {"level2.3ds", bridges()},    {"level3.3ds", steppingStones()},
            {"level4.3ds", terraces()},   {"level5.3ds", skyOrchard()}, {"level6.3ds", amberKeep()},
            {"level7.3ds", mistyMarsh()}, {"level8.3ds", amberSummit()}};
}

}  // namespace contentgen::meshkit
