// The player in small worlds built in code: the four frame nodes and their
// collision ellipsoid, the walking directions, the mouse look, gravity and
// jumping against floors, ledges, walls and ceilings, the walk frames, the
// mesh sets and the stops for missing or unloadable meshes; and the real
// first level with the real player meshes.
#include "fixture_worlds.h"
#include "fixtures.h"

#include "controls/controls.h"
#include "player/player.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace irr;
using core::vector3df;
using testing::ExitedWithCode;

namespace {

const FixtureBox standardPlayer = {{-15, 0, -10}, {15, 80, 10}};  // 30 x 80 x 20

void resetInput() {
    std::memset(keysDown, 0, sizeof keysDown);
    mouseLeftDown = false;
    mouseRightDown = false;
    mouseWheel = 0.0f;
}

void putCursor(int x, int y) { device->getCursorControl()->setPosition(x, y); }

// A stopped engine clock, the player's input at rest and the cursor centred.
class PlayerTest : public testing::Test {
protected:
    void SetUp() override {
        device->getLogger()->setLogLevel(ELL_NONE);
        settings_create(8);
        settings_setIntValue("light", 0);
        resetInput();
        fps = 50;
        cameraPitch = 0.0;
        rotationSpeedX = 1.0;
        rotationSpeedY = 1.0;
        jumpSound = -1;
        putCursor(screenWidth / 2, screenHeight / 2);
        timer->setTime(now);
    }
    void TearDown() override {
        player_clear();
        resetInput();
        fps = 100;
        cameraPitch = 0.0;
    }

    // The world, then four frame meshes of the given box, then the player at start.
    void build(const std::vector<FixtureBox>& world, vector3df start, FixtureBox body = standardPlayer,
               vector3df scale = vector3df(0.5f, 0.5f, 0.5f)) {
        loadFixtureWorld("world.3ds", world);
        const char* files[4] = {"walk1.3ds", "walk2.3ds", "walk3.3ds", "walk4.3ds"};
        for (const char* file : files) addBoxMesh(file, {body});
        player_initMeshesStaticMode(files[0], files[1], files[2], files[3]);
        player_createNode(start, false, false, scale, 400.0, 5.0);
    }

    // One play frame: the clock moves on by one frame at fps, the player
    // moves, then the scene is drawn (where the collision animator runs).
    void frame() {
        update(now + 1000 / (fps > 0 ? fps : 1));
        sceneManager->drawAll();
    }
    void update(u32 time) {
        now = time;
        timer->setTime(now);
        player_update();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // Runs frames until the player has stood still for three of them: any
    // fall or jump left over from an earlier level (or test) is over.
    void settle() {
        int still = 0;
        for (int i = 0; i < 1000 && still < 3; ++i) {
            float before = player_getPosition().Y;
            frame();
            still = std::fabs(player_getPosition().Y - before) < 1e-4f ? still + 1 : 0;
        }
        ASSERT_EQ(still, 3) << "the player never came to rest";
    }

    // Puts the player somewhere else, as far as the collision animator knows too.
    void moveTo(vector3df position) {
        playerNodes[0]->setPosition(position);
        sceneManager->drawAll();
    }

    std::vector<int> shownFrames() const {
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i)
            if (playerNodes[i]->getScale().X > 0.25f) shown.push_back(i);
        return shown;
    }

