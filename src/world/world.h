// The world: what every level shares, building a level from data.xml,
// the play step with the game's rules, the overlay, and the teardown.
#pragma once

#include <irrlicht.h>

#include <functional>
#include <string>
#include <vector>

// For the whole run, set by world_preload.
extern int worldLanguage;            // the setting "language": non-zero picks the French texts
extern irr::gui::IGUIFont* hudFont;  // font of the in-game overlay, may be null

// For one level, set by world_loadLevel and kept until the next load.
extern irr::video::ITexture* textureHoney;     // one icon per life
extern irr::video::ITexture* textureMagicKey;  // one icon per key still to find
extern double waterSize;                       // the level's water size; above 0.0001 the level has water
extern irr::scene::ISceneNode* waterNode;      // the water surface, turned over while the camera dives
extern int levelStartLives;                    // lives given back when the level restarts
extern int magicKeysInLevel;                   // keys that open the level's exits
extern int magicKeysCollected;                 // keys collected so far in the level
extern int levelFirstStepTime;                 // engine time of the level's first play step, -1 before it

// Play state.
extern bool playerUnderWater;  // the player went below the water surface; never reset by a load
extern bool backToMenu;        // the player asked to leave the level for the menu
extern bool gameCompleted;     // the last level data.xml describes was just completed
extern bool gamePaused;        // the level stands still: no play step, the engine's clock and the music stopped

// What the game has to say over play. It outlives the level that made it:
// a restart or a completion is told over the next level's first seconds.
extern std::string newsHeadline;  // "Fell", "Level 2 complete"...; "" when there is nothing to tell
extern std::string newsLine;      // the line under it (the time the level took), may be ""
extern int lifeLostTime;          // engine time of the last life lost, -1 when none is being shown
extern int livesBeforeLoss;       // lives the HUD showed before that loss
extern std::string bookText;      // the level's book text in the game's language, "" when it has none
extern int bookShownTime;         // engine time the book was last touched, -1 before

// Called once at start-up, after the menu's preload.
void world_preload(irr::gui::IGUIFont* font);
// Builds the scene of currentLevel; may change currentLives.
void world_loadLevel();
// Empties the scene and the artifact list; returns the next game state:
// GAMESTATE_MENU or GAMESTATE_PLAY.
int world_clear();

// One step of play; false once the level has ended.
bool world_play();
// At the start of each play step: follows the pause key (P, the gamepad's
// Back) and the window losing its focus; true while the level stands still.
bool world_followPause();
// Lets a level that stands still go on (it is being left).
void world_endPause();
// The camera behind the player (or at its eyes), with the view pitch.
void world_placeCamera();
// A translucent red text at a point of the scene that vanishes after 2 s.
void world_showMessage(const wchar_t* text, irr::core::vector3df position);
// Drawing callback of each play frame.
void world_drawHud();
// Tells over the next frames: a life lost (the screen's edge flashes red,
// the lost honey pops from the HUD), a headline with a line under it.
void world_tellLivesLost(int livesBefore);
void world_tellHeadline(const std::string& headline, const std::string& line);
// The level's time so far in play, in engine milliseconds (pauses stop the
// engine's clock, so they do not count); 0 before the first step.
int world_levelTime();
// At the start of each play step: starts the level's clock and the
// headline's time on screen, and lets an old headline go.
void world_followNews();
// A level's time as the game shows it: minutes, seconds and tenths, "1:05.3".
std::string world_formatLevelTime(int milliseconds);
// The book's text stands on a band at the foot of the window for as long as
// its balloon floats over the player, so that it reads whatever the camera
// does; the balloon itself shows as before.
const int bookBandMs = 4000;
void world_tellBook();
// The lines of a band: the words of text in order, runs of blanks read as
// one, as many on a line as fit `width` by widthOf; a word wider than that
// stands alone on its line.
std::vector<std::string> world_wrapWords(const std::string& text, int width,
                                         const std::function<int(const std::string&)>& widthOf);

// The level's static geometry, built once per level by level loading and
// gone with the scene clear of the teardown.
extern irr::scene::IAnimatedMesh* worldMesh;          // the level's world mesh, dropped from the mesh cache at teardown
extern irr::scene::ISceneNode* worldNode;             // octree node of worldMesh's frame 0; carries worldSelector
extern irr::scene::ITriangleSelector* worldSelector;  // collision selector of worldNode, used by every ray test

// The body shadow under the player, for one level (gone with the scene).
extern irr::scene::IMeshSceneNode* bodyShadowNode;  // the shadow's node, null between levels
// Makes the shadow once the player and worldSelector are there.
void world_createBodyShadow();
// Lays the shadow on the floors right below the player; each play step.
void world_placeBodyShadow();

// Loads the file into worldMesh and returns its lit octree node; the caller
// keeps it as worldNode.
irr::scene::ISceneNode* world_loadWorldMesh(const char* fileName);
// Makes worldSelector for worldNode; the caller drops its reference once the
// level is built.
void world_createSelector();
// True when the segment from start to end meets a triangle of worldSelector.
bool world_rayHits(irr::core::vector3df start, irr::core::vector3df end);
