// Artifacts and projectiles: building their nodes and motion, and the
// per-frame step that shrinks, ages, fires and tests the player's touch.
#include "artifacts/artifacts.h"

#include "player/player.h"
#include "settings/settings.h"
#include "shell/system.h"

#include <algorithm>
#include <cmath>

static const char* const projectileMeshFile = "projectile.3ds";
static const int shotDelay = 1000;     // from creation to the first shot (ms)
static const int shotInterval = 2000;  // between shots (ms)
static const int vanishTime = 1000;    // shrinking, and a projectile's full-size flight (ms)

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
    if (!device->getFileSystem()->existFile(meshFile)) system_criticalErrorFormat("Can't find this file : %s", meshFile);
    system_requireLoadableMesh(meshFile);

    artifact->consequenceType = consequenceType;
    artifact->mesh = sceneManager->getMesh(meshFile);
    artifact->destroyIfCollision = destroyIfCollision;
    artifact->projectilesType = projectilesType;
    artifact->isDying = false;
    artifact->isTouching = false;
    artifact->nextShotTime = now() + shotDelay;
    artifact->isProjectile = isProjectile;

    // A file the engine cannot read leaves no mesh; the list never holds a
    // record without a node.
    irr::scene::IMesh* frame = artifact->mesh ? artifact->mesh->getMesh(0, 255) : nullptr;
    artifact->node = frame ? sceneManager->addMeshSceneNode(frame, nullptr, -1, irr::core::vector3df(0, 0, 0),
                                                            irr::core::vector3df(0, 0, 0),
                                                            irr::core::vector3df(1, 1, 1))
                           : nullptr;
    if (!artifact->node) system_criticalErrorFormat("artifact_create : unable to load the mesh file %s", meshFile);
    irr::scene::IMeshSceneNode* node = artifact->node;

    node->setMaterialFlag(irr::video::EMF_LIGHTING, settings_getIntValue("light") != 0);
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

void artifact_startDying(Artifact* artifact) {
    if (artifact->isDying) return;
    artifact->isDying = true;
    artifact->dieTime = now() + vanishTime;
}

Artifact* artifact_createProjectile(irr::core::vector3df origin, irr::core::vector3df direction) {
    irr::core::vector3df unused(0, 0, 0);
    return artifact_create(projectileMeshFile, new Artifact(), origin, true, direction, unused, unused, true, 2, false,
                           true, 0, 1.0);
}

int artifact_shotDirections(int projectilesType, irr::core::vector3df shooter, irr::core::vector3df player,
                            irr::core::vector3df directions[4]) {
    if (projectilesType == 1) {
        // At the player's feet; normalize leaves a zero difference zero.
        directions[0] = (player - shooter).normalize();
        return 1;
    }
    if (projectilesType == 2) {
        static const irr::core::vector3df axes[4] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
        for (int i = 0; i < 4; ++i) directions[i] = axes[i];
        return 4;
    }
    return 0;
}

static void shoot(Artifact* shooter) {
    if (shooter->projectilesType != 1 && shooter->projectilesType != 2) return;
    if (!(shooter->nextShotTime < now())) return;
    irr::core::vector3df directions[4];
    irr::core::vector3df from = shooter->node->getPosition();
    // Only an aimed shot asks where the player is.
    irr::core::vector3df target = shooter->projectilesType == 1 ? player_getPosition() : from;
    int count = artifact_shotDirections(shooter->projectilesType, from, target, directions);
    for (int i = 0; i < count; ++i) artifact_append(artifact_createProjectile(from, directions[i]));
    shooter->nextShotTime = now() + shotInterval;
}

bool artifact_isInTouchRange(irr::core::vector3df artifactPosition, double artifactWidth,
                             irr::core::vector3df playerPosition, double widthOfPlayer) {
    float distance = std::fabs(playerPosition.X - artifactPosition.X) +
                     std::fabs(playerPosition.Y - artifactPosition.Y) +
                     std::fabs(playerPosition.Z - artifactPosition.Z);
    return artifactWidth + widthOfPlayer > distance;
}

bool artifact_update(Artifact* artifact, irr::core::vector3df playerPosition, double widthOfPlayer) {
    // 1. Shrinking away, then gone.
    if (artifact->isDying) {
        int remaining = artifact->dieTime - now();
        if (remaining < 0) {
            if (artifact->node) artifact->node->remove();
            artifact->node = nullptr;
        } else if (artifact->node) {
            float scale = static_cast<float>(remaining) / 1000.0f;
            artifact->node->setScale(irr::core::vector3df(scale, scale, scale));
        }
        return false;
    }

    // 2. A projectile's full-size flight is over: it shrinks from the next step on.
    if (artifact->isProjectile && artifact->dieTime < now()) {
        artifact->isDying = true;
        artifact->dieTime = now() + vanishTime;
    }

    // 3. Shooting.
    shoot(artifact);

    // 4. Touch test, once per approach.
    if (!artifact_isInTouchRange(artifact->node->getPosition(), artifact->width, playerPosition, widthOfPlayer)) {
        artifact->isTouching = false;
        return false;
    }
    if (artifact->isTouching) return false;
    artifact->isTouching = true;
    if (artifact->destroyIfCollision) artifact_startDying(artifact);
    return true;
}
