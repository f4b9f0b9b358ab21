// Artifacts and projectiles: building their nodes and motion, and the
// per-frame step that shrinks, ages, fires and tests the player's touch.
#include "artifacts/artifacts.h"

#include "loaders/loaders.h"
#include "player/player.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/errors.h"

#include <algorithm>
#include <cmath>

static const char* const projectileMeshFile = "projectile.3ds";
static const int shotDelay = 1000;     // from creation to the first shot (ms)
static const int shotInterval = 2000;  // between shots (ms)
static const int vanishTime = 1000;    // shrinking, and a projectile's full-size flight (ms)
// How far past the touch range, as a share of the player's width, a player
// must step before the next approach counts. A quarter of the bear's 64 is
// 16 units: more than one step at full walking speed at 30 frames a second
// (13 units) and than the collision response pushes a body back, so a
// brush never counts twice, yet about the drawn bear's half width, so a
// player who steps away and comes back plainly makes a new approach.
static const double touchReleaseShare = 0.25;

static int now() { return static_cast<int>(timer->getTime()); }

static void attachAnimator(irr::scene::ISceneNode* node, irr::scene::ISceneNodeAnimator* animator) {
    node->addAnimator(animator);
    animator->drop();
}

Artifact* artifact_create(const char* meshFile, Artifact* artifact, irr::core::vector3df p1, bool isProjectile,
                          irr::core::vector3df flyDirection, irr::core::vector3df p2, irr::core::vector3df p3,
                          bool destroyIfCollision, int consequenceType, bool isRotating, bool isSemiTransp,
                          int projectilesType, double speed) {
    if (!meshFile) system_criticalError("artifact_create : no mesh file given");
    static const char* const undecoded = "artifact_create : unable to load the mesh file %s";
    artifact->mesh = loader_requireMesh(meshFile, undecoded);

    artifact->consequenceType = consequenceType;
    artifact->destroyIfCollision = destroyIfCollision;
    artifact->projectilesType = projectilesType;
    artifact->isDying = false;
    artifact->isTouching = false;
    artifact->nextShotTime = now() + shotDelay;
    artifact->isProjectile = isProjectile;

    // A file the engine cannot read leaves no mesh; the list never holds a
    // record without a node.
    irr::scene::IMesh* frame = artifact->mesh->getMesh(0, 255);
    artifact->node = frame
                         ? sceneManager->addMeshSceneNode(frame, nullptr, -1, irr::core::vector3df(0, 0, 0),
                                                          irr::core::vector3df(0, 0, 0), irr::core::vector3df(1, 1, 1))
                         : nullptr;
    if (!artifact->node) system_criticalErrorFormat(undecoded, meshFile);
    irr::scene::IMeshSceneNode* node = artifact->node;

    node->setMaterialFlag(irr::video::EMF_LIGHTING, settings_isOn(SETTING_LIGHT));
    node->setMaterialType(isSemiTransp ? irr::video::EMT_TRANSPARENT_ADD_COLOR : irr::video::EMT_SOLID);

    irr::core::vector3df extent = node->getBoundingBox().getExtent();
    artifact->width = std::max(extent.X, extent.Z);

    irr::core::array<irr::core::vector3df> curve;
    curve.push_front(p1);
    curve.push_front(p2);
    curve.push_front(p3);

    if (isProjectile) {
        attachAnimator(node, sceneManager->createFlyStraightAnimator(p1, p1 + flyDirection * 1000.0f,
                                                                     static_cast<irr::u32>(speed * 2000), false));
        artifact->dieTime = now() + vanishTime;
    } else {
        // Start time 0: every curve runs in phase with the engine clock,
        // whenever the level was loaded.
        attachAnimator(node, sceneManager->createFollowSplineAnimator(0, curve, static_cast<float>(speed), 0.5f));
    }
    if (isRotating) attachAnimator(node, sceneManager->createRotationAnimator(irr::core::vector3df(1, 0, 1)));

    node->setPosition(p1);
    return artifact;
}

// Shrinking away over the next second, from `time` on (once).
static void startDyingAt(Artifact& artifact, int time) {
    if (artifact.isDying) return;
    artifact.isDying = true;
    artifact.dieTime = time + vanishTime;
}

void artifact_startDying(Artifact* artifact) { startDyingAt(*artifact, now()); }

