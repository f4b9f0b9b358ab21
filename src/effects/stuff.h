// Scene effects: the skybox, the speech balloons with the level's text
// written into their texture, and the animated water.
#pragma once

#include <irrlicht.h>

// A bitmap font read from a marker-framed image: glyph i is the character
// with code 32 + i, its rectangle in the font texture's pixels (upper-left
// corner inclusive, lower-right corner exclusive).
struct BalloonFont {
    irr::core::array<irr::core::recti> glyphs;  // glyph rectangles, in the order the scan found them
    irr::video::ITexture* texture = nullptr;    // the font image, a white ink mask once scanned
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
// A new texture "rotated180texture" holding texture's pixels turned by 180
// degrees; null for a null texture or when the driver cannot make one alike.
irr::video::ITexture* system_rotate180Texture(irr::video::ITexture* texture);

// Water. The mesh is made once at start-up; each level adds its own node.
irr::scene::IAnimatedMesh* stuff_initAnimatedWaterMesh1();
irr::scene::ISceneNode* stuff_createAnimatedWater(irr::video::ITexture* texture, irr::core::vector3df scale,
                                                  irr::core::vector3df position, bool lighting, float waveHeight,
                                                  float waveSpeed, float waveLength);
