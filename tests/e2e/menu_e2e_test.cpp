// End-to-end behaviour of the main menu with the real game under Xvfb: the
// title screen as drawn, the options screen's resolution change, validate
// and cancel, Q, the level list read from saves.dat, wheel scrolling, the
// switch sound, the night sky and the missing menu files.
#include "game_harness.h"
#include "game_steps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using e2e::GameHarness;
using e2e::Image;
using e2e::LaunchOptions;
using e2e::linesStartingWith;
using e2e::Pixel;
using e2e::pressAndSettle;
using e2e::quitWithU;
using e2e::Rect;
using e2e::SoundCapture;
using e2e::startToTitleScreen;
using e2e::useWindowedSize;

namespace {

const int windowWidth = 800;
const int windowHeight = 600;
const Pixel white{255, 255, 255};
const std::string banner = "-------------\nAmbergrove\n";

// On the level list and the options screen, line n spans y = 10 + 20 n to
// 30 + 20 n (unscrolled) and its text starts at x = 30.
int lineTop(int line) { return 10 + 20 * line; }
int lineMiddle(int line) { return lineTop(line) + 10; }
const int textX = 60;

// Options lines.
const int cancelLine = 0, validateLine = 1, blankOptionsLine = 2, resolutionLine = 3, lightLine = 6;

bool near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The share of a menu image's opaque pixels (all but its white, which the
// game keys out) that the screenshot shows unchanged with the image's
// top-left corner at (left, top). `part` limits the look to part of the image.
double shownFraction(const Image& shot, const Image& picture, int left, int top, Rect part = {}) {
    if (part.width == 0) part = Rect{0, 0, picture.width(), picture.height()};
    int opaque = 0, shown = 0;
    for (int y = part.y; y < part.y + part.height; ++y)
        for (int x = part.x; x < part.x + part.width; ++x) {
            Pixel p = picture.at(x, y);
            if (p == white) continue;
            ++opaque;
            shown += near(shot.at(left + x, top + y), p, 6);
        }
    return opaque ? static_cast<double>(shown) / opaque : 0.0;
}

// Honey pots drawn on a list line whose top is at y: pot j sits at x = 120 + 20 j.
int honeyOnLine(const Image& shot, const Image& honey, int y) {
    int count = 0;
    for (int j = 0; j < 30 && 120 + 20 * j < shot.width(); ++j)
        if (shownFraction(shot, honey, 120 + 20 * j, y) > 0.9) ++count;
    return count;
}

// White text ink on a list line, in the text column.
int inkOnLine(const Image& shot, int line, int fromX = 30, int width = 80) {
    return shot.countPixels(white, Rect{fromX, lineTop(line), width, 20});
}

// config.xml as the game writes it from a store read out of `original`,
// with some int values changed: the file's keys grouped by type, each group
// in file order, doubles with six decimals, CR LF line ends and tabs.
std::string configAsWritten(const std::string& original, const std::map<std::string, std::string>& changes) {
    std::vector<std::pair<std::string, std::string>> groups[3];  // int, double, string
    int group = -1;
    std::istringstream in(original);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        std::string text = line.substr(start);
        if (text.rfind("<int", 0) == 0)
            group = 0;
        else if (text.rfind("<double", 0) == 0)
            group = 1;
        else if (text.rfind("<string", 0) == 0)
            group = 2;
        size_t equals = text.find("=\"");
        if (group < 0 || equals == std::string::npos || text[0] == '<') continue;
        std::string key = text.substr(0, equals);
        std::string value = text.substr(equals + 2, text.rfind('"') - equals - 2);
        if (changes.count(key)) value = changes.at(key);
        if (group == 1) {
            char formatted[64];
            std::snprintf(formatted, sizeof formatted, "%lf", static_cast<double>(std::stof(value)));
            value = formatted;
        }
        groups[group].push_back({key, value});
    }
    std::string out =
        "<?xml version=\"1.0\"?>\r\n\t<config>\r\n\t\t<!-- This is the config file of the application -->\r\n\t\t<int "
        "\r\n";
    for (const auto& [key, value] : groups[0]) out += "\t\t\t" + key + "=\"" + value + "\"\r\n";
    out += "\t\t/>\r\n\t<double\r\n";
    for (const auto& [key, value] : groups[1]) out += "\t\t\t" + key + "=\"" + value + "\"\r\n";
    out += "\t\t/>\r\n\t<string\r\n";
    for (const auto& [key, value] : groups[2]) out += "\t\t\t" + key + "=\"" + value + "\"\r\n";
    out += "\t\t/>\r\n\t</config>\r\n";
    return out;
}

