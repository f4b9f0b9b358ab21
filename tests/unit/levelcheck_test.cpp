// The level checker and the routes: the route text format, every shipped
// level finished by its route through the game's own code (and kept shut
// when its keys are out of reach), the same run every time, and the checker
// passing on the shipped data and naming each fault of a broken copy.
#include "fixtures.h"

#include "book_text.h"
#include "route.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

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
    if (c.ok)
        EXPECT_EQ(c.commands, route.commands.size());
    else
        EXPECT_NE(error.find("line "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RouteParse,
    testing::Values(
        ParseCase{"Empty", "", true, 0}, ParseCase{"CommentsAndBlanks", "# a level\n\n   # indented\n", true, 0},
        ParseCase{"EveryCommand",
                  "hold 1.5 forward+jump\nwait 0.2\nuntil 4\nface -90\nturn 12.5 # right\naim -20 -350\n", true, 6},
        ParseCase{"UntilAMomentThatComesRound", "until 4 every 2\n", true, 1},
        ParseCase{"UntilWithoutAPeriod", "until 4 every\n", false, 0},
        ParseCase{"UntilWithAZeroPeriod", "until 4 every 0\n", false, 0},
        ParseCase{"AimWithoutItsSecondCoordinate", "aim 10\n", false, 0},
        ParseCase{"UnknownKey", "hold 1 forwards\n", false, 0}, ParseCase{"HoldWithoutKeys", "hold 1\n", false, 0},
        ParseCase{"NegativeTime", "wait -1\n", false, 0}, ParseCase{"TrailingWord", "face 90 now\n", false, 0},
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
        EXPECT_TRUE(route_readFile(dataDir + "/routes/level" + std::to_string(level) + ".route", route, error))
            << error;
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

// A run that comes too late for a moment waits for its next turn when the
// moment comes round, and goes on at once when it does not.
TEST_F(ShippedRoutes, ALateRunWaitsForTheNextTurnOfAMomentThatComesRound) {
    const struct {
        const char* route;
        double seconds;
    } cases[] = {{"wait 3.5\nuntil 1 every 2\n", 5.0}, {"wait 3.5\nuntil 1\n", 3.5}, {"until 1 every 2\n", 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        Route route;
        std::string error;
        ASSERT_TRUE(route_parse(c.route, route, error)) << error;
        EXPECT_NEAR(c.seconds, runner_play(2, route).seconds, 0.03);
    }
}

TEST_F(ShippedRoutes, AShortenedRouteDoesNotFinish) {
    Route route = read(1);
    route.commands.resize(route.commands.size() / 2);
    RouteRun run = runner_play(1, route);
    EXPECT_FALSE(run.completed);
}

// Level 4's terraces climb between walls along the water. A player who
// drifts sideways on a ramp meets a wall that rises with it, and one who
// walks off a terrace's front corner meets a wall where the lower terrace's
// wall stands below the floor: walking into them ends on the level, not in
// the water.
TEST_F(ShippedRoutes, WalkingIntoTheWallsBesideRampsAndAtCornersNeverDropsIntoTheWater) {
    struct Probe {
        const char* place;
        const char* route;
        float floor;  // the player ends at least this high
    };
    const Probe probes[] = {
        {"first ramp",
         "wait 0.3\naim -280 -120\nhold 0.76 forward\naim -280 -470\nhold 0.80 forward\n"
         "hold 1.5 right\nwait 1\n",
         180},
        {"second ramp",
         "wait 0.3\naim -280 -120\nhold 0.76 forward\naim -280 -470\nhold 0.98 forward\n"
         "aim 410 -500\nhold 2.26 forward\naim 300 -720\nhold 0.62 forward\naim 300 -1060\n"
         "hold 0.55 forward\nhold 1.5 left\nwait 1\n",
         250},
        {"third ramp",
         "wait 0.3\naim -280 -120\nhold 0.76 forward\naim -280 -470\nhold 0.98 forward\n"
         "aim 410 -500\nhold 2.26 forward\naim 300 -720\nhold 0.62 forward\naim 300 -1060\n"
         "hold 0.94 forward\naim -410 -1080\nhold 1.78 forward\naim -320 -1380\nhold 0.78 forward\n"
         "aim -320 -1760\nhold 0.90 forward\nhold 1.5 right\nwait 1\n",
         420},
        {"second terrace's corner",
         "wait 0.3\naim -280 -120\nhold 0.76 forward\naim -280 -470\n"
         "hold 0.98 forward\naim 410 -500\nhold 2.26 forward\naim 430 -300\n"
         "hold 1.5 forward\nwait 1\n",
         200},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.place);
        Route route;
        std::string error;
        ASSERT_TRUE(route_parse(probe.route, route, error)) << error;
        RouteRun run = runner_play(4, route);
        EXPECT_FALSE(run.restarted);
        EXPECT_GT(run.endPosition.Y, probe.floor)
            << "ended at " << run.endPosition.X << ", " << run.endPosition.Y << ", " << run.endPosition.Z;
    }
}

// Level 7's stones once stood a crack apart, narrower than the player: a
// jump that came down between two of them left the player held there,
// sinking for most of a minute. However late the jump from the second
// stone, the player now stands on a stone.
TEST_F(ShippedRoutes, AJumpBetweenTheStonesLandsOnAStone) {
    std::ifstream file(dataDir + "/routes/level7.route");
    std::stringstream text;
    text << file.rdbuf();
    const std::string untilTheSecondStone = text.str().substr(0, text.str().find("aim 0 -2110"));
    ASSERT_NE(untilTheSecondStone, text.str());
    for (double runUp : {0.56, 0.64, 0.72, 0.76, 0.80}) {
        SCOPED_TRACE("run-up " + std::to_string(runUp) + " s");
        Route route;
        std::string error;
        ASSERT_TRUE(route_parse(untilTheSecondStone + "aim 0 -2110\nhold " + std::to_string(runUp) +
                                    " forward\nhold 0.02 forward+jump\nhold 0.44 forward\nwait 3\n",
                                route, error))
            << error;
        RouteRun run = runner_play(7, route);
        EXPECT_GT(run.endPosition.Y, 150)
            << "ended at " << run.endPosition.X << ", " << run.endPosition.Y << ", " << run.endPosition.Z;
    }
}

// ---------------------------------------------------------------------------
// The books' texts in the balloon.

// A font of glyphs six pixels wide and ten tall, on a font picture 60 wide:
// the writer wraps once it has passed 30, so four glyphs make a line (at 10,
// 16, 22 and 28). The balloon picture is 40 x 60: three lines, 30 to 59.
struct BookTextCase {
    const char* name;
    const char* text;
    std::vector<std::string> problems;
};

class BookText : public testing::TestWithParam<BookTextCase> {};

TEST_P(BookText, NamesWordsTheWrapBreaksAndInkTheBalloonCuts) {
    BalloonFont font;
    for (int i = 0; i < 95; ++i) font.glyphs.push_back(irr::core::recti(0, 0, 6, 10));
    EXPECT_EQ(GetParam().problems, booktext_problems("textBook", GetParam().text, font, 60, 40, 60));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BookText,
    testing::Values(
        BookTextCase{"Empty", "", {}}, BookTextCase{"BreaksAtBlanks", "abc defg hij", {}},
        BookTextCase{"ALineStartingWithABlank", "abcd efg", {}},
        BookTextCase{"AWordBrokenAtALineEnd", "ab cdef", {"textBook: line 1 ends inside \"cdef\""}},
        BookTextCase{"AWordOverThreeLines",
                     "abcdefghij",
                     {"textBook: line 1 ends inside \"abcdefghij\"", "textBook: line 2 ends inside \"abcdefghij\""}},
        BookTextCase{
            "ALineBelowTheBalloon", "abc defg hij klm", {"textBook: line 4 (from \"klm\") falls below the balloon"}},
        // A break below the balloon is not seen; the text that falls there is named.
        BookTextCase{"BrokenOnlyBelowTheBalloon",
                     "abc defg hij klmnop",
                     {"textBook: line 4 (from \"klmnop\") falls below the balloon"}},
        // An accented letter in UTF-8 is one character, drawn as its plain letter.
        BookTextCase{"AccentsAreOneCharacter", "\xC3\xA9t\xC3\xA9 abc", {}}),
    [](const testing::TestParamInfo<BookTextCase>& param) { return std::string(param.param.name); });

TEST(BookText, InkPastTheRightEdgeIsNamedOnce) {
    BalloonFont font;
    for (int i = 0; i < 95; ++i) font.glyphs.push_back(irr::core::recti(0, 0, 6, 10));
    // A balloon 30 wide cuts the fourth glyph of each line (28 to 34): the
    // first and the third line reach past it; the second holds blanks.
    EXPECT_EQ(std::vector<std::string>{"textBookFrench: \"abcd\" runs past the balloon's right edge"},
              booktext_problems("textBookFrench", "abcd    abcd", font, 60, 30, 60));
}

// ---------------------------------------------------------------------------
// The checker as a designer runs it.

struct CheckResult {
    int status;
    std::string output;
};

// A checker that never finishes (it once hung on damaged meshes) ends with
// status 124 after a few minutes.
CheckResult runLevelcheck(const std::string& folder, const std::string& options = "") {
    std::string command =
        "timeout 200 " + std::string(LEVELCHECK_BINARY) + " " + folder + " " + options + " 2>/dev/null";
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
    replaceIn(
        xml, "posX1=\"-150\" posY1=\"250\" posZ1=\"-1650\" posX2=\"-150\" posY2=\"250\" posZ2=\"-1650\" posX3=\"-150\"",
        "posX1=\"-900\" posY1=\"250\" posZ1=\"-1650\" posX2=\"-900\" posY2=\"250\" posZ2=\"-1650\" posX3=\"-900\"");
    // Level 4: an unknown projectile type.
    replaceIn(xml,
              "posZ3=\"-1180\" destroyIfCollision=\"0\" consequenceType=\"2\" isRotating=\"0\" isSemiTransp=\"0\" "
              "projectilesType=\"1\"",
              "posZ3=\"-1180\" destroyIfCollision=\"0\" consequenceType=\"2\" isRotating=\"0\" isSemiTransp=\"0\" "
              "projectilesType=\"5\"");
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
    for (const char* line : expected)
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    // A level with nothing wrong still has its route played, and passes.
    EXPECT_EQ(result.output.find("level 7:"), std::string::npos) << result.output;
}

// A copy of the shipped data in a folder of its own, for one test's damage.
struct DataCopy {
    TemporaryWorkingFolder folder;
    std::string path = folder.path() + "/data";
    DataCopy() { fs::copy(dataDir, path, fs::copy_options::recursive); }
};

// The meshes the game refuses at a level's start, the same ones levelcheck
// names: honeypot.3ds cut short anywhere, with a chunk the loader would
// loop on, or naming a damaged picture that the loader would find beside
// it. Levelcheck used to load them with the engine directly: it passed the
// cut ones and hung or crashed on the others.
TEST(Levelcheck, NamesEveryMeshTheGameRefusesAndFails) {
    DataCopy copy;
    const std::string honeypot = readFile(dataDir + "/honeypot.3ds");
    // The shipped layout: the main chunk, the editor at 16, its mesh version
    // at 22, then the material, whose map names its picture at 87.
    ASSERT_EQ(std::string("\x4D\x4D", 2), honeypot.substr(0, 2));
    ASSERT_EQ(std::string("\x3D\x3D", 2), honeypot.substr(16, 2));
    ASSERT_EQ(std::string("\x3E\x3D\x0A\0\0\0", 6), honeypot.substr(22, 6));
    ASSERT_EQ(std::string("mesh_palette.bmp\0", 17), honeypot.substr(87, 17));
    std::string longVersion = honeypot;
    longVersion.insert(32, 6, '\0');  // six bytes more in the mesh version, and in the chunks around it
    for (size_t lengthAt : {2, 18, 24}) longVersion[lengthAt] = static_cast<char>(longVersion[lengthAt] + 6);
    std::string foreignPicture = honeypot;
    foreignPicture.replace(87, 16, "C:\\a\\evilpic.bmp");
    const std::string canonicalCopy = fs::canonical(copy.path).string();

    struct Case {
        const char* what;
        std::string mesh;
        std::string fileAtFault;
    } cases[] = {
        {"cut to 7 bytes", honeypot.substr(0, 7), "honeypot.3ds"},
        {"cut to 9000 bytes", honeypot.substr(0, 9000), "honeypot.3ds"},
        {"cut by one byte", honeypot.substr(0, honeypot.size() - 1), "honeypot.3ds"},
        {"a mesh version longer than its word", longVersion, "honeypot.3ds"},
        {"a picture from another machine, damaged beside the mesh", foreignPicture, canonicalCopy + "/evilpic.bmp"},
    };
    writeFile(copy.path + "/evilpic.bmp", crashingBmps().front().second);
    for (const Case& c : cases) {
        writeFile(copy.path + "/honeypot.3ds", c.mesh);
        CheckResult result = runLevelcheck(copy.path);
        EXPECT_EQ(1, result.status) << c.what;
        std::string line =
            "level 1: artifact 2 (honeypot.3ds): artifactMeshFile does not load (the game stops with "
            "\"Can't load this file : " +
            c.fileAtFault + "\")\n";
        EXPECT_NE(result.output.find(line), std::string::npos) << c.what << "\n" << result.output;
        EXPECT_NE(result.output.find("level 1: route not played"), std::string::npos) << c.what;
    }
}

// Starts that end a level at once, as the game's own step judges them on
// the level the game builds: at or below the fall height the step restarts
// the level, and within an artifact's touch range (its first point, its
// width and the player's) it touches it.
TEST(Levelcheck, NamesAStartThatEndsTheLevelAtOnceAndFails) {
    DataCopy copy;
    const std::string xml = copy.path + "/data.xml";
    // Level 1 starts below the fall height; level 2 has a thorn bush at the start.
    replaceIn(xml, "playerInitialY=\"120\" waterSize=\"2000\"", "playerInitialY=\"-500\" waterSize=\"2000\"");
    replaceIn(xml, "artifactMeshFile=\"thornbush.3ds\" posX1=\"-260\" posY1=\"100\" posZ1=\"-1470\"",
              "artifactMeshFile=\"thornbush.3ds\" posX1=\"10\" posY1=\"100\" posZ1=\"-30\"");
    CheckResult result = runLevelcheck(copy.path);
    EXPECT_EQ(1, result.status);
    for (const char* line :
         {"level 1: start (0, -500, 0): at or below the fall height, the level restarts at its first step\n",
          "level 2: artifact 4 (thornbush.3ds): the start (0, 120, 0) is within its touch range, "
          "touched at the first step\n"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    EXPECT_EQ(result.output.find("level 3:"), std::string::npos) << result.output;
}

// A tree's crown hangs above the player's collision body, which is the
// unscaled player mesh and twice as tall as the bear is drawn: a walk under
// the tree beside level 2's door goes on to the door. The crown used to
// hang lower; it caught the body's top and held the player (in the game it
// pushed the player down through the island, into water it never left).
TEST(Levelcheck, APlayerWalksOnUnderATreeCrown) {
    DataCopy copy;
    const std::string shipped = readFile(dataDir + "/routes/level2.route");
    const std::string toTheDoorIsland = "aim 0 -2100\nhold 1.50 forward\nwait 0.06\n";
    size_t end = shipped.find(toTheDoorIsland);
    ASSERT_NE(end, std::string::npos);
    writeFile(copy.path + "/routes/level2.route", shipped.substr(0, end) + toTheDoorIsland +
                                                      "aim -120 -2450\nhold 1.20 forward\n"
                                                      "aim 0 -2650\nhold 2.00 forward\n");
    CheckResult result = runLevelcheck(copy.path);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ(result.output.find("level 2:"), std::string::npos) << result.output;
}

// Along every shipped route the camera keeps at least half its distance
// and sees the head on all but a few frames. Waiting for the totem's volley
// just inside the keep's south wall, as the route once did, pulls the camera
// in on every frame of the wait: the level fails and the place is named.
TEST(Levelcheck, TheCameraKeepsItsDistanceAlongEveryRoute) {
    CheckResult shipped = runLevelcheck(dataDir, "--camera");
    EXPECT_EQ(0, shipped.status) << shipped.output;
    for (int level = 1; level <= 8; ++level)
        EXPECT_NE(shipped.output.find("level " + std::to_string(level) + ": camera: "), std::string::npos)
            << shipped.output;

    DataCopy copy;
    replaceIn(copy.path + "/routes/level6.route", "hold 0.28 forward\n# a volley has just flown by",
              "# a volley has just flown by");
    replaceIn(copy.path + "/routes/level6.route", "until 23.68 every 2", "until 23.40 every 2");
    CheckResult nearTheWall = runLevelcheck(copy.path, "--camera --level 6");
    EXPECT_EQ(1, nearTheWall.status);
    EXPECT_NE(nearTheWall.output.find("pulled in past half or hiding the head; most at (-250 -750) "),
              std::string::npos)
        << nearTheWall.output;
    EXPECT_NE(nearTheWall.output.find("above the goal of 5 %"), std::string::npos) << nearTheWall.output;
}

// The shipped levels' texts fit the balloon (the test above); a copy whose
// texts the balloon breaks, in either language, fails naming each.
TEST(Levelcheck, NamesBookTextsTheBalloonBreaksInEitherLanguage) {
    TemporaryWorkingFolder folder;
    std::string copy = folder.path() + "/data";
    fs::copy(dataDir, copy, fs::copy_options::recursive);
    const std::string xml = copy + "/data.xml";
    std::string text = readFile(xml);
    auto replaceText = [&](const std::string& level, const std::string& attribute, const std::string& value) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, std::regex("<" + level + " [^>]*")));
        std::string element = found.str();
        element = std::regex_replace(element, std::regex(" " + attribute + "=\"[^\"]*\""),
                                     " " + attribute + "=\"" + value + "\"");
        text.replace(found.position(), found.length(), element);
    };
    replaceText("level1", "textBook", "Honeycombs everywhere, everywhere");
    replaceText("level2", "textBookFrench",
                "Une phrase bien trop longue pour la bulle, qui deborde sous son bord et plus bas encore");
    writeFile(xml, text);

    CheckResult result = runLevelcheck(copy);
    EXPECT_EQ(1, result.status);
    EXPECT_NE(result.output.find("level 1: textBook: line 1 ends inside \""), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("level 2: textBookFrench: line 4 "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("falls below the balloon"), std::string::npos) << result.output;
    // The other texts, and level 1's French and level 2's English, still fit.
    for (const char* fine : {"level 1: textBookFrench", "level 2: textBook:", "level 3:"})
        EXPECT_EQ(result.output.find(fine), std::string::npos) << fine << "\n" << result.output;
}

TEST(Levelcheck, RefusesAMissingDataFolderArgument) {
    int status = std::system((std::string(LEVELCHECK_BINARY) + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(2, WEXITSTATUS(status));
}

}  // namespace
