// The two bitmap fonts: the GUI font "fontcourier.bmp" (antialiased white
// monospaced glyphs, read by the engine's GUI environment) and the balloon
// font "fonthaettenschweiler.bmp" (one-bit condensed glyphs at most ten
// pixels tall, read by the game's own marker scanner). Both images use the
// same frame: a top-left marker pixel at each glyph's upper-left corner and
// a lower-right marker just outside its lower-right corner; pixel (1, 0)
// holds the lower-right colour and (2, 0) the background, both inside the
// first glyph (the space).
#include "contentgen.h"
#include "draw2d.h"
#include "draw2d_text.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

const uint32_t kTopLeftMarker = 0xFFFF00FFu;     // magenta
const uint32_t kLowerRightMarker = 0xFF00FFFFu;  // cyan
const uint32_t kBackground = 0xFF000000u;        // black; ink is grey to white, never black

const uint32_t kFirstCode = 32;
const uint32_t kLastCode = 126;

// One glyph ready to be framed: its pixels, rows from the top.
struct GlyphCell {
    int width = 0;
    std::vector<uint32_t> pixels;  // width x cell height
};

// Lays the cells out left to right, wrapping before a cell (and its
// lower-right marker) would leave the image; each row of cells is followed
// by the row that holds their lower-right markers.
Image frameGlyphs(const std::vector<GlyphCell>& cells, int cellHeight, int imageWidth, bool powerOfTwoHeight) {
    struct Placement {
        int x, y;
    };
    std::vector<Placement> placements;
    int x = 0, y = 0;
    for (const GlyphCell& cell : cells) {
        if (x + cell.width >= imageWidth) {
            x = 0;
            y += cellHeight + 1;
        }
        placements.push_back({x, y});
        x += cell.width;
    }
    int height = y + cellHeight + 1;
    if (powerOfTwoHeight) {
        int p = 1;
        while (p < height) p *= 2;
        height = p;
    }
    Image image(imageWidth, height, kBackground);
    for (size_t i = 0; i < cells.size(); ++i) {
        const GlyphCell& cell = cells[i];
        const Placement at = placements[i];
        for (int cy = 0; cy < cellHeight; ++cy)
            for (int cx = 0; cx < cell.width; ++cx)
                image.at(at.x + cx, at.y + cy) = cell.pixels[size_t(cy) * cell.width + cx];
        image.at(at.x, at.y) = kTopLeftMarker;
        image.at(at.x + cell.width, at.y + cellHeight) = kLowerRightMarker;
    }
    image.at(1, 0) = kLowerRightMarker;
    image.at(2, 0) = kBackground;
    return image;
}

// Copies a glyph's coverage into a cell with the baseline at `baseline`
// rows from the cell's top and the pen at `penX`; coverage below `threshold`
// stays background, the rest becomes grey-to-white ink.
void inkGlyph(GlyphCell& cell, int cellHeight, const GlyphBitmap& glyph, int penX, int baseline, int threshold) {
    for (int gy = 0; gy < glyph.rows; ++gy)
        for (int gx = 0; gx < glyph.width; ++gx) {
            const int x = penX + glyph.left + gx, y = baseline - glyph.top + gy;
            // The top-left pixel carries the marker, never ink.
            if (x < 0 || y < 0 || x >= cell.width || y >= cellHeight || (x == 0 && y == 0)) continue;
            const int coverage = glyph.at(gx, gy);
            if (coverage < threshold) continue;
            const uint32_t grey = uint32_t(std::lround(255.0 * std::pow(coverage / 255.0, 0.75)));
            cell.pixels[size_t(y) * cell.width + x] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
}

// The GUI font: every cell the same size, so that the engine spaces the text
// like a typewriter; the cells are as tall as the ink of the printable
// characters (15 pixels), and menu lines are 20 pixels apart.
Image paintGuiFont() {
    const TypeFace face(std::string(kDejaVuFolder) + "DejaVuSansMono-Bold.ttf", 14);
    int above = 0, below = 0, right = face.glyph('M').advance;
    for (uint32_t code = kFirstCode + 1; code <= kLastCode; ++code) {
        const GlyphBitmap glyph = face.glyph(code);
        above = std::max(above, glyph.top);
        below = std::max(below, glyph.rows - glyph.top);
        right = std::max(right, glyph.left + glyph.width);
    }
    const int cellHeight = above + below;
    const int cellWidth = right;
    std::vector<GlyphCell> cells;
    for (uint32_t code = kFirstCode; code <= kLastCode; ++code) {
        GlyphCell cell{cellWidth, std::vector<uint32_t>(size_t(cellWidth) * cellHeight, kBackground)};
        inkGlyph(cell, cellHeight, face.glyph(code), 0, above, 40);
        cells.push_back(cell);
    }
    return frameGlyphs(cells, cellHeight, 16 * cellWidth + 1, false);
}

// The balloon font: proportional one-bit glyphs ten pixels tall on an image
// 256 pixels wide, since the balloon writer wraps its lines by that width.
// The balloon picture's pixels show four times as tall as they are wide, so
// the glyphs are drawn that much wider, and then narrowed to 60 %: a line
// holds about fifteen letters, and the letters still read well as tall as
// the balloon shows them. The glyphs are the normally hinted
// antialiased ones cut at half coverage: at this size they keep steadier
// x-heights than the one-bit hinting.
Image paintBalloonFont() {
    const int cellHeight = 10;
    const float pixelAspect = float(kBalloonPictureWidth) / float(kBalloonPictureHeight);
    const float narrowing = 0.6f;
    const TypeFace face(std::string(kDejaVuFolder) + "DejaVuSansCondensed-Bold.ttf", 10, pixelAspect * narrowing);
    // At this size the printable characters reach eight rows above the
    // baseline and two below: exactly the ten rows of a balloon line.
    const int baseline = 8;
    std::vector<GlyphCell> cells;
    for (uint32_t code = kFirstCode; code <= kLastCode; ++code) {
        const GlyphBitmap glyph = face.glyph(code);
        // Ink never starts left of the cell nor on its marker pixel, and
        // never runs past the cell. The space is at least three pixels wide:
        // the first cell also holds the two reference pixels.
        const int threshold = 128;
        int inkLeft = glyph.width, inkRight = 0;
        for (int gy = 0; gy < glyph.rows; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                if (glyph.at(gx, gy) >= threshold) {
                    inkLeft = std::min(inkLeft, gx);
                    inkRight = std::max(inkRight, gx + 1);
                }
        int pen = std::max(0, -(glyph.left + inkLeft));
        const int glyphRowAtTop = glyph.top - baseline;
        if (glyph.left + inkLeft + pen == 0 && glyphRowAtTop >= 0 && glyphRowAtTop < glyph.rows &&
            glyph.at(inkLeft, glyphRowAtTop) >= threshold)
            pen += 1;
        const int width = std::max(3, std::max(glyph.advance, pen + glyph.left + inkRight));
        GlyphCell cell{width, std::vector<uint32_t>(size_t(width) * cellHeight, kBackground)};
        inkGlyph(cell, cellHeight, glyph, pen, baseline, threshold);
        for (uint32_t& pixel : cell.pixels)
            if (pixel != kBackground) pixel = 0xFFFFFFFFu;
        cells.push_back(cell);
    }
    return frameGlyphs(cells, cellHeight, 256, true);
}

}  // namespace

void generateFonts(const std::string& dataDir) {
    makePicture(dataDir + "/fontcourier.bmp", paintGuiFont);
    makePicture(dataDir + "/fonthaettenschweiler.bmp", paintBalloonFont);
}

}  // namespace contentgen