    TemporaryWorkingFolder folder;
    NullDevice engine;
    u32 now = 10000;
};

TEST_F(PlayerTest, TheFourNodesShareOneBodyAndOnlyTheLeaderCollides) {
    build({floorAt(0.0f)}, vector3df(10, 20, 30), standardPlayer, vector3df(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(playerNodes[i], nullptr);
        EXPECT_EQ(playerNodes[i]->getParent(), sceneManager->getRootSceneNode());
        EXPECT_EQ(playerNodes[i]->getPosition(), vector3df(10, 20, 30));
        EXPECT_EQ(playerNodes[i]->getRotation(), vector3df(0, 0, 0));
        EXPECT_EQ(playerNodes[i]->getScale(), vector3df(0.5f, 0.5f, 0.5f));
        const video::SMaterial& material = playerNodes[i]->getMaterial(0);
        EXPECT_TRUE(material.NormalizeNormals);
        EXPECT_EQ(material.SpecularColor, video::SColor(0));
        EXPECT_FALSE(material.Lighting);
        EXPECT_EQ(playerNodes[i]->getAnimators().size(), i == 0 ? 1u : 0u);
    }
    EXPECT_EQ(player_getPosition(), vector3df(10, 20, 30));

    // The ellipsoid is the mesh's own box, not the drawn one, resting on the node's origin.
    scene::ISceneNodeAnimatorCollisionResponse* collision =
        static_cast<scene::ISceneNodeAnimatorCollisionResponse*>(*playerNodes[0]->getAnimators().begin());
    ASSERT_EQ(collision->getType(), scene::ESNAT_COLLISION_RESPONSE);
    EXPECT_EQ(collision->getWorld(), worldSelector);
    EXPECT_EQ(collision->getEllipsoidRadius(), vector3df(15, 40, 10));
    EXPECT_EQ(collision->getEllipsoidTranslation(), vector3df(0, -40, 0));
    EXPECT_EQ(collision->getGravity(), vector3df(0, 0, 0));
}

TEST_F(PlayerTest, TheLightingArgumentReachesEveryFrame) {
    loadFixtureWorld("world.3ds", {floorAt(0.0f)});
    addBoxMesh("lit.3ds", {standardPlayer});
    player_initMeshesStaticMode("lit.3ds", "lit.3ds", "lit.3ds", "lit.3ds");
    player_createNode(vector3df(0, 0, 0), true, false, vector3df(1, 1, 1), 400.0, 5.0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(playerNodes[i]->getMaterial(0).Lighting) << i;
}

struct WidthCase {
    FixtureBox body;
    vector3df scale;
    double width;
};

TEST_F(PlayerTest, PlayerWidthIsTheLargerFlatExtentOfTheUnscaledMesh) {
    const WidthCase cases[] = {
        {standardPlayer, {0.5f, 0.5f, 0.5f}, 30.0},
        {standardPlayer, {2.0f, 2.0f, 2.0f}, 30.0},
        {{{-10, 0, -15}, {10, 80, 15}}, {0.5f, 0.5f, 0.5f}, 30.0},
        {{{0, -5, 0}, {12, 200, 7}}, {1.0f, 3.0f, 1.0f}, 12.0},
    };
    for (const WidthCase& c : cases) {
        build({floorAt(0.0f)}, vector3df(0, 0, 0), c.body, c.scale);
        EXPECT_DOUBLE_EQ(playerWidth, c.width);
        player_clear();
        sceneManager->clear();
    }
}

struct DirectionCase {
    const char* name;
    std::vector<EKEY_CODE> keys;
    bool leftButton;
    float yaw;
    float x, z;  // expected direction sum
};

TEST_F(PlayerTest, TheMovementKeysAddUpToAnUnnormalisedDirection) {
    const DirectionCase cases[] = {
        {"R", {KEY_KEY_R}, false, 0, 0, -1},
        {"up", {KEY_UP}, false, 0, 0, -1},
        {"left button", {}, true, 0, 0, -1},
        {"F", {KEY_KEY_F}, false, 0, 0, 1},
        {"down", {KEY_DOWN}, false, 0, 0, 1},
        {"D", {KEY_KEY_D}, false, 0, 0.5f, 0},
        {"left", {KEY_LEFT}, false, 0, 0.5f, 0},
        {"G", {KEY_KEY_G}, false, 0, -0.5f, 0},
        {"right", {KEY_RIGHT}, false, 0, -0.5f, 0},
        {"R and G", {KEY_KEY_R, KEY_KEY_G}, false, 0, -0.5f, -1},
        {"up and left", {KEY_UP, KEY_LEFT}, false, 0, 0.5f, -1},
        {"R and F", {KEY_KEY_R, KEY_KEY_F}, false, 0, 0, 0},
        {"D and G", {KEY_KEY_D, KEY_KEY_G}, false, 0, 0, 0},
        {"R at yaw 90", {KEY_KEY_R}, false, 90, -1, 0},
        {"D at yaw 90", {KEY_KEY_D}, false, 90, 0, -0.5f},
        {"R at yaw -45", {KEY_KEY_R}, false, -45, 0.70710678f, -0.70710678f},
        {"nothing", {}, false, 0, 0, 0},
    };
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        playerNodes[0]->setRotation(vector3df(0, c.yaw, 0));
        for (EKEY_CODE key : c.keys) keysDown[key] = true;
        mouseLeftDown = c.leftButton;
        vector3df before = player_getPosition();
        update(now + 20);
        vector3df moved = player_getPosition() - before;
        // 400 units a second for a 20 ms frame.
        EXPECT_NEAR(moved.X, c.x * 8.0f, 1e-3);
        EXPECT_NEAR(moved.Z, c.z * 8.0f, 1e-3);
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(playerNodes[i]->getPosition(), player_getPosition()) << i;
            EXPECT_EQ(playerNodes[i]->getRotation(), playerNodes[0]->getRotation()) << i;
        }
        resetInput();
        sceneManager->drawAll();
    }
}

struct LookCase {
    int x, y;
    double rotationSpeed;
    double yawChange;
    double pitchChange;
};

TEST_F(PlayerTest, TheMouseTurnsByTheFullWidthOffsetsOutsideAFivePixelDeadBand) {
    const LookCase cases[] = {
        {400, 300, 1.0, 0, 0},
        {403, 300, 1.0, 0, 0},
        {405, 300, 1.0, 0, 0},
        {395, 300, 1.0, 0, 0},
        {406, 300, 1.0, 6.9825, 0},   // 6.25 x 0.7 x 399 x 0.02 / 5, up
        {394, 300, 1.0, -7.0175, 0},  // 6.25 x 0.7 x 401 x 0.02 / 5, down
        {406, 300, 2.0, 13.965, 0},
        {700, 300, 1.0, 6.25 * 0.7 * 105 * 0.02 / 5, 0},  // far right turns less than just right
        {0, 300, 1.0, -6.25 * 0.7 * 795 * 0.02 / 5, 0},
        {400, 305, 1.0, 0, 0},
        {400, 295, 1.0, 0, 0},
        {400, 306, 1.0, 0, 299 * 6.25 * 0.02 / 400},  // down raises the pitch
        {400, 294, 1.0, 0, -301 * 6.25 * 0.02 / 400},
        {406, 294, 1.0, 6.9825, -301 * 6.25 * 0.02 / 400},
    };
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    for (const LookCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at speed " << c.rotationSpeed);
        rotationSpeedX = c.rotationSpeed;
        rotationSpeedY = c.rotationSpeed;
        playerNodes[0]->setRotation(vector3df(0, 0, 0));
        cameraPitch = 0.0;
        putCursor(c.x, c.y);
        frame();
        EXPECT_NEAR(playerNodes[0]->getRotation().Y, c.yawChange, 1e-4);
        EXPECT_NEAR(cameraPitch, c.pitchChange * c.rotationSpeed, 1e-6);
        EXPECT_EQ(device->getCursorControl()->getPosition(), core::position2di(400, 300));
    }
}

TEST_F(PlayerTest, ANewPlayerDoesNotTakeThePointerLeftInTheMenuForATurn) {
    // Where the level's line was clicked on the level list.
    putCursor(60, 75);
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    EXPECT_EQ(device->getCursorControl()->getPosition(), core::position2di(400, 300));
    frame();
    EXPECT_EQ(0.0f, playerNodes[0]->getRotation().Y);
    EXPECT_EQ(0.0, cameraPitch);
}

TEST_F(PlayerTest, TheGamepadsRightStickTurnsAndTiltsAtASteadyRate) {
    struct {
        float stickX, stickY;
        double rotationSpeed;
        double yawChange, pitchChange;
    } cases[] = {
        {1.0f, 0.0f, 1.0, 150 * 0.02, 0},  // full right: 150 degrees a second
        {-0.5f, 0.0f, 1.0, -0.5 * 150 * 0.02, 0},
        {0.0f, 1.0f, 1.0, 0, 1.5 * 0.02},                     // stick down looks down, 1.5 radians a second
        {1.0f, -1.0f, 2.0, 2 * 150 * 0.02, -2 * 1.5 * 0.02},  // the mouse speeds scale it too
    };
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stickX << ", " << c.stickY << " at speed " << c.rotationSpeed);
        rotationSpeedX = rotationSpeedY = c.rotationSpeed;
        playerNodes[0]->setRotation(vector3df(0, 0, 0));
        cameraPitch = 0.0;
        padLookX = c.stickX;
        padLookY = c.stickY;
        frame();
        EXPECT_NEAR(playerNodes[0]->getRotation().Y, c.yawChange, 1e-4);
        EXPECT_NEAR(cameraPitch, c.pitchChange, 1e-6);
    }
    padLookX = padLookY = 0;
}

