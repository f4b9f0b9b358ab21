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

// The level's static geometry, built once per level by level loading and
// gone with the scene clear of the teardown.
extern irr::scene::IAnimatedMesh* worldMesh;          // the level's world mesh, dropped from the mesh cache at teardown
extern irr::scene::ISceneNode* worldNode;             // octree node of worldMesh's frame 0; carries worldSelector
extern irr::scene::ITriangleSelector* worldSelector;  // collision selector of worldNode, used by every ray test

// Loads the file into worldMesh and returns its lit octree node; the caller
// keeps it as worldNode.
irr::scene::ISceneNode* world_loadWorldMesh(const char* fileName);
// Makes worldSelector for worldNode; the caller drops its reference once the
// level is built.
void world_createSelector();
// True when the segment from start to end meets a triangle of worldSelector.
bool world_rayHits(irr::core::vector3df start, irr::core::vector3df end);
