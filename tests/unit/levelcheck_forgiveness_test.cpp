// How forgiving the levels are: each shipped level's route played many
// times with a player's slips (holds off by up to 5 %, turns by up to 3
// degrees) must still finish the level often enough: the first three
// levels nine runs in ten, the others one in two. A tightrope level that
// only its exact route finishes fails the measure; the same walk on a broad
// path passes it. Fewer runs than the README's table, to keep the test short.
#include "fixtures.h"
#include "level_fixtures.h"

#include "forgiveness.h"
#include "route.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string dataDir = AMBERGROVE_DATA_DIR;

// A start, a walk of 1200 units along -Z `width` wide over nothing, and the
// exit at its end; the route walks straight along it.
FixtureLevel walkway(float width) {
    FixtureLevel level;
    level.world = fixtureFloor(100, 200);
    addFixtureBox(level.world, "lvl_planks.bmp", -width / 2, 50, -1400, width / 2, 100, -200);
    addFixtureBox(level.world, "lvl_grass.bmp", -300, 0, -1900, 300, 100, -1400);
    FixtureArtifact exit;
    exit.mesh = "exitdoor.3ds";
    exit.y = 100, exit.z = -1600;
    exit.consequence = 5;
    level.content = fixtureArtifact(exit);
    level.route = "wait 0.3\nface 0\nhold 4.5 forward\n";
    return level;
}

// Writes the level into the folder, opens a play session there and reads
// the level's route.
Route openFixtureSession(const TemporaryWorkingFolder& folder, const FixtureLevel& level) {
    writeFixtureLevels({level});
    runner_open(folder.path());
    Route route;
    std::string error;
    EXPECT_TRUE(route_readFile(folder.path() + "/routes/level1.route", route, error)) << error;
    return route;
}

Forgiveness measureFixture(const FixtureLevel& level, int runs) {
    TemporaryWorkingFolder folder;
    Route route = openFixtureSession(folder, level);
    ForgivenessOptions options;
    options.runs = runs;
    Forgiveness measured = forgiveness_measure(1, route, options);
    // Played exactly, the route finishes the level.
    EXPECT_TRUE(runner_play(1, route).completed);
    runner_close();
    return measured;
}

TEST(Forgiveness, ATightropeFailsTheMeasureThatABroadPathPasses) {
    Forgiveness tightrope = measureFixture(walkway(80), 40);
    Forgiveness broad = measureFixture(walkway(500), 40);
    EXPECT_EQ(40, tightrope.runs);
    EXPECT_LT(tightrope.share(), forgiveness_goal(8));
    EXPECT_GE(broad.share(), forgiveness_goal(1));
}

TEST(Forgiveness, AMeasureRepeatsExactlyFromItsSeed) {
    TemporaryWorkingFolder folder;
    Route route = openFixtureSession(folder, walkway(100));
    ForgivenessOptions options;
    options.runs = 30;
    Forgiveness first = forgiveness_measure(1, route, options);
    Forgiveness second = forgiveness_measure(1, route, options);
    options.seed += 1;
    Forgiveness other = forgiveness_measure(1, route, options);
    runner_close();
    EXPECT_EQ(first.finished, second.finished);
    // Neither all nor none: the slips decide, so another seed may differ.
    EXPECT_GT(first.finished, 0);
    EXPECT_LT(first.finished, 30);
    (void)other;
}

// A player who starts late and stops after turning stands where a shooter
// can hit: a puffball beside the start of a walkway costs such runs lives
// that the exact route, walking off at once, does not lose.
TEST(Forgiveness, LateStartsAndPausesMeetTheShotsAnExactRunEscapes) {
    TemporaryWorkingFolder folder;
    FixtureLevel level = walkway(500);
    FixtureArtifact puffball;
    puffball.mesh = "puffball.3ds";
    puffball.x = 300, puffball.y = 150, puffball.z = -250;
    puffball.consequence = 2;
    puffball.projectiles = 1;
    level.content += fixtureArtifact(puffball);
    Route route = openFixtureSession(folder, level);
    ForgivenessOptions brisk;
    brisk.runs = 20;
    brisk.lateStart = 0;
    brisk.hesitation = 0;
    ForgivenessOptions hesitant = brisk;
    hesitant.lateStart = 2.0;
    hesitant.hesitation = 2.0;
    Forgiveness walkingOff = forgiveness_measure(1, route, brisk);
    Forgiveness standingStill = forgiveness_measure(1, route, hesitant);
    runner_close();
    EXPECT_EQ(0, walkingOff.livesLost);
    EXPECT_GE(standingStill.livesLost, 10);
    EXPECT_GT(double(standingStill.livesLost) / standingStill.runs, FORGIVENESS_LIVES_GOAL);
    EXPECT_EQ(standingStill.livesLost, standingStill.lostTo["shots of artifact 2 (puffball.3ds)"]);
}

TEST(Forgiveness, EveryShippedLevelMeetsItsGoal) {
    runner_open(dataDir);
    int levels = 0;
    for (int level = 1; fs::exists(dataDir + "/routes/level" + std::to_string(level) + ".route"); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Route route;
        std::string error;
        ASSERT_TRUE(route_readFile(dataDir + "/routes/level" + std::to_string(level) + ".route", route, error));
        ForgivenessOptions options;
        options.runs = 30;
        Forgiveness measured = forgiveness_measure(level, route, options);
        EXPECT_GE(measured.share(), forgiveness_goal(level)) << measured.finished << " of " << measured.runs;
        EXPECT_LE(double(measured.livesLost) / measured.runs, FORGIVENESS_LIVES_GOAL) << measured.livesLost;
        ++levels;
    }
    runner_close();
    EXPECT_GE(levels, 8);
}

}  // namespace