TEST_F(PlayerTest, ThePitchStaysWithinSeventyTwoDegreesEitherWay) {
    const double limit = 1.2566370614359172;
    struct {
        double start;
        int y;
        double end;
    } cases[] = {
        {0.0, 306, limit},
        {0.0, 294, -limit},
        {0.0, 0, -limit},
        {1.25, 306, limit},
        {-1.25, 294, -limit},
        {0.0, 599, 60 * 6 * 18.75 * 0.02 / 400},  // far down the offset from the full height is small
    };
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    rotationSpeedY = 3.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " with the cursor at y " << c.y);
        cameraPitch = c.start;
        for (int i = 0; i < 60; ++i) {
            putCursor(400, c.y);
            frame();
            ASSERT_LE(std::fabs(cameraPitch), limit);
        }
        EXPECT_NEAR(cameraPitch, c.end, 1e-6);
    }
}

TEST_F(PlayerTest, WithinOneFramesProbeAboveTheFloorThePlayerRestsWhereItIs) {
    struct {
        float height;
        float restsAt;
    } cases[] = {{0.3f, 0.3f}, {0.5f, 0.5f}, {0.79f, 0.79f}, {0.9f, 0.1f}, {1.7f, 0.1f}};
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        moveTo(vector3df(0, c.height, 0));
        for (int i = 0; i < 50; ++i) frame();
        EXPECT_NEAR(player_getPosition().Y, c.restsAt, 1e-3);
    }
}

