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
// Whether a player standing there is within the artifact's touch range:
// the sum of the absolute axis differences from the artifact's node below
// the two widths added.
bool artifact_isInTouchRange(const Artifact* artifact, irr::core::vector3df playerPosition, double playerWidth);
