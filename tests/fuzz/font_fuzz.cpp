// Fuzz target: the balloon font scan on arbitrary pictures. The input is a
// .bmp file: when the check in front of the engine's BMP loader passes it,
// the loader makes a texture of it on the software renderer (whose
// textures keep their pixels) and the scan reads it as a font.
//
// Pictures are kept to a million pixels here. The check lets through
// pictures up to 64 million pixels, which a few hundred bytes of run-length
// codes can describe, and once the fuzzer finds those it spends its time
// converting them (about 40 inputs a second instead of thousands). What the
// scan does with a picture does not depend on its size; the loader on large
// pictures is the picture target's.
#include "fuzz_support.h"

#include "effects/stuff.h"
#include "loaders/loaders.h"
#include "shell/engine.h"

namespace {

const uint64_t largestFont = 1024 * 1024;

// The pixel count a BMP's header gives (width and height at bytes 18 and 22,
// as 32-bit little-endian numbers, the height signed), 0 when too short.
uint64_t pixelCount(const uint8_t* data, size_t size) {
    if (size < 26) return 0;
    auto s32 = [&](size_t at) {
        return static_cast<int32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                    static_cast<uint32_t>(data[at + 3]) << 24);
    };
    int64_t width = s32(18), height = s32(22);
    return static_cast<uint64_t>(width < 0 ? -width : width) * static_cast<uint64_t>(height < 0 ? -height : height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (pixelCount(data, size) > largestFont) return 0;
    fuzz::enterWorkingFolder();
    fuzz::createSoftwareDevice();
    fuzz::writeInput("font.bmp", data, size);
    if (!loader_isLoadableBmp("font.bmp")) return 0;
    irr::video::ITexture* texture = driver->getTexture("font.bmp");
    BalloonFont scanned;
    stuff_readFontPositions(scanned, texture);
    for (irr::u32 i = 0; i < scanned.glyphs.size(); ++i) {
        const irr::core::recti& glyph = scanned.glyphs[i];
        if (glyph.UpperLeftCorner.X < 0 || glyph.UpperLeftCorner.Y < 0) __builtin_trap();
    }
    if (texture) driver->removeTexture(texture);
    return 0;
}
