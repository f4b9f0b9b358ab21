// Artifacts and projectiles on a null device with the engine clock set by
// hand: the node and its motion, the touch test, the vanishing, the shots and
// the life of a projectile, walked the way the play step walks the list.
#include "box_mesh.h"
#include "fixtures.h"

#include "artifacts/artifacts.h"
#include "level/level.h"
#include "player/player.h"
#include "settings/settings.h"
#include "shell/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

using irr::core::vector3df;
using testing::ExitedWithCode;

namespace {

const vector3df far(0, 100000, 0);  // where no artifact can be touched

class ArtifactTest : public testing::Test {
protected:
    void SetUp() override {
        settings_create(10);
        settings_setIntValue("isRelease", 1);
        settings_setIntValue("light", 0);
        device->getLogger()->setLogLevel(irr::ELL_WARNING);
        writeBoxMesh("box.3ds", 20, 50, 10);         // width 20
        writeBoxMesh("projectile.3ds", 10, 10, 10);  // width 10
        timer->setTime(0);
    }
    void TearDown() override {
        playerNodes[0] = nullptr;
        artifact_clearList();
    }

    // A level artifact, appended to the list as the level reader does.
    Artifact* place(vector3df p1, vector3df p2, vector3df p3, bool destroyIfCollision = false, int projectilesType = 0,
                    double speed = 1.0, bool isRotating = false) {
        Artifact* artifact = new Artifact();
        artifact_create("box.3ds", artifact, p1, false, vector3df(0, 0, 0), p2, p3, destroyIfCollision, 3, isRotating,
                        false, projectilesType, speed);
        artifact_append(artifact);
        return artifact;
    }
    Artifact* placeAt(vector3df p, bool destroyIfCollision = false, int projectilesType = 0) {
        return place(p, p, p, destroyIfCollision, projectilesType);
    }

    // The player's node, where aimed shots look.
    void putPlayerAt(vector3df position) {
        if (!playerNodes[0])
            playerNodes[0] = sceneManager->addAnimatedMeshSceneNode(sceneManager->getMesh("projectile.3ds"));
        playerNodes[0]->setPosition(position);
    }

    // The scene animated to time t, then one play step at t: every live
    // entry in order, projectiles fired in the step included. Returns the
    // indices that reported a new touch.
    std::vector<int> frame(irr::u32 t, vector3df player, double width = 30) {
        timer->setTime(t);
        sceneManager->drawAll();
        std::vector<int> touched;
        for (int i = artifact_nextActive(0); i < artifactCount; i = artifact_nextActive(i + 1))
            if (artifact_update(artifactList[i].get(), player, width)) touched.push_back(i);
        return touched;
    }

