// The models: the honey bear that the player steers (four walk frames in two
// qualities), the book that stands in for it, the glowing projectile, every
// artifact a level can place, and the floating island of the title screen.
// Sizes are in world units; characters and standing artifacts have their
// origin at their feet, tumbling collectables at their centre.
#include "meshcontent.h"

#include <algorithm>
#include <cmath>

namespace contentgen::meshkit {

namespace {

constexpr float PI = 3.14159265358979f;

// Moves a finished model so that its box is centred on the origin
// (collectables tumble about their middle).
void centre(MeshBuilder& b) {
    Box box = b.bounds();
    b.translate(-(box.min + box.max) * 0.5f);
}

// Moves a model so that it stands on y = 0, centred in X and Z.
void standOnOrigin(MeshBuilder& b) {
    Box box = b.bounds();
    b.translate(Vec3(-(box.min.x + box.max.x) / 2, -box.min.y, -(box.min.z + box.max.z) / 2));
}

// A cone pointing along `dir` from `base` (spikes, thorns, flames).
void spike(MeshBuilder& b, const Vec3& base, const Vec3& dir, float radius, float length, int segments,
           const Paint& paint) {
    MeshBuilder part;
    part.material("palette", PALETTE_TEXTURE);
    part.cylinder(Vec3(0, 0, 0), radius, 0, length, segments, paint, true);
    Vec3 d = normalized(dir);
    // Turn +Y onto d: tilt it towards -Z, then turn it about Y to d's heading.
    float tilt = std::acos(std::clamp(d.y, -1.0f, 1.0f)) * 180 / PI;
    float heading = std::atan2(-d.x, -d.z) * 180 / PI;
    part.rotate(Vec3(-tilt, 0, 0));
    part.rotate(Vec3(0, heading, 0));
    part.translate(base);
    b.append(part);
}

// Directions spread evenly over a sphere (a golden-angle spiral).
std::vector<Vec3> sphereDirections(int count) {
    std::vector<Vec3> out;
    for (int i = 0; i < count; ++i) {
        float y = 1 - 2 * (i + 0.5f) / count;
        float r = std::sqrt(1 - y * y);
        float a = i * 2.39996323f;
        out.emplace_back(r * std::cos(a), y, r * std::sin(a));
    }
    return out;
}

}  // namespace

PaletteBrush::PaletteBrush(MeshBuilder& builder) : material(builder.material("palette", PALETTE_TEXTURE)) {}

Paint PaletteBrush::operator()(PaletteColour colour, float shadeBias) const {
    return Paint::palette(material, colour, PALETTE_COLUMNS, shadeBias);
}

// ---------------------------------------------------------------------------
// The player: a little honey bear in blue dungarees with a honey jar on its
// back, facing -Z so that the camera behind it sees the jar and the straps.

MeshBuilder playerFrame(int frame, bool detailed) {
    const int seg = detailed ? 16 : 8, rings = detailed ? 10 : 5;
    // Frames 0 and 2 pass the legs, 1 and 3 are the strides.
    const float stride = (frame == 1) ? 1.0f : (frame == 3) ? -1.0f : 0.0f;
    const float legSwing = 28 * stride, armSwing = -22 * stride;
    const float hip = 50;

    MeshBuilder bear;
    PaletteBrush pal(bear);

    for (int side = -1; side <= 1; side += 2) {
        MeshBuilder leg;
        PaletteBrush lp(leg);
        leg.cylinder(Vec3(side * 12.0f, 8, 0), 8.5f, 10, hip - 6, seg, lp(FUR), false);
        leg.sphere(Vec3(side * 12.0f, 6, -4), Vec3(10, 6.5f, 14), seg, rings, lp(FUR));
        leg.sphere(Vec3(side * 12.0f, 2, -7), Vec3(7, 2.5f, 9), seg / 2 + 2, rings / 2 + 2, lp(FUR_LIGHT, -0.1f));
        leg.rotate(Vec3(side * legSwing, 0, 0), Vec3(0, hip, 0));
        bear.append(leg);

        MeshBuilder arm;
        PaletteBrush ap(arm);
        arm.cylinder(Vec3(side * 21.5f, 66, 0), 6, 7, 36, seg, ap(FUR), false);
        arm.sphere(Vec3(side * 21.5f, 64, 0), Vec3(7, 7.5f, 7), seg, rings, ap(FUR));
        arm.sphere(Vec3(side * 20.5f, 102, 0), Vec3(8, 8, 8), seg, rings, ap(FUR));
        arm.rotate(Vec3(0, 0, side * 5.0f), Vec3(side * 20.5f, 102, 0));
        arm.rotate(Vec3(-side * armSwing, 0, 0), Vec3(0, 102, 0));
        bear.append(arm);
    }

    // Body, dungarees with straps, scarf and tail.
    bear.sphere(Vec3(0, 82, 0), Vec3(20.5f, 29, 16), seg, rings, pal(FUR));
    bear.sphere(Vec3(0, 64, 0), Vec3(22, 18, 17.5f), seg, rings, pal(VEST_BLUE));
    for (int side = -1; side <= 1; side += 2) {
        bear.box(Vec3(side * 12.0f - 3, 64, 12), Vec3(side * 12.0f + 3, 104, 17.5f), pal(VEST_BLUE, -0.05f));
        bear.box(Vec3(side * 12.0f - 3, 64, -17.5f), Vec3(side * 12.0f + 3, 98, -12), pal(VEST_BLUE, -0.05f));
        if (detailed) bear.sphere(Vec3(side * 12.0f, 96, -16.5f), Vec3(2.5f, 2.5f, 2), 8, 4, pal(GOLD));
    }
    bear.torus(Vec3(0, 104, 0), 15.5f, 5, seg + 4, detailed ? 8 : 5, pal(VEST_RED));
    if (detailed) bear.box(Vec3(2, 88, 14), Vec3(9, 104, 18), pal(VEST_RED, -0.05f));  // the scarf's loose end
    bear.sphere(Vec3(0, 50, 16), Vec3(6.5f, 6.5f, 6.5f), seg / 2 + 2, rings / 2 + 2, pal(FUR_LIGHT));

    // Honey jar carried on the back.
    bear.cylinder(Vec3(0, 70, 19.5f), 8.5f, 8.5f, 20, seg, pal(HONEY, 0.05f), true);
    bear.cylinder(Vec3(0, 89, 19.5f), 9.5f, 8, 5, seg, pal(WOOD), true);
    if (detailed) bear.torus(Vec3(0, 80, 19.5f), 8.8f, 1.4f, seg, 4, pal(VEST_RED));

    // Head, ears, face.
    bear.sphere(Vec3(0, 128, 0), Vec3(24, 23, 22), seg + 2, rings + 2, pal(FUR));
    for (int side = -1; side <= 1; side += 2) {
        bear.sphere(Vec3(side * 16.0f, 146, 1), Vec3(8, 8, 5.5f), seg, rings, pal(FUR));
        bear.sphere(Vec3(side * 16.0f, 146, -3.5f), Vec3(5, 5, 2), seg / 2 + 2, rings / 2 + 2, pal(FUR_LIGHT));
        bear.sphere(Vec3(side * 8.5f, 133, -19), Vec3(3.4f, 4, 2.5f), seg / 2 + 2, rings / 2 + 2, pal(INK));
        if (detailed) bear.sphere(Vec3(side * 8.5f + 1, 134.5f, -21), Vec3(1, 1, 0.8f), 6, 4, pal(EYE_WHITE, 0.3f));
    }
    bear.sphere(Vec3(0, 121, -16), Vec3(11, 8.5f, 9), seg, rings, pal(FUR_LIGHT));
    bear.sphere(Vec3(0, 125, -24.5f), Vec3(4.5f, 3.2f, 3), seg / 2 + 2, rings / 2 + 2, pal(INK));

    // Strides lower the hips, so the soles stay on the ground; X and Z stay
    // as built so that the frames line up.
    bear.translate(Vec3(0, -bear.bounds().min.y, 0));
    return bear;
}

// The fail-safe player: an open book standing on its lower edge, the spine
// forward and the pages turned to the camera.
static MeshBuilder book() {
    MeshBuilder b;
    PaletteBrush pal(b);
    for (int side = -1; side <= 1; side += 2) {
        MeshBuilder half;
        PaletteBrush hp(half);
        int hpage = half.material("page", PAGE_TEXTURE);
        // Built opening towards +X, then turned about the spine.
        half.box(Vec3(0, 0, -3), Vec3(44, 124, 0), hp(COVER_RED));
        half.box(Vec3(1, 4, 0), Vec3(41, 120, 7), hp(PAPER));
        // Mirrored for the left half, so its writing is turned back the right way.
        half.quad(Vec3(2, 118, 7.2f), Vec3(40, 118, 7.2f), Vec3(40, 6, 7.2f), Vec3(2, 6, 7.2f), Vec3(0, 0, 1),
                  Paint::param(hpage, side < 0 ? -1.0f : 1.0f, 1));
        half.box(Vec3(36, 96, -4), Vec3(44, 124, 0.5f), hp(GOLD));
        half.box(Vec3(36, 0, -4), Vec3(44, 28, 0.5f), hp(GOLD));
        if (side < 0) half.scale(Vec3(-1, 1, 1));
        half.rotate(Vec3(0, side * -35.0f, 0));
        b.append(half);
    }
    b.cylinder(Vec3(0, 0, -2), 5, 5, 124, 8, pal(COVER_RED, -0.1f), true);
    standOnOrigin(b);
    return b;
}

// A glowing orb: a bright core inside three crossed glow cards, drawn
// additively by the game, so black parts of the card vanish.
static MeshBuilder projectile() {
    MeshBuilder b;
    PaletteBrush pal(b);
    int glow = b.material("glow", GLOW_TEXTURE, 255, 255, 255, true);
    b.sphere(Vec3(0, 0, 0), Vec3(7, 7, 7), 10, 6, pal(GLOW, 0.5f));
    // Kept small: the touch test adds its whole width to the player's.
    const float r = 15;
    Paint card = Paint::param(glow);
    b.quad(Vec3(-r, -r, 0), Vec3(r, -r, 0), Vec3(r, r, 0), Vec3(-r, r, 0), Vec3(0, 0, 1), card);
    b.quad(Vec3(0, -r, -r), Vec3(0, -r, r), Vec3(0, r, r), Vec3(0, r, -r), Vec3(1, 0, 0), card);
    b.quad(Vec3(-r, 0, -r), Vec3(r, 0, -r), Vec3(r, 0, r), Vec3(-r, 0, r), Vec3(0, 1, 0), card);
    return b;
}

std::vector<MeshFile> characterMeshes() {
    std::vector<MeshFile> out;
    for (int frame = 0; frame < 4; ++frame) {
        out.push_back({"player" + std::to_string(frame + 1) + ".3ds", playerFrame(frame, true)});
        out.push_back({"player_" + std::to_string(frame + 1) + ".3ds", playerFrame(frame, false)});
    }
    out.push_back({"book.3ds", book()});
    out.push_back({"projectile.3ds", projectile()});
    return out;
}

// ---------------------------------------------------------------------------
// Artifacts.

// Extra life: a clay pot brimming with honey, about 44 wide.
static MeshBuilder honeyPot() {
    MeshBuilder b;
    PaletteBrush pal(b);
    b.lathe(Vec3(0, 0, 0), {{0, 0}, {13, 0}, {18, 6}, {21.5f, 17}, {20, 29}, {14, 37}, {12.5f, 39}}, 16, pal(CLAY));
    b.lathe(Vec3(0, 0, 0), {{12.5f, 38.5f}, {16, 40}, {16, 44}, {12, 45}}, 16, pal(HONEY_DEEP));
    b.sphere(Vec3(0, 45, 0), Vec3(12.5f, 5, 12.5f), 14, 6, pal(HONEY, 0.15f));
    // Drips running over the rim.
    for (int i = 0; i < 3; ++i) {
        float a = i * 2.1f + 0.4f;
        b.sphere(Vec3(16.5f * std::cos(a), 37, 16.5f * std::sin(a)), Vec3(3.2f, 7, 3.2f), 8, 5, pal(HONEY, 0.1f));
    }
    // A paper label with a red band.
    b.lathe(Vec3(0, 0, 0), {{21.8f, 14}, {21.9f, 22}}, 16, pal(PAPER));
    b.lathe(Vec3(0, 0, 0), {{21.95f, 16.5f}, {21.96f, 19.5f}}, 16, pal(VEST_RED));
    centre(b);
    return b;
}

// Magic key: a golden key with a violet gem in its bow, about 56 long.
static MeshBuilder magicKey() {
    MeshBuilder b;
    PaletteBrush pal(b);
    MeshBuilder bow;
    PaletteBrush bp(bow);
    bow.torus(Vec3(0, 0, 0), 10, 3.6f, 18, 8, bp(GOLD));
    bow.rotate(Vec3(90, 0, 0));
    bow.translate(Vec3(-18, 0, 0));
    b.append(bow);
    b.sphere(Vec3(-18, 0, 0), Vec3(6, 6, 4), 12, 8, pal(MAGIC, 0.15f));
    b.box(Vec3(-8, -2.6f, -2.6f), Vec3(28, 2.6f, 2.6f), pal(GOLD));
    b.box(Vec3(18, -11, -2.2f), Vec3(22, -2, 2.2f), pal(GOLD, -0.05f));
    b.box(Vec3(24, -8, -2.2f), Vec3(28, -2, 2.2f), pal(GOLD, -0.05f));
    b.sphere(Vec3(-6, 0, 0), Vec3(3.5f, 3.5f, 3.5f), 8, 5, pal(GOLD));
    centre(b);
    return b;
}

// The arch shared by both exits: two pillars and a round arch of stones,
// 120 wide and 200 tall, with a wooden door (or bars) inside.
static void archway(MeshBuilder& b, PaletteColour stone, PaletteColour stoneDark) {
    PaletteBrush pal(b);
    b.box(Vec3(-66, 0, -22), Vec3(66, 6, 22), pal(stoneDark));
    for (int side = -1; side <= 1; side += 2) {
        float x0 = side * 40.0f, x1 = side * 60.0f;
        b.box(Vec3(std::min(x0, x1), 6, -15), Vec3(std::max(x0, x1), 140, 15), pal(stone));
        b.box(Vec3(std::min(x0, x1) - 2, 6, -17), Vec3(std::max(x0, x1) + 2, 22, 17), pal(stoneDark));
    }
    const int stones = 9;
    for (int i = 0; i < stones; ++i) {
        float a0 = PI * i / stones, a1 = PI * (i + 1) / stones;
        float gap = 0.01f;
        std::vector<std::pair<float, float>> outline = {{40 * std::cos(a1 - gap), 140 + 40 * std::sin(a1 - gap)},
                                                        {40 * std::cos(a0 + gap), 140 + 40 * std::sin(a0 + gap)},
                                                        {60 * std::cos(a0 + gap), 140 + 60 * std::sin(a0 + gap)},
                                                        {60 * std::cos(a1 - gap), 140 + 60 * std::sin(a1 - gap)}};
        b.prism(outline, -16, 16, Skin::uniform(pal(i == stones / 2 ? GOLD : stone)));
    }
}

// The outline of the door leaf: a rectangle with a round top.
static std::vector<std::pair<float, float>> doorOutline(float halfWidth, float shoulder, int steps) {
    std::vector<std::pair<float, float>> outline = {{-halfWidth, 6}, {halfWidth, 6}};
    for (int i = 0; i <= steps; ++i) {
        float a = PI * i / steps;
        outline.push_back({halfWidth * std::cos(a), shoulder + halfWidth * std::sin(a)});
    }
    return outline;
}

// Exit door: a honey-wood door under a stone arch.
static MeshBuilder exitDoor() {
    MeshBuilder b;
    PaletteBrush pal(b);
    archway(b, STONE, STONE_DARK);
    b.prism(doorOutline(40, 140, 10), -5, 5, Skin::uniform(pal(WOOD)));
    for (int i = -2; i <= 2; ++i) {
        float x = i * 15.0f;
        b.box(Vec3(x - 0.8f, 8, -6), Vec3(x + 0.8f, 140 + std::sqrt(std::max(0.0f, 1600 - x * x)) - 3, 6),
              pal(WOOD_DARK));
    }
    for (float y : {40.0f, 110.0f}) b.box(Vec3(-38, y - 4, -7), Vec3(38, y + 4, 7), pal(WOOD_DARK, -0.05f));
    // A round honeycomb window and a golden handle on both faces.
    for (int face = -1; face <= 1; face += 2) {
        MeshBuilder window;
        PaletteBrush wp(window);
        window.torus(Vec3(0, 0, 0), 12, 2.5f, 16, 6, wp(GOLD));
        window.rotate(Vec3(90, 0, 0));
        window.translate(Vec3(0, 150, face * 6.0f));
        b.append(window);
        b.sphere(Vec3(0, 150, face * 5.5f), Vec3(10, 10, 1.5f), 12, 6, pal(HONEY, 0.3f));
        b.sphere(Vec3(24, 76, face * 8.0f), Vec3(4, 4, 4), 10, 6, pal(GOLD));
    }
    return b;
}

// Guarded exit: the same arch in dark stone, barred by iron with spikes on
// top and braziers burning on the pillars.
static MeshBuilder guardedExit() {
    MeshBuilder b;
    PaletteBrush pal(b);
    archway(b, STONE_DARK, INK);
    b.prism(doorOutline(40, 140, 10), -3, 3, Skin::uniform(pal(COVER_RED, -0.1f)));
    // Bars on the side a player walks up to (+Z), spiked at chest height.
    for (int i = -3; i <= 3; ++i) {
        float x = i * 11.0f;
        float top = 140 + std::sqrt(std::max(0.0f, 1600 - x * x)) - 4;
        b.cylinder(Vec3(x, 6, 8), 2.2f, 2.2f, top - 6, 8, pal(METAL), false);
        spike(b, Vec3(x, 100, 8), Vec3(0, 0, 1), 2.5f, 12, 6, pal(METAL, 0.1f));
        spike(b, Vec3(x, 60, 8), Vec3(0, 0, 1), 2.5f, 12, 6, pal(METAL, 0.1f));
    }
    for (float y : {30.0f, 90.0f}) b.box(Vec3(-40, y - 3, 5), Vec3(40, y + 3, 11), pal(METAL, -0.1f));
    // Braziers burning on the shoulders of the arch.
    for (int side = -1; side <= 1; side += 2) {
        float x = side * 50.0f;
        b.cylinder(Vec3(x, 170, 0), 8, 13, 10, 10, pal(METAL, -0.15f), true);
        spike(b, Vec3(x, 180, 0), Vec3(0, 1, 0), 10, 28, 8, pal(FIRE, 0.6f));
        spike(b, Vec3(x, 180, 0), Vec3(0, 1, 0), 5.5f, 17, 6, pal(FLAME_CORE, 0.7f));
    }
    // Narrower than the plain door: its touch costs lives, and the touch test
    // reaches the door's whole width (and the player's) from its middle.
    b.scale(Vec3(0.8f, 1, 1));
    return b;
}

// Thorn bush (costs a life): a clump of dark leaves bristling with thorns.
static MeshBuilder thornBush() {
    MeshBuilder b;
    PaletteBrush pal(b);
    const Vec3 lumps[] = {{0, 22, 0}, {-14, 16, 6}, {13, 15, -5}, {3, 14, 14}, {-4, 14, -13}};
    const float radii[] = {20, 14, 14, 12, 12};
    Rng rng(404);
    for (int i = 0; i < 5; ++i) {
        b.sphere(lumps[i], Vec3(radii[i], radii[i] * 0.85f, radii[i]), 12, 7, pal(i % 2 ? LEAF_DARK : THORN_GREEN));
        for (const Vec3& d : sphereDirections(7)) {
            if (d.y < -0.3f) continue;
            spike(b, lumps[i] + d * (radii[i] * 0.8f), d, 2.4f, 11, 5, pal(PAPER, -0.05f));
        }
        float a = float(rng.unit() * 2 * PI);
        b.sphere(lumps[i] + Vec3(std::cos(a), 0.5f, std::sin(a)) * radii[i] * 0.9f, Vec3(3.5f, 3.5f, 3.5f), 8, 5,
                 pal(BERRY, 0.1f));
    }
    standOnOrigin(b);
    return b;
}

// Spiked ball (costs a life), made to roll along a path.
static MeshBuilder spikeBall() {
    MeshBuilder b;
    PaletteBrush pal(b);
    b.sphere(Vec3(0, 0, 0), Vec3(18, 18, 18), 14, 9, pal(STONE_DARK));
    for (const Vec3& d : sphereDirections(18)) spike(b, d * 15, d, 5, 16, 6, pal(METAL, 0.05f));
    centre(b);
    return b;
}

// Fire pit (costs two lives): a ring of stones around burning logs. Kept
// small: the level draws the ashes of its touch zone on the ground around it.
static MeshBuilder firePit() {
    MeshBuilder b;
    PaletteBrush pal(b);
    for (int i = 0; i < 8; ++i) {
        float a = i * 2 * PI / 8;
        b.sphere(Vec3(30 * std::cos(a), 6, 30 * std::sin(a)), Vec3(10, 8, 9), 10, 6, pal(i % 2 ? STONE : STONE_DARK));
    }
    b.cylinder(Vec3(0, 0, 0), 26, 26, 3, 14, pal(INK, 0.1f), true);
    for (int i = 0; i < 3; ++i) {
        MeshBuilder log;
        PaletteBrush lp(log);
        log.cylinder(Vec3(0, -21, 0), 4.5f, 4.5f, 42, 8, lp(BARK), true);
        log.rotate(Vec3(90, 0, 0));
        log.rotate(Vec3(0, i * 60.0f, 0));
        log.translate(Vec3(0, 8, 0));
        b.append(log);
    }
    const Vec3 flames[] = {{0, 8, 0}, {-10, 8, 5}, {9, 8, 6}, {2, 8, -10}};
    const float heights[] = {62, 40, 44, 38};
    for (int i = 0; i < 4; ++i) {
        spike(b, flames[i], Vec3(0.05f * i, 1, 0), i ? 9 : 13, heights[i], 9, pal(FIRE, 0.6f));
        spike(b, flames[i] + Vec3(0, 2, 0), Vec3(0, 1, 0), i ? 5 : 7, heights[i] * 0.6f, 7, pal(FLAME_CORE, 0.7f));
    }
    standOnOrigin(b);
    return b;
}

// Spike trap (costs two lives): an iron plate with a bed of tall spikes.
// Kept small: the level draws its touch zone as a striped plate around it.
static MeshBuilder spikeTrap() {
    MeshBuilder b;
    PaletteBrush pal(b);
    b.box(Vec3(-38, 0, -38), Vec3(38, 6, 38), pal(STONE_DARK));
    for (int i = 0; i < 4; ++i) {
        MeshBuilder stripe;
        PaletteBrush sp(stripe);
        // Each stripe takes one corner, so no two lie on one another.
        stripe.box(Vec3(-32, 6, 32), Vec3(38, 7, 38), sp(i % 2 ? HONEY : INK));
        stripe.rotate(Vec3(0, i * 90.0f, 0));
        b.append(stripe);
    }
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            Vec3 at(i * 20.0f, 6, j * 20.0f);
            b.cylinder(at, 6, 6, 4, 8, pal(METAL, -0.15f), true);
            spike(b, at + Vec3(0, 4, 0), Vec3(0, 1, 0), 5.5f, (i + j) % 2 ? 34 : 44, 8, pal(METAL));
        }
    return b;
}

