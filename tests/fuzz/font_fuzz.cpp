// Fuzz target: the balloon font scan on arbitrary pictures. The input is a
// .bmp file: when the check in front of the engine's BMP loader passes it,
// the loader makes a texture of it on the software renderer (whose
// textures keep their pixels) and the scan reads it as a font.
#include "fuzz_support.h"

#include "effects/stuff.h"
#include "loaders/loaders.h"
#include "shell/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
