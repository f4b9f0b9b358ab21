// The level checker and the routes: the route text format, every shipped
// level finished by its route through the game's own code (and kept shut
// when its keys are out of reach), the same run every time, and the checker
// passing on the shipped data and naming each fault of a broken copy.
#include "fixtures.h"

#include "route.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string dataDir = AMBERGROVE_DATA_DIR;

struct ParseCase {
    const char* name;
    const char* text;
    bool ok;
    size_t commands;
};

class RouteParse : public testing::TestWithParam<ParseCase> {};

TEST_P(RouteParse, ReadsCommandsOrNamesTheLine) {
    const ParseCase& c = GetParam();
    Route route;
    std::string error;
    EXPECT_EQ(c.ok, route_parse(c.text, route, error)) << error;
    if (c.ok) EXPECT_EQ(c.commands, route.commands.size());
    else EXPECT_NE(error.find("line "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RouteParse,
    testing::Values(ParseCase{"Empty", "", true, 0},
                    ParseCase{"CommentsAndBlanks", "# a level\n\n   # indented\n", true, 0},
                    ParseCase{"EveryCommand", "hold 1.5 forward+jump\nwait 0.2\nuntil 4\nface -90\nturn 12.5 # right\naim -20 -350\n", true, 6},
                    ParseCase{"AimWithoutItsSecondCoordinate", "aim 10\n", false, 0},
                    ParseCase{"UnknownKey", "hold 1 forwards\n", false, 0},
                    ParseCase{"HoldWithoutKeys", "hold 1\n", false, 0},
                    ParseCase{"NegativeTime", "wait -1\n", false, 0},
                    ParseCase{"TrailingWord", "face 90 now\n", false, 0},
                    ParseCase{"UnknownVerb", "run 3 forward\n", false, 0}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

TEST(RouteParse, TurnsKeysIntoBits) {
    Route route;
    std::string error;
    ASSERT_TRUE(route_parse("hold 0.5 back+left+right\n", route, error));
    EXPECT_EQ(unsigned(ROUTE_BACK | ROUTE_LEFT | ROUTE_RIGHT), route.commands[0].keys);
    EXPECT_DOUBLE_EQ(0.5, route.commands[0].seconds);
}

// The shipped levels: 1 .. the last route found beside them.
int shippedLevels() {
    int n = 0;
    while (fs::exists(dataDir + "/routes/level" + std::to_string(n + 1) + ".route")) ++n;
    return n;
}

class ShippedRoutes : public testing::Test {
protected:
    static void SetUpTestSuite() { runner_open(dataDir); }
    static void TearDownTestSuite() { runner_close(); }
    static Route read(int level) {
        Route route;
        std::string error;
        EXPECT_TRUE(route_readFile(dataDir + "/routes/level" + std::to_string(level) + ".route", route, error)) << error;
        return route;
    }
};

TEST_F(ShippedRoutes, EveryLevelIsFinishedWithLivesLeftAndItsKeysCannotBeSkipped) {
    int levels = shippedLevels();
    ASSERT_GE(levels, 8);
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Route route = read(level);
        RouteRun run = runner_play(level, route);
        EXPECT_TRUE(run.completed) << "ended after " << run.seconds << " s at " << run.endPosition.X << ", "
                                   << run.endPosition.Y << ", " << run.endPosition.Z;
        EXPECT_GT(run.livesLeft, 0);
        EXPECT_GE(run.keysInLevel, 1);
        EXPECT_EQ(run.keysInLevel, run.keysAtExit);

        // The same walk with every key moved out of reach still reaches an
        // exit, and the exit stays shut.
        RouteOptions keysAway;
        keysAway.keysOutOfReach = true;
        RouteRun skipped = runner_play(level, route, keysAway);
        EXPECT_TRUE(skipped.exitTouched);
        EXPECT_FALSE(skipped.completed);
    }
}

TEST_F(ShippedRoutes, ARouteRunsTheSameEveryTime) {
    Route route = read(2);
    RouteRun first = runner_play(2, route);
    RouteRun second = runner_play(2, route);
    EXPECT_EQ(first.completed, second.completed);
    EXPECT_EQ(first.seconds, second.seconds);
    EXPECT_EQ(first.livesLeft, second.livesLeft);
    EXPECT_EQ(first.endPosition, second.endPosition);
}

TEST_F(ShippedRoutes, AShortenedRouteDoesNotFinish) {
    Route route = read(1);
    route.commands.resize(route.commands.size() / 2);
    RouteRun run = runner_play(1, route);
    EXPECT_FALSE(run.completed);
}

// ---------------------------------------------------------------------------
// The checker as a designer runs it.

struct CheckResult {
    int status;
    std::string output;
};

CheckResult runLevelcheck(const std::string& folder) {
    std::string command = std::string(LEVELCHECK_BINARY) + " " + folder + " 2>/dev/null";
    CheckResult result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void replaceIn(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readFile(path);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    writeFile(path, text);
}

TEST(Levelcheck, PassesOnTheShippedLevels) {
    CheckResult result = runLevelcheck(dataDir);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.output);
}

TEST(Levelcheck, NamesEveryFaultOfABrokenCopyAndFails) {
    TemporaryWorkingFolder folder;
    std::string copy = folder.path() + "/data";
    fs::copy(dataDir, copy, fs::copy_options::recursive);
    const std::string xml = copy + "/data.xml";
    // Level 1: an unknown consequence (its book); level 2: a missing mesh.
    replaceIn(xml, "consequenceType=\"6\"", "consequenceType=\"9\"");
    replaceIn(xml, "artifactMeshFile=\"honeypot.3ds\" posX1=\"200\"", "artifactMeshFile=\"gone.3ds\" posX1=\"200\"");
    // Level 3: a key over the open water, so its exit cannot open.
    replaceIn(xml, "posX1=\"-150\" posY1=\"250\" posZ1=\"-1650\" posX2=\"-150\" posY2=\"250\" posZ2=\"-1650\" posX3=\"-150\"",
              "posX1=\"-900\" posY1=\"250\" posZ1=\"-1650\" posX2=\"-900\" posY2=\"250\" posZ2=\"-1650\" posX3=\"-900\"");
    // Level 4: an unknown projectile type.
    replaceIn(xml, "posZ3=\"-1250\" destroyIfCollision=\"0\" consequenceType=\"2\" isRotating=\"0\" isSemiTransp=\"0\" projectilesType=\"1\"",
              "posZ3=\"-1250\" destroyIfCollision=\"0\" consequenceType=\"2\" isRotating=\"0\" isSemiTransp=\"0\" projectilesType=\"5\"");
    // Level 6 renumbered 9: a gap at 6 (and 7 keeps its number).
    replaceIn(xml, "<level6 ", "<level9 ");
    replaceIn(xml, "</level6>", "</level9>");
    // Level 2's world mesh does not load.
    writeFile(copy + "/level2.3ds", "not a mesh");
    // Level 5's route stops short; level 8's start floats over nothing.
    writeFile(copy + "/routes/level5.route", "wait 1\nhold 1 forward\n");
    replaceIn(xml, "playerInitialY=\"120\" waterSize=\"4500\"", "playerInitialY=\"-900\" waterSize=\"4500\"");

    CheckResult result = runLevelcheck(copy);
    EXPECT_EQ(1, result.status);
    const char* expected[] = {
        "level6: missing (a gap in the level numbers)",
        "level 1: artifact 1 (booksign.3ds): unknown consequenceType 9",
        "level 1: route not played until the problems above are fixed",
        "level 2: artifact 3 (gone.3ds): artifactMeshFile missing",
        "level 3: artifact 4 (magickey.3ds): no floor under (-900, 250, -1650)",
        "level 3: exit needs 2 keys but the level holds only 1 that can be collected",
        "level 4: artifact 5 (puffball.3ds): unknown projectilesType 5",
        "level 2: meshFile level2.3ds: does not load",
        "level 5: route routes/level5.route: does not finish the level",
        "level 8: start (0, -900, 0): no floor under it",
        "level 9: route routes/level9.route: missing",
    };
    for (const char* line : expected) EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    // A level with nothing wrong still has its route played, and passes.
    EXPECT_EQ(result.output.find("level 7:"), std::string::npos) << result.output;
}

TEST(Levelcheck, RefusesAMissingDataFolderArgument) {
    int status = std::system((std::string(LEVELCHECK_BINARY) + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(2, WEXITSTATUS(status));
}

}  // namespace
