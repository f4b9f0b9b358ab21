// The player: four walk-frame meshes and their nodes, walking, turning and
// looking with the mouse, falling and jumping, and the walk animation.
#include "player/player.h"

#include "controls/controls.h"
#include "loaders/loaders.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using irr::core::vector3df;

irr::scene::IAnimatedMeshSceneNode* playerNodes[4] = {nullptr, nullptr, nullptr, nullptr};
double playerWidth = 0.0;
double cameraPitch = 0.0;
double rotationSpeedX = 1.0;
double rotationSpeedY = 1.0;
int jumpSound = -1;

// One level's player: set by the mesh loading and node creation, dropped by
// player_clear.
static irr::scene::IAnimatedMesh* playerMeshes[4] = {nullptr, nullptr, nullptr, nullptr};
static vector3df playerScale(1.0f, 1.0f, 1.0f);
static vector3df hiddenScale(0.0002f, 0.0002f, 0.0002f);
static int walkFrame = 0;
static int shownFrame = -1;      // the frame the walk animation shows; -1 for all four, as made
static bool framesShown = true;  // false while the camera looks out from inside the character
static BodyView bodyView = BODY_SHOWN;
static irr::scene::ISceneNodeAnimator* collisionResponse = nullptr;  // node 0's, owned by the node
static int walkFrameInterval = 100;
static irr::u32 lastFrameSwitch = 0;
static double walkSpeed = 400.0;
static double jumpImpulse = 5.0;

// The airborne state, like cameraPitch, carries over from one level to the next.
static double verticalSpeed = 0.0;
static bool onGround = true;

// The camera tilts by the tangent of the pitch: stop well short of a vertical view.
static const double maxPitch = 1.2566370614359172;

static const double degreesToRadians = 3.14159265358979323846 / 180.0;

void player_meshFilesForMode(int mode, const char* files[4]) {
    static const char* const detailed[4] = {"player1.3ds", "player2.3ds", "player3.3ds", "player4.3ds"};
    static const char* const plain[4] = {"player_1.3ds", "player_2.3ds", "player_3.3ds", "player_4.3ds"};
    static const char* const book[4] = {"book.3ds", "book.3ds", "book.3ds", "book.3ds"};
    const char* const* set = mode == 0 ? detailed : mode == 1 ? plain : book;
    for (int i = 0; i < 4; ++i) files[i] = set[i];
}

void player_loadMeshAhead(int index) {
    if (index < 0 || index > 3 || !settings_has(SETTING_MESH_PLAYER_MODE)) return;
    const int mode = settings_get(SETTING_MESH_PLAYER_MODE);
    const char* files[4];
    player_meshFilesForMode(mode, files);
    // A missing or damaged mesh is left for the level start to report.
    if (device->getFileSystem()->existFile(files[index]) && loader_isLoadableMesh(files[index]))
        sceneManager->getMesh(files[index]);
}

void player_initMeshesStaticMode(const char* file0, const char* file1, const char* file2, const char* file3) {
    const char* files[4] = {file0, file1, file2, file3};
    // Every file must be there before any is loaded; the message names each
    // one that is not, once.
    std::string missing;
    for (int i = 0; i < 4; ++i) {
        bool namedBefore = false;
        for (int k = 0; k < i; ++k) namedBefore = namedBefore || std::strcmp(files[k], files[i]) == 0;
        if (namedBefore || device->getFileSystem()->existFile(files[i])) continue;
        missing += missing.empty() ? " : " : ", ";
        missing += files[i];
    }
    if (!missing.empty()) system_criticalError(("player_initMeshesStaticMode : file(s) not found" + missing).c_str());
    for (int i = 0; i < 4; ++i) {
        playerMeshes[i] = loader_requireMesh(files[i], "player_initMeshesStaticMode : can't load this file : %s");
    }
    walkFrameInterval = 100;
}

static void setMaterials(irr::scene::ISceneNode* node, bool lighting) {
    node->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) node->getMaterial(i).SpecularColor = irr::video::SColor(0);
    node->setMaterialFlag(irr::video::EMF_LIGHTING, lighting);
}

