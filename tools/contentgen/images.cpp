// The game's flat pictures: the menu's title, panels, level-list honey and
// pointer; the HUD icons; the light glow, the water texture, the speech
// balloon and the how-to-play picture. Menu pictures and HUD icons stand on
// pure white, which the game keys away; the glow, the water and the balloon
// are drawn additively, so black there is see-through.
#include "contentgen.h"
#include "draw2d.h"
#include "draw2d_text.h"
#include "images_art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace contentgen {

namespace {

// Title art: the game's name in honey letters with drips and leaves. The
// picture is 512 wide so it loads without rescaling; the art keeps to the
// middle 400 pixels so it still fits a 400-pixel-wide window.
Image paintTitle() {
    Canvas canvas(512, 128);
    const std::string name = "Ambergrove";
    int pixelSize = 64;
    while (pixelSize > 20 &&
           TypeFace(std::string(kDejaVuFolder) + "DejaVuSerif-Bold.ttf", pixelSize).measure(name) > 356)
        --pixelSize;
    const TypeFace face(std::string(kDejaVuFolder) + "DejaVuSerif-Bold.ttf", pixelSize);
    const int width = face.measure(name);
    const int left = 256 - width / 2 - 2, baseline = 86;
    const int capTop = baseline - face.glyph('A').top;

    Mask letters(canvas.width, canvas.height);
    face.draw(letters, left, baseline, name);

    // Drips hang below letters that stand flat on the baseline.
    struct Drip {
        int letter;
        float along, length, radius;
    };
    const Drip drips[] = {{1, 0.2f, 17, 3.2f}, {2, 0.62f, 26, 3.8f}, {6, 0.3f, 13, 2.8f}, {9, 0.5f, 21, 3.4f}};
    Shape dripShape = shape::circle(-100, -100, 1);
    for (const Drip& drip : drips) {
        const int start = left + face.measure(name.substr(0, size_t(drip.letter)));
        const int end = left + face.measure(name.substr(0, size_t(drip.letter) + 1));
        const float x = start + (end - start) * drip.along;
        dripShape = shape::unite(dripShape, shape::taperedCapsule(x, baseline - 6.0f, x, baseline + drip.length,
                                                                  drip.radius * 0.8f, drip.radius));
    }
    const Mask dripMask = maskOf(dripShape, canvas.width, canvas.height);
    Mask body(canvas.width, canvas.height);
    for (size_t i = 0; i < body.values.size(); ++i) body.values[i] = std::max(letters.values[i], dripMask.values[i]);

    // A chunky bevel: the outline pushed down and right a few times, then the
    // outline itself, then the honey.
    const Mask rim = dilated(body, 3.2f);
    for (int depth = 5; depth >= 1; --depth)
        fill(canvas, rim, paint::solid(shade(palette::barkDark, 1.0f + depth * 0.06f)), depth, depth);
    fill(canvas, rim, paint::solid(palette::outline));
    // Light honey on top, deepening towards the baseline; the drips below
    // turn lighter again where they thin out.
    fill(canvas, body, [&](float, float y) {
        const float t = (y - capTop) / float(baseline - capTop);
        if (t < 0.35f) return mix(palette::cream, palette::honeyLight, std::max(0.0f, t / 0.35f));
        if (t < 0.6f) return mix(palette::honeyLight, palette::honey, (t - 0.35f) / 0.25f);
        if (t < 1.0f) return mix(palette::honey, palette::amber, (t - 0.6f) / 0.4f);
        return mix(palette::amber, palette::honey, std::min(1.0f, (y - baseline) / 24.0f));
    });
    // A thin light line just inside the top of each letter.
    Mask shine(canvas.width, canvas.height);
    for (int y = 2; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            shine.at(x, y) = std::max(0.0f, letters.at(x, y) - letters.at(x, y - 2)) * (y < baseline ? 0.6f : 0.0f);
    fill(canvas, shine, paint::solid(rgb(255, 250, 225)));

    // Sprigs of leaves on the first and last letters.
    const float aTop = float(capTop);
    auto sprig = [&](float x0, float y0, float x1, float y1) {
        fill(canvas, shape::taperedCapsule(x0, y0, x1, y1, 3.6f, 2.4f), palette::outline);
        fill(canvas, shape::taperedCapsule(x0, y0, x1, y1, 2.2f, 1.0f), palette::bark);
    };
    sprig(left - 4.0f, aTop + 2, left + 38.0f, aTop - 24);
    paintLeaf(canvas, left + 3.0f, aTop - 3, 26, 12, -2.3f);
    paintLeaf(canvas, left + 8.0f, aTop - 10, 32, 14, -1.35f);
    paintLeaf(canvas, left + 20.0f, aTop - 17, 30, 13, -0.45f);
    paintLeaf(canvas, left + 30.0f, aTop - 22, 22, 10, 0.35f);
    paintLeaf(canvas, left + 0.0f, aTop, 20, 10, 2.6f);
    // The right-hand sprig leans back over the last letters, so that the
    // art stays inside the middle of the picture.
    const float right = float(left + width);
    sprig(right + 4, aTop + 4, right - 38, aTop - 22);
    paintLeaf(canvas, right - 2, aTop - 2, 24, 11, -0.75f);
    paintLeaf(canvas, right - 12, aTop - 8, 30, 13, -1.8f);
    paintLeaf(canvas, right - 24, aTop - 15, 28, 12, -2.7f);
    paintLeaf(canvas, right - 34, aTop - 20, 22, 10, 2.8f);
    return flattenKeyed(canvas, palette::outline);
}

// A dark wooden panel with a honeycomb grain, a gold rim and rounded corners.
void paintPanel(Canvas& canvas, const Shape& panel, float cellApothem, const Paint& wood, float combStrength) {
    fill(canvas, shape::grow(panel, 4.5f), palette::outline);
    fill(canvas, shape::grow(panel, 3.0f),
         paint::linear(0, 0, palette::gold, 0, float(canvas.height), palette::goldDeep));
    fill(canvas, panel, wood);
    const Colour wall = palette::honey;
    fill(canvas, panel, [&](float x, float y) {
        const float d = honeycombDistance(x, y, cellApothem);
        const float edge = std::max(0.0f, 1.0f - d / 1.2f);
        return scaled(wall, edge * combStrength);
    });
    fill(canvas, shape::outline(shape::grow(panel, -1.5f), 0.6f), rgb(20, 10, 4, 0.5f));
}

// Behind the three title-screen lines, which start 50 pixels from the top
// and 50 from the left; the right-hand part holds a honey jar. The menu puts
// the lines' panel the picture's height less 30 pixels above the bottom of
// the window, and offers to scroll the title screen when that is less than
// 140 pixels: the picture is 172 pixels tall, see-through below the panel,
// so that the lines never move.
Image paintTextBack() {
    Canvas canvas(256, 172);
    const Shape panel = shape::box(128, 80, 118, 42, 16);
    paintPanel(canvas, panel, 9, paint::linear(0, 38, rgb(86, 52, 24), 0, 122, rgb(44, 26, 12)), 0.16f);
    paintHoneyJar(canvas, 168, 50, 62);
    paintLeaf(canvas, 18, 42, 24, 10, -2.0f);
    paintLeaf(canvas, 22, 40, 28, 11, -1.0f);
    paintLeaf(canvas, 240, 42, 26, 10, -1.3f);
    paintLeaf(canvas, 236, 42, 22, 9, -0.2f);
    return flattenKeyed(canvas, palette::outline);
}

// Backdrop of the level list and the options; drawn at the window's corner,
// so only its right and bottom edges show a rim. Lines of text run down the
// left side; a honeycomb corner fills the lower right.
Image paintTextBack2() {
    Canvas canvas(512, 512);
    const Shape panel = shape::box(236, 236, 264, 264, 34);
    paintPanel(canvas, panel, 14, paint::linear(0, 0, rgb(58, 36, 18), 500, 500, rgb(34, 20, 10)), 0.06f);
    // Wax walls come out of the dark towards the lower right corner.
    fill(canvas, panel, [](float x, float y) {
        const float edge = std::max(0.0f, 1.0f - honeycombDistance(x, y, 14) / 1.6f);
        const float nearCorner = std::clamp((x + y - 520) / 320.0f, 0.0f, 1.0f);
        return scaled(palette::honey, edge * nearCorner * 0.55f);
    });
    // Honey-filled cells, more of them towards the corner.
    const float apothem = 14, radius = apothem / std::cos(3.14159265f / 6);
    for (int column = 0; column < 26; ++column)
        for (int row = 0; row < 20; ++row) {
            const float cx = column * 1.5f * radius, cy = row * 2 * apothem + ((column & 1) ? apothem : 0);
            const float nearCorner = (cx + cy - 640) / 300.0f;
            if (nearCorner <= 0 || cx > 492 || cy > 492) continue;
            const uint32_t dice = hash32(uint32_t(column), uint32_t(row), 7u) % 100;
            if (float(dice) > nearCorner * 110.0f) continue;
            const Shape cell = shape::intersect(panel, hexagon(cx, cy, apothem - 2.0f));
            fill(canvas, cell, paint::radial(cx - 4, cy - 5, apothem * 1.4f, palette::honeyLight, palette::amberDeep));
            fill(canvas, shape::intersect(cell, shape::capsule(cx - 6, cy - 4, cx - 1, cy - 8, 1.6f)),
                 rgb(255, 250, 220, 0.8f));
        }
    paintLeaf(canvas, 506, 330, 44, 18, 2.5f);
    paintLeaf(canvas, 506, 330, 50, 20, 1.75f);
    paintLeaf(canvas, 330, 506, 48, 19, -2.0f);
    paintLeaf(canvas, 330, 506, 42, 17, -1.2f);
    paintLeaf(canvas, 500, 500, 56, 22, -2.36f);
    paintLeaf(canvas, 500, 500, 46, 18, -2.9f);
    paintLeaf(canvas, 500, 500, 46, 18, -1.8f);
    return flattenKeyed(canvas, palette::outline);
}

// One life in the level list: a honey drop.
Image paintHoneySmall() {
    Canvas canvas(16, 16);
    const Shape drop = shape::taperedCapsule(8, 2.2f, 8, 10, 0.6f, 4.9f);
    fill(canvas, shape::grow(drop, 1.2f), palette::outline);
    fill(canvas, drop, paint::radial(6.5f, 8, 7.5f, palette::honeyLight, palette::amber));
    fill(canvas, shape::circle(6.4f, 9.6f, 1.3f), rgb(255, 252, 230));
    return flattenKeyed(canvas, palette::outline);
}

// The menu pointer; its tip is the picture's top-left pixel.
Image paintPointer() {
    Canvas canvas(32, 32);
    const Shape arrow =
        shape::polygon({1.2f, 1.2f, 1.2f, 23, 6.6f, 18.2f, 10.6f, 27.6f, 14.6f, 25.8f, 10.8f, 16.8f, 17.6f, 16.6f});
    fill(canvas, shape::grow(arrow, 1.4f), palette::outline);
    fill(canvas, arrow, paint::linear(0, 0, palette::honeyLight, 14, 26, palette::amber));
    fill(canvas, shape::capsule(3.2f, 5.5f, 3.2f, 17, 0.8f), rgb(255, 250, 225, 0.9f));
    return flattenKeyed(canvas, palette::outline);
}

// A HUD icon. The lives and the keys still to find are two rows of these
// at the top of the view: at 28 pixels both rows keep within the top tenth
// of an 800x600 view, and the jar and the key still read at a glance.
Image paintIcon(void (*painter)(Canvas&, float, float, float)) {
    const int size = 28;
    Canvas canvas(size, size);
    painter(canvas, 0, 0, size);
    return flattenKeyed(canvas, palette::outline);
}

// A warm round glow that fades to black well inside the picture's edges.
Image paintLightGlow() {
    Canvas canvas(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32) / 30.0f;
            if (r >= 1) continue;
            const float falloff = std::pow(1 - r, 1.3f);
            const float core = std::exp(-r * r * 18.0f);
            canvas.at(x, y) =
                Colour{std::min(1.0f, falloff * 0.95f + core * 0.3f), std::min(1.0f, falloff * 0.82f + core * 0.3f),
                       std::min(1.0f, falloff * 0.55f + core * 0.3f), 1};
        }
    return flatten(canvas, rgb(0, 0, 0));
}

// Dark blue-green water with a net of lighter ripples; every noise period
// divides the picture so it tiles without seams.
Image paintWater() {
    const int size = 256;
    Canvas canvas(size, size);
    const Colour deep = rgb(6, 30, 44), shallow = rgb(14, 58, 70), ripple = rgb(96, 170, 180);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / size, v = float(y) / size;
            const float base = fractalNoise(u * 4, v * 4, 4, 31u, 4, 4);
            // Warped ridges make the caustic net.
            const float warpX = fractalNoise(u * 4, v * 4, 3, 47u, 4, 4) * 1.5f;
            const float warpY = fractalNoise(u * 4, v * 4, 3, 59u, 4, 4) * 1.5f;
            const float n = fractalNoise(u * 6 + warpX, v * 6 + warpY, 3, 73u, 6, 6);
            const float ridge = std::pow(1.0f - std::fabs(2 * n - 1), 6.0f);
            const float fine = std::pow(1.0f - std::fabs(2 * fractalNoise(u * 12, v * 12, 2, 89u, 12, 12) - 1), 12.0f);
            Colour c = mix(deep, shallow, base);
            c = mix(c, ripple, std::min(1.0f, ridge * 0.8f + fine * 0.12f));
            canvas.at(x, y) = c;
        }
    return flatten(canvas, rgb(0, 0, 0));
}

