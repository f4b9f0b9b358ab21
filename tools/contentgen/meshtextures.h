// The textures that the game's meshes name: the shared colour palette (one
// column per colour, lit at the top and shadowed at the bottom) and the
// tiling level surfaces, each side surface also in a shaded variant so that
// the unlit world still shows which way its faces turn.
#pragma once

#include "contentgen.h"

#include <string>
#include <vector>

namespace contentgen::meshkit {

// Palette columns, in order.
enum PaletteColour {
    FUR,
    FUR_LIGHT,
    INK,
    EYE_WHITE,
    VEST_BLUE,
    VEST_RED,
    HONEY,
    HONEY_DEEP,
    GOLD,
    CLAY,
    WOOD,
    WOOD_DARK,
    BARK,
    LEAF,
    LEAF_DARK,
    AMBER_LEAF,
    STONE,
    STONE_DARK,
    STRAW,
    THORN_GREEN,
    BERRY,
    FIRE,
    FLAME_CORE,
    METAL,
    MAGIC,
    CRYSTAL,
    PAPER,
    COVER_RED,
    MEADOW,
    SOIL,
    BLOSSOM,
    GLOW,
    PALETTE_COLUMNS
};

constexpr const char* PALETTE_TEXTURE = "mesh_palette.bmp";
constexpr const char* GLOW_TEXTURE = "mesh_glow.bmp";
constexpr const char* PAGE_TEXTURE = "mesh_page.bmp";

// Danger marks on the ground, drawn where a hazard's touch reaches; the
// "zone_" prefix is what the level checker knows them by.
constexpr const char* ZONE_THORNS = "zone_thorns";    // around thorn bushes
constexpr const char* ZONE_EMBERS = "zone_embers";    // around fire pits
constexpr const char* ZONE_WARNING = "zone_warning";  // around spike traps and guarded doors
constexpr const char* ZONE_LANE = "zone_lane";        // shooters' lanes and spike balls' tracks

// Level surfaces; "_shade" names are the shaded variants of side surfaces.
struct LevelTexture {
    std::string file;  // bare file name, next to the meshes
    Image image;
};

Image paletteImage();
Image glowImage();  // a soft orb on black, for additive drawing
Image pageImage();  // book pages with lines of writing
std::vector<LevelTexture> levelTextures();

}  // namespace contentgen::meshkit
