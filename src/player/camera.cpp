// The game camera: behind the player at a zoomable distance or at its eyes,
// looking along the player's heading tilted by the view pitch, and pulled in
// when the level hides the player (camera collision setting).
#include "player/player.h"

#include "controls/controls.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

using irr::core::vector3df;

irr::scene::ICameraSceneNode* cameraNode = nullptr;

// One level's camera, set by camera_init.
static double cameraDistance = 200.0;
static double cameraMaxDistance = 600.0;
static double cameraZoomFactor = 10.0;
static bool cameraCollision = false;
static bool cameraFirstPerson = false;
static double pulledInShare = 0.0;

static const double minDistance = 15.0;
static const float firstPersonFov = 1.884955644607544f;
static const float thirdPersonFov = 1.5707963705062866f;

void camera_init(bool collision, double distance, double maxDistance, double zoomFactor, double farValue) {
    cameraCollision = collision;
    cameraDistance = distance;
    cameraMaxDistance = maxDistance;
    cameraZoomFactor = zoomFactor;
    cameraFirstPerson = false;
    cameraNode = sceneManager->addCameraSceneNode(nullptr, vector3df(0, 0, 0), vector3df(0, 0, 100), -1);
    cameraNode->setFarValue(static_cast<float>(farValue));
}

static void place(vector3df position, vector3df target) {
    cameraNode->setPosition(position);
    cameraNode->setTarget(target);
}

// The wheel steps since the last third-person update, plus ten steps a
// second while a zoom key (Page Up or Page Down as shipped) is held; used from the next update on.
static void zoom() {
    int frames = fps > 0 ? fps : 1;
    if (controls_held(ACTION_ZOOM_IN)) mouseWheel += 10.0f / frames;
    if (controls_held(ACTION_ZOOM_OUT)) mouseWheel -= 10.0f / frames;
    cameraDistance -= mouseWheel * 4.0 * cameraZoomFactor;
    if (cameraDistance < minDistance) cameraDistance = minDistance;
    if (cameraDistance > cameraMaxDistance) cameraDistance = cameraMaxDistance;
    mouseWheel = 0.0f;
}

// Steps the camera in by 10 units while the level hides the head. Each test
// starts where the camera stood before the last step, so it settles one step
// nearer than the first place with a clear view; the steps are measured from
// the player's feet, so the first one also drops the head height.
static void pullIn(vector3df playerPosition, vector3df head, vector3df direction) {
    vector3df from = cameraNode->getPosition();
    double pulled = 0.0;
    while (world_rayHits(from, head)) {
        pulled += 10.0;
        if (pulled >= cameraDistance) break;
        from = cameraNode->getPosition();
        float distance = static_cast<float>(cameraDistance - pulled);
        place(playerPosition - direction * distance + vector3df(0, distance, 0), playerPosition);
    }
    pulledInShare = std::min(pulled / cameraDistance, 1.0);
}

BodyView camera_bodyViewFrom(vector3df cameraPosition, const BodyCylinder& body) {
    float dx = cameraPosition.X - body.feet.X;
    float dz = cameraPosition.Z - body.feet.Z;
    float across = std::max(std::sqrt(dx * dx + dz * dz) - body.radius, 0.0f);
    float height = cameraPosition.Y - body.feet.Y;
    float along = height < body.bottom ? body.bottom - height : height > body.top ? height - body.top : 0.0f;
    float squared = across * across + along * along;
    if (squared < cameraHideDistance * cameraHideDistance) return BODY_HIDDEN;
    return squared < cameraSeeThroughDistance * cameraSeeThroughDistance ? BODY_SEE_THROUGH : BODY_SHOWN;
}

double camera_pulledInShare() { return pulledInShare; }

void camera_update(vector3df playerPosition, vector3df viewAngles) {
    if (controls_held(ACTION_FIRST_PERSON)) cameraFirstPerson = true;
    if (controls_held(ACTION_THIRD_PERSON)) cameraFirstPerson = false;
    // The eyes sit in the character's chest, and looking up puts the camera
    // inside its head: seen from its own eyes, the character is not drawn.
    player_showFrames(!cameraFirstPerson);
    pulledInShare = 0.0;

    vector3df head = playerPosition + vector3df(0, cameraHeadHeight, 0);
    double a = (-viewAngles.Y - 90.0) * 3.14159265358979323846 / 180.0;
    vector3df direction(static_cast<float>(std::cos(a)), static_cast<float>(-std::tan(viewAngles.X)),
                        static_cast<float>(std::sin(a)));
    direction.normalize();

    if (cameraFirstPerson) {
        // No zoom here: wheel steps wait for the return to third person.
        place(head + direction * 20.0f, head + direction * 100.0f);
        cameraNode->setFOV(firstPersonFov);
        return;
    }

    float distance = static_cast<float>(cameraDistance);
    if (cameraCollision)
        place(head - direction * distance + vector3df(0, distance, 0), playerPosition);
    else
        place(head - direction * distance, head);
    zoom();
    if (cameraCollision) pullIn(playerPosition, head, direction);
    cameraNode->setFOV(thirdPersonFov);
    if (playerNodes[0]) player_setBodyView(camera_bodyViewFrom(cameraNode->getPosition(), player_getBodyCylinder()));
}