// Removes every image of a skybox, in either of its two forms.
void removeSkybox(GameHarness& game, const std::string& box) {
    for (const char* face : {"all", "top", "bottom", "left", "right", "front", "back"}) {
        std::string file = box + "/" + face + ".jpg";
        if (game.fileExists(file)) game.removeFile(file);
    }
}

}  // namespace

// ------------------------------------------------------------ title screen

TEST(TitleScreen, ShowsTheTitleThePanelItsLinesAndTheCreditOverTheScene) {
    GameHarness game;
    useWindowedSize(game);
    ASSERT_TRUE(startToTitleScreen(game));
    game.moveMouse(windowWidth - 20, windowHeight / 2);  // the pointer away from the images
    GameHarness::sleepMs(200);
    Image shot = game.screenshot("title-screen");
    ASSERT_EQ(windowWidth, shot.width());

    Image title = Image::load(game.path("title.bmp"));
    Image textBack = Image::load(game.path("textback.bmp"));
    ASSERT_FALSE(title.empty());
    ASSERT_FALSE(textBack.empty());

    // The title, centred 20 pixels from the top, its white keyed out.
    int titleLeft = windowWidth / 2 - title.width() / 2;
    EXPECT_GT(shownFraction(shot, title, titleLeft, 20), 0.97);
    int whiteShown = 0, whiteInTitle = 0;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            if (title.at(x, y) == white) {
                ++whiteInTitle;
                whiteShown += shot.at(titleLeft + x, 20 + y) == white;
            }
    EXPECT_LT(whiteShown, whiteInTitle / 2 + 1) << "the title's white must let the scene through";

    // The panel, centred, its bottom 10 pixels above the window's; its rows
    // above the first line are compared (the lines are drawn over the rest).
    int panelLeft = windowWidth / 2 - textBack.width() / 2;
    int panelTop = windowHeight - textBack.height() + 30;
    EXPECT_GT(shownFraction(shot, textBack, panelLeft, panelTop - 40, Rect{0, 0, textBack.width(), 45}), 0.97);

    // Play, Options and Quit in white from 50 pixels into the panel.
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(shot.countPixels(white, Rect{panelLeft + 50, panelTop + 10 + 20 * line, 80, 20}), 10) << line;

    // The credit line in the bottom-right corner.
    EXPECT_GT(shot.countPixelsNear(Pixel{255, 226, 150}, 12, Rect{windowWidth - 220, windowHeight - 24, 220, 24}), 20);

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

TEST(TitleScreen, QEndsTheRunWithStatusZeroAfterTheSoundsWereLoaded) {
    GameHarness game;
    useWindowedSize(game);
    ASSERT_TRUE(startToTitleScreen(game));
    game.holdKey("q");
    ASSERT_TRUE(game.waitForExit(5.0)) << "Q did not end the program";
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());

    std::vector<std::string> lines = linesStartingWith(game.standardOutput(), "Loaded sound: ");
    const char* files[] = {"jump", "walk", "water", "alarm", "pop", "switch"};
    ASSERT_EQ(6u, lines.size()) << game.standardOutput();
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(0u, lines[i].find(std::string("Loaded sound: sounds/") + files[i] + ".wav;")) << lines[i];
}