void player_createNode(vector3df position, bool lighting, bool shadows, vector3df scale, double newWalkSpeed,
                       double newJumpImpulse) {
    walkSpeed = newWalkSpeed;
    jumpImpulse = newJumpImpulse;
    playerScale = scale;
    hiddenScale = scale * 0.0002f;

    for (int i = 0; i < 4; ++i) {
        irr::scene::IAnimatedMeshSceneNode* node = sceneManager->addAnimatedMeshSceneNode(
            playerMeshes[i], nullptr, -1, vector3df(0, 0, 0), vector3df(0, 0, 0), vector3df(1, 1, 1));
        if (!node) system_criticalError("player_createNode : player meshes not loaded");
        playerNodes[i] = node;
        setMaterials(node, lighting);
        node->setScale(playerScale);
        node->setPosition(position);
        if (shadows) node->addShadowVolumeSceneNode(nullptr, -1, true, 10000.0f);
    }

    walkFrame = 0;
    shownFrame = -1;
    framesShown = true;
    bodyView = BODY_SHOWN;
    lastFrameSwitch = timer->getTime();

    // Mouse look turns by the pointer's offset from the centre; the pointer
    // is still where the level was chosen in the menu, and the first update
    // would take that for a turn.
    device->getCursorControl()->setPosition(screenWidth / 2, screenHeight / 2);

    // The mesh's own box: the node's scale plays no part in the touch width
    // nor in the collision ellipsoid.
    vector3df extent = playerNodes[0]->getBoundingBox().getExtent();
    playerWidth = std::max(extent.X, extent.Z);

    irr::scene::ISceneNodeAnimator* collision = sceneManager->createCollisionResponseAnimator(
        worldSelector, playerNodes[0], extent / 2.0f, vector3df(0, 0, 0), vector3df(0, -extent.Y / 2.0f, 0), 0.0005f);
    playerNodes[0]->addAnimator(collision);
    collisionResponse = collision;
    collision->drop();
}

void player_clear() {
    collisionResponse = nullptr;
    for (int i = 0; i < 4; ++i) {
        if (playerNodes[i]) {
            playerNodes[i]->remove();
            playerNodes[i] = nullptr;
        }
        if (playerMeshes[i]) {
            // The book set holds one mesh four times: leave the cache alone once it is gone.
            bool removedAlready = std::find(playerMeshes, playerMeshes + i, playerMeshes[i]) != playerMeshes + i;
            if (!removedAlready) sceneManager->getMeshCache()->removeMesh(playerMeshes[i]);
        }
    }
    for (irr::scene::IAnimatedMesh*& mesh : playerMeshes) mesh = nullptr;
}

vector3df player_getPosition() { return playerNodes[0]->getPosition(); }

float player_getHeight() { return playerNodes[0]->getMesh()->getBoundingBox().MaxEdge.Y * playerScale.Y; }

// Walks node 0 on the ground plane; true when neither probe meets the level,
// so the walk animation should play. A blocked step still moves the node:
// the collision animator holds it back at the next drawing.
static bool walk(float dt) {
    bool forward = controls_held(ACTION_FORWARD) || mouseLeftDown;
    bool backward = controls_held(ACTION_BACK);
    bool strafeLeft = controls_held(ACTION_STRAFE_LEFT);
    bool strafeRight = controls_held(ACTION_STRAFE_RIGHT);
    if (!forward && !backward && !strafeLeft && !strafeRight) return false;

    irr::scene::IAnimatedMeshSceneNode* node = playerNodes[0];
    double yaw = node->getRotation().Y;
    double a = (-yaw - 90.0) * degreesToRadians;
    double b = -yaw * degreesToRadians;
    // Not normalised: a diagonal walk is faster than a straight one.
    double ahead = (forward ? 1.0 : 0.0) - (backward ? 1.0 : 0.0);
    double aside = (strafeLeft ? 0.5 : 0.0) - (strafeRight ? 0.5 : 0.0);
    double x = ahead * std::cos(a) + aside * std::cos(b);
    double z = ahead * std::sin(a) + aside * std::sin(b);

    vector3df start = node->getPosition();
    vector3df probe = vector3df(static_cast<float>(x), 0, static_cast<float>(z)) * 200.0f * dt;
    vector3df highStart = start + vector3df(0, 50.0f, 0);
    vector3df lowStart = start + vector3df(0, 0.01f, 0);
    float speed = static_cast<float>(walkSpeed);
    node->setPosition(start + vector3df(static_cast<float>(x) * speed, 0, static_cast<float>(z) * speed) * dt);

    if (world_rayHits(highStart, highStart + probe)) return false;
    return !world_rayHits(lowStart, lowStart + probe);
}

