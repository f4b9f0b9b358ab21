// Artifacts and projectiles: the level's objects on their curves, their
// touch test and vanishing, and the shots some of them fire.
#pragma once

#include "level/level.h"

#include <irrlicht.h>

// Fills the record and puts its node in the scene: a level artifact travels
// the closed curve P3, P2, P1 (P1 first of all), a projectile flies from P1
// along flyDirection.
Artifact* artifact_create(const char* meshFile, Artifact* artifact, irr::core::vector3df p1, bool isProjectile,
                          irr::core::vector3df flyDirection, irr::core::vector3df p2, irr::core::vector3df p3,
                          bool destroyIfCollision, int consequenceType, bool isRotating, bool isSemiTransp,
                          int projectilesType, double speed);
// Shrinks the artifact away over the next second (once).
void artifact_startDying(Artifact* artifact);

// Once per play frame for every entry of the list, in order; may append
// projectiles. True when the player has just come into touch range.
bool artifact_update(Artifact* artifact, irr::core::vector3df playerPosition, double playerWidth);

// The rules of a touch and of a volley on plain values, as the step above
// applies them; the level checker asks the same questions of a level.
// In touch range: the sum of the absolute axis differences, in single
// precision, is below the two widths added (not halved).
bool artifact_isInTouchRange(irr::core::vector3df artifactPosition, double artifactWidth,
                             irr::core::vector3df playerPosition, double playerWidth);
// The flight directions of one volley from `shooter` with the player at
// `player`: one aimed at the player's feet (type 1) or the four along the
// world's axes (type 2). Returns how many, 0 for a type that does not shoot.
int artifact_shotDirections(int projectilesType, irr::core::vector3df shooter, irr::core::vector3df player,
                            irr::core::vector3df directions[4]);
// A new projectile record with its node in the scene, flying from `origin`
// along `direction` from now on; the caller appends it or deletes it.
Artifact* artifact_createProjectile(irr::core::vector3df origin, irr::core::vector3df direction);