// Four wheel steps down on the title screen leave Play, Options and Quit on
// their panel, so Quit still answers where it is drawn.
TEST(TitleScreen, TheWheelLeavesTheLinesOnTheirPanel) {
    GameHarness game;
    useWindowedSize(game);
    ASSERT_TRUE(startToTitleScreen(game));
    Image textBack = Image::load(game.path("textback.bmp"));
    ASSERT_FALSE(textBack.empty());
    int panelLeft = windowWidth / 2 - textBack.width() / 2;
    int panelTop = windowHeight - textBack.height() + 30;

    game.moveMouse(windowWidth - 20, windowHeight / 2);  // off the lines, so none is grey
    game.wheel(-4);
    GameHarness::sleepMs(300);
    Image shot = game.screenshot("title-after-wheel");
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(shot.countPixels(white, Rect{panelLeft + 50, panelTop + 10 + 20 * line, 80, 20}), 10) << line;

    game.click(panelLeft + 60, panelTop + 10 + 20 * 2 + 10);
    ASSERT_TRUE(game.waitForExit(5.0)) << "Quit no longer answers where it was drawn";
    EXPECT_EQ(0, game.exitStatus());
}

// ------------------------------------------------------------ options

TEST(Options, ResolutionThenValidateRewritesConfigAndRestartsInTheNewSize) {
    GameHarness game;
    useWindowedSize(game);
    const std::string original = game.readFile("config.xml");
    ASSERT_TRUE(startToTitleScreen(game));

    pressAndSettle(game, "o");
    game.screenshot("options-800x600");
    game.click(textX, lineMiddle(resolutionLine));
    GameHarness::sleepMs(200);
    game.screenshot("options-1024x768-unsaved");
    EXPECT_EQ(original, game.readFile("config.xml")) << "nothing is written before Validate";

    game.click(textX, lineMiddle(validateLine));
    ASSERT_TRUE(game.waitForStandardOutput("Writing settings in file config.xml\n", 1, 10.0));
    game.waitForWindowGone(5.0);
    ASSERT_TRUE(game.waitForWindow()) << "no window after the restart";
    ASSERT_TRUE(game.waitForDrawnScreen());
    Rect window = game.windowRect();
    EXPECT_EQ(1024, window.width);
    EXPECT_EQ(768, window.height);
    game.screenshot("title-after-restart-1024x768");

    EXPECT_EQ(configAsWritten(original, {{"windowSizeX", "1024"}, {"windowSizeY", "768"}}),
              game.readFile("config.xml"));
    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
}

class OptionsCancel : public ::testing::TestWithParam<bool> {};  // true: the C key, false: the cancel line

TEST_P(OptionsCancel, ThrowsTheChangesAwaySoValidateWritesTheFileUnchanged) {
    GameHarness game;
    useWindowedSize(game);
    const std::string original = game.readFile("config.xml");
    ASSERT_TRUE(startToTitleScreen(game));

    pressAndSettle(game, "o");
    game.click(textX, lineMiddle(resolutionLine));
    game.click(textX, lineMiddle(lightLine));
    if (GetParam())
        pressAndSettle(game, "c");
    else
        game.click(textX, lineMiddle(cancelLine));
    GameHarness::sleepMs(200);
    EXPECT_EQ(original, game.readFile("config.xml"));

    // Back on the title screen.
    Image title = Image::load(game.path("title.bmp"));
    EXPECT_GT(shownFraction(game.screenshot("after-cancel"), title, windowWidth / 2 - title.width() / 2, 20), 0.9);

    pressAndSettle(game, "o");
    game.click(textX, lineMiddle(validateLine));
    ASSERT_TRUE(game.waitForStandardOutput("Writing settings in file config.xml\n", 1, 10.0));
    game.waitForWindowGone(5.0);
    ASSERT_TRUE(game.waitForWindow());
    EXPECT_EQ(windowWidth, game.windowRect().width);
    EXPECT_EQ(configAsWritten(original, {}), game.readFile("config.xml"));
    ASSERT_TRUE(quitWithU(game));
}

