// The world: building, playing, drawing and clearing a level, entered from
// the state loop.
#pragma once

#include <irrlicht.h>

extern irr::gui::IGUIFont* hudFont;  // font of the in-game overlay, may be null
extern bool backToMenu;              // the player asked to leave the level for the menu

void world_preload(irr::gui::IGUIFont* font);
void world_loadLevel();
// Returns the next game state: GAMESTATE_MENU or GAMESTATE_PLAY.
int world_clear();

bool world_play();
void world_drawHud();
