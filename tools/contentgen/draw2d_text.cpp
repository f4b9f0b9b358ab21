// FreeType rasterising of glyphs and text lines into coverage masks.
#include "draw2d_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace contentgen {

// Text runs from UTF-8 bytes through decodeUtf8 to code points, through TypeFace::glyph to
// coverage bitmaps, and into a Mask that drawText paints on a canvas. measure and draw advance the
// pen by the same steps, kerning before a glyph and its advance after, so they must change
// together for measured widths to match drawn ones. Each TypeFace owns its FreeType library and
// face; the face has one glyph slot that the next load overwrites, so glyph copies the pixels out.
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// Holds raw handles and frees nothing itself; that is left to the TypeFace destructor.
struct TypeFace::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TypeFace::TypeFace(const std::string& fontFile, int pixelSize, float widthScale) : library(new Library) {
    if (FT_Init_FreeType(&library->library) != 0) throw std::runtime_error("cannot start FreeType for " + fontFile);
    if (FT_New_Face(library->library, fontFile.c_str(), 0, &library->face) != 0) {
        // The destructor does not run when the constructor throws, so the library has to be
        // released here.
        FT_Done_FreeType(library->library);
        throw std::runtime_error("cannot read the font " + fontFile);
    }
    // A width of 0 tells FreeType to use the height for both; 10 pixels at scale 1.5 ask for a
    // width of 15.
    const FT_UInt pixelWidth = widthScale == 1.0f ? 0 : FT_UInt(std::lround(pixelSize * widthScale));
    FT_Set_Pixel_Sizes(library->face, pixelWidth, FT_UInt(pixelSize));
}

TypeFace::~TypeFace() {
    // The face goes first, since closing the library also destroys the faces it still has.
    FT_Done_Face(library->face);
    FT_Done_FreeType(library->library);
}

GlyphBitmap TypeFace::glyph(uint32_t codepoint, bool monochrome) const {
    GlyphBitmap out;
    FT_Face face = library->face;
    const FT_Int32 flags = FT_LOAD_RENDER | (monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // A failed load returns an empty glyph with zero advance, so the text carries on without it.
    if (FT_Load_Char(face, codepoint, flags) != 0) return out;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = int(bitmap.width);
    out.rows = int(bitmap.rows);
    // Advances come in 64ths of a pixel; adding 32 rounds to nearest, so 500 becomes 8.
    out.advance = int((slot->advance.x + 32) >> 6);
    out.coverage.assign(size_t(out.width) * out.rows, 0);
    for (int y = 0; y < out.rows; ++y) {
        // Rows are pitch bytes apart, which can differ from the width because of padding or
        // one-bit packing.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            // One-bit rows store the leftmost pixel in the highest bit: x = 10 reads byte 1, bit
            // 5.
            out.coverage[size_t(y) * out.width + x] = mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
        }
    }
    return out;
}

static int kerning(FT_Face face, uint32_t previous, uint32_t current) {
    // A previous code of 0 marks the start of the text, where there is no pair to kern.
    if (!previous || !FT_HAS_KERNING(face)) return 0;
    FT_Vector delta{0, 0};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), FT_Get_Char_Index(face, current), FT_KERNING_DEFAULT,
                   &delta);
    return int((delta.x + 32) >> 6);
}

int TypeFace::measure(const std::string& utf8) const {
    int x = 0;
    uint32_t previous = 0;
    for (uint32_t c : decodeUtf8(utf8)) {
        x += kerning(library->face, previous, c);
        x += glyph(c).advance;
        previous = c;
    }
    return x;
}

int TypeFace::draw(Mask& mask, int x, int baseline, const std::string& utf8) const {
    uint32_t previous = 0;
    for (uint32_t c : decodeUtf8(utf8)) {
        x += kerning(library->face, previous, c);
        const GlyphBitmap g = glyph(c);
        for (int gy = 0; gy < g.rows; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                const int px = x + g.left + gx, py = baseline - g.top + gy;
                if (px < 0 || py < 0 || px >= mask.width || py >= mask.height) continue;
                float& v = mask.at(px, py);
                // Coverage adds up where neighbouring glyphs touch, capped at full.
                v = std::min(1.0f, v + g.at(gx, gy) / 255.0f);
            }
        x += g.advance;
        previous = c;
    }
    return x;
}

int drawText(Canvas& canvas, const TypeFace& face, int x, int baseline, const std::string& utf8, const Paint& paint) {
    // Collecting the whole line in one mask paints each pixel once, so a translucent colour does
    // not darken where glyphs overlap.
    Mask mask(canvas.width, canvas.height);
    const int end = face.draw(mask, x, baseline, utf8);
    fill(canvas, mask, paint);
    return end;
}

int drawText(Canvas& canvas, const TypeFace& face, int x, int baseline, const std::string& utf8, const Colour& colour) {
    return drawText(canvas, face, x, baseline, utf8, paint::solid(colour));
}

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        // This catches bytes that cannot start a sequence and sequences cut off by the end of the
        // text, before any byte past it is read.
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte: C3 A9 gives 3, then 3 << 6 | 0x29 =
        // 0xE9.
        uint32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next >> 6) != 2) ok = false;
            code = code << 6 | (next & 0x3Fu);
        }
        out.push_back(ok ? code : uint32_t('?'));
        // A broken sequence skips only its lead byte, so C3 followed by the letter A yields a
        // question mark and then A.
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

}  // namespace contentgen