TEST_F(PlayerTest, AJumpRisesAboutTwoHundredFiftyUnitsAndLandsAgain) {
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    float ground = player_getPosition().Y;
    keysDown[KEY_SPACE] = true;
    frame();
    keysDown[KEY_SPACE] = false;
    float highest = ground;
    for (int i = 0; i < 100; ++i) {
        frame();
        highest = std::max(highest, player_getPosition().Y);
    }
    EXPECT_NEAR(highest - ground, 250.0f, 12.0f);
    EXPECT_LT(player_getPosition().Y, 1.0f);
    EXPECT_GE(player_getPosition().Y, -0.01f);

    // The other jump keys.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        settle();
        keysDown[KEY_SHIFT] = which == 0;
        mouseRightDown = which == 1;
        frame();
        resetInput();
        frames(5);
        EXPECT_GT(player_getPosition().Y, 50.0f);
    }
}

TEST_F(PlayerTest, WalkingOffALedgeKeepsOneJumpForTheFall) {
    // A platform 300 units above a wide floor; the player walks off its -Z edge.
    build({FixtureBox{{-200, -10, -100}, {200, 0, 100}}, floorAt(-300.0f)}, vector3df(0, 0.5f, 0));
    settle();
    keysDown[KEY_KEY_R] = true;
    for (int i = 0; i < 100 && player_getPosition().Y > -20.0f; ++i) frame();
    keysDown[KEY_KEY_R] = false;
    ASSERT_LT(player_getPosition().Y, -20.0f) << "never left the platform";
    ASSERT_GT(player_getPosition().Y, -280.0f);

    // The first jump in the air lifts the player...
    keysDown[KEY_SPACE] = true;
    frame();
    keysDown[KEY_SPACE] = false;
    float before = player_getPosition().Y;
    frame();
    EXPECT_GT(player_getPosition().Y, before + 15.0f);

    // ...a second one, on the way down, does nothing.
    for (int i = 0; i < 40 && player_getPosition().Y >= before; ++i) {
        before = player_getPosition().Y;
        frame();
    }
    ASSERT_LT(player_getPosition().Y, before) << "never came down";
    keysDown[KEY_SPACE] = true;
    for (int i = 0; i < 3; ++i) {
        before = player_getPosition().Y;
        frame();
        EXPECT_LT(player_getPosition().Y, before) << i;
    }
    keysDown[KEY_SPACE] = false;
    settle();
    EXPECT_NEAR(player_getPosition().Y, -300.0f, 1.0f);

    // Landed, jumping works again.
    keysDown[KEY_SPACE] = true;
    frames(3);
    EXPECT_GT(player_getPosition().Y, -270.0f);
}

TEST_F(PlayerTest, ALowCeilingEndsTheRiseAtOnce) {
    // A player 40 high, so the ceiling at 60 clears it but meets the probe from 50.
    const FixtureBox shortPlayer = {{-15, 0, -10}, {15, 40, 10}};
    build({floorAt(0.0f), FixtureBox{{-3000, 60, -3000}, {3000, 70, 3000}}}, vector3df(0, 0.5f, 0), shortPlayer);
    settle();
    float ground = player_getPosition().Y;
    keysDown[KEY_SPACE] = true;
    frame();
    keysDown[KEY_SPACE] = false;
    float highest = ground;
    for (int i = 0; i < 50; ++i) {
        frame();
        highest = std::max(highest, player_getPosition().Y);
    }
    EXPECT_LT(highest, ground + 1.0f);
    EXPECT_NEAR(player_getPosition().Y, ground, 1.0f);

    // And the player can jump again once down.
    keysDown[KEY_SPACE] = true;
    frame();
    keysDown[KEY_SPACE] = false;
    frame();
    EXPECT_LT(player_getPosition().Y, ground + 1.0f);
}

