// End-to-end behaviour of a level in play with the real game under Xvfb.
// Each case writes its own small data.xml and world mesh next to the
// generated content and starts a level from the menu: an artifact at the
// start point is touched on the first frame, one placed ahead (the player
// faces -Z) is reached by holding R. Covered: the intro of level 1, the
// touch consequences with their HUD changes and sounds, completing a level
// and the last level, the restarts, Escape, U, water, the night lights,
// an unknown consequence, walls and the first-person view, the pause, and
// what the game says when a life goes, a level restarts or is completed.
#include "game_harness.h"
#include "game_steps.h"

#include "mesh3ds.h"
#include "meshbuild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using e2e::GameHarness;
using e2e::Image;
using e2e::Pixel;
using e2e::quitWithU;
using e2e::Rect;
using e2e::startLevel;
using e2e::useWindowedSize;
using e2e::waitForLevelLoaded;

namespace mk = contentgen::meshkit;

namespace {

const int windowWidth = 800;
const int windowHeight = 600;
const Pixel white{255, 255, 255};
const float ground = 100.0f;  // top of every fixture floor

// ------------------------------------------------------------ fixture levels

struct Block {
    mk::Vec3 min, max;
};

// The floor the player starts on: wide, with its top at `ground`.
Block floorBlock(float top = ground) { return {{-1200, top - 20, -1600}, {1200, top, 1000}}; }

// A world mesh of boxes, grass on top and brick on the sides, as a level file.
void writeWorld(GameHarness& game, const std::string& file, const std::vector<Block>& blocks) {
    mk::MeshBuilder builder;
    int grass = builder.material("grass", "lvl_grass.bmp");
    int brick = builder.material("brick", "lvl_brick.bmp");
    mk::Skin skin;
    skin.top = skin.bottom = mk::Paint::planar(grass, 200);
    skin.side = skin.sideShade = mk::Paint::planar(brick, 100, ground);
    for (const Block& block : blocks) builder.box(block.min, block.max, skin);
    mk::write3ds(builder.toScene("world"), game.path(file));
}

std::string number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// One still artifact.
std::string artifact(const std::string& mesh, float x, float y, float z, int consequenceType,
                     int destroyIfCollision = 1, int projectilesType = 0) {
    std::string at;
    for (int point = 1; point <= 3; ++point) {
        std::string n = std::to_string(point);
        at += " posX" + n + "=\"" + number(x) + "\" posY" + n + "=\"" + number(y) + "\" posZ" + n + "=\"" + number(z) +
              "\"";
    }
    return "<artifact artifactMeshFile=\"" + mesh + "\"" + at + " destroyIfCollision=\"" +
           std::to_string(destroyIfCollision) + "\" consequenceType=\"" + std::to_string(consequenceType) +
           "\" isRotating=\"0\" projectilesType=\"" + std::to_string(projectilesType) + "\" />\n";
}

std::string light(float x, float y, float z, float intensity) {
    return "<light posX=\"" + number(x) + "\" posY=\"" + number(y) + "\" posZ=\"" + number(z) + "\" intensity=\"" +
           number(intensity) + "\" />\n";
}

struct LevelSpec {
    std::string content;  // artifact and light elements
    std::string world = "arena.3ds";
    float startY = ground + 20;
    int waterSize = 0;
};

std::string levelElement(int n, const LevelSpec& spec) {
    std::string name = "level" + std::to_string(n);
    return "<" + name + " meshFile=\"" + spec.world + "\" skybox=\"sunny\" textBook=\"Read the signs!\"" +
           " playerInitialY=\"" + number(spec.startY) + "\" waterSize=\"" + std::to_string(spec.waterSize) + "\">\n" +
           spec.content + "</" + name + ">\n";
}

void writeLevels(GameHarness& game, const std::vector<LevelSpec>& levels) {
    std::string xml = "<?xml version=\"1.0\"?>\n<levels>\n";
    for (size_t i = 0; i < levels.size(); ++i) xml += levelElement(static_cast<int>(i) + 1, levels[i]);
    game.writeFile("data.xml", xml + "</levels>\n");
}

// A game in a known window with progress lines on, its plain arena written,
// and saves.dat reaching level 2 with `lives` (level 2 has no intro).
void prepare(GameHarness& game, int lives = 5) {
    useWindowedSize(game, windowWidth, windowHeight);
    game.setConfigValue("isRelease", "0");
    // The effects are listened for on their own, without the music under them.
    game.setConfigValue("musicVolume", "0");
    writeWorld(game, "arena.3ds", {floorBlock()});
    game.writeFile("saves.dat", GameHarness::int32Bytes({3, lives}));
}

// A plain level 1 before the level under test, and a plain level after it
// unless it is to be the last.
std::vector<LevelSpec> aroundLevelTwo(const LevelSpec& level2, bool withLevelThree = true) {
    std::vector<LevelSpec> levels = {LevelSpec{}, level2};
    if (withLevelThree) levels.push_back(LevelSpec{});
    return levels;
}

std::string loadingLine(int level, int lives) {
    return "Loading level " + std::to_string(level) + " with " + std::to_string(lives) + " lifes...\n";
}

int occurrences(const std::string& text, const std::string& part) {
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

// ------------------------------------------------------------ looking at the window

bool near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Whether the icon's opaque pixels (all but its keyed-out white) show
// unchanged with its top-left corner at (left, top).
bool iconShown(const Image& shot, const Image& icon, int left, int top) {
    int opaque = 0, shown = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            Pixel p = icon.at(x, y);
            if (p == white) continue;
            ++opaque;
            shown += near(shot.at(left + x, top + y), p, 8);
        }
    return opaque > 0 && shown > opaque * 9 / 10;
}

// Icons side by side from the left edge in the row starting at top.
int iconsInRow(const Image& shot, const Image& icon, int top) {
    int count = 0;
    while (icon.width() * count < shot.width() && iconShown(shot, icon, icon.width() * count, top)) ++count;
    return count;
}

struct Hud {
    int lives;
    int keys;
};

Hud hudOf(GameHarness& game, const Image& shot) {
    Image honey = Image::load(game.path("honey_rendered.bmp"));
    Image key = Image::load(game.path("magickey_rendered.bmp"));
    return {iconsInRow(shot, honey, 0), iconsInRow(shot, key, honey.height())};
}

// Waits until the HUD shows `lives` honey icons; false when it does not in time.
bool waitForLives(GameHarness& game, int lives, double timeoutSeconds = 8.0) {
    Image honey = Image::load(game.path("honey_rendered.bmp"));
    return GameHarness::waitUntil([&] { return iconsInRow(game.captureWindow(), honey, 0) == lives; }, timeoutSeconds,
                                  100);
}

int brightness(Pixel p) { return p.r + p.g + p.b; }

// The level fades in from white over a second; shots of the scene wait for it.
void letTheFaderEnd() { GameHarness::sleepMs(1200); }

// Holds R (forward) until the condition holds or the time runs out.
bool walkForwardUntil(GameHarness& game, const std::function<bool()>& condition, double timeoutSeconds = 6.0) {
    game.keyDown("r");
    bool met = GameHarness::waitUntil(condition, timeoutSeconds, 50);
    game.keyUp("r");
    return met;
}

// Waits for a sound that starts after mark.
bool waitForSoundAfter(GameHarness& game, uint64_t mark, double timeoutSeconds = 3.0) {
    return GameHarness::waitUntil([&] { return game.capturedSound().hasSoundAfter(mark); }, timeoutSeconds, 100);
}

::testing::AssertionResult quitsWithStatusZero(GameHarness& game) {
    ::testing::AssertionResult quit = quitWithU(game);
    if (!quit) return quit;
    if (game.exitStatus() != 0) return ::testing::AssertionFailure() << "exit status " << game.exitStatus();
    if (!game.standardError().empty()) return ::testing::AssertionFailure() << "errors: " << game.standardError();
    return ::testing::AssertionSuccess();
}

}  // namespace