// Book sign: a lectern holding an open book, read by walking up to it.
static MeshBuilder bookSign() {
    MeshBuilder b;
    PaletteBrush pal(b);
    b.cylinder(Vec3(0, 0, 0), 22, 18, 6, 12, pal(STONE), true);
    b.cylinder(Vec3(0, 6, 0), 6, 5, 62, 10, pal(WOOD_DARK), false);
    MeshBuilder top;
    PaletteBrush tp(top);
    int tpage = top.material("page", PAGE_TEXTURE);
    top.box(Vec3(-30, -2, -20), Vec3(30, 2, 20), tp(WOOD));
    top.box(Vec3(-28, 2, -18), Vec3(28, 7, 18), tp(PAPER));
    top.box(Vec3(-29, 1.5f, -19.5f), Vec3(29, 3.5f, 19.5f), tp(COVER_RED));
    for (int side = -1; side <= 1; side += 2)
        top.quad(Vec3(side * 1.0f, 7.2f, -16), Vec3(side * 26.0f, 7.2f, -16), Vec3(side * 26.0f, 7.2f, 16),
                 Vec3(side * 1.0f, 7.2f, 16), Vec3(0, 1, 0), Paint::param(tpage, side < 0 ? -1 : 1, 1));
    top.rotate(Vec3(-35, 0, 0));  // tilted towards a reader coming from +Z
    top.translate(Vec3(0, 74, 0));
    b.append(top);
    // A floating sparkle above the book so the sign is seen from afar.
    b.sphere(Vec3(0, 104, 0), Vec3(5, 5, 5), 10, 6, pal(GLOW, 0.5f));
    for (const Vec3& d : {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(-1, 0, 0)})
        spike(b, Vec3(0, 104, 0) + d * 3, d, 2.5f, 9, 5, pal(GOLD, 0.4f));
    standOnOrigin(b);
    return b;
}

