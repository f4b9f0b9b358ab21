// The camera: where it stands for a pitch, a heading and a distance, in the
// first and the third person; zooming by wheel and Page Up / Page Down within
// 15 and the maximum; the view keys; and the pull-in towards the player when
// a wall hides the head.
#include "fixture_worlds.h"
#include "fixtures.h"

#include "player/player.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace irr;
using core::vector3df;

namespace {

// Radians: 0.6 pi, or 108 degrees, in the first person, and pi / 2, or 90 degrees, in the third.
// The tests compare the field of view with EXPECT_EQ, so these must be the very floats the camera
// sets; a rounder literal could fail.
const float firstPersonFov = 1.884955644607544f;
const float thirdPersonFov = 1.5707963705062866f;

// Compares each axis by itself, so a failure names the axis. It reports a line in here rather than
// the caller's, which is why the table tests put the row in a SCOPED_TRACE first.
void expectNear(vector3df actual, vector3df expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

class CameraTest : public testing::Test {
protected:
    // Keys, wheel and frame rate are globals that outlive a test, so each test starts by putting
    // them in a known state. GoogleTest calls this after the members below are constructed.
    void SetUp() override {
        device->getLogger()->setLogLevel(ELL_NONE);
        settings_create(8);
        settings_setIntValue("light", 0);
        releaseKeys();
        fps = 50;
    }
    void TearDown() override {
        releaseKeys();
        fps = 100;
    }
    // Clears the wheel as well as the keys. A test that checks what an update left in mouseWheel
    // must do so before calling this, and one that still wants a wheel step afterwards must set it
    // again.
    void releaseKeys() {
        std::memset(keysDown, 0, sizeof keysDown);
        mouseWheel = 0.0f;
    }

    // The camera's distance from the head as the next third-person update
    // places it (collision off, level view).
    float distanceShown() {
        // At heading 0 with the player at the origin the camera stands straight out along +Z, so Z
        // alone is the distance. This is a full update: it also acts on held keys and a pending
        // wheel step, after placing the camera.
        camera_update(vector3df(0, 0, 0), vector3df(0, 0, 0));
        return cameraNode->getPosition().Z;
    }

    // Members are destroyed in reverse order, so the engine goes first, while the working folder
    // still exists.
    TemporaryWorkingFolder folder;
    NullDevice engine;
};

TEST_F(CameraTest, InitMakesTheActiveCameraWithItsFarDistance) {
    camera_init(false, 200.0, 600.0, 10.0, 10000.0);
    ASSERT_NE(cameraNode, nullptr);
    EXPECT_EQ(sceneManager->getActiveCamera(), cameraNode);
    EXPECT_EQ(cameraNode->getParent(), sceneManager->getRootSceneNode());
    EXPECT_EQ(cameraNode->getID(), -1);
    EXPECT_EQ(cameraNode->getPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(cameraNode->getTarget(), vector3df(0, 0, 100));
    EXPECT_EQ(cameraNode->getFarValue(), 10000.0f);
}

struct PlacementCase {
    const char* name;
    bool collision;
    EKEY_CODE viewKey;  // KEY_KEY_CODES_COUNT for none
    // The units differ: pitch is in radians, yaw in degrees.
    float pitch, yaw;
    vector3df offset;  // camera position from the player's origin
    vector3df targetOffset;
    float fov;
};

TEST_F(CameraTest, TheCameraStandsBehindTheHeadAlongTheTiltedHeading) {
    const float steep = 1.2566370614359172f;  // the pitch limit: tan is about 3.08
    // The camera direction (tan, 1) has length 1 / cos = 3.236, and dividing by it keeps the
    // distance at 200 whatever the tilt: about 190.2 up and 61.8 back.
    const float steepUp = 200.0f * 3.0776835f / 3.2360680f, steepBack = 200.0f / 3.2360680f;
    // The head is 45 above the player's origin. In the third person the camera stands the full
    // distance from it; with collision on it is raised by that distance too, 45 + 200 = 245. In
    // the first person it stands 20 ahead of the head and looks at a point 100 ahead, with or
    // without collision.
    const PlacementCase cases[] = {
        {"level, heading 0", false, KEY_KEY_CODES_COUNT, 0, 0, {0, 45, 200}, {0, 45, 0}, thirdPersonFov},
        {"level, heading 90", false, KEY_KEY_CODES_COUNT, 0, 90, {200, 45, 0}, {0, 45, 0}, thirdPersonFov},
        {"level, heading 180", false, KEY_KEY_CODES_COUNT, 0, 180, {0, 45, -200}, {0, 45, 0}, thirdPersonFov},
        {"looking down",
         false,
         KEY_KEY_CODES_COUNT,
         steep,
         0,
         {0, 45 + steepUp, steepBack},
         {0, 45, 0},
         thirdPersonFov},
        {"looking up", false, KEY_KEY_CODES_COUNT, -steep, 0, {0, 45 - steepUp, steepBack}, {0, 45, 0}, thirdPersonFov},
        {"collision on: raised, aimed at the feet",
         true,
         KEY_KEY_CODES_COUNT,
         0,
         0,
         {0, 245, 200},
         {0, 0, 0},
         thirdPersonFov},
        {"first person by T", false, KEY_KEY_T, 0, 0, {0, 45, -20}, {0, 45, -100}, firstPersonFov},
        {"first person by Home", true, KEY_HOME, 0, 90, {-20, 45, 0}, {-100, 45, 0}, firstPersonFov},
    };
    // The floor lies far below, so nothing hides the head and the collision row shows the camera
    // before any pull-in.
    loadFixtureWorld("open.3ds", {floorAt(-1000.0f)});
    // Three different coordinates, so that an offset added on the wrong axis shows.
    const vector3df player(10, 20, 30);
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        camera_init(c.collision, 200.0, 600.0, 10.0, 10000.0);
        if (c.viewKey != KEY_KEY_CODES_COUNT) keysDown[c.viewKey] = true;
        camera_update(player, vector3df(c.pitch, c.yaw, 0));
        releaseKeys();
        expectNear(cameraNode->getPosition(), player + c.offset);
        expectNear(cameraNode->getTarget(), player + c.targetOffset);
        EXPECT_EQ(cameraNode->getFOV(), c.fov);
    }
}

struct ViewKeysCase {
    std::vector<EKEY_CODE> keys;
    bool firstPerson;
};

TEST_F(CameraTest, TheViewKeysSwitchAndThirdPersonWinsWhenBothAreHeld) {
    // The rows are one sequence, not separate cases: the camera is set up once, and each row
    // starts in the view the row before left. The rows without keys check that the view stays
    // after release, so reordering changes what they expect.
    const ViewKeysCase cases[] = {
        {{KEY_KEY_T}, true},
        {{}, true},
        {{KEY_KEY_E}, false},
        {{KEY_HOME}, true},
        {{KEY_END}, false},
        {{KEY_KEY_T, KEY_KEY_E}, false},
        {{KEY_HOME, KEY_END}, false},
        {{KEY_KEY_T, KEY_END}, false},
        {{}, false},
    };
    camera_init(false, 200.0, 600.0, 10.0, 10000.0);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        for (EKEY_CODE key : cases[i].keys) keysDown[key] = true;
        camera_update(vector3df(0, 0, 0), vector3df(0, 0, 0));
        releaseKeys();
        // The view is read from the field of view, which differs between the two.
        EXPECT_EQ(cameraNode->getFOV(), cases[i].firstPerson ? firstPersonFov : thirdPersonFov);
    }
}

struct ZoomCase {
    const char* name;
    double start, max;
    float wheel;
    EKEY_CODE held;  // KEY_KEY_CODES_COUNT for none
    int frameRate;
    int updates;
    float shown;  // the distance the next update uses
};

TEST_F(CameraTest, ZoomingStepsFortyUnitsAndStaysBetweenFifteenAndTheMaximum) {
    // A wheel step is 40, positive going in: 200 - 3 * 40 = 80, while 40 - 40 = 0 stops at 15. A
    // held key moves 400 a second shared over the frame rate: 8 an update at 50, 20 an update at
    // 20. With a rate of 0 a single update moves the whole 400.
    const ZoomCase cases[] = {
        {"one wheel step in", 200, 600, 1, KEY_KEY_CODES_COUNT, 50, 1, 160},
        {"one wheel step in from 40", 40, 600, 1, KEY_KEY_CODES_COUNT, 50, 1, 15},
        {"one wheel step out", 200, 600, -1, KEY_KEY_CODES_COUNT, 50, 1, 240},
        {"out past the maximum", 580, 600, -1, KEY_KEY_CODES_COUNT, 50, 1, 600},
        {"three steps at once", 200, 600, 3, KEY_KEY_CODES_COUNT, 50, 1, 80},
        {"Page Down for a second", 200, 1000, 0, KEY_NEXT, 50, 50, 600},
        {"Page Down for a second, stopped by the maximum", 300, 600, 0, KEY_NEXT, 50, 50, 600},
        {"Page Up for a second", 600, 1000, 0, KEY_PRIOR, 50, 50, 200},
        {"Page Up for a second, at a lower rate", 600, 1000, 0, KEY_PRIOR, 20, 20, 200},
        {"Page Down before the rate is known: ten steps", 200, 1000, 0, KEY_NEXT, 0, 1, 600},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        camera_init(false, c.start, c.max, 10.0, 10000.0);
        fps = c.frameRate;
        mouseWheel = c.wheel;
        if (c.held != KEY_KEY_CODES_COUNT) keysDown[c.held] = true;
        EXPECT_NEAR(distanceShown(), c.start, 1e-3);  // the zoom shows from the next update on
        // Starts at 1 because distanceShown above was already the first update.
        for (int i = 1; i < c.updates; ++i) camera_update(vector3df(0, 0, 0), vector3df(0, 0, 0));
        // Must come before releaseKeys, which would zero the wheel itself and hide a step the
        // camera had not used up.
        EXPECT_EQ(mouseWheel, 0.0f);
        releaseKeys();
        EXPECT_NEAR(distanceShown(), c.shown, 1e-2);
    }
}

TEST_F(CameraTest, WheelStepsInTheFirstPersonWaitForTheReturn) {
    camera_init(false, 200.0, 600.0, 10.0, 10000.0);
    keysDown[KEY_KEY_T] = true;
    mouseWheel = 1.0f;
    camera_update(vector3df(0, 0, 0), vector3df(0, 0, 0));
    EXPECT_EQ(mouseWheel, 1.0f);
    releaseKeys();
    // releaseKeys has just cleared the wheel, so the waiting step is put back by hand. The update
    // that returns to the third person uses it, and the final 160 is 200 less one step, so the
    // first-person update did not zoom.
    mouseWheel = 1.0f;
    keysDown[KEY_KEY_E] = true;
    camera_update(vector3df(0, 0, 0), vector3df(0, 0, 0));
    EXPECT_EQ(mouseWheel, 0.0f);
    releaseKeys();
    EXPECT_NEAR(distanceShown(), 160.0f, 1e-3);
}

struct PullInCase {
    const char* name;
    std::vector<FixtureBox> world;
    double distance;
    vector3df offset;  // where the camera ends, from the player's origin
};

TEST_F(CameraTest, WithCollisionOnAHiddenHeadPullsTheCameraInTenUnitsATest) {
    // Once the head is hidden, the camera moves to equal height and distance from the player's
    // origin, ten less each time. From 200 that is 190, 180 and so on; 110 is inside the wall, 100
    // is clear, and it ends at 90. When always hidden, 200 runs down to 10, as the next step would
    // be 0, and 95 runs down to 5.
    const PullInCase cases[] = {
        {"nothing in the way", {floorAt(-1000.0f)}, 200, {0, 245, 200}},
        // The first clear view is from 100 out; the camera ends one step nearer.
        {"a wall 105 to 115 behind", {FixtureBox{{-3000, -3000, 105}, {3000, 3000, 115}}}, 200, {0, 90, 90}},
        {"the same wall, zoomed to 150", {FixtureBox{{-3000, -3000, 105}, {3000, 3000, 115}}}, 150, {0, 90, 90}},
        // Always hidden: the steps stop when they would reach the player.
        {"a wall 1 to 5 behind", {FixtureBox{{-3000, -3000, 1}, {3000, 3000, 5}}}, 200, {0, 10, 10}},
        {"a wall 1 to 5 behind, from 95", {FixtureBox{{-3000, -3000, 1}, {3000, 3000, 5}}}, 95, {0, 5, 5}},
    };
    const vector3df player(10, 0, 0);
    int worlds = 0;
    for (const PullInCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the last row's world and its camera node too, so camera_init must follow before
        // cameraNode is used again.
        sceneManager->clear();
        // Irrlicht caches meshes by file name, so each row gets a new name; a repeated one could
        // bring back the earlier row's walls.
        loadFixtureWorld("world" + std::to_string(++worlds) + ".3ds", c.world);
        camera_init(true, c.distance, 600.0, 10.0, 10000.0);
        camera_update(player, vector3df(0, 0, 0));
        expectNear(cameraNode->getPosition(), player + c.offset);
        expectNear(cameraNode->getTarget(), player);
    }
}

TEST_F(CameraTest, ThePullInUsesTheDistanceJustZoomedTo) {
    loadFixtureWorld("wall.3ds", {FixtureBox{{-3000, -3000, 105}, {3000, 3000, 115}}});
    camera_init(true, 200.0, 600.0, 10.0, 10000.0);
    mouseWheel = 2.0f;  // 200 to 120 in this update
    camera_update(vector3df(0, 0, 0), vector3df(0, 0, 0));
    // Tests from 245/200 (hidden), 110 (hidden), 100 (clear): the camera ends at 90.
    expectNear(cameraNode->getPosition(), vector3df(0, 90, 90));
}

struct BodyViewCase {
    const char* name;
    // A world position, not an offset from the body.
    vector3df camera;
    BodyView view;
};

// The body: 30 round the feet at (100, 50, 0), from 0 to 90 above them.
TEST(CameraBodyView, TheCharacterFadesWithinFortyUnitsAndVanishesWithinFifteen) {
    const BodyCylinder body{{100, 50, 0}, 30, 0, 90};
    // Distance runs to the nearest point of the cylinder, whose side is at X = 130 and top at Y =
    // 140. X = 171 is 41 out, so shown. Past the top edge both gaps combine: 30 and 30 make 42.4,
    // shown, while 20 and 20 make 28.3, see-through. Inside, the distance counts as nothing and
    // the body is hidden.
    const BodyViewCase cases[] = {
        {"behind at the shipped distance", {100, 295, 200}, BODY_SHOWN},
        {"beside, 41 out", {171, 80, 0}, BODY_SHOWN},
        {"beside, 39 out", {169, 80, 0}, BODY_SEE_THROUGH},
        {"above the head by 39", {100, 179, 0}, BODY_SEE_THROUGH},
        {"above the head by 41", {100, 181, 0}, BODY_SHOWN},
        {"past the edge of the top, 30 and 30 out", {160, 170, 0}, BODY_SHOWN},
        {"past the edge of the top, 20 and 20 out", {150, 160, 0}, BODY_SEE_THROUGH},
        {"below the feet", {100, 20, 0}, BODY_SEE_THROUGH},
        {"beside, 16 out", {146, 80, 0}, BODY_SEE_THROUGH},
        {"beside, 14 out", {144, 80, 0}, BODY_HIDDEN},
        {"at the skin", {130, 80, 0}, BODY_HIDDEN},
        {"in the chest", {110, 100, 5}, BODY_HIDDEN},
    };
    for (const BodyViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(camera_bodyViewFrom(c.camera, body), c.view);
    }
}

}  // namespace
