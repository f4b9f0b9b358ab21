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

// Once per play frame for every entry of the list, in order: the rules
// below on the record and the node's position, then their effect on the
// scene (the node shrinks or goes, shots fly). May append projectiles.
// True when the player has just come into touch range.
bool artifact_update(Artifact* artifact, irr::core::vector3df playerPosition, double playerWidth);

// The rules of an artifact, on plain data.
// What one step decided, for the scene to follow.
struct ArtifactStep {
    bool touched;  // the player has just come into touch range
    bool shoots;   // it fires its volley now
    bool gone;     // its shrinking is over: the node goes
    bool shrinks;  // it is shrinking away: the node takes scale
    float scale;   // the node's scale while shrinking
};
// One step at the engine time `time` of the artifact at `position` with the
// player at playerPosition: its shrinking, a projectile's ageing, its shots,
// and the touch test (once per approach: after a touch, the player must
// leave the range by artifact_touchReleaseMargin). Changes the record's state.
ArtifactStep artifact_stepRules(Artifact& artifact, irr::core::vector3df position, irr::core::vector3df playerPosition,
                                double playerWidth, int time);
// How far beyond the touch range a player who has touched an artifact must
// go before coming back counts as a new approach.
double artifact_touchReleaseMargin(double playerWidth);
// The touch rule: the axis distances added are below the two widths added.
bool artifact_touches(irr::core::vector3df artifactPosition, double artifactWidth, irr::core::vector3df playerPosition,
                      double playerWidth);
// Where a shooter's volley flies: one shot at the target (the player's
// feet) or four along the horizontal axes; returns how many (0 for an
// artifact that does not shoot).
int artifact_shotDirections(int projectilesType, irr::core::vector3df shooter, irr::core::vector3df target,
                            irr::core::vector3df directions[4]);
// A new projectile record with its node in the scene, flying from `origin`
// along `direction` from now on; the caller appends it or deletes it.
Artifact* artifact_createProjectile(irr::core::vector3df origin, irr::core::vector3df direction);