INSTANTIATE_TEST_SUITE_P(ByKeyOrLine, OptionsCancel, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& tested) {
                             return tested.param ? "CKey" : "CancelLine";
                         });

// ------------------------------------------------------------ level list

TEST(LevelList, ShowsOneLinePerSavedLevelWithOneHoneyPotPerLife) {
    GameHarness game;
    useWindowedSize(game);
    const std::vector<int32_t> lives = {3, 1, 5, 2};
    game.writeFile("saves.dat", GameHarness::int32Bytes(lives));
    ASSERT_TRUE(startToTitleScreen(game));
    pressAndSettle(game, "Return");
    game.moveMouse(windowWidth - 20, windowHeight / 2);
    GameHarness::sleepMs(200);
    Image shot = game.screenshot("level-list");
    Image honey = Image::load(game.path("honeysmall.bmp"));
    ASSERT_FALSE(honey.empty());

    EXPECT_GT(inkOnLine(shot, 0), 10) << "the back line";
    EXPECT_EQ(0, inkOnLine(shot, 0, 110, 300)) << "a short list needs no scroll hint";
    EXPECT_EQ(0, inkOnLine(shot, 1)) << "line 1 is blank";
    for (size_t k = 0; k < lives.size(); ++k) {
        SCOPED_TRACE("level " + std::to_string(k + 1));
        int line = static_cast<int>(k) + 2;
        EXPECT_GT(inkOnLine(shot, line), 10);
        EXPECT_EQ(lives[k], honeyOnLine(shot, honey, lineTop(line)));
    }
    EXPECT_EQ(0, inkOnLine(shot, 6)) << "no line after the last level";
    EXPECT_EQ(0, honeyOnLine(shot, honey, lineTop(6)));

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(GameHarness::int32Bytes(lives), game.readFile("saves.dat"));
}

