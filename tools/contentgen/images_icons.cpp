// The game's icons and small pictograms, drawn as layered shapes designed in
// a 64-unit square and scaled to any size.
#include "images_art.h"

#include <cmath>

namespace contentgen {

namespace {

// Paints pictograms as stacks of filled shapes, back to front, so the order of the fill calls
// decides what covers what. Most start with their silhouette grown a little in the outline colour,
// then add gradients, details and highlights. The icon painters make a Box for their target square
// and pass design coordinates through it, which turns them into canvas pixels. The leaf and the
// two honeycomb helpers take canvas units directly. Nothing is kept between calls: the canvas is
// all that changes.
const float kPi = 3.14159265f;

// A shape or paint designed in the 64-unit square, placed at (x, y) with the
// square `size` pixels wide.
struct Box {
    // Pixels per design unit: an icon 28 pixels wide has scale 0.4375, so a designed radius of 16
    // becomes 7 pixels.
    float x, y, scale;

    Box(float left, float top, float size) : x(left), y(top), scale(size / 64.0f) {}
    // A shape is a function giving the distance from a point to its edge. The point is taken into
    // design units, and the resulting distance is multiplied back into pixels; without that last
    // step, growing and edge softening would vary with the icon's size. The closure holds copies
    // of the box and the design, so it may outlive both.
    Shape operator()(const Shape& designed) const {
        const Box box = *this;
        return [box, designed](float px, float py) {
            return designed((px - box.x) / box.scale, (py - box.y) / box.scale) * box.scale;
        };
    }
    // The same mapping for a paint, but its result is a colour, so nothing is scaled back.
    Paint operator()(const Paint& designed) const {
        const Box box = *this;
        return [box, designed](float px, float py) {
            return designed((px - box.x) / box.scale, (py - box.y) / box.scale);
        };
    }
};

// A four-pointed sparkle: long points at the full radius alternate with inner corners at 0.22 of
// it along both axes. For radius 8 the inner corners lie 1.76 from the centre in x and in y.
Shape star(float cx, float cy, float radius) {
    const float k = radius * 0.22f;
    return shape::polygon({cx, cy - radius, cx + k, cy - k, cx + radius, cy, cx + k, cy + k, cx, cy + radius, cx - k,
                           cy + k, cx - radius, cy, cx - k, cy - k});
}

}  // namespace

Shape hexagon(float cx, float cy, float apothem) {
    std::vector<float> points;
    // The apothem reaches the middle of a side, the radius a corner: an apothem of 10 gives a
    // radius of about 11.55.
    const float radius = apothem / std::cos(kPi / 6);
    for (int i = 0; i < 6; ++i) {
        // The first corner points straight right, which puts flat sides at the top and bottom and
        // matches the cells of honeycombDistance.
        const float a = kPi / 3 * float(i);
        points.push_back(cx + radius * std::cos(a));
        points.push_back(cy + radius * std::sin(a));
    }
    return shape::polygon(points);
}

// Measures how far the point is from nearby cell centres in a hexagonal sense, keeps the least,
// and subtracts it from the apothem. With apothem 14, the point (0, 0) is a centre and gives 14;
// (0, 14) is equally far from the centres above and below it and gives 0.
float honeycombDistance(float x, float y, float apothem) {
    // Flat-topped cells: columns 1.5 radii apart, odd columns half a cell down.
    const float radius = apothem / std::cos(kPi / 6);
    const float columnStep = 1.5f * radius, rowStep = 2 * apothem;
    // Floor, not truncation, keeps the pattern regular for negative coordinates too. The point
    // lies between this column and the next, so one neighbour either way is enough.
    const int column = int(std::floor(x / columnStep));
    float best = 1e30f;
    for (int c = column - 1; c <= column + 1; ++c) {
        const float offset = (c & 1) ? apothem : 0.0f;
        const int row = int(std::floor((y - offset) / rowStep));
        for (int r = row - 1; r <= row + 1; ++r) {
            const float dx = std::fabs(x - c * columnStep), dy = std::fabs(y - (r * rowStep + offset));
            // The distance to a cell centre measured square to its sides: dy for the flat ones,
            // and the projection on a 30-degree normal for the slanted ones. It equals the apothem
            // exactly on the cell's wall.
            best = std::min(best, std::max(dy, dx * 0.8660254f + dy * 0.5f));
        }
    }
    return apothem - best;
}

void paintLeaf(Canvas& canvas, float x, float y, float length, float width, float angle) {
    const Shape blade = shape::leaf(x, y, length, width, angle);
    // Canvas y grows downwards, so a positive angle turns the leaf clockwise: angle 2.5 points
    // left and down.
    const float tipX = x + std::cos(angle) * length, tipY = y + std::sin(angle) * length;
    fill(canvas, shape::grow(blade, 1.2f), palette::outline);
    // The gradient ends beside the tip, 0.4 of the width off the leaf's axis, so one long edge
    // comes out lighter than the other.
    fill(canvas, blade,
         paint::linear(x, y, palette::leafDark, tipX - std::sin(angle) * width * 0.4f,
                       tipY + std::cos(angle) * width * 0.4f, palette::leafLight));
    // The midrib stops at 85 percent of the length and thins on the way, leaving the tip plain.
    fill(canvas, shape::taperedCapsule(x, y, x + (tipX - x) * 0.85f, y + (tipY - y) * 0.85f, width * 0.06f, 0.3f),
         shade(palette::leafDark, 0.8f));
}

// Lid, neck and body are kept apart for their own gradients, but outlined as one union so that no
// dark seams appear where they meet.
void paintHoneyJar(Canvas& canvas, float x, float y, float size) {
    const Box box(x, y, size);
    const Shape lid = box(shape::box(32, 12, 20, 6, 3));
    const Shape neck = box(shape::box(32, 21, 15, 4));
    const Shape body = box(shape::box(32, 42, 23, 18, 12));
    const Shape jar = shape::unite(lid, shape::unite(neck, body));
    // The jar is already in pixels here, so the growth must be scaled as well; a bare 2.2 would
    // swamp a small icon.
    fill(canvas, shape::grow(jar, 2.2f * box.scale), palette::outline);
    fill(canvas, body, box(paint::linear(20, 24, palette::honeyLight, 44, 62, palette::amber)));
    fill(canvas, neck, box(paint::linear(0, 17, palette::honey, 0, 25, palette::amber)));
    // Honey running down from under the lid.
    Shape drips = box(shape::box(32, 19.5f, 18, 2.5f, 1.5f));
    // Three runs of different lengths start at height 19, inside the band under the lid, so they
    // merge with it.
    drips = shape::unite(drips, box(shape::capsule(17, 19, 17, 28, 3)));
    drips = shape::unite(drips, box(shape::capsule(27, 19, 27, 24, 2.6f)));
    drips = shape::unite(drips, box(shape::capsule(42, 19, 42, 31, 3.2f)));
    fill(canvas, shape::grow(drips, 0.9f * box.scale), palette::amberDeep);
    fill(canvas, drips, box(paint::linear(0, 17, palette::honeyLight, 0, 31, palette::honey)));
    // The lid goes on after the drips and hides their upper ends: it reaches down to 18, while the
    // drips' band starts at 17.
    fill(canvas, lid, box(paint::linear(0, 6, rgb(150, 92, 44), 0, 18, palette::barkDark)));
    fill(canvas, box(shape::capsule(15, 10, 49, 10, 0.8f)), shade(palette::bark, 1.4f));
    // A hexagonal label with one honey cell.
    fill(canvas, box(hexagon(33, 43, 10)), palette::amberDeep);
    fill(canvas, box(hexagon(33, 43, 8.6f)), palette::cream);
    fill(canvas, box(hexagon(33, 43, 4.6f)), palette::honey);
    // Glass reflections.
    fill(canvas, box(shape::capsule(15, 35, 15, 51, 2.4f)), rgb(255, 255, 240, 0.7f));
    fill(canvas, box(shape::circle(15, 30, 1.7f)), rgb(255, 255, 240, 0.7f));
}

// The key is designed lying flat, bow on the left and teeth below the shaft, then turned as a
// whole.
void paintMagicKey(Canvas& canvas, float x, float y, float size) {
    const Box box(x, y, size);
    const float turn = 0.72f;
    // Turning comes before Box because the pivot (32, 32) is the middle of the design square, not
    // a canvas position. Gradients do not pass through here, so their coordinates are those of the
    // unturned square.
    auto turned = [&](const Shape& s) { return box(shape::rotated(s, 32, 32, turn)); };
    Shape key = shape::circle(16, 32, 12.5f);
    key = shape::unite(key, shape::box(38, 32, 19, 3.8f, 1.5f));
    key = shape::unite(key, shape::box(30, 32, 2, 6));
    key = shape::unite(key, shape::box(48, 39, 2.6f, 5.5f, 0.8f));
    key = shape::unite(key, shape::box(54.5f, 38, 2.6f, 4.5f, 0.8f));
    fill(canvas, shape::grow(turned(key), 2.2f * box.scale), palette::outline);
    fill(canvas, turned(key), box(paint::linear(12, 12, palette::gold, 52, 52, palette::goldDeep)));
    fill(canvas, turned(shape::capsule(22, 29.6f, 55, 29.6f, 0.9f)), rgb(255, 246, 190, 0.8f));
    fill(canvas, turned(shape::circle(16, 32, 7.6f)), palette::outline);
    const float gemX = 16, gemY = 32;
    fill(canvas, turned(shape::circle(gemX, gemY, 6.4f)),
         box(paint::radial(11, 22, 11, rgb(240, 190, 255), palette::gemDeep)));
    fill(canvas, turned(shape::circle(gemX - 2, gemY - 2, 1.8f)), rgb(255, 255, 255, 0.9f));
    // Sparkles of magic.
    fill(canvas, shape::grow(box(star(52, 11, 8)), 0.8f * box.scale), palette::outline);
    fill(canvas, box(star(52, 11, 8)), rgb(255, 250, 205));
    fill(canvas, shape::grow(box(star(42, 5, 4)), 0.8f * box.scale), palette::outline);
    fill(canvas, box(star(42, 5, 4)), rgb(255, 250, 205));
    fill(canvas, shape::grow(box(star(58, 24, 3.5f)), 0.8f * box.scale), palette::outline);
    fill(canvas, box(star(58, 24, 3.5f)), rgb(255, 250, 205));
}

void paintExitDoor(Canvas& canvas, float x, float y, float size) {
    const Box box(x, y, size);
    // A rectangle and a circle as wide as it join into a round arch; the door repeats this with a
    // half-width of 16 instead of 24.
    const Shape frame = shape::unite(box(shape::box(32, 42, 24, 20)), box(shape::circle(32, 24, 24)));
    const Shape door = shape::unite(box(shape::box(32, 44, 16, 18)), box(shape::circle(32, 26, 16)));
    fill(canvas, shape::grow(frame, 2 * box.scale), palette::outline);
    fill(canvas, frame, box(paint::linear(0, 0, rgb(196, 188, 170), 0, 62, rgb(120, 112, 100))));
    for (int i = 0; i < 7; ++i) {
        // Angles from pi to two pi cover the upper half, as y grows downwards. The seven joints
        // stand 30 degrees apart and run between radii 17 and 23.5, within the stone ring.
        const float a = kPi * (1.0f + float(i) / 6.0f);
        fill(canvas,
             box(shape::capsule(32 + 17 * std::cos(a), 24 + 17 * std::sin(a), 32 + 23.5f * std::cos(a),
                                24 + 23.5f * std::sin(a), 0.6f)),
             rgb(90, 84, 74));
    }
    fill(canvas, shape::grow(door, 1.2f * box.scale), palette::outline);
    fill(canvas, door, box(paint::linear(16, 0, rgb(168, 100, 44), 48, 0, rgb(110, 60, 26))));
    // The plank lines are longer than the door, so they are cut to its arch.
    for (float plank : {24.0f, 32.0f, 40.0f})
        fill(canvas, shape::intersect(door, box(shape::box(plank, 40, 0.6f, 30))), palette::barkDark);
    fill(canvas, box(shape::box(32, 34, 16, 1.6f)), palette::barkDark);
    fill(canvas, box(shape::box(32, 52, 16, 1.6f)), palette::barkDark);
    fill(canvas, box(shape::circle(42, 44, 2.6f)), palette::gold);
    fill(canvas, box(shape::box(32, 62, 30, 1.8f, 1)), palette::outline);
}

void paintHazard(Canvas& canvas, float x, float y, float size) {
    const Box box(x, y, size);
    // Built wholly in design units and passed through Box only when filled, unlike the jar's
    // parts.
    Shape ball = shape::circle(32, 34, 17);
    for (int i = 0; i < 10; ++i) {
        const float a = kPi * 2 * float(i) / 10 + 0.2f;
        // (ca, sa) points out along the spike and (px, py) across it. The base corners lie about
        // 13.4 units from the centre, inside the ball's radius of 17, so no gap shows at the
        // roots.
        const float ca = std::cos(a), sa = std::sin(a), px = -sa, py = ca;
        ball = shape::unite(ball, shape::polygon({32 + ca * 12 + px * 6, 34 + sa * 12 + py * 6, 32 + ca * 29,
                                                  34 + sa * 29, 32 + ca * 12 - px * 6, 34 + sa * 12 - py * 6}));
    }
    fill(canvas, shape::grow(box(ball), 2 * box.scale), palette::outline);
    fill(canvas, box(ball), box(paint::radial(25, 26, 30, rgb(255, 120, 90), rgb(130, 20, 40))));
    // Angry eyes.
    fill(canvas, box(shape::polygon({22, 28, 30, 32, 22, 35})), palette::outline);
    fill(canvas, box(shape::polygon({42, 28, 34, 32, 42, 35})), palette::outline);
    fill(canvas, box(shape::circle(26, 23, 2.4f)), rgb(255, 220, 210, 0.8f));
}

void paintProjectile(Canvas& canvas, float x, float y, float size) {
    const Box box(x, y, size);
    // A halo replaces the dark outline here. Its gradient ends at 27, just past the circle's 26,
    // so almost nothing is left at the edge to show as a ring.
    glow(canvas, box(shape::circle(32, 32, 26)), box(paint::radial(32, 32, 27, rgb(255, 120, 40, 0.6f), Colour{})),
         box.scale);
    fill(canvas, box(shape::circle(32, 32, 12)), box(paint::radial(28, 28, 14, rgb(255, 255, 220), rgb(255, 140, 40))));
}

void paintMouse(Canvas& canvas, float x, float y, float size, int button) {
    const Box box(x, y, size);
    const Shape body = box(shape::box(32, 34, 15, 24, 14));
    const Colour plastic = rgb(226, 224, 220), lit = palette::honey;
    fill(canvas, shape::grow(body, 2 * box.scale), palette::outline);
    fill(canvas, body, box(paint::linear(0, 10, plastic, 0, 58, rgb(170, 166, 160))));
    if (button == 1 || button == 2) {
        // The half is a plain rectangle; intersecting it with the body gives the button its
        // rounded corner.
        const Shape half = box(button == 1 ? shape::box(24, 18, 8, 9) : shape::box(40, 18, 8, 9));
        fill(canvas, shape::intersect(body, half), lit);
    }
    // The seams follow the lit button so they cover its straight edges, and the wheel follows the
    // seams.
    fill(canvas, box(shape::box(32, 27, 15, 0.8f)), palette::outline);
    fill(canvas, box(shape::box(32, 18, 0.8f, 9)), palette::outline);
    fill(canvas, box(shape::capsule(32, 14, 32, 21, 3)), palette::outline);
    fill(canvas, box(shape::capsule(32, 14, 32, 21, 1.8f)), button == 3 ? lit : rgb(120, 116, 110));
}

}  // namespace contentgen