    TemporaryWorkingFolder folder;
    NullDevice engine;
};

bool near(const vector3df& a, const vector3df& b) { return a.equals(b, 0.01f); }

TEST_F(ArtifactTest, CreationGivesAStaticMeshNodeAtP1WithItsWidthMaterialAndAnimators) {
    for (int light : {0, 1}) {
        settings_setIntValue("light", light);
        timer->setTime(4321);
        Artifact* artifact = new Artifact();
        ASSERT_EQ(artifact_create("box.3ds", artifact, vector3df(1, 2, 3), false, vector3df(0, 0, 0),
                                  vector3df(4, 5, 6), vector3df(7, 8, 9), true, 5, true, true, 2, 1.0),
                  artifact);
        artifact_append(artifact);
        ASSERT_NE(artifact->node, nullptr);
        EXPECT_EQ(artifact->node->getType(), irr::scene::ESNT_MESH);
        EXPECT_EQ(artifact->node->getParent(), sceneManager->getRootSceneNode());
        EXPECT_EQ(artifact->mesh, sceneManager->getMesh("box.3ds"));
        EXPECT_EQ(artifact->node->getPosition(), vector3df(1, 2, 3));
        EXPECT_EQ(artifact->node->getScale(), vector3df(1, 1, 1));
        EXPECT_DOUBLE_EQ(artifact->width, 20.0);  // X and Z only: the box is 50 high
        EXPECT_EQ(artifact->consequenceType, 5);
        EXPECT_TRUE(artifact->destroyIfCollision);
        EXPECT_EQ(artifact->projectilesType, 2);
        EXPECT_FALSE(artifact->isDying);
        EXPECT_FALSE(artifact->isTouching);
        EXPECT_FALSE(artifact->isProjectile);
        EXPECT_EQ(artifact->nextShotTime, 5321);
        for (irr::u32 m = 0; m < artifact->node->getMaterialCount(); ++m) {
            EXPECT_EQ(artifact->node->getMaterial(m).Lighting, light != 0);
            EXPECT_EQ(artifact->node->getMaterial(m).MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
        }
        std::vector<irr::scene::ESCENE_NODE_ANIMATOR_TYPE> kinds;
        for (irr::scene::ISceneNodeAnimator* animator : artifact->node->getAnimators())
            kinds.push_back(animator->getType());
        EXPECT_EQ(kinds, (std::vector<irr::scene::ESCENE_NODE_ANIMATOR_TYPE>{irr::scene::ESNAT_FOLLOW_SPLINE,
                                                                             irr::scene::ESNAT_ROTATION}));
    }
}

TEST_F(ArtifactTest, ThreeEqualPointsRest) {
    Artifact* artifact = placeAt(vector3df(5, -6, 7));
    for (irr::u32 t : {0u, 1u, 777u, 1000u, 2999u, 60000u}) {
        frame(t, far);
        EXPECT_EQ(artifact->node->getPosition(), vector3df(5, -6, 7)) << t;
    }
}

TEST_F(ArtifactTest, CurvesRunInPhaseWithTheEngineClock) {
    const vector3df p1(100, 0, 0), p2(0, 100, 0), p3(0, 0, 100);
    // Made at odd moments: the phase follows the clock, not the creation.
    timer->setTime(1234);
    Artifact* slow = place(p1, p2, p3, false, 0, 1.0);
    timer->setTime(5678);
    Artifact* fast = place(p1, p2, p3, false, 0, 2.0);
    for (irr::u32 loop : {3u, 4u, 7u}) {
        frame(loop * 3000, far);
        EXPECT_TRUE(near(slow->node->getPosition(), p3)) << loop;
        frame(loop * 3000 + 1000, far);
        EXPECT_TRUE(near(slow->node->getPosition(), p2)) << loop;
        frame(loop * 3000 + 2000, far);
        EXPECT_TRUE(near(slow->node->getPosition(), p1)) << loop;
        // Between the points the curve leaves the straight line.
        frame(loop * 3000 + 500, far);
        EXPECT_FALSE(near(slow->node->getPosition(), p3));
        EXPECT_FALSE(near(slow->node->getPosition(), p2));

        frame(loop * 1500, far);
        EXPECT_TRUE(near(fast->node->getPosition(), p3)) << loop;
        frame(loop * 1500 + 500, far);
        EXPECT_TRUE(near(fast->node->getPosition(), p2)) << loop;
        frame(loop * 1500 + 1000, far);
        EXPECT_TRUE(near(fast->node->getPosition(), p1)) << loop;
    }
}

TEST_F(ArtifactTest, RotatingArtifactsTurnAboutXAndZ) {
    timer->setTime(1000);
    Artifact* turning = place(vector3df(0, 0, 0), vector3df(0, 0, 0), vector3df(0, 0, 0), false, 0, 1.0, true);
    frame(1100, far);
    EXPECT_TRUE(near(turning->node->getRotation(), vector3df(10, 0, 10)));
}

TEST_F(ArtifactTest, TouchRangeIsBothWidthsAgainstTheSumOfAxisDistances) {
    struct Case {
        vector3df at;
        bool touches;
    };
    const Case cases[] = {
        {{30, 40, 0}, false},     // 70 against 50
        {{20, 10, 15}, true},     // 45
        {{-20, -10, -15}, true},  // the same, on the other side
        {{30, 20, 0}, false},     // exactly 50
        {{29.5f, 20, 0}, true},   // just inside
        {{0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Artifact* artifact = placeAt(c.at);
        EXPECT_EQ(artifact_update(artifact, vector3df(0, 0, 0), 30.0), c.touches)
            << c.at.X << " " << c.at.Y << " " << c.at.Z;
        EXPECT_EQ(artifact->isTouching, c.touches);
        EXPECT_FALSE(artifact->isDying);
    }
}

TEST_F(ArtifactTest, OneTouchPerApproach) {
    Artifact* artifact = placeAt(vector3df(0, 0, 0));
    const vector3df inside(10, 0, 0), outside(60, 0, 0);
    const struct {
        vector3df player;
        bool reported;
    } steps[] = {{outside, false}, {inside, true},   {inside, false}, {vector3df(-10, 5, 0), false},
                 {outside, false}, {outside, false}, {inside, true},  {inside, false}};
    irr::u32 t = 100;
    for (const auto& step : steps) {
        EXPECT_EQ(frame(t, step.player).size(), step.reported ? 1u : 0u) << t;
        t += 100;
    }
    EXPECT_FALSE(artifact->isDying);
}

// A body on the edge of the range goes in and out of it from one step to
// the next (walked along it, pushed back by the collision response): one
// brush is one touch. Only a player who steps clear of the range by the
// margin makes a new approach. Here the range is 50 (widths 20 and 30) and
// the margin a quarter of the player's 30.
TEST_F(ArtifactTest, ABrushOnTheEdgeOfTheRangeCountsOnceUntilThePlayerStepsClearOfIt) {
    EXPECT_DOUBLE_EQ(7.5, artifact_touchReleaseMargin(30));
    auto alongX = [](std::initializer_list<float> xs) {
        std::vector<vector3df> path;
        for (float x : xs) path.emplace_back(x, 0, 0);
        return path;
    };
    // Walking past with the body swaying across the edge: |x| + |z| is 49 or 52.
    std::vector<vector3df> alongTheEdge;
    for (int i = 0; i <= 20; ++i) {
        float z = -40.0f + 4.0f * static_cast<float>(i);
        alongTheEdge.emplace_back((i % 2 ? 49.0f : 52.0f) - std::fabs(z), 0, z);
    }
    const struct {
        const char* what;
        std::vector<vector3df> path;
        int touches;
    } cases[] = {
        {"pushed back and forth across the edge", alongX({60, 49, 51, 48, 53, 49, 56, 49, 52, 60}), 1},
        {"walked along the edge", alongTheEdge, 1},
        {"out by less than the margin and back", alongX({60, 45, 57, 45, 57, 45}), 1},
        {"clear of the margin and back", alongX({60, 45, 58, 45, 70, 30}), 3},
        {"through the middle and out the far side", alongX({60, 20, 0, -20, -60, -20}), 2},
    };
    irr::u32 t = 100;
    for (const auto& c : cases) {
        placeAt(vector3df(0, 0, 0));
        int touches = 0;
        for (const vector3df& player : c.path) {
            t += 20;
            touches += static_cast<int>(frame(t, player).size());
        }
        EXPECT_EQ(c.touches, touches) << c.what;
        artifact_clearList();
    }
}

TEST_F(ArtifactTest, TouchedDestroyableArtifactShrinksForASecondThenLeavesTheScene) {
    Artifact* artifact = placeAt(vector3df(0, 0, 0), true);
    const vector3df inside(10, 0, 0);
    EXPECT_EQ(frame(5000, inside), std::vector<int>{0});
    EXPECT_TRUE(artifact->isDying);
    EXPECT_EQ(artifact->dieTime, 6000);
    frame(5500, inside);
    EXPECT_TRUE(near(artifact->node->getScale(), vector3df(0.5f, 0.5f, 0.5f)));
    frame(6000, vector3df(100, 0, 0));
    frame(6000, inside);
    ASSERT_NE(artifact->node, nullptr);
    EXPECT_EQ(artifact->node->getScale(), vector3df(0, 0, 0));
    size_t before = sceneManager->getRootSceneNode()->getChildren().size();
    EXPECT_TRUE(frame(6001, inside).empty());
    EXPECT_EQ(artifact->node, nullptr);
    EXPECT_EQ(sceneManager->getRootSceneNode()->getChildren().size(), before - 1);
    EXPECT_EQ(artifactCount, 1);  // the record stays until the level is cleared
    EXPECT_TRUE(artifact->isDying);
    EXPECT_TRUE(frame(9000, inside).empty());
    EXPECT_FALSE(artifact_update(artifact, inside, 30));

    // Starting to die again changes nothing.
    Artifact* other = placeAt(vector3df(500, 0, 0), true);
    timer->setTime(10000);
    artifact_startDying(other);
    timer->setTime(10400);
    artifact_startDying(other);
    EXPECT_EQ(other->dieTime, 11000);
}

TEST_F(ArtifactTest, FourWayShooterFiresAVolleyAlongTheAxesEveryTwoSeconds) {
    const vector3df at(100, 0, 50);
    Artifact* shooter = placeAt(at, false, 2);
    struct Step {
        irr::u32 t;
        int count;  // entries after the step
    };
    const Step steps[] = {{500, 1}, {1000, 1}, {1001, 5}, {2000, 5}, {3001, 5}, {3002, 9}, {5002, 9}, {5500, 13}};
    for (const Step& step : steps) {
        frame(step.t, far);
        EXPECT_EQ(artifactCount, step.count) << step.t;
    }
    EXPECT_EQ(shooter->nextShotTime, 7500);

    // A volley half a second into its flight: +Z, -Z, +X, -X at 500 units
    // per second.
    artifact_clearList();
    sceneManager->clear();
    timer->setTime(0);
    placeAt(vector3df(0, 0, 0), false, 2);
    frame(1001, far);
    ASSERT_EQ(artifactCount, 5);
    frame(1501, far);
    const vector3df expected[4] = {{0, 0, 250}, {0, 0, -250}, {250, 0, 0}, {-250, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        const Artifact* projectile = artifactList[1 + k].get();
        EXPECT_TRUE(near(projectile->node->getPosition(), expected[k])) << k;
        EXPECT_TRUE(projectile->isProjectile);
        EXPECT_TRUE(projectile->destroyIfCollision);
        EXPECT_EQ(projectile->consequenceType, 2);
        EXPECT_EQ(projectile->projectilesType, 0);
        EXPECT_DOUBLE_EQ(projectile->width, 10.0);
        EXPECT_EQ(projectile->node->getMaterial(0).MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
        EXPECT_EQ(projectile->node->getAnimators().size(), 1u);  // flying straight, not turning
        EXPECT_EQ((*projectile->node->getAnimators().getLast())->getType(), irr::scene::ESNAT_FLY_STRAIGHT);
    }
}

TEST_F(ArtifactTest, AimedShotsFlyAtThePlayersFeetNormalised) {
    struct Case {
        vector3df shooter, player, afterOneSecond;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 300}, {0, 0, 500}},
        {{0, 0, 0}, {30, 0, 40}, {300, 0, 400}},
        {{10, 100, 10}, {10, 0, 10}, {10, -400, 10}},  // down at the feet
        {{7, 8, 9}, {7, 8, 9}, {7, 8, 9}},             // no difference: it stays put
    };
    irr::u32 t = 0;
    for (const Case& c : cases) {
        putPlayerAt(c.player);
        timer->setTime(t);
        Artifact* shooter = placeAt(c.shooter, false, 1);
        frame(t + 1000, far);
        EXPECT_EQ(artifactCount, artifact_nextActive(0) + 1);
        frame(t + 1001, far);
        ASSERT_EQ(artifactList[artifactCount - 1]->isProjectile, true);
        Artifact* projectile = artifactList[artifactCount - 1].get();
        frame(t + 2001, far);
        EXPECT_TRUE(near(projectile->node->getPosition(), c.afterOneSecond))
            << projectile->node->getPosition().X << " " << projectile->node->getPosition().Y << " "
            << projectile->node->getPosition().Z;
        EXPECT_EQ(shooter->nextShotTime, static_cast<int>(t + 3001));
        // Done with this one: it and its shots leave before the next case.
        artifact_clearList();
        sceneManager->clear();
        playerNodes[0] = nullptr;
        t += 10000;
    }
}

TEST_F(ArtifactTest, ProjectileIsDangerousForOneSecondThenShrinksForTheNext) {
    putPlayerAt(vector3df(0, 0, 600));
    Artifact* shooter = placeAt(vector3df(0, 0, 0), false, 1);
    frame(1001, far);
    ASSERT_EQ(artifactCount, 2);
    Artifact* projectile = artifactList[1].get();
    EXPECT_EQ(projectile->dieTime, 2001);
    shooter->projectilesType = 0;  // one shot is enough here

    struct Step {
        irr::u32 t;
        bool dying;
        float scale;  // -1: removed
    };
    const Step steps[] = {{1500, false, 1}, {2001, false, 1}, {2002, true, 1}, {2502, true, 0.5f},
                          {3002, true, 0},  {3003, true, -1}, {9000, true, -1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.t);
        frame(step.t, far);
        EXPECT_EQ(projectile->isDying, step.dying);
        if (step.scale < 0) {
            EXPECT_EQ(projectile->node, nullptr);
        } else {
            ASSERT_NE(projectile->node, nullptr);
            EXPECT_TRUE(near(projectile->node->getScale(), vector3df(step.scale, step.scale, step.scale)));
        }
    }
    EXPECT_EQ(projectile->dieTime, 3002);
}

TEST_F(ArtifactTest, ProjectileHitsOnlyWhileYoungerThanASecond) {
    // The shot leaves at 1001 along +Z at 500 units per second; with widths
    // 10 and 30 it reaches a player at z when it is within 40 of z. Frames
    // come every 100 ms from the shot on.
    struct Case {
        float playerZ;
        irr::u32 hitAt;  // 0: never
    };
    const Case cases[] = {
        {300, 1601},  // in range from 1521
        {560, 2101},  // in range from 2041: seen in the frame it starts dying by age
        {600, 0},     // in range from 2121: already shrinking
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerZ);
        const vector3df player(0, 0, c.playerZ);
        putPlayerAt(player);
        timer->setTime(0);
        Artifact* shooter = placeAt(vector3df(0, 0, 0), false, 1);
        frame(1001, far);
        shooter->projectilesType = 0;
        Artifact* projectile = artifactList[artifactCount - 1].get();
        std::vector<irr::u32> hits;
        for (irr::u32 t = 1101; t <= 3101; t += 100)
            for (int index : frame(t, player))
                if (artifactList[index].get() == projectile) hits.push_back(t);
        EXPECT_EQ(hits, c.hitAt ? std::vector<irr::u32>{c.hitAt} : std::vector<irr::u32>{});
        EXPECT_TRUE(projectile->isDying);
        artifact_clearList();
        sceneManager->clear();
        playerNodes[0] = nullptr;
    }
}

TEST_F(ArtifactTest, DyingShooterStopsShootingAndItsShotsLiveOn) {
    Artifact* shooter = placeAt(vector3df(0, 0, 0), true, 2);
    frame(1001, far);
    ASSERT_EQ(artifactCount, 5);
    // Collected: it fires no more, while its volley flies on.
    EXPECT_EQ(frame(1500, vector3df(0, 0, 5)), std::vector<int>{0});
    EXPECT_TRUE(shooter->isDying);
    frame(3500, far);
    frame(4000, far);
    EXPECT_EQ(artifactCount, 5);
    EXPECT_EQ(shooter->node, nullptr);
}

TEST_F(ArtifactTest, WalkOverALongLevelVisitsOnlyWhatIsStillInTheScene) {
    Artifact* shooter = placeAt(vector3df(0, 0, 0), false, 2);
    Artifact* door = placeAt(vector3df(5000, 0, 0));
    for (irr::u32 t = 0; t <= 120000; t += 50) frame(t, far);
    // A volley every two seconds and a frame: the latest one or two still fly.
    EXPECT_GT(artifactCount, 2 + 4 * 55);
    std::vector<int> live;
    for (int i = artifact_nextActive(0); i < artifactCount; i = artifact_nextActive(i + 1)) live.push_back(i);
    std::vector<int> expected;
    for (int i = 0; i < artifactCount; ++i)
        if (artifactList[i]->node) expected.push_back(i);
    EXPECT_EQ(live, expected);
    EXPECT_LE(live.size(), 2u + 8u);
    EXPECT_EQ(artifactList[0].get(), shooter);
    EXPECT_EQ(artifactList[1].get(), door);
    EXPECT_EQ(sceneManager->getRootSceneNode()->getChildren().size(), live.size());
}

TEST_F(ArtifactTest, FatalMessages) {
    writeFile("x.3ds", std::string(300, '\x5A'));
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"gone.3ds", "CRITICAL ERROR : Can't find this file : gone.3ds\n"},
        {"x.3ds", "CRITICAL ERROR : Can't load this file : x.3ds\n"},
        {nullptr, "CRITICAL ERROR : artifact_create : no mesh file given \n"},
    };
    for (const Case& c : cases) {
        Artifact artifact{};
        EXPECT_EXIT(artifact_create(c.file, &artifact, vector3df(0, 0, 0), false, vector3df(0, 0, 0),
                                    vector3df(0, 0, 0), vector3df(0, 0, 0), false, 1, true, false, 0, 1.0),
                    ExitedWithCode(1), testing::Eq(c.message));
    }

    // A shooter whose projectile mesh has gone stops the game at its shot.
    placeAt(vector3df(0, 0, 0), false, 2);
    std::remove("projectile.3ds");
    EXPECT_EXIT(frame(1001, far), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't find this file : projectile.3ds\n"));
}

}  // namespace