TEST(LevelList, WheelScrollsALongListAndStopsAtBothEnds) {
    GameHarness game;
    useWindowedSize(game);
    std::vector<int32_t> lives;
    for (int k = 0; k < 25; ++k) lives.push_back(k % 5 + 1);
    lives[0] = 3;  // start-up raises level 1 to 3 lives anyway
    game.writeFile("saves.dat", GameHarness::int32Bytes(lives));
    ASSERT_TRUE(startToTitleScreen(game));
    pressAndSettle(game, "Return");
    game.moveMouse(windowWidth - 20, windowHeight / 2);
    Image honey = Image::load(game.path("honeysmall.bmp"));

    Image top = game.screenshot("long-list-top");
    EXPECT_GT(inkOnLine(top, 0, 110, 300), 10) << "a long list shows the scroll hint on the back line";
    EXPECT_EQ(3, honeyOnLine(top, honey, lineTop(2)));

    // 24 steps reach the last level; the six more are kept by the game but
    // move nothing.
    game.wheel(-30);
    GameHarness::sleepMs(300);
    Image bottom = game.screenshot("long-list-bottom");
    EXPECT_EQ(lives[22], honeyOnLine(bottom, honey, lineTop(0))) << "level 23 first";
    EXPECT_EQ(lives[23], honeyOnLine(bottom, honey, lineTop(1)));
    EXPECT_EQ(lives[24], honeyOnLine(bottom, honey, lineTop(2))) << "level 25 third";
    EXPECT_EQ(0, inkOnLine(bottom, 3)) << "nothing below the last level";

    // The kept steps are used up first; then 24 steps bring back the top.
    game.wheel(30);
    GameHarness::sleepMs(300);
    Image back = game.screenshot("long-list-top-again");
    EXPECT_GT(inkOnLine(back, 0), 10) << "the back line is on top again";
    EXPECT_EQ(0, inkOnLine(back, 1));
    EXPECT_EQ(lives[0], honeyOnLine(back, honey, lineTop(2)));
    EXPECT_EQ(lives[1], honeyOnLine(back, honey, lineTop(3)));

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

// ------------------------------------------------------------ sound

TEST(MenuSound, TheSwitchSoundFollowsAnActiveLineButNotTheBlankOne) {
    GameHarness game;
    useWindowedSize(game);
    game.setConfigValue("musicVolume", "0");  // only the effects are listened to
    ASSERT_TRUE(startToTitleScreen(game));
    pressAndSettle(game, "o");  // keys are silent

    uint64_t beforeBlank = game.soundMark();
    game.click(textX, lineMiddle(blankOptionsLine));
    GameHarness::sleepMs(800);
    SoundCapture afterBlank = game.capturedSound();
    ASSERT_TRUE(afterBlank.valid()) << "no sound was captured at " << game.soundPath();
    EXPECT_FALSE(afterBlank.hasSound()) << "sound from the keys or the blank line (peak " << afterBlank.peak() << ")";

    uint64_t beforeCancel = game.soundMark();
    EXPECT_GE(beforeCancel, beforeBlank);
    game.click(textX, lineMiddle(cancelLine));
    GameHarness::sleepMs(800);
    EXPECT_TRUE(game.capturedSound().hasSoundAfter(beforeCancel)) << "no click sound after the cancel line";

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

// ------------------------------------------------------------ the sky

TEST(MenuSky, LightOneTakesTheNightSkyAndZeroTheDaySky) {
    // Each look runs with the other look's sky removed, so a wrong folder
    // stops the game; the night's corners are darker than the day's.
    Pixel corners[2];
    for (int light : {0, 1}) {
        SCOPED_TRACE("light " + std::to_string(light));
        GameHarness game;
        useWindowedSize(game);
        game.setConfigValue("light", std::to_string(light));
        removeSkybox(game, light ? "skybox/day/sunny" : "skybox/night/sunny");
        ASSERT_TRUE(startToTitleScreen(game));
        game.moveMouse(windowWidth / 2, windowHeight / 2);
        GameHarness::sleepMs(200);
        Image shot = game.screenshot(light ? "title-night" : "title-day");
        Pixel left = shot.meanColour(Rect{0, 0, 100, 100});
        Pixel right = shot.meanColour(Rect{windowWidth - 100, 0, 100, 100});
        corners[light] =
            Pixel{static_cast<uint8_t>((left.r + right.r) / 2), static_cast<uint8_t>((left.g + right.g) / 2),
                  static_cast<uint8_t>((left.b + right.b) / 2)};
        ASSERT_TRUE(quitWithU(game));
        EXPECT_EQ(0, game.exitStatus());
        EXPECT_EQ("", game.standardError());
    }
    int day = corners[0].r + corners[0].g + corners[0].b;
    int night = corners[1].r + corners[1].g + corners[1].b;
    EXPECT_LT(night + 90, day) << "night corners " << night << ", day corners " << day;

    GameHarness game;
    game.setConfigValue("light", "1");
    removeSkybox(game, "skybox/night/sunny");
    ASSERT_TRUE(game.runToExit());
    EXPECT_EQ(1, game.exitStatus());
    EXPECT_EQ("CRITICAL ERROR : Can't find this file : skybox/night/sunny/back.jpg\n", game.standardError());
}

// ------------------------------------------------------------ missing files

TEST(MenuFiles, AMissingMenuFileStopsTheStartWithItsName) {
    for (const char* file :
         {"title.bmp", "textback.bmp", "textback2.bmp", "honeysmall.bmp", "mouse.bmp", "mainmenu.3ds"}) {
        SCOPED_TRACE(file);
        GameHarness game;
        game.removeFile(file);
        ASSERT_TRUE(game.runToExit());
        EXPECT_EQ(1, game.exitStatus());
        EXPECT_EQ(std::string("CRITICAL ERROR : Can't find this file : ") + file + "\n", game.standardError());
        EXPECT_EQ(0u, game.standardOutput().find(banner)) << game.standardOutput();
    }
}