// ------------------------------------------------------------ level start

TEST(LevelStart, LevelOneShowsTheIntroUntilReturnIsHeld) {
    GameHarness game;
    prepare(game);
    writeLevels(game, {LevelSpec{}});
    Image intro = Image::load(game.path("intro.jpg"));
    ASSERT_FALSE(intro.empty());
    int left = (windowWidth - intro.width()) / 2, top = (windowHeight - intro.height()) / 2;
    auto introShown = [&](const Image& shot) {
        int matching = 0, samples = 0;
        for (int y = 0; y < intro.height(); y += 7)
            for (int x = 0; x < intro.width(); x += 7, ++samples)
                matching += near(shot.at(left + x, top + y), intro.at(x, y), 24);
        return matching > samples * 9 / 10;
    };

    ASSERT_TRUE(startLevel(game, 1));
    ASSERT_TRUE(game.waitForStandardOutput("Waiting end of intro.\n", 1, 10.0));
    // The intro lasts five seconds: look quickly, save the pictures later.
    GameHarness::sleepMs(300);
    Image shot = game.captureWindow();
    std::string output = game.standardOutput();
    EXPECT_EQ(std::string::npos, output.find("Loading finished.", output.find("Waiting end of intro.")))
        << "the intro holds the loading";
    game.holdKey("Return");
    ASSERT_TRUE(waitForLevelLoaded(game, 1, 2.5)) << "Return ends the intro early";
    shot.savePng(game.artifactDir() + "/intro.png");
    EXPECT_TRUE(introShown(shot)) << "the intro picture, centred";
    EXPECT_TRUE(shot.isBlack(Rect{0, 0, left, windowHeight})) << "a cleared screen around it";

    letTheFaderEnd();
    EXPECT_FALSE(introShown(game.screenshot("after-intro"))) << "the level is drawn instead";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

TEST(LevelStart, TheClickThatChoseTheLevelDoesNotWalkThePlayer) {
    GameHarness game;
    prepare(game, 5);
    LevelSpec level;
    level.content = artifact("honeypot.3ds", 0, ground + 25, -250, 1);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(e2e::startToTitleScreen(game));
    game.holdKey("Return");
    GameHarness::sleepMs(250);
    // The button stays down on the level's line for a while.
    game.moveMouse(60, 10 + 20 * 3 + 5);
    game.mouseDown();
    ASSERT_TRUE(game.waitForStandardOutput(loadingLine(2, 5), 1, 10.0));
    GameHarness::sleepMs(1500);
    EXPECT_FALSE(waitForLevelLoaded(game, 1, 0.1)) << "the level waits for the button";
    game.mouseUp();
    game.moveMouse(windowWidth / 2, windowHeight / 2);
    ASSERT_TRUE(waitForLevelLoaded(game));
    GameHarness::sleepMs(1000);
    EXPECT_EQ(5, hudOf(game, game.screenshot("at-the-start")).lives) << "the honey ahead is still there";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

// ------------------------------------------------------------ touches

// One artifact ahead of the player in level 2, started with 5 lives; a key
// far away keeps the level's exits shut and shows one key icon.
struct TouchCase {
    const char* name;
    std::string mesh;
    float height;  // of the artifact's origin above the floor
    int consequenceType;
    int destroyIfCollision;
    int livesAfter;
    int keysAfter;
    // What else the window shows once the artifact is touched, compared with before.
    std::function<bool(const Image& before, const Image& after)> shows;
};

std::ostream& operator<<(std::ostream& out, const TouchCase& touch) { return out << touch.name; }

class TouchAhead : public ::testing::TestWithParam<TouchCase> {};

TEST_P(TouchAhead, AppliesItsConsequenceWithASoundAndTheHudFollows) {
    const TouchCase& touch = GetParam();
    GameHarness game;
    prepare(game, 5);
    LevelSpec level;
    level.content =
        artifact("magickey.3ds", 900, ground + 30, 900, 4) +
        artifact(touch.mesh, 0, ground + touch.height, -450, touch.consequenceType, touch.destroyIfCollision);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    letTheFaderEnd();

    Image before = game.screenshot("before");
    Hud hud = hudOf(game, before);
    EXPECT_EQ(5, hud.lives);
    EXPECT_EQ(touch.consequenceType == 4 ? 2 : 1, hud.keys);

    // Walk until the touch is heard; the artifact is reached after about a second.
    uint64_t mark = game.soundMark();
    EXPECT_TRUE(walkForwardUntil(game, [&] { return game.capturedSound().hasSoundAfter(mark); })) << "no sound";
    GameHarness::sleepMs(250);
    Image after = game.screenshot("after");
    hud = hudOf(game, after);
    EXPECT_EQ(touch.livesAfter, hud.lives);
    EXPECT_EQ(touch.keysAfter, hud.keys);
    if (touch.shows) {
        EXPECT_TRUE(touch.shows(before, after));
    }

    EXPECT_EQ(0, occurrences(game.standardOutput(), "Loading level 3")) << "the level goes on";
    EXPECT_EQ(1, occurrences(game.standardOutput(), "Loading level 2")) << "no restart";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

// The book's balloon: the white ink of its text near the middle of the view.
bool balloonShown(const Image& before, const Image& after) {
    Rect middle{200, 100, 400, 400};
    return after.countPixelsNear(white, 30, middle) > before.countPixelsNear(white, 30, middle) + 100;
}

INSTANTIATE_TEST_SUITE_P(
    Consequences, TouchAhead,
    ::testing::Values(TouchCase{"HoneyAddsALife", "honeypot.3ds", 25, 1, 1, 6, 1, nullptr},
                      TouchCase{"ThornsTakeALife", "thornbush.3ds", 0, 2, 0, 4, 1, nullptr},
                      TouchCase{"FireTakesTwoLives", "firepit.3ds", 0, 3, 0, 3, 1, nullptr},
                      TouchCase{"GuardedExitWithoutKeysTakesTwoLives", "guardedexit.3ds", 0, 7, 0, 3, 1, nullptr},
                      TouchCase{"KeyLeavesOneToFind", "magickey.3ds", 30, 4, 1, 5, 1, nullptr},
                      TouchCase{"BookShowsItsBalloon", "booksign.3ds", 0, 6, 0, 5, 1, balloonShown}),
    [](const ::testing::TestParamInfo<TouchCase>& tested) { return std::string(tested.param.name); });

TEST(Touch, TheExitWithoutEveryKeyShowsTheMessageForTwoSecondsSilently) {
    GameHarness game;
    prepare(game, 5);
    LevelSpec level;
    // The door beside the start is touched on the first step; the message
    // stands where the player does.
    level.content = artifact("magickey.3ds", 900, ground + 30, 900, 4) + artifact("exitdoor.3ds", 150, ground, 0, 5, 0);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    uint64_t mark = game.soundMark();
    // After the level's fade from white, within the message's two seconds.
    GameHarness::sleepMs(1000);
    Image shown = game.captureWindow();
    GameHarness::sleepMs(2500);
    Image gone = game.screenshot("message-gone");
    shown.savePng(game.artifactDir() + "/message.png");

    // Translucent red ink around the player that has gone since.
    Rect aroundPlayer{100, 200, 600, 300};
    int ink = 0;
    for (int y = aroundPlayer.y; y < aroundPlayer.y + aroundPlayer.height; ++y)
        for (int x = aroundPlayer.x; x < aroundPlayer.x + aroundPlayer.width; ++x) {
            Pixel now = shown.at(x, y), later = gone.at(x, y);
            ink += now.r > now.g + 40 && now.r > now.b + 40 && !(later.r > later.g + 40 && later.r > later.b + 40);
        }
    EXPECT_GT(ink, 100) << "the message's red ink";
    EXPECT_FALSE(game.capturedSound().hasSoundAfter(mark)) << "the message is silent";
    EXPECT_EQ(0, occurrences(game.standardOutput(), "Loading level 3")) << "the level goes on";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

// ------------------------------------------------------------ leaving a level

TEST(LevelEnd, AKeyThenTheExitLoadsTheNextLevelWithTheLivesAndRecordsIt) {
    GameHarness game;
    prepare(game, 4);
    LevelSpec level;
    level.content = artifact("magickey.3ds", 0, ground + 30, 0, 4) + artifact("exitdoor.3ds", 0, ground, -600, 5, 0);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    EXPECT_TRUE(waitForLives(game, 4));
    EXPECT_EQ(0, hudOf(game, game.screenshot("key-taken")).keys) << "the key at the start is taken at once";

    EXPECT_TRUE(walkForwardUntil(game, [&] { return occurrences(game.standardOutput(), loadingLine(3, 4)) == 1; }));
    ASSERT_TRUE(waitForLevelLoaded(game, 2));
    EXPECT_EQ(GameHarness::int32Bytes({3, 4, 4}), game.readFile("saves.dat"));
    EXPECT_TRUE(waitForLives(game, 4));
    EXPECT_TRUE(quitsWithStatusZero(game));
}

TEST(LevelEnd, TheLastLevelEndsOnTheClosingMessageThenTheMenu) {
    GameHarness game;
    prepare(game, 4);
    LevelSpec level;
    level.content = artifact("exitdoor.3ds", 0, ground, 0, 5, 0);
    writeLevels(game, aroundLevelTwo(level, false));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));

    // The closing message: golden first line, white lines under it.
    Pixel gold{255, 210, 90};
    Rect middle{0, windowHeight / 2 - 90, windowWidth, 200};
    ASSERT_TRUE(
        GameHarness::waitUntil([&] { return game.captureWindow().countPixelsNear(gold, 20, middle) > 30; }, 8.0))
        << "no closing message";
    Image closing = game.screenshot("closing");
    EXPECT_GT(closing.countPixels(white, middle), 100);

    game.holdKey("Return");
    ASSERT_TRUE(game.waitForStandardOutput("End clearing scene.\n", 1, 5.0));
    Image title = Image::load(game.path("title.bmp"));
    int titleLeft = windowWidth / 2 - title.width() / 2;
    EXPECT_TRUE(GameHarness::waitUntil([&] { return iconShown(game.captureWindow(), title, titleLeft, 20); }, 5.0))
        << "back on the title screen";
    game.screenshot("menu-after-closing");
    EXPECT_EQ(0, occurrences(game.standardOutput(), "Loading level 3"));
    EXPECT_EQ(GameHarness::int32Bytes({3, 4}), game.readFile("saves.dat")) << "no level after the last one";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

TEST(LevelEnd, EscapeGoesBackToTheMenuAndTheListStillOffersTheLevel) {
    GameHarness game;
    prepare(game, 5);
    LevelSpec level;
    level.content = artifact("honeypot.3ds", 0, ground + 25, 0, 1);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    EXPECT_TRUE(waitForLives(game, 6)) << "the honey at the start";

    game.holdKey("Escape");
    ASSERT_TRUE(game.waitForStandardOutput("End clearing scene.\n", 1, 5.0));
    GameHarness::sleepMs(500);
    Image title = Image::load(game.path("title.bmp"));
    EXPECT_TRUE(iconShown(game.screenshot("menu"), title, windowWidth / 2 - title.width() / 2, 20));
    EXPECT_EQ(GameHarness::int32Bytes({3, 5}), game.readFile("saves.dat"));

    // The list still leads into level 2 with the lives it was started with.
    EXPECT_TRUE(e2e::chooseLevel(game, 2));
    EXPECT_TRUE(game.waitForStandardOutput(loadingLine(2, 5), 2, 10.0));
    EXPECT_TRUE(quitsWithStatusZero(game));
}

TEST(LevelEnd, UEndsTheProgramWithStatusZeroDuringPlay) {
    GameHarness game;
    prepare(game);
    writeLevels(game, aroundLevelTwo(LevelSpec{}));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    game.holdKey("u");
    ASSERT_TRUE(game.waitForExit(5.0));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    EXPECT_EQ(std::string::npos, game.standardOutput().find("Clearing scene")) << "no teardown on U";
}

// ------------------------------------------------------------ restarts

// Level 2 loaded again with the lives it started with.
struct RestartCase {
    const char* name;
    int lives;
    std::function<void(GameHarness&, LevelSpec&)> setUp;
    std::function<void(GameHarness&)> act;  // after the level is loaded
};

std::ostream& operator<<(std::ostream& out, const RestartCase& restart) { return out << restart.name; }

class Restart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(Restart, LoadsTheLevelAgainWithTheLivesItStartedWith) {
    const RestartCase& restart = GetParam();
    GameHarness game;
    prepare(game, restart.lives);
    LevelSpec level;
    restart.setUp(game, level);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    if (restart.act) restart.act(game);

    EXPECT_TRUE(game.waitForStandardOutput(loadingLine(2, restart.lives), 2, 10.0)) << game.standardOutput();
    ASSERT_TRUE(waitForLevelLoaded(game, 2));
    EXPECT_EQ(GameHarness::int32Bytes({3, restart.lives}), game.readFile("saves.dat"));
    EXPECT_TRUE(quitsWithStatusZero(game));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Restart,
    ::testing::Values(
        // An aimed shooter 300 units ahead; its first shot comes after a second.
        RestartCase{"ProjectileHitAtOneLife", 1,
                    [](GameHarness&, LevelSpec& level) {
                        level.content = artifact("puffball.3ds", 0, ground + 60, -300, 1, 0, 1);
                    },
                    nullptr},
        // No floor under the start: the fall passes y = -500.
        RestartCase{"FallingOffTheLevel", 5,
                    [](GameHarness& game, LevelSpec& level) {
                        writeWorld(game, "ledge.3ds", {Block{{2000, 0, 2000}, {2400, ground, 2400}}});
                        level.world = "ledge.3ds";
                    },
                    nullptr},
        // F3 after a honey: the level starts again with the lives it had
        // before the honey (and its honey back), once only.
        RestartCase{
            "F3AfterAHoney", 5,
            [](GameHarness&, LevelSpec& level) { level.content = artifact("honeypot.3ds", 0, ground + 25, 0, 1); },
            [](GameHarness& game) {
                EXPECT_TRUE(waitForLives(game, 6));
                // Shorter than the X server's key repeat delay.
                game.holdKey("F3", 300);
                ASSERT_TRUE(waitForLevelLoaded(game, 2));
                GameHarness::sleepMs(1000);
                EXPECT_EQ(2, occurrences(game.standardOutput(), "Loading level 2")) << "F3 restarts once";
            }}),
    [](const ::testing::TestParamInfo<RestartCase>& tested) { return std::string(tested.param.name); });

// A level whose start restarts it at once is still seen, and the window,
// U, Escape and F2 work while it keeps starting again.
struct StartRestartCase {
    const char* name;
    int lives;
    std::function<void(LevelSpec&)> setUp;
    std::function<void(GameHarness&)> leave;  // ends the visit of the level
    bool toMenu;                              // else the program ends with status 0
};

std::ostream& operator<<(std::ostream& out, const StartRestartCase& restart) { return out << restart.name; }

class RestartAtTheStart : public ::testing::TestWithParam<StartRestartCase> {};

// The level's sky and floor, not the white of the fade nor a black window.
bool showsTheScene(const Image& shot) {
    Rect view{0, 100, windowWidth, windowHeight - 200};
    int pixels = view.width * view.height;
    return !shot.isBlack(view) && shot.countPixelsNear(white, 40, view) < pixels / 2;
}

TEST_P(RestartAtTheStart, ShowsTheLevelAndListensToThePlayer) {
    const StartRestartCase& restart = GetParam();
    GameHarness game;
    prepare(game, restart.lives);
    LevelSpec level;
    restart.setUp(level);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(game.waitForStandardOutput(loadingLine(2, restart.lives), 2, 10.0)) << "it restarts";

    bool seen = GameHarness::waitUntil([&] { return showsTheScene(game.captureWindow()); }, 6.0, 100);
    game.screenshot("restarting");
    EXPECT_TRUE(seen) << "the level is drawn between its restarts";
    int loadsBefore = occurrences(game.standardOutput(), "Loading level 2");
    GameHarness::sleepMs(3000);
    EXPECT_LE(occurrences(game.standardOutput(), "Loading level 2") - loadsBefore, 3) << "at most one start a second";

    restart.leave(game);
    if (restart.toMenu) {
        EXPECT_TRUE(game.waitForStandardOutput("Loading main menu", 2, 5.0)) << "back in the menu";
        EXPECT_TRUE(quitsWithStatusZero(game));
    } else {
        ASSERT_TRUE(game.waitForExit(5.0)) << "the game ends";
        EXPECT_EQ(0, game.exitStatus());
        EXPECT_EQ("", game.standardError());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RestartAtTheStart,
    ::testing::Values(
        StartRestartCase{"StartBelowTheFallHeightThenU", 5, [](LevelSpec& level) { level.startY = -600; },
                         [](GameHarness& game) { game.holdKey("u"); }, false},
        StartRestartCase{"ThornsAtTheStartWithTwoLivesThenEscape", 2,
                         [](LevelSpec& level) { level.content = artifact("thornbush.3ds", 0, ground + 30, 0, 3, 0); },
                         [](GameHarness& game) { game.holdKey("Escape"); }, true},
        StartRestartCase{"TwoGuardedExitsAndAKeyMissingThenClosingTheWindow", 3,
                         [](LevelSpec& level) {
                             level.content = artifact("magickey.3ds", 900, ground + 30, 900, 4) +
                                             artifact("guardedexit.3ds", 0, ground + 30, 0, 7, 0) +
                                             artifact("guardedexit.3ds", 0, ground + 30, 10, 7, 0);
                         },
                         [](GameHarness& game) { game.closeWindow(); }, false},
        StartRestartCase{"StartBelowTheFallHeightThenF2", 5, [](LevelSpec& level) { level.startY = -600; },
                         [](GameHarness& game) { game.holdKey("F2"); }, true}),
    [](const ::testing::TestParamInfo<StartRestartCase>& tested) { return std::string(tested.param.name); });

// ------------------------------------------------------------ faults

TEST(LevelFault, AnUnknownConsequenceStopsTheGameOnTheFirstTouch) {
    GameHarness game;
    prepare(game);
    LevelSpec level;
    // The message names the value and the artifact's place in data.xml:
    // the second of level 2, after one out of reach.
    level.content = artifact("honeypot.3ds", 0, ground + 25, 1500, 1) + artifact("honeypot.3ds", 0, ground + 25, 0, 8);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(game.waitForExit(15.0));
    EXPECT_EQ(1, game.exitStatus());
    EXPECT_EQ("CRITICAL ERROR : world_play: unknown artifact consequenceType 8 (artifact 2 of level2 in data.xml) \n",
              game.standardError());
    EXPECT_NE(std::string::npos, game.standardOutput().find("Loading finished.\n")) << "the level loads first";
}

// ------------------------------------------------------------ water and night

TEST(Water, GoingUnderPlaysTheWaterSoundAndTintsTheScreen) {
    GameHarness game;
    prepare(game);
    // The camera stays level with the head, behind it.
    game.setConfigValue("activeCameraCollision", "0");
    // A ledge over a pool: its bottom lies 300 units under the water.
    writeWorld(
        game, "pool.3ds",
        {Block{{-1200, ground - 20, -150}, {1200, ground, 1000}}, Block{{-1200, -320, -1600}, {1200, -300, -150}}});
    LevelSpec level;
    level.world = "pool.3ds";
    level.waterSize = 1000;
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    letTheFaderEnd();
    Rect scene{0, 150, windowWidth, 400};
    Image above = game.screenshot("above-water");

    uint64_t mark = game.soundMark();
    game.keyDown("r");
    bool heard = waitForSoundAfter(game, mark, 5.0);
    GameHarness::sleepMs(700);  // on to the pool's bottom, the camera under water too
    game.keyUp("r");
    EXPECT_TRUE(heard) << "the water sound";
    GameHarness::sleepMs(500);
    Image below = game.screenshot("under-water");

    Pixel a = above.meanColour(scene), b = below.meanColour(scene);
    EXPECT_GT(b.b - (b.r + b.g) / 2, a.b - (a.r + a.g) / 2 + 40)
        << "above " << int(a.r) << "," << int(a.g) << "," << int(a.b) << " below " << int(b.r) << "," << int(b.g) << ","
        << int(b.b);
    EXPECT_TRUE(quitsWithStatusZero(game));
}

TEST(Night, TheLightSettingAddsTheLevelsLightsWithTheirGlows) {
    // The same level by day and by night, the camera level with the head;
    // the light stands ahead and to the right (+X is on the screen's left),
    // its glow left of the character, a little above it.
    Image shots[2];
    for (int night : {0, 1}) {
        SCOPED_TRACE(night ? "night" : "day");
        GameHarness game(std::string("Night.Lights-") + (night ? "night" : "day"));
        prepare(game);
        game.setConfigValue("light", std::to_string(night));
        game.setConfigValue("activeCameraCollision", "0");
        LevelSpec level;
        level.content = light(250, ground + 150, -400, 1000);
        writeLevels(game, aroundLevelTwo(level));
        ASSERT_TRUE(startLevel(game, 2));
        ASSERT_TRUE(waitForLevelLoaded(game));
        EXPECT_EQ(night, occurrences(game.standardOutput(),
                                     "  Adding light 1000.000000 at (250.000000,250.000000,-400.000000)...\n"));
        letTheFaderEnd();
        shots[night] = game.screenshot(night ? "night" : "day");
        EXPECT_TRUE(quitsWithStatusZero(game));
    }
    // The glow's warm white core; nothing else left of the character is
    // that bright and that warm, by day or by night.
    auto warmBright = [](const Image& shot) {
        int count = 0;
        for (int y = 150; y < 330; ++y)
            for (int x = 150; x < 370; ++x) {
                Pixel p = shot.at(x, y);
                count += p.r > 200 && p.r > p.b + 30;
            }
        return count;
    };
    EXPECT_GT(warmBright(shots[1]), 50) << "the glow by night";
    EXPECT_EQ(0, warmBright(shots[0])) << "no glow by day";
    Rect sky{0, 100, windowWidth, 100};
    EXPECT_LT(brightness(shots[1].meanColour(sky)) + 150, brightness(shots[0].meanColour(sky))) << "the night sky";
}

// ------------------------------------------------------------ the pause

// A honey ahead to walk to, and a spike ball going round beyond it, always
// in view: what the clock moves.
LevelSpec levelWithAMovingBall() {
    LevelSpec level;
    const std::string y = number(ground + 40);
    level.content = artifact("honeypot.3ds", 0, ground + 25, -250, 1) +
                    "<artifact artifactMeshFile=\"spikeball.3ds\" posX1=\"-250\" posY1=\"" + y +
                    "\" posZ1=\"-550\" posX2=\"250\" posY2=\"" + y + "\" posZ2=\"-550\" posX3=\"0\" posY3=\"" + y +
                    "\" posZ3=\"-700\" destroyIfCollision=\"0\" consequenceType=\"2\" isRotating=\"1\" " +
                    "projectilesType=\"0\" speed=\"0.5\" />\n";
    return level;
}

int differentPixels(const Image& a, const Image& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += !(a.at(x, y) == b.at(x, y));
    return count;
}

// The amber letters of "Paused" on the band across the middle.
const Pixel pauseInk{255, 214, 90};
const Rect pauseBand{0, windowHeight / 2 - 60, windowWidth, 120};
bool pauseShown(const Image& shot) { return shot.countPixelsNear(pauseInk, 40, pauseBand) > 300; }

TEST(Pause, PStopsTheLevelWhereItIsAndPAgainGoesOn) {
    GameHarness game;
    prepare(game, 5);
    writeLevels(game, aroundLevelTwo(levelWithAMovingBall()));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    letTheFaderEnd();

    game.holdKey("p");
    GameHarness::sleepMs(300);
    Image paused = game.screenshot("paused");
    game.keyDown("r");
    GameHarness::sleepMs(1000);
    game.keyUp("r");
    Image later = game.screenshot("paused-a-second-later");
    EXPECT_TRUE(pauseShown(paused)) << "the pause says so";
    EXPECT_EQ(0, differentPixels(paused, later)) << "nothing moves, not even the ball, and R walks nowhere";
    EXPECT_EQ(5, hudOf(game, later).lives) << "the honey ahead is still there";

    game.holdKey("p");
    GameHarness::sleepMs(300);
    Image going = game.screenshot("going-on");
    GameHarness::sleepMs(500);
    EXPECT_FALSE(pauseShown(going));
    EXPECT_GT(differentPixels(going, game.captureWindow()), 300) << "the ball goes round again";
    Image honey = Image::load(game.path("honey_rendered.bmp"));
    EXPECT_TRUE(walkForwardUntil(game, [&] { return iconsInRow(game.captureWindow(), honey, 0) == 6; }))
        << "the player walks again";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

TEST(Pause, LosingTheFocusPausesAndEscapeStillLeavesForTheMenu) {
    GameHarness game;
    prepare(game, 5);
    writeLevels(game, aroundLevelTwo(levelWithAMovingBall()));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    letTheFaderEnd();
    EXPECT_FALSE(pauseShown(game.captureWindow())) << "a window that has the focus plays";

    ASSERT_TRUE(game.takeFocusAway());
    EXPECT_TRUE(GameHarness::waitUntil([&] { return pauseShown(game.captureWindow()); }, 5.0))
        << "another window took the focus";
    Image paused = game.screenshot("focus-lost");
    GameHarness::sleepMs(800);
    EXPECT_EQ(0, differentPixels(paused, game.captureWindow()));

    game.holdKey("Escape");
    ASSERT_TRUE(game.waitForStandardOutput("End clearing scene.\n", 1, 5.0)) << "Escape leaves the paused level";
    GameHarness::sleepMs(500);
    Image menu = game.screenshot("menu");
    GameHarness::sleepMs(500);
    EXPECT_GT(differentPixels(menu, game.captureWindow()), 500) << "the menu's scene turns: the clock runs again";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

// ------------------------------------------------------------ what the game says

// How much redder than the rest the window's left and right edges are.
int edgeRedness(const Image& shot) {
    Rect left{0, 100, 40, windowHeight - 200}, right{windowWidth - 40, 100, 40, windowHeight - 200};
    Rect middle{300, 100, 200, windowHeight - 200};
    Pixel l = shot.meanColour(left), r = shot.meanColour(right), m = shot.meanColour(middle);
    auto redness = [](Pixel p) { return p.r - (p.g + p.b) / 2; };
    return (redness(l) + redness(r)) / 2 - redness(m);
}

TEST(News, ALifeLostFlashesTheWindowsEdgesRed) {
    GameHarness game;
    prepare(game, 5);
    LevelSpec level;
    level.content = artifact("thornbush.3ds", 0, ground, -250, 2, 0);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    letTheFaderEnd();
    int before = edgeRedness(game.screenshot("before"));

    // Shots as fast as they come while walking into the bush: one of them
    // falls within the flash.
    int reddest = before;
    Image flash;
    Image honey = Image::load(game.path("honey_rendered.bmp"));
    EXPECT_TRUE(walkForwardUntil(game, [&] {
        Image shot = game.captureWindow();
        int redness = edgeRedness(shot);
        if (redness > reddest) reddest = redness, flash = shot;
        return iconsInRow(shot, honey, 0) == 4;
    }));
    for (int i = 0; i < 5; ++i) {
        Image shot = game.captureWindow();
        if (edgeRedness(shot) > reddest) reddest = edgeRedness(shot), flash = shot;
    }
    if (!flash.empty()) flash.savePng(game.artifactDir() + "/flash.png");
    EXPECT_GT(reddest, before + 25) << "the edges glow red as the life goes";
    GameHarness::sleepMs(800);
    EXPECT_LT(edgeRedness(game.screenshot("after")), before + 10) << "and only for a moment";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

// The amber headline on its band across the upper part of the window.
const Rect headlineBand{0, windowHeight / 4 - 60, windowWidth, 120};
bool headlineShown(const Image& shot) { return shot.countPixelsNear(pauseInk, 40, headlineBand) > 300; }

struct NewsCase {
    const char* name;
    std::string artifactAhead;
    int lives;
    std::string nextStart;  // the loading line of the start that tells it
};

class NextStart : public ::testing::TestWithParam<NewsCase> {};

TEST_P(NextStart, SaysWhyTheLevelStartedAgainOrWhichWasCompleted) {
    const NewsCase& c = GetParam();
    GameHarness game;
    prepare(game, c.lives);
    LevelSpec level;
    level.content = c.artifactAhead;
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    letTheFaderEnd();
    EXPECT_FALSE(headlineShown(game.captureWindow()));

    game.keyDown("r");
    bool ended = game.waitForStandardOutput(c.nextStart, c.nextStart == loadingLine(2, c.lives) ? 2 : 1, 8.0);
    game.keyUp("r");
    ASSERT_TRUE(ended);
    ASSERT_TRUE(waitForLevelLoaded(game, 2));
    GameHarness::sleepMs(500);
    EXPECT_TRUE(headlineShown(game.screenshot("told"))) << "over the new start, through its fade from white";
    GameHarness::sleepMs(3500);
    EXPECT_FALSE(headlineShown(game.screenshot("later"))) << "for a few seconds";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

INSTANTIATE_TEST_SUITE_P(
    News, NextStart,
    ::testing::Values(NewsCase{"OutOfLives", artifact("spiketrap.3ds", 0, ground, -250, 3, 0), 2, loadingLine(2, 2)},
                      NewsCase{"Completed", artifact("exitdoor.3ds", 0, ground, -300, 5, 0), 5, loadingLine(3, 5)}),
    [](const ::testing::TestParamInfo<NewsCase>& param) { return std::string(param.param.name); });

// ------------------------------------------------------------ moving and looking

TEST(Moving, AWallStopsThePlayer) {
    GameHarness game;
    prepare(game);
    // A honey on the way, a wall, and a honey behind the wall.
    writeWorld(game, "walled.3ds", {floorBlock(), Block{{-1200, ground, -340}, {1200, ground + 300, -300}}});
    LevelSpec level;
    level.world = "walled.3ds";
    level.content =
        artifact("honeypot.3ds", 0, ground + 25, -150, 1) + artifact("honeypot.3ds", 0, ground + 25, -460, 1);
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));

    Image honey = Image::load(game.path("honey_rendered.bmp"));
    EXPECT_TRUE(walkForwardUntil(game, [&] { return iconsInRow(game.captureWindow(), honey, 0) == 6; }));
    game.keyDown("r");
    GameHarness::sleepMs(2000);  // far past the second honey without the wall
    game.keyUp("r");
    GameHarness::sleepMs(200);
    EXPECT_EQ(6, hudOf(game, game.screenshot("at-the-wall")).lives);
    EXPECT_TRUE(quitsWithStatusZero(game));
}

// A wall right behind the start pulls the camera in to the character's
// back: it is drawn see-through, so the view shows the level and not a
// screen of brown fur; walked away from the wall, the camera moves out and
// the character is solid again.
TEST(Moving, ACameraPulledInCloseSeesThroughTheCharacter) {
    GameHarness game;
    prepare(game);
    writeWorld(game, "backed.3ds", {floorBlock(), Block{{-1200, ground, 60}, {1200, ground + 600, 100}}});
    LevelSpec level;
    level.world = "backed.3ds";
    writeLevels(game, aroundLevelTwo(level));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    letTheFaderEnd();

    const Pixel fur{160, 102, 49};
    const Rect view{0, 60, windowWidth, windowHeight - 60};  // below the HUD's honey pots
    int close = game.screenshot("backed-against-a-wall").countPixelsNear(fur, 30, view);
    game.keyDown("r");
    GameHarness::sleepMs(1000);
    game.keyUp("r");
    GameHarness::sleepMs(300);
    int away = game.screenshot("walked-away").countPixelsNear(fur, 30, view);

    EXPECT_LT(close, 3000) << "no screen of fur with the camera at the character's back";
    EXPECT_GT(away, 200) << "the character seen from behind";
    EXPECT_TRUE(quitsWithStatusZero(game));
}

TEST(Moving, TShowsTheFirstPersonViewAndEBringsTheCharacterBack) {
    GameHarness game;
    prepare(game);
    writeLevels(game, aroundLevelTwo(LevelSpec{}));
    ASSERT_TRUE(startLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    letTheFaderEnd();
    // The character's brown fur in the middle of the view: nothing else in
    // this level is brown.
    const Pixel fur{160, 102, 49};
    Rect middle{250, 100, 300, 400};
    int third = game.screenshot("third-person").countPixelsNear(fur, 30, middle);
    game.holdKey("t");
    GameHarness::sleepMs(300);
    int first = game.screenshot("first-person").countPixelsNear(fur, 30, middle);
    game.holdKey("e");
    GameHarness::sleepMs(300);
    int back = game.screenshot("third-person-again").countPixelsNear(fur, 30, middle);

    EXPECT_GT(third, 40) << "the character seen from behind";
    EXPECT_EQ(0, first) << "the view from its eyes";
    EXPECT_GT(back, 40);
    EXPECT_TRUE(quitsWithStatusZero(game));
}