// Aimed shooter: a puffball flower that spits glowing pollen. Its origin
// is the middle of its head, where the shots start; the stem reaches 60
// units down to the ground.
static MeshBuilder puffball() {
    MeshBuilder b;
    PaletteBrush pal(b);
    b.cylinder(Vec3(0, -60, 0), 5, 4, 44, 8, pal(LEAF_DARK), false);
    for (int i = 0; i < 4; ++i) {
        MeshBuilder leaf;
        PaletteBrush lp(leaf);
        leaf.sphere(Vec3(0, 0, 16), Vec3(7, 2.2f, 16), 10, 5, lp(LEAF));
        leaf.rotate(Vec3(-20, i * 90.0f + 45, 0));
        leaf.translate(Vec3(0, -56, 0));
        b.append(leaf);
    }
    for (int i = 0; i < 8; ++i) {
        MeshBuilder petal;
        PaletteBrush pp(petal);
        petal.sphere(Vec3(0, 0, 20), Vec3(8, 2.5f, 13), 10, 5, pp(BLOSSOM));
        petal.rotate(Vec3(20, i * 45.0f, 0));
        petal.translate(Vec3(0, -12, 0));
        b.append(petal);
    }
    b.sphere(Vec3(0, 0, 0), Vec3(19, 19, 19), 16, 10, pal(HONEY));
    for (const Vec3& d : sphereDirections(22)) {
        if (d.y < -0.6f) continue;
        spike(b, d * 17, d, 2.5f, 8, 5, pal(FLAME_CORE, 0.2f));
    }
    return b;
}

