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

// The step moves node 0 where it wants to go, and the collision response
// puts it back out of walls and slopes when the scene is drawn: climbing a
// ramp, the feet sink into it until then. This runs that response now, so
// that the camera and the body shadow see the player where it will be
// drawn; the drawing's own run of it then finds nothing left to do.
void player_settle();

// How the character is drawn for the camera: whole, see-through (its
// colours added to what lies behind) or not at all, so that a camera pulled
// in close never fills the view with the inside of the character.
enum BodyView { BODY_SHOWN, BODY_SEE_THROUGH, BODY_HIDDEN };
// The drawn body as an upright cylinder round node 0's position.
struct BodyCylinder {
    irr::core::vector3df feet;  // node 0's position
    float radius;               // the larger X/Z reach of the mesh box from its origin, scaled
    float bottom, top;          // the mesh box's lowest and highest points, scaled, above the feet
};
BodyCylinder player_getBodyCylinder();
void player_setBodyView(BodyView view);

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
// Precise turning (controls/controls.h): the pointer's offset from the
// centre in pixels turns and tilts by a fixed angle per pixel, with no dead
// band and whatever the frame time. The pitch grows (looks down) as the
// pointer goes down, unless the look is inverted.
struct LookChange {
    double yawDegrees = 0.0;    // heading change, positive to the right
    double pitchRadians = 0.0;  // view pitch change, positive looks down
};
LookChange player_preciseLook(int offsetX, int offsetY, int sensitivity, bool invertLook);
void camera_update(irr::core::vector3df playerPosition, irr::core::vector3df viewAngles);
// The camera looks at the head, this high above the player's position.
const float cameraHeadHeight = 45.0f;
// The third-person camera draws the character see-through once it is nearer
// than cameraSeeThroughDistance to the drawn body, and not at all nearer than
// cameraHideDistance: so close, even a see-through body fills the view.
const float cameraSeeThroughDistance = 40.0f;
const float cameraHideDistance = 15.0f;
BodyView camera_bodyViewFrom(irr::core::vector3df cameraPosition, const BodyCylinder& body);
// The share of the wanted distance the last third-person update pulled the
// camera in by (0 when nothing hid the head, 1 when it could not see it at
// all); 0 in the first person and without camera collision.
double camera_pulledInShare();
