// Text for generated pictures and font images, rasterised with FreeType from
// the DejaVu fonts that Debian ships (fonts-dejavu-core, fonts-dejavu-extra;
// free licence).
#pragma once

#include "draw2d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace contentgen {

// Where the DejaVu faces live on a Debian system.
extern const char* const kDejaVuFolder;

// One rasterised glyph: coverage rows from the top, placed relative to the
// pen on the baseline (left to the right, top upwards).
struct GlyphBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;  // whole pixels
    std::vector<uint8_t> coverage;

    uint8_t at(int x, int y) const { return coverage[size_t(y) * width + x]; }
};

class TypeFace {
public:
    // Opens a font file at a pixel size; throws std::runtime_error naming
    // the font file when it cannot be read. A width scale other than 1 draws
    // the glyphs that much wider (for pictures whose pixels are not square
    // where they are shown).
    TypeFace(const std::string& fontFile, int pixelSize, float widthScale = 1.0f);
    ~TypeFace();
    TypeFace(const TypeFace&) = delete;
    TypeFace& operator=(const TypeFace&) = delete;

    // Hinted glyph; monochrome gives 0/255 coverage hinted for one-bit output.
    GlyphBitmap glyph(uint32_t codepoint, bool monochrome = false) const;
    // Advance width of a UTF-8 text, kerning included.
    int measure(const std::string& utf8) const;
    // Adds the text's coverage to a mask with the pen starting at (x, baseline).
    // Returns the pen's x at the end.
    int draw(Mask& mask, int x, int baseline, const std::string& utf8) const;

private:
    struct Library;
    std::unique_ptr<Library> library;
};

// Paints a line of text onto a canvas with the pen starting at (x, baseline);
// returns the pen's x at the end.
int drawText(Canvas& canvas, const TypeFace& face, int x, int baseline, const std::string& utf8, const Paint& paint);
int drawText(Canvas& canvas, const TypeFace& face, int x, int baseline, const std::string& utf8, const Colour& colour);

// Decodes UTF-8 into code points (bad bytes become '?').
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace contentgen