// Four-way shooter: a squat stone totem with a mouth on each side. Its
// origin is 20 units above its base, at the height of the mouths.
static MeshBuilder totem() {
    MeshBuilder b;
    PaletteBrush pal(b);
    b.box(Vec3(-36, -20, -36), Vec3(36, -12, 36), pal(STONE_DARK));
    b.box(Vec3(-28, -12, -28), Vec3(28, 76, 28), pal(STONE));
    b.box(Vec3(-33, 76, -33), Vec3(33, 88, 33), pal(STONE_DARK));
    b.box(Vec3(-22, 88, -22), Vec3(22, 96, 22), pal(STONE));
    b.sphere(Vec3(0, 108, 0), Vec3(10, 14, 10), 10, 6, pal(CRYSTAL, 0.3f));
    for (int i = 0; i < 4; ++i) {
        MeshBuilder face;
        PaletteBrush fp(face);
        face.box(Vec3(-13, -6, 27), Vec3(13, 7, 30), fp(INK));         // mouth
        face.box(Vec3(-16, 7, 27), Vec3(16, 11, 31), fp(STONE_DARK));  // lip
        face.box(Vec3(-4, 14, 27), Vec3(4, 36, 31), fp(STONE_DARK));   // nose
        for (int side = -1; side <= 1; side += 2)
            face.box(Vec3(side * 13.0f - 6, 40, 27), Vec3(side * 13.0f + 6, 48, 30.5f), fp(MAGIC, 0.35f));
        face.box(Vec3(-24, 54, 27), Vec3(24, 58, 31), fp(STONE_DARK));  // brow
        face.rotate(Vec3(0, i * 90.0f, 0));
        b.append(face);
    }
    return b;
}

float meshWidth(const MeshBuilder& mesh) {
    Vec3 size = mesh.bounds().size();
    return std::max(size.x, size.z);
}

float contentWidth(const std::string& file) {
    for (const auto& list : {characterMeshes(), artifactMeshes()})
        for (const MeshFile& m : list)
            if (m.file == file) return meshWidth(m.mesh);
    return 0;
}

std::vector<MeshFile> artifactMeshes() {
    return {{"honeypot.3ds", honeyPot()},       {"magickey.3ds", magicKey()},   {"exitdoor.3ds", exitDoor()},
            {"guardedexit.3ds", guardedExit()}, {"thornbush.3ds", thornBush()}, {"spikeball.3ds", spikeBall()},
            {"firepit.3ds", firePit()},         {"spiketrap.3ds", spikeTrap()}, {"booksign.3ds", bookSign()},
            {"puffball.3ds", puffball()},       {"totem.3ds", totem()}};
}

}  // namespace contentgen::meshkit
