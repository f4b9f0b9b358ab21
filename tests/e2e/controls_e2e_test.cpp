// End-to-end: the controls screen with the real game under Xvfb. From the
// options to the controls with real clicks, the W A S D layout, a key moved
// to another action, a key that is taken refused with a message, Validate
// writing config.xml, and in a level the moved key walking the player (to a
// honey pot ahead, counted on the HUD) where the classic key no longer does.
#include "game_harness.h"
#include "game_steps.h"

#include "mesh3ds.h"
#include "meshbuild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using e2e::GameHarness;
using e2e::Image;
using e2e::Pixel;
using e2e::pressAndSettle;
using e2e::quitWithU;
using e2e::Rect;
using e2e::startToTitleScreen;
using e2e::useWindowedSize;
using e2e::waitForLevelLoaded;

namespace mk = contentgen::meshkit;

namespace {

const int textX = 100;
// Line n of the options and of the controls spans y = 10 + 20 n to 30 + 20 n.
int lineMiddle(int line) { return 20 + 20 * line; }
const int optionsValidateLine = 1;
const int optionsControlsLine = 11;
const int controlsBackLine = 0;
const int controlsMessageLine = 1;
const int controlsLayoutLine = 2;
const int controlsForwardLine = 3;

// The refusal's warm red, nothing else on the screen has it.
const Pixel refusal{255, 140, 110};
const Rect messageArea{30, 10 + 20 * controlsMessageLine, 740, 20};

const float ground = 100.0f;

// A wide floor and one honey pot ahead of the start (the player faces -Z):
// reached after about a second of walking.
void writeHoneyAhead(GameHarness& game) {
    mk::MeshBuilder builder;
    int grass = builder.material("grass", "lvl_grass.bmp");
    mk::Skin skin;
    skin.top = skin.bottom = skin.side = skin.sideShade = mk::Paint::planar(grass, 200);
    builder.box({-1200, ground - 20, -1600}, {1200, ground, 1000}, skin);
    mk::write3ds(builder.toScene("world"), game.path("arena.3ds"));
    auto level = [](int n, const std::string& content) {
        std::string name = "level" + std::to_string(n);
        return "<" + name + " meshFile=\"arena.3ds\" skybox=\"sunny\" textBook=\"Walk!\" playerInitialY=\"120\"" +
               " waterSize=\"0\">\n" + content + "</" + name + ">\n";
    };
    std::string honey;
    for (int point = 1; point <= 3; ++point) {
        std::string n = std::to_string(point);
        honey += " posX" + n + "=\"0\" posY" + n + "=\"125\" posZ" + n + "=\"-450\"";
    }
    honey = "<artifact artifactMeshFile=\"honeypot.3ds\"" + honey +
            " destroyIfCollision=\"1\" consequenceType=\"1\" isRotating=\"0\" projectilesType=\"0\" />\n";
    game.writeFile("data.xml", "<?xml version=\"1.0\"?>\n<levels>\n" + level(1, "") + level(2, honey) + "</levels>\n");
    game.writeFile("saves.dat", GameHarness::int32Bytes({3, 5}));
}

bool near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Honey icons side by side from the HUD's top-left corner.
int livesShown(GameHarness& game) {
    Image honey = Image::load(game.path("honey_rendered.bmp"));
    Image shot = game.captureWindow();
    int count = 0;
    for (;; ++count) {
        int opaque = 0, shown = 0;
        for (int y = 0; y < honey.height(); ++y)
            for (int x = 0; x < honey.width(); ++x) {
                Pixel p = honey.at(x, y);
                if (p == Pixel{255, 255, 255}) continue;
                ++opaque;
                shown += near(shot.at(honey.width() * count + x, y), p, 8);
            }
        if (opaque == 0 || shown <= opaque * 9 / 10 || honey.width() * (count + 1) > shot.width()) break;
    }
    return count;
}

void prepare(GameHarness& game) {
    useWindowedSize(game);
    game.setConfigValue("isRelease", "0");
    game.setConfigValue("musicVolume", "0");
    writeHoneyAhead(game);
}

}  // namespace

