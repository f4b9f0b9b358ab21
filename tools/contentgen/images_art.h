// The game's little pictures, painted at any size so the same honey jar or
// magic key serves as a HUD icon and as a pictogram in the intro, and the
// pieces of the how-to-play picture.
#pragma once

#include "draw2d.h"

namespace contentgen {

// The palette of the game's pictures: honey, amber, bark and leaves.
namespace palette {
const Colour outline = rgb(54, 30, 12);
const Colour honeyLight = rgb(255, 214, 92);
const Colour honey = rgb(244, 168, 36);
const Colour amber = rgb(205, 115, 22);
const Colour amberDeep = rgb(150, 72, 14);
const Colour bark = rgb(96, 56, 24);
const Colour barkDark = rgb(62, 36, 16);
const Colour cream = rgb(255, 244, 210);
const Colour leafLight = rgb(160, 210, 88);
const Colour leaf = rgb(88, 160, 56);
const Colour leafDark = rgb(40, 98, 40);
const Colour gold = rgb(255, 206, 84);
const Colour goldDeep = rgb(196, 128, 30);
const Colour gem = rgb(190, 90, 255);
const Colour gemDeep = rgb(90, 30, 160);
}  // namespace palette

// Each icon fills a square of `size` pixels with its top-left corner at (x, y).
void paintHoneyJar(Canvas& canvas, float x, float y, float size);
void paintMagicKey(Canvas& canvas, float x, float y, float size);
void paintExitDoor(Canvas& canvas, float x, float y, float size);
void paintHazard(Canvas& canvas, float x, float y, float size);
void paintProjectile(Canvas& canvas, float x, float y, float size);
// A computer mouse; `button` 0 lights nothing, 1 the left button, 2 the
// right one, 3 the wheel.
void paintMouse(Canvas& canvas, float x, float y, float size, int button);
// A leaf from its stem end along an angle (radians).
void paintLeaf(Canvas& canvas, float x, float y, float length, float width, float angle);

// A flat-topped hexagon, the shape of a honeycomb cell.
Shape hexagon(float cx, float cy, float apothem);
// Distance from a point to the nearest wall of a honeycomb whose cells have
// the given apothem (0 on a wall, the apothem at a cell's centre).
float honeycombDistance(float x, float y, float apothem);

// The how-to-play picture shown at the start of the first level.
Image paintIntroPicture();

}  // namespace contentgen