TEST_F(PlayerTest, AWallStopsThePlayerAndTheWalkAnimation) {
    // A thin player: its collision ellipsoid stops 2 units from the wall, within the 4-unit probe.
    const FixtureBox thinPlayer = {{-15, 0, -2}, {15, 80, 2}};
    build({floorAt(0.0f), FixtureBox{{-3000, 0, -105}, {3000, 300, -95}}}, vector3df(0, 0.5f, 0), thinPlayer);
    settle();
    keysDown[KEY_KEY_R] = true;
    frames(60);
    EXPECT_GT(player_getPosition().Z, -95.0f);
    EXPECT_LT(player_getPosition().Z, -90.0f);
    frames(10);  // more than 100 ms pushing against the wall
    EXPECT_EQ(shownFrames(), std::vector<int>{0});
}

TEST_F(PlayerTest, WalkFramesRunOneTwoThreeZeroAndResumeAfterAStop) {
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    const u32 created = now;
    struct {
        u32 time;
        bool walking;
        std::vector<int> shown;
    } steps[] = {
        {created + 50, false, {0, 1, 2, 3}},  // everything drawn for the first 100 ms
        {created + 100, false, {0, 1, 2, 3}},
        {created + 101, false, {0}},
        {created + 130, true, {1}},  // walking switches at once
        {created + 230, true, {1}},  // not more than 100 ms later
        {created + 231, true, {2}},
        {created + 332, true, {3}},
        {created + 433, true, {0}},
        {created + 534, true, {1}},
        {created + 635, true, {2}},
        {created + 700, false, {2}},  // stopping within 100 ms of a switch changes nothing yet
        {created + 736, false, {0}},  // standing
        {created + 900, false, {0}},
        {created + 901, true, {3}},  // walking again continues the cycle at once
        {created + 950, true, {3}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.time - created);
        keysDown[KEY_KEY_R] = step.walking;
        update(step.time);
        EXPECT_EQ(shownFrames(), step.shown);
    }
}

// Seen from its own eyes (the camera's first person), no frame of the
// player is drawn, whatever the walk animation shows; the walk, its cycle
// and the wall go on as before, and the third person shows the player again.
TEST_F(PlayerTest, FromItsOwnEyesThePlayerIsNotDrawnAndStillWalksIntoWalls) {
    const FixtureBox thinPlayer = {{-15, 0, -2}, {15, 80, 2}};
    build({floorAt(0.0f), FixtureBox{{-3000, 0, -105}, {3000, 300, -95}}}, vector3df(0, 0.5f, 0), thinPlayer);
    settle();
    camera_init(false, 200.0, 600.0, 10.0, 10000.0);
    // One play frame as the play step runs it: the player, then the camera,
    // then the drawing.
    auto play = [&](int count) {
        for (int i = 0; i < count; ++i) {
            update(now + 1000 / fps);
            camera_update(player_getPosition(), vector3df(static_cast<float>(cameraPitch), 0, 0));
            sceneManager->drawAll();
        }
    };
    auto view = [&](EKEY_CODE key) {
        keysDown[key] = true;
        play(1);
        keysDown[key] = false;
    };
    play(10);
    EXPECT_EQ(shownFrames(), std::vector<int>{0});

    view(KEY_KEY_T);
    EXPECT_EQ(shownFrames(), std::vector<int>{});
    keysDown[KEY_KEY_R] = true;
    for (int i = 0; i < 60; ++i) {
        play(1);
        ASSERT_EQ(shownFrames(), std::vector<int>{}) << "frame " << i;
    }
    EXPECT_GT(player_getPosition().Z, -95.0f) << "the wall still stops the player";
    EXPECT_LT(player_getPosition().Z, -90.0f);

    // Back to the third person: a frame is drawn at once, the standing one
    // once the player has stood for a while.
    keysDown[KEY_KEY_R] = false;
    view(KEY_KEY_E);
    EXPECT_EQ(shownFrames().size(), 1u);
    play(10);
    EXPECT_EQ(shownFrames(), std::vector<int>{0});
    // Home shows the eyes' view too, and End brings the player back.
    view(KEY_HOME);
    EXPECT_EQ(shownFrames(), std::vector<int>{});
    view(KEY_END);
    EXPECT_EQ(shownFrames(), std::vector<int>{0});
}