TEST(Controls, WASDThenAMovedKeyAreValidatedIntoConfigAndWalkInPlay) {
    GameHarness game;
    prepare(game);
    EXPECT_EQ("0", game.configValue("controlLayout")) << "the game ships the classic layout";
    ASSERT_TRUE(startToTitleScreen(game));

    pressAndSettle(game, "o");
    game.screenshot("options");
    game.click(textX, lineMiddle(optionsControlsLine));
    GameHarness::sleepMs(200);
    game.screenshot("controls-classic");

    game.click(textX, lineMiddle(controlsLayoutLine));
    GameHarness::sleepMs(200);
    game.screenshot("controls-wasd");

    // S walks back in the W A S D layout: refused, and the line waits on.
    game.click(textX, lineMiddle(controlsForwardLine));
    GameHarness::sleepMs(200);
    EXPECT_EQ(0, game.captureWindow().countPixelsNear(refusal, 20, messageArea));
    pressAndSettle(game, "s");
    Image refused = game.screenshot("controls-s-refused");
    EXPECT_GT(refused.countPixelsNear(refusal, 20, messageArea), 30) << "the refusal is on the message line";
    pressAndSettle(game, "k");
    Image bound = game.screenshot("controls-forward-on-k");
    EXPECT_EQ(0, bound.countPixelsNear(refusal, 20, messageArea)) << "a free key clears the message";

    const std::string before = game.readFile("config.xml");
    game.click(textX, lineMiddle(controlsBackLine));
    GameHarness::sleepMs(200);
    EXPECT_EQ(before, game.readFile("config.xml")) << "nothing is written before Validate";
    game.click(textX, lineMiddle(optionsValidateLine));
    ASSERT_TRUE(game.waitForStandardOutput("Writing settings in file config.xml\n", 1, 10.0));
    game.waitForWindowGone(5.0);
    ASSERT_TRUE(game.waitForWindow()) << "no window after the restart";
    ASSERT_TRUE(game.waitForDrawnScreen());

    const std::pair<const char*, const char*> written[] = {
        {"controlLayout", "1"},   {"keyForward", "75"}, {"keyBack", "83"},     {"keyStrafeLeft", "65"},
        {"keyStrafeRight", "68"}, {"keyJump", "32"},    {"mouseTurning", "1"}, {"mouseSensitivity", "4"},
        {"invertLook", "0"},      {"padJump", "0"},
    };
    for (const auto& [key, value] : written) EXPECT_EQ(value, game.configValue(key)) << key;

    ASSERT_TRUE(e2e::chooseLevel(game, 2));
    ASSERT_TRUE(waitForLevelLoaded(game));
    GameHarness::sleepMs(1200);  // the level's fade-in
    EXPECT_EQ(5, livesShown(game));
    game.keyDown("r");
    GameHarness::sleepMs(1500);
    game.keyUp("r");
    EXPECT_EQ(5, livesShown(game)) << "R walks no more";
    game.keyDown("k");
    bool reached = GameHarness::waitUntil([&] { return livesShown(game) == 6; }, 6.0, 50);
    game.keyUp("k");
    game.screenshot("walked-with-k");
    EXPECT_TRUE(reached) << "K walks to the honey";

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
}

TEST(Controls, TheScreenSpeaksFrenchAndEscapeLeavesAWaitingLineAsItWas) {
    GameHarness game;
    prepare(game);
    game.setConfigValue("language", "1");
    const std::string original = game.readFile("config.xml");
    ASSERT_TRUE(startToTitleScreen(game));

    pressAndSettle(game, "o");
    game.click(textX, lineMiddle(optionsControlsLine));
    GameHarness::sleepMs(200);
    Image french = game.screenshot("controls-french");
    EXPECT_GT(french.countPixelsNear(Pixel{255, 255, 255}, 10, Rect{30, 50, 600, 500}), 1000) << "the lines are drawn";

    game.click(textX, lineMiddle(controlsForwardLine));
    GameHarness::sleepMs(200);
    game.screenshot("controls-french-waiting");
    pressAndSettle(game, "Escape");
    pressAndSettle(game, "d");  // steps left: refused, were the line still waiting
    Image after = game.screenshot("controls-french-after-escape");
    EXPECT_EQ(0, after.countPixelsNear(refusal, 20, messageArea));
    EXPECT_EQ(original, game.readFile("config.xml"));
    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}