Artifact* artifact_createProjectile(irr::core::vector3df origin, irr::core::vector3df direction) {
    irr::core::vector3df unused(0, 0, 0);
    return artifact_create(projectileMeshFile, new Artifact(), origin, true, direction, unused, unused, true,
                           CONSEQUENCE_LOSE_LIFE, false, true, PROJECTILES_NONE, 1.0);
}

static void fireProjectile(const Artifact* shooter, irr::core::vector3df direction) {
    artifact_append(artifact_createProjectile(shooter->node->getPosition(), direction));
}

int artifact_shotDirections(int projectilesType, irr::core::vector3df shooter, irr::core::vector3df target,
                            irr::core::vector3df directions[4]) {
    if (projectilesType == PROJECTILES_AIMED) {
        // At the player's feet; normalize leaves a zero difference zero.
        directions[0] = (target - shooter).normalize();
        return 1;
    }
    if (projectilesType != PROJECTILES_FOUR_WAYS) return 0;
    static const irr::core::vector3df axes[4] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    for (int i = 0; i < 4; ++i) directions[i] = axes[i];
    return 4;
}

bool artifact_touches(irr::core::vector3df artifactPosition, double artifactWidth, irr::core::vector3df playerPosition,
                      double widthOfPlayer) {
    float distance = std::fabs(playerPosition.X - artifactPosition.X) +
                     std::fabs(playerPosition.Y - artifactPosition.Y) +
                     std::fabs(playerPosition.Z - artifactPosition.Z);
    return artifactWidth + widthOfPlayer > distance;
}

double artifact_touchReleaseMargin(double widthOfPlayer) { return touchReleaseShare * widthOfPlayer; }

ArtifactStep artifact_stepRules(Artifact& artifact, irr::core::vector3df position, irr::core::vector3df playerPosition,
                                double widthOfPlayer, int time) {
    ArtifactStep step{false, false, false, false, 1.0f};

    // 1. Shrinking away, then gone.
    if (artifact.isDying) {
        int remaining = artifact.dieTime - time;
        if (remaining < 0) {
            step.gone = true;
        } else {
            step.shrinks = true;
            step.scale = static_cast<float>(remaining) / 1000.0f;
        }
        return step;
    }

    // 2. A projectile's full-size flight is over: it shrinks from the next step on.
    if (artifact.isProjectile && artifact.dieTime < time) startDyingAt(artifact, time);

    // 3. Shooting, at the first step after the time set.
    bool shooter = artifact.projectilesType == PROJECTILES_AIMED || artifact.projectilesType == PROJECTILES_FOUR_WAYS;
    if (shooter && artifact.nextShotTime < time) {
        step.shoots = true;
        artifact.nextShotTime = time + shotInterval;
    }

    // 4. Touch test, once per approach. A touch already reported holds until
    // the player has stepped clear of the range by a margin: a body on the
    // edge of the range, walked along it or pushed back and forth by the
    // collision response, would otherwise count one brush as many approaches.
    if (!artifact_touches(position, artifact.width, playerPosition, widthOfPlayer)) {
        if (artifact.isTouching &&
            artifact_touches(position, artifact.width + artifact_touchReleaseMargin(widthOfPlayer), playerPosition,
                             widthOfPlayer))
            return step;
        artifact.isTouching = false;
        return step;
    }
    if (artifact.isTouching) return step;
    artifact.isTouching = true;
    if (artifact.destroyIfCollision) startDyingAt(artifact, time);
    step.touched = true;
    return step;
}

bool artifact_update(Artifact* artifact, irr::core::vector3df playerPosition, double widthOfPlayer) {
    irr::core::vector3df position = artifact->node ? artifact->node->getPosition() : irr::core::vector3df();
    ArtifactStep step = artifact_stepRules(*artifact, position, playerPosition, widthOfPlayer, now());
    if (step.gone) {
        if (artifact->node) artifact->node->remove();
        artifact->node = nullptr;
    } else if (step.shrinks && artifact->node) {
        artifact->node->setScale(irr::core::vector3df(step.scale, step.scale, step.scale));
    }
    if (step.shoots) {
        irr::core::vector3df directions[4];
        // Aimed shots go for the player's feet, where the player node stands;
        // the other shots need no player.
        bool aimed = artifact->projectilesType == PROJECTILES_AIMED;
        irr::core::vector3df target = aimed ? player_getPosition() : position;
        int count = artifact_shotDirections(artifact->projectilesType, position, target, directions);
        for (int i = 0; i < count; ++i) fireProjectile(artifact, directions[i]);
    }
    return step.touched;
}