// Backed against a wall, the camera pulled in close sees through the
// character; walking away, the camera moves out and the character is solid
// again. A camera inside the body hides it.
TEST_F(PlayerTest, ACameraPulledInCloseSeesThroughTheCharacterUntilItMovesOut) {
    build({floorAt(0.0f), FixtureBox{{-3000, -3000, 25}, {3000, 3000, 35}}}, vector3df(0, 0.5f, 0));
    settle();
    camera_init(true, 200.0, 600.0, 10.0, 10000.0);
    auto play = [&](int count) {
        for (int i = 0; i < count; ++i) {
            update(now + 1000 / fps);
            player_settle();
            camera_update(player_getPosition(), vector3df(static_cast<float>(cameraPitch), 0, 0));
            sceneManager->drawAll();
        }
    };
    auto drawnAs = [&]() {
        std::vector<video::E_MATERIAL_TYPE> types;
        for (scene::IAnimatedMeshSceneNode* node : playerNodes) types.push_back(node->getMaterial(0).MaterialType);
        return types;
    };
    const std::vector<video::E_MATERIAL_TYPE> seeThrough(4, video::EMT_TRANSPARENT_ADD_COLOR);
    const std::vector<video::E_MATERIAL_TYPE> solid(4, video::EMT_SOLID);

    // Pulled in to 10 from the feet: within the body's reach, nothing drawn.
    play(1);
    EXPECT_LT(cameraNode->getPosition().Z - player_getPosition().Z, 25.0f) << "the wall pulls the camera in";
    EXPECT_EQ(shownFrames(), std::vector<int>{});

    // A few steps away it is behind the body: see-through.
    keysDown[KEY_KEY_R] = true;
    int steps = 0;
    while (drawnAs() != seeThrough && steps < 10) play(1), ++steps;
    EXPECT_EQ(drawnAs(), seeThrough);
    EXPECT_EQ(shownFrames().size(), 1u);

    play(25);
    keysDown[KEY_KEY_R] = false;
    play(10);
    EXPECT_NEAR(cameraNode->getPosition().Z - player_getPosition().Z, 200.0f, 1e-2f);
    EXPECT_EQ(drawnAs(), solid);
    EXPECT_EQ(shownFrames(), std::vector<int>{0});
}

// The controls a level load hands over, for one test; the classic ones after.
class ControlsInPlay {
public:
    explicit ControlsInPlay(int layout) : kept(controls) { controls = controls_withLayout(controls, layout); }
    ~ControlsInPlay() { controls = kept; }
    ControlsInPlay(const ControlsInPlay&) = delete;
    ControlsInPlay& operator=(const ControlsInPlay&) = delete;

private:
    Controls kept;
};

TEST_F(PlayerTest, WithWASDTheLettersWalkDStepsRightAndTheArrowsStillWalk) {
    ControlsInPlay wasd(LAYOUT_WASD);
    const DirectionCase cases[] = {
        {"W", {KEY_KEY_W}, false, 0, 0, -1},
        {"S", {KEY_KEY_S}, false, 0, 0, 1},
        {"A", {KEY_KEY_A}, false, 0, 0.5f, 0},
        {"D", {KEY_KEY_D}, false, 0, -0.5f, 0},
        {"up", {KEY_UP}, false, 0, 0, -1},
        {"left", {KEY_LEFT}, false, 0, 0.5f, 0},
        {"R walks no more", {KEY_KEY_R}, false, 0, 0, 0},
        {"G neither", {KEY_KEY_G}, false, 0, 0, 0},
    };
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (EKEY_CODE key : c.keys) keysDown[key] = true;
        vector3df before = player_getPosition();
        update(now + 20);
        vector3df moved = player_getPosition() - before;
        EXPECT_NEAR(moved.X, c.x * 8.0f, 1e-3);
        EXPECT_NEAR(moved.Z, c.z * 8.0f, 1e-3);
        resetInput();
        sceneManager->drawAll();
    }
}

TEST_F(PlayerTest, PreciseTurningFollowsThePointerWhateverTheFrameRate) {
    ControlsInPlay wasd(LAYOUT_WASD);
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    const int rates[] = {25, 50, 100};
    for (int rate : rates) {
        SCOPED_TRACE(rate);
        fps = rate;
        playerNodes[0]->setRotation(vector3df(0, 0, 0));
        cameraPitch = 0.0;
        putCursor(403, 310);  // inside the steady turning's dead band across
        frame();
        EXPECT_NEAR(playerNodes[0]->getRotation().Y, 3 * controls_degreesPerPixel(4), 1e-4);
        EXPECT_NEAR(cameraPitch, 10 * controls_degreesPerPixel(4) * std::acos(-1.0) / 180.0, 1e-6);
        EXPECT_EQ(device->getCursorControl()->getPosition(), core::position2di(400, 300));
    }
}