// The speech balloon. The game shows the picture on a square billboard and
// writes the level's text into it in white from (10, 30) on, ten pixels per
// line: with a picture 64 pixels tall, three lines fill its lower half,
// and the letters stand tall on the screen. The bubble hugs those lines, a
// light rim round a mid-dark inside where white reads well; black around it
// vanishes in the scene. It is drawn in square proportions four times as
// tall, then each four rows become one.
Image paintBalloon() {
    const int squash = kBalloonPictureWidth / kBalloonPictureHeight;
    Canvas tall(kBalloonPictureWidth, kBalloonPictureHeight * squash);
    const float top = 24 * squash, bottom = tall.height - 6.0f;
    const Shape bubble = shape::box(128, (top + bottom) / 2, 126, (bottom - top) / 2, 26);
    fill(tall, bubble, rgb(90, 114, 166));
    const Shape inside = shape::grow(bubble, -5.0f);
    fill(tall, inside, paint::linear(0, top, rgb(44, 56, 96), 0, bottom, rgb(18, 22, 50)));
    fill(tall, shape::intersect(inside, shape::capsule(30, top + 10, 200, top + 10, 4)), rgb(150, 176, 226, 0.25f));
    // Three honey cells on the rim's upper right corner.
    for (int i = 0; i < 3; ++i) {
        const float cx = 196 + 17.0f * i, cy = top - 2 + ((i & 1) ? 8.0f : 0.0f);
        fill(tall, hexagon(cx, cy, 8), rgb(120, 70, 20));
        fill(tall, hexagon(cx, cy, 6.4f), paint::radial(cx - 2, cy - 2, 9, palette::honeyLight, palette::amber));
    }
    Canvas canvas(kBalloonPictureWidth, kBalloonPictureHeight);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            Colour sum;
            for (int k = 0; k < squash; ++k) {
                const Colour& c = tall.at(x, y * squash + k);
                sum = Colour{sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
            }
            canvas.at(x, y) = scaled(sum, 1.0f / squash);
        }
    return flatten(canvas, rgb(0, 0, 0));
}

}  // namespace

void generateImages(const std::string& dataDir) {
    const std::string base = dataDir + "/";
    makePicture(base + "title.bmp", paintTitle);
    makePicture(base + "textback.bmp", paintTextBack);
    makePicture(base + "textback2.bmp", paintTextBack2);
    makePicture(base + "honeysmall.bmp", paintHoneySmall);
    makePicture(base + "mouse.bmp", paintPointer);
    makePicture(base + "honey_rendered.bmp", [] { return paintIcon(paintHoneyJar); });
    makePicture(base + "magickey_rendered.bmp", [] { return paintIcon(paintMagicKey); });
    makePicture(base + "light.bmp", paintLightGlow);
    makePicture(base + "water.bmp", paintWater);
    makePicture(base + "balloon.bmp", paintBalloon);
    makePicture(base + "intro.jpg", paintIntroPicture, 92);
}

}  // namespace contentgen