// Full tilt of the gamepad's right stick.
static const double padTurnDegreesPerSecond = 150.0;
static const double padPitchRadiansPerSecond = 1.5;

// The offsets are taken from the far edge, not the centre: the turn per
// update hardly depends on how far the mouse went, only on which way.
double player_mouseTurn(int cursorX, float dt) {
    int width = screenWidth;
    double kX = rotationSpeedX * 5000.0 / width;
    if (cursorX < width / 2 - 5) return -kX * 0.7 * (width - cursorX - 5) * dt / 5.0;
    if (cursorX > width / 2 + 5) return -kX * 0.7 * (cursorX - width - 5) * dt / 5.0;
    return 0.0;
}

double player_mouseTurnPerPixel(float dt) {
    int right = screenWidth / 2 + 6;
    return player_mouseTurn(right, dt) - player_mouseTurn(right + 1, dt);
}

int player_cursorForTurn(double degrees, float dt) {
    int width = screenWidth;
    double u = player_mouseTurnPerPixel(dt);
    if (degrees > 0) {
        // Right of the dead band the turn is u * (width + 5 - x).
        int x = static_cast<int>(std::lround(width + 5 - degrees / u));
        return std::max(width / 2 + 6, std::min(width, x));
    }
    // Left of it, u * (width - 5 - x) to the left: never less than half a
    // width's worth, so a small left turn overshoots and comes back.
    int x = static_cast<int>(std::lround(width - 5 + degrees / u));
    return std::max(0, std::min(width / 2 - 6, x));
}

LookChange player_preciseLook(int offsetX, int offsetY, int sensitivity, bool invertLook) {
    double degrees = controls_degreesPerPixel(sensitivity);
    double tilt = offsetY * degrees * degreesToRadians;
    return LookChange{offsetX * degrees, invertLook ? -tilt : tilt};
}

// The steady turning's tilt: like its turn, taken from the far edge.
static double steadyPitchChange(int cursorY, float dt) {
    int width = screenWidth, height = screenHeight;
    double kY = rotationSpeedY * 5000.0 / width;
    if (cursorY < height / 2 - 5) return -(height - cursorY - 5) * kY * dt / 400.0;
    if (cursorY > height / 2 + 5) return -(cursorY - height - 5) * kY * dt / 400.0;
    return 0.0;
}

// Turns node 0 and tilts the view by the cursor's offset from the window's
// centre and by the gamepad's right stick, then puts the cursor back there.
static void look(float dt) {
    irr::gui::ICursorControl* cursor = device->getCursorControl();
    irr::core::position2d<irr::s32> at = cursor->getPosition();
    int width = screenWidth, height = screenHeight;

    LookChange mouse;
    if (controls.turning == TURNING_PRECISE) {
        mouse = player_preciseLook(at.X - width / 2, at.Y - height / 2, controls.sensitivity, controls.invertLook);
    } else {
        double pitch = steadyPitchChange(at.Y, dt);
        mouse = LookChange{player_mouseTurn(at.X, dt), controls.invertLook ? -pitch : pitch};
    }

    irr::scene::IAnimatedMeshSceneNode* node = playerNodes[0];
    vector3df rotation = node->getRotation();
    rotation.Y = static_cast<float>(rotation.Y + mouse.yawDegrees);
    // The gamepad's right stick turns at a steady rate, whatever the window size.
    rotation.Y = static_cast<float>(rotation.Y + padLookX * padTurnDegreesPerSecond * rotationSpeedX * dt);
    node->setRotation(rotation);

    double stickTilt = padLookY * padPitchRadiansPerSecond * rotationSpeedY * dt;
    cameraPitch += controls.invertLook ? -stickTilt : stickTilt;
    cameraPitch += mouse.pitchRadians;
    cameraPitch = std::clamp(cameraPitch, -maxPitch, maxPitch);

    cursor->setPosition(width / 2, height / 2);
}

