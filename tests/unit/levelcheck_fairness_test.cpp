// The level checker's fairness checks, each on a small level built to break
// it and on the same level put right: a hazard that hurts past what is
// drawn of it, a key or honey pot in a hazard's reach or a shooter's line of
// fire, a start under fire or hidden from the camera, world faces lying on
// one another, and a crack between floors that would hold the player. The
// shipped levels pass them all (levelcheck_test runs the checker on them).
#include "fixtures.h"
#include "level_fixtures.h"

#include "fairness.h"
#include "route.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The fairness problems of a one-level data folder.
std::vector<std::string> checkLevel(const FixtureLevel& level) {
    TemporaryWorkingFolder folder;
    writeFixtureLevels({level});
    runner_open(folder.path());
    std::vector<std::string> problems = fairness_check(1);
    runner_close();
    return problems;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

FixtureArtifact at(const char* mesh, float x, float y, float z, int consequence, int projectiles = 0) {
    FixtureArtifact a;
    a.mesh = mesh;
    a.x = x, a.y = y, a.z = z;
    a.consequence = consequence;
    a.projectiles = projectiles;
    a.destroy = consequence == 1 || consequence == 4;
    return a;
}

// Every case has its exit far ahead, and its hazards' marks where needed.
const std::string door = fixtureArtifact(at("exitdoor.3ds", 0, 100, -1300, 5));

struct FairnessCase {
    const char* name;
    std::function<FixtureLevel()> build;
    std::vector<std::string> expected;  // each must be found; none at all when empty
};

class Fairness : public testing::TestWithParam<FairnessCase> {};

TEST_P(Fairness, NamesTheFaultOrFindsNone) {
    const FairnessCase& c = GetParam();
    std::string problems = joined(checkLevel(c.build()));
    if (c.expected.empty()) {
        EXPECT_EQ("", problems);
    }
    for (const std::string& line : c.expected)
        EXPECT_NE(problems.find(line), std::string::npos) << line << "\n" << problems;
}

// A thorn bush, with its ground of thorns drawn where its touch reaches or not.
FixtureLevel bush(bool marked, const std::string& more = "") {
    FixtureLevel level;
    level.world = fixtureFloor();
    if (marked) addFixtureMark(level.world, "zone_thorns.bmp", -400, -600, 100, 160);
    level.content = door + fixtureArtifact(at("thornbush.3ds", -400, 100, -600, 2)) + more;
    return level;
}

// A four-way totem with its whole reach drawn around it.
FixtureLevel totem(float z, const std::string& more = "") {
    FixtureLevel level;
    level.world = fixtureFloor();
    addFixtureMark(level.world, "zone_lane.bmp", 0, z, 100, 160);
    level.content = door + fixtureArtifact(at("totem.3ds", 0, 120, z, 2, 2)) + more;
    return level;
}

// Two floors across the way, the second beyond a gap of that width.
FixtureLevel twoFloors(float gap) {
    FixtureLevel level;
    addFixtureBox(level.world, "lvl_grass.bmp", -300, 90, -700, 300, 100, 300);
    addFixtureBox(level.world, "lvl_grass.bmp", -300, 90, -1600, 300, 100, -700 - gap);
    level.content = door;
    return level;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, Fairness,
    testing::Values(
        FairnessCase{"AMarkedBushBesideTheWayIsFair", [] { return bush(true); }, {}},
        FairnessCase{
            "ABushHurtsPastItsMeshWithoutAMark", [] { return bush(false); }, {"artifact 2 (thornbush.3ds): hurts "}},
        FairnessCase{"AHoneyPotInTheBushsReach",
                     [] { return bush(true, fixtureArtifact(at("honeypot.3ds", -330, 145, -580, 1))); },
                     {"artifact 3 (honeypot.3ds): lies in the touch zone of artifact 2 (thornbush.3ds)"}},
        FairnessCase{"AHoneyPotPastTheBushsReach",
                     [] { return bush(true, fixtureArtifact(at("honeypot.3ds", -150, 145, -600, 1))); },
                     {}},
        FairnessCase{"ARollingBallWithoutItsTrack",
                     [] {
                         FixtureLevel level;
                         level.world = fixtureFloor();
                         FixtureArtifact ball = at("spikeball.3ds", -400, 130, -700, 2);
                         ball.curve = {400, 130, -700, 0, 130, -700};
                         ball.speed = 0.5f;
                         level.content = door + fixtureArtifact(ball);
                         return level;
                     },
                     {"artifact 2 (spikeball.3ds): hurts "}},
        FairnessCase{"AKeyOnATotemsLine",
                     [] { return totem(-600, fixtureArtifact(at("magickey.3ds", 350, 150, -600, 4))); },
                     {"artifact 3 (magickey.3ds): a player taking it at (350, 150, -600) stands in the line of "
                      "fire of artifact 2 (totem.3ds)"}},
        FairnessCase{"AKeyBetweenATotemsLines",
                     [] { return totem(-600, fixtureArtifact(at("magickey.3ds", 300, 150, -900, 4))); },
                     {}},
        FairnessCase{"AKeyInAPuffballsReach",
                     [] {
                         FixtureLevel level = totem(-600);
                         level.content += fixtureArtifact(at("puffball.3ds", 500, 160, -300, 2, 1)) +
                                          fixtureArtifact(at("magickey.3ds", 200, 150, -150, 4));
                         addFixtureMark(level.world, "zone_thorns.bmp", 500, -300, 100, 120);
                         return level;
                     },
                     {"artifact 4 (magickey.3ds): a player taking it at (200, 150, -150) stands in the line of "
                      "fire of artifact 3 (puffball.3ds)"}},
        FairnessCase{"AStartOnATotemsLine",
                     [] { return totem(-400); },
                     {"start (0, 100, 0): a player standing there is hit by the first volley of artifact 2 "
                      "(totem.3ds)"}},
        FairnessCase{"ARoofBetweenTheCameraAndTheStart",
                     [] {
                         FixtureLevel level;
                         level.world = fixtureFloor();
                         addFixtureBox(level.world, "lvl_planks.bmp", -150, 240, 40, 150, 260, 160);
                         level.content = door;
                         return level;
                     },
                     {"start (0, 100, 0): the world stands between the camera and the player"}},
        FairnessCase{"TwoMaterialsInOnePlane",
                     [] {
                         FixtureLevel level;
                         level.world = fixtureFloor();
                         addFixtureBox(level.world, "lvl_cobble.bmp", -100, 50, -900, 100, 100, -500);
                         level.content = door;
                         return level;
                     },
                     {"world mesh level1.3ds: faces of lvl_grass.bmp and lvl_cobble.bmp lie on one another in one "
                      "plane near "}},
        FairnessCase{"OneMaterialCutTwiceInOnePlane",
                     [] {
                         FixtureLevel level;
                         level.world = fixtureFloor();
                         addFixtureBox(level.world, "lvl_grass.bmp", -100, 50, -900, 100, 100, -500);
                         level.content = door;
                         return level;
                     },
                     {"world mesh level1.3ds: faces of lvl_grass.bmp (lit differently by night) lie on one "
                      "another"}},
        FairnessCase{"ACrackNarrowerThanThePlayer",
                     [] { return twoFloors(48); },
                     {"world: a crack ", ", narrower than the player ("}},
        FairnessCase{"AGapThePlayerFallsThrough", [] { return twoFloors(100); }, {}},
        FairnessCase{"AStepAboveTheFloorIsNoOverlap",
                     [] {
                         FixtureLevel level;
                         level.world = fixtureFloor();
                         addFixtureBox(level.world, "lvl_cobble.bmp", -100, 50, -900, 100, 103, -500);
                         level.content = door;
                         return level;
                     },
                     {}}),
    [](const testing::TestParamInfo<FairnessCase>& param) { return std::string(param.param.name); });

}  // namespace