TEST_F(PlayerTest, InvertedLookTiltsTheOtherWayInBothTurningModes) {
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    for (int layout : {LAYOUT_CLASSIC, LAYOUT_WASD}) {
        SCOPED_TRACE(layout);
        ControlsInPlay chosen(layout);
        double pitch[2];
        for (bool inverted : {false, true}) {
            controls.invertLook = inverted;
            cameraPitch = 0.0;
            putCursor(400, 320);
            frame();
            padLookY = 1.0f;  // the right stick too
            frame();
            padLookY = 0.0f;
            pitch[inverted] = cameraPitch;
        }
        EXPECT_GT(pitch[0], 0.0) << "the pointer and the stick down look down";
        EXPECT_NEAR(pitch[1], -pitch[0], 1e-9);
    }
}

TEST_F(PlayerTest, TheViewsFollowTheirBoundKeys) {
    ControlsInPlay classic(LAYOUT_CLASSIC);
    ASSERT_EQ(-1, controls_bindKey(controls, ACTION_FIRST_PERSON, KEY_KEY_V));
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    camera_init(false, 200.0, 600.0, 10.0, 10000.0);
    auto play = [&] {
        update(now + 1000 / fps);
        world_placeCamera();
        sceneManager->drawAll();
    };
    auto view = [&](EKEY_CODE key) {
        keysDown[key] = true;
        play();
        EXPECT_TRUE(keysDown[key]) << "the camera's turn leaves the keys as they were";
        keysDown[key] = false;
    };
    for (int i = 0; i < 10; ++i) play();
    view(KEY_KEY_T);
    EXPECT_EQ(shownFrames().size(), 1u) << "T is no longer the first person view";
    view(KEY_KEY_V);
    EXPECT_EQ(shownFrames(), std::vector<int>{}) << "V is";
    view(KEY_END);
    EXPECT_EQ(shownFrames().size(), 1u);
}

TEST_F(PlayerTest, ForwardAndBackwardTogetherWalkOnTheSpot) {
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    vector3df before = player_getPosition();
    keysDown[KEY_KEY_R] = true;
    keysDown[KEY_DOWN] = true;
    frames(10);
    EXPECT_EQ(player_getPosition().X, before.X);
    EXPECT_EQ(player_getPosition().Z, before.Z);
    EXPECT_NE(shownFrames(), std::vector<int>{0});
}

TEST_F(PlayerTest, WithoutAFrameRateYetAStepIsOneSecondAndStaysFinite) {
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    settle();
    vector3df before = player_getPosition();
    fps = 0;
    keysDown[KEY_KEY_R] = true;
    putCursor(406, 306);
    update(now + 20);
    vector3df after = player_getPosition();
    EXPECT_NEAR(after.Z - before.Z, -400.0f, 1e-3);
    EXPECT_TRUE(std::isfinite(after.X) && std::isfinite(after.Y) && std::isfinite(after.Z));
    EXPECT_TRUE(std::isfinite(playerNodes[0]->getRotation().Y));
    EXPECT_NEAR(playerNodes[0]->getRotation().Y, 6.25 * 0.7 * 399 / 5.0, 1e-3);
    EXPECT_TRUE(std::isfinite(cameraPitch));
}

TEST_F(PlayerTest, ClearingRemovesTheNodesAndDropsTheMeshesFromTheCache) {
    u32 cachedBefore = sceneManager->getMeshCache()->getMeshCount();
    build({floorAt(0.0f)}, vector3df(0, 0.5f, 0));
    u32 cachedWithPlayer = sceneManager->getMeshCache()->getMeshCount();
    EXPECT_EQ(cachedWithPlayer, cachedBefore + 5);  // the world and four frames
    player_clear();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(playerNodes[i], nullptr);
    EXPECT_EQ(sceneManager->getMeshCache()->getMeshCount(), cachedBefore + 1);
    EXPECT_EQ(sceneManager->getRootSceneNode()->getChildren().size(), 1u);  // the world alone
    player_clear();                                                         // twice is harmless
}

struct MeshSetCase {
    int mode;
    const char* files[4];
};

TEST_F(PlayerTest, TheMeshSettingPicksADetailedAPlainOrTheBookSet) {
    const MeshSetCase cases[] = {
        {0, {"player1.3ds", "player2.3ds", "player3.3ds", "player4.3ds"}},
        {1, {"player_1.3ds", "player_2.3ds", "player_3.3ds", "player_4.3ds"}},
        {2, {"book.3ds", "book.3ds", "book.3ds", "book.3ds"}},
        {5, {"book.3ds", "book.3ds", "book.3ds", "book.3ds"}},
        {-1, {"book.3ds", "book.3ds", "book.3ds", "book.3ds"}},
    };
    for (const MeshSetCase& c : cases) {
        SCOPED_TRACE(c.mode);
        const char* files[4] = {};
        player_meshFilesForMode(c.mode, files);
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(files[i], c.files[i]);
    }
}