// Our own gravity (the collision animator has none): ground below stops a
// fall, a ceiling above ends a rise.
static void fall(float dt) {
    verticalSpeed -= 10.0 * dt;
    float v = static_cast<float>(verticalSpeed);
    irr::scene::IAnimatedMeshSceneNode* node = playerNodes[0];
    vector3df at = node->getPosition();
    vector3df step(0, 200.0f * v * dt, 0);

    if (verticalSpeed <= 0) {
        if (world_rayHits(at, at + step)) {
            onGround = true;
            verticalSpeed = 0;
            return;
        }
    } else {
        vector3df head = at + vector3df(0, 50.0f, 0);
        if (world_rayHits(head, head + step)) {
            onGround = false;
            verticalSpeed = 0;
            return;
        }
    }
    // A miss leaves onGround alone: walking off a ledge keeps one jump.
    node->setPosition(at + step);
}

static void jump() {
    if (!(controls_held(ACTION_JUMP) || mouseRightDown) || !onGround) return;
    verticalSpeed = jumpImpulse;
    onGround = false;
    if (jumpSound != -1) sound_play(jumpSound);
}

// The frame the walk animation shows at full size and the others shrunk
// away; every frame shrunk while the player is not to be seen.
static void sizeFrames() {
    for (int i = 0; i < 4; ++i)
        playerNodes[i]->setScale(
            framesShown && bodyView != BODY_HIDDEN && (shownFrame < 0 || shownFrame == i) ? playerScale : hiddenScale);
}

// Shows the next walk frame at most every walkFrameInterval ms; standing
// shows frame 0 but keeps the cycle's place for the next walk.
static void stepWalkFrame(bool isMoving) {
    long long now = timer->getTime();
    if (now - walkFrameInterval <= static_cast<long long>(lastFrameSwitch)) return;
    if (!isMoving) {
        shownFrame = 0;
        sizeFrames();
        return;
    }
    walkFrame = (walkFrame + 1) % 4;
    shownFrame = walkFrame;
    sizeFrames();
    lastFrameSwitch = timer->getTime();
}

void player_showFrames(bool shown) {
    framesShown = shown;
    if (playerNodes[0]) sizeFrames();
}

void player_settle() {
    if (collisionResponse) collisionResponse->animateNode(playerNodes[0], timer->getTime());
}

BodyCylinder player_getBodyCylinder() {
    const irr::core::aabbox3df& box = playerNodes[0]->getMesh()->getBoundingBox();
    float reach = std::max(
        {std::fabs(box.MinEdge.X), std::fabs(box.MaxEdge.X), std::fabs(box.MinEdge.Z), std::fabs(box.MaxEdge.Z)});
    return {playerNodes[0]->getPosition(), reach * std::max(playerScale.X, playerScale.Z),
            box.MinEdge.Y * playerScale.Y, box.MaxEdge.Y * playerScale.Y};
}

void player_setBodyView(BodyView view) {
    if (!playerNodes[0] || view == bodyView) return;
    bodyView = view;
    irr::video::E_MATERIAL_TYPE type =
        view == BODY_SEE_THROUGH ? irr::video::EMT_TRANSPARENT_ADD_COLOR : irr::video::EMT_SOLID;
    for (irr::scene::IAnimatedMeshSceneNode* node : playerNodes) node->setMaterialType(type);
    sizeFrames();
}

void player_update() {
    // Before the first measurement fps can be 0: a step of one second keeps positions finite.
    float dt = 1.0f / static_cast<float>(fps > 0 ? fps : 1);
    bool isMoving = walk(dt);
    look(dt);
    fall(dt);
    jump();
    for (int i = 1; i < 4; ++i) {
        playerNodes[i]->setPosition(playerNodes[0]->getPosition());
        playerNodes[i]->setRotation(playerNodes[0]->getRotation());
    }
    stepWalkFrame(isMoving);
}
