// Scene effects: the skybox, the speech balloons with the level's text
// written into their texture, and the animated water.
#pragma once

#include <irrlicht.h>

#include <vector>

// A bitmap font read from a marker-framed image: glyph i is the character
// with code 32 + i, its rectangle in the font texture's pixels (upper-left
// corner inclusive, lower-right corner exclusive).
struct BalloonFont {
    irr::core::array<irr::core::recti> glyphs;  // glyph rectangles, in the order the scan found them
    irr::video::ITexture* texture = nullptr;    // the font image, a white ink mask once scanned
};

// One character of a balloon text where the writer puts it.
struct BalloonGlyph {
    irr::u32 offset;  // where the character starts in the text, in bytes
    irr::u32 length;  // its bytes: two for a Latin-1 letter written in UTF-8
    irr::s32 glyph;   // the glyph drawn for it (0, the space, for a character the font lacks)
    irr::s32 x, y;    // the glyph's top-left corner in the balloon picture
};

// Made by stuff_preload, kept for the whole run.
extern BalloonFont balloonFont;                       // the font of the balloon texts
extern irr::video::ITexture* textureBalloon;          // current balloon texture with the level's text
extern irr::scene::IAnimatedMesh* animatedWaterMesh;  // shared water plane mesh

const float balloonSize = 100.0f;  // a balloon's width and height in world units

// Adds the named skybox from folder/name (all.jpg or the six faces);
// nothing for an absent name.
irr::scene::ISceneNode* stuff_createSkyBox(const char* name, const char* folder);

// Balloons. stuff_preload runs once at start-up; stuff_loadBalloonTexture
// once per level, with its text (may be null or empty).
void stuff_preload();
void stuff_loadBalloonTexture(const char* text);
// A balloon billboard at position that removes itself after four seconds.
irr::scene::ISceneNode* stuff_createNewBalloon(irr::core::vector3df position);
// Fills fontRecord's glyph table from a marker-framed font texture and turns the
// texture into a white ink mask on a transparent background.
void stuff_readFontPositions(BalloonFont& fontRecord, irr::video::ITexture* texture);
// Writes text in balloonFont into textureBalloon's pixels, from (10, 30) on.
void stuff_writeTextInBalloon(const char* text);
// Where stuff_writeTextInBalloon puts each character of text in lettering,
// whose image is fontWidth pixels wide: from (10, 30) on, ten pixels lower
// once the pen has passed fontWidth - 30, every line however far down.
// Characters the font has no glyph for at all take no room.
std::vector<BalloonGlyph> stuff_layOutBalloonText(const char* text, const BalloonFont& lettering, irr::s32 fontWidth);
// A new texture "rotated180texture" holding texture's pixels turned by 180
// degrees; null for a null texture or when the driver cannot make one alike.
irr::video::ITexture* system_rotate180Texture(irr::video::ITexture* texture);

// Water. The mesh is made once at start-up; each level adds its own node.
irr::scene::IAnimatedMesh* stuff_initAnimatedWaterMesh1();
irr::scene::ISceneNode* stuff_createAnimatedWater(irr::video::ITexture* texture, irr::core::vector3df scale,
                                                  irr::core::vector3df position, bool lighting, float waveHeight,
                                                  float waveSpeed, float waveLength);