TEST_F(PlayerTest, TheBookSetIsOneMeshForAllFourFramesAndIsDroppedOnce) {
    std::filesystem::copy_file(std::string(AMBERGROVE_DATA_DIR) + "/book.3ds", "book.3ds");
    loadFixtureWorld("world.3ds", {floorAt(0.0f)});
    u32 cachedBefore = sceneManager->getMeshCache()->getMeshCount();
    const char* files[4] = {};
    player_meshFilesForMode(2, files);
    player_initMeshesStaticMode(files[0], files[1], files[2], files[3]);
    player_createNode(vector3df(0, 0.5f, 0), false, false, vector3df(0.5f, 0.5f, 0.5f), 400.0, 5.0);
    EXPECT_EQ(sceneManager->getMeshCache()->getMeshCount(), cachedBefore + 1);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(playerNodes[i]->getMesh(), playerNodes[0]->getMesh());
    player_clear();
    EXPECT_EQ(sceneManager->getMeshCache()->getMeshCount(), cachedBefore);
}

TEST_F(PlayerTest, MissingOrUnloadableMeshesStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeFile("broken.3ds", "not a mesh at all");
    addBoxMesh("good.3ds", {standardPlayer});
    // Every file is checked before any is loaded: a broken first file is not
    // reached. The message names each missing file once, in the set's order.
    EXPECT_EXIT(
        player_initMeshesStaticMode("broken.3ds", "good.3ds", "player3.3ds", "good.3ds"), ExitedWithCode(1),
        testing::Eq(std::string("CRITICAL ERROR : player_initMeshesStaticMode : file(s) not found : player3.3ds \n")));
    EXPECT_EXIT(
        player_initMeshesStaticMode("good.3ds", "good.3ds", "good.3ds", "gone.3ds"), ExitedWithCode(1),
        testing::Eq(std::string("CRITICAL ERROR : player_initMeshesStaticMode : file(s) not found : gone.3ds \n")));
    EXPECT_EXIT(player_initMeshesStaticMode("lost.3ds", "good.3ds", "gone.3ds", "lost.3ds"), ExitedWithCode(1),
                testing::Eq(std::string(
                    "CRITICAL ERROR : player_initMeshesStaticMode : file(s) not found : lost.3ds, gone.3ds \n")));
    EXPECT_EXIT(player_initMeshesStaticMode("good.3ds", "good.3ds", "broken.3ds", "good.3ds"), ExitedWithCode(1),
                testing::Eq(std::string("CRITICAL ERROR : Can't load this file : broken.3ds\n")));
    EXPECT_EXIT(player_createNode(vector3df(0, 0, 0), false, false, vector3df(1, 1, 1), 400.0, 5.0), ExitedWithCode(1),
                testing::Eq(std::string("CRITICAL ERROR : player_createNode : player meshes not loaded \n")));
}

// The generated first level with the detailed player, as level loading sets them up.
class FirstLevelTest : public PlayerTest {};

TEST_F(FirstLevelTest, ThePlayerLandsOnTheFirstLevelAndWalksOnIt) {
    std::filesystem::current_path(AMBERGROVE_DATA_DIR);
    settings_setIntValue("light", 1);
    worldNode = world_loadWorldMesh("level1.3ds");
    world_createSelector();
    worldSelector->drop();
    const char* files[4] = {};
    player_meshFilesForMode(0, files);
    player_initMeshesStaticMode(files[0], files[1], files[2], files[3]);
    player_createNode(vector3df(0, 120, 0), true, false, vector3df(0.5f, 0.5f, 0.5f), 400.0, 5.0);
    std::filesystem::current_path(folder.path());

    frames(150);  // three seconds
    vector3df landed = player_getPosition();
    frames(50);
    std::printf("first level: landed at (%g, %g, %g)\n", landed.X, landed.Y, landed.Z);
    EXPECT_NEAR(player_getPosition().Y, landed.Y, 1e-3) << "still falling after three seconds";
    EXPECT_GT(landed.Y, -320.0f);
    EXPECT_LT(landed.Y, 120.0f);

    keysDown[KEY_KEY_R] = true;
    frames(100);  // two seconds forward
    keysDown[KEY_KEY_R] = false;
    frames(100);
    vector3df walked = player_getPosition();
    std::printf("first level: after two seconds forward at (%g, %g, %g)\n", walked.X, walked.Y, walked.Z);
    EXPECT_GT(landed.Z - walked.Z, 200.0f);
    EXPECT_NEAR(walked.Y, landed.Y, 50.0f);
}

}  // namespace
