// The player and the camera: the four walk-frame nodes, walking, looking,
// gravity and jumping, and the camera that follows the player.
#pragma once

#include <irrlicht.h>

extern irr::scene::IAnimatedMeshSceneNode* playerNodes[4];  // the four walk frames; node 0 leads (position, heading)
extern double playerWidth;                                  // larger X/Z extent of node 0's mesh box, unscaled
extern double cameraPitch;                                  // view pitch in radians, positive looks down
extern double rotationSpeedX;                               // mouse-look yaw factor, from the settings at level load
extern double rotationSpeedY;                               // mouse-look pitch factor, from the settings at level load
extern int jumpSound;                                       // sound number of the jump, -1 for none
extern irr::scene::ICameraSceneNode* cameraNode;            // the game camera

// Called by level loading, in this order, then player_clear by the teardown.
// The four frame files of a player mesh set (setting meshPlayerMode): 0 the
// detailed figure, 1 the plain one, anything else the book four times.
void player_meshFilesForMode(int mode, const char* files[4]);
// Reads mesh `index` (0-3) of the set config.xml names into the engine's
// cache ahead of a level, when it is there and sound; silent otherwise.
void player_loadMeshAhead(int index);
void player_initMeshesStaticMode(const char* file0, const char* file1, const char* file2, const char* file3);
void player_createNode(irr::core::vector3df position, bool lighting, bool shadows, irr::core::vector3df scale,
                       double walkSpeed, double jumpImpulse);
void camera_init(bool collision, double distance, double maxDistance, double zoomFactor, double farValue);
void player_clear();

// Node 0's position: where the player stands.
irr::core::vector3df player_getPosition();
// How far the standing figure reaches above that position, as drawn.
float player_getHeight();
// Whether the player's frames are drawn. Hidden, they shrink away like the
// frames the walk animation is not showing; everything else (the collision
// with the level, the walk cycle) goes on. A new player is shown.
void player_showFrames(bool shown);

// Once per play frame: the player first, the camera after the artifacts.
void player_update();

// The mouse look's turn: the heading change in degrees (positive: the
// heading grows) of one update of dt seconds with the cursor at column
// cursorX; nothing within 5 pixels of the window's centre.
double player_mouseTurn(int cursorX, float dt);
double player_mouseTurnPerPixel(float dt);  // how much one column further from the centre adds
// For a script that turns the player as a mouse would: the cursor column
// whose update turns nearest to `degrees`. A small left turn overshoots: the
// left side never turns by less than about half a window's width.
int player_cursorForTurn(double degrees, float dt);
void camera_update(irr::core::vector3df playerPosition, irr::core::vector3df viewAngles);
