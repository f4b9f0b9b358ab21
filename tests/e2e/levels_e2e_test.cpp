// End-to-end look at the shipped levels with the real game under Xvfb: at
// the start of every level, by day and by night, the player stands in the
// middle of the view with nothing in front of it. Each level is started
// from the menu twice, once with the bear and once with the book that can
// stand in for it (the options' failsafe player): where the player stands,
// the two pictures must differ, which they cannot when a tree, a wall or an
// artifact hides that place from the camera.
#include "game_harness.h"
#include "game_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using e2e::GameHarness;
using e2e::Image;
using e2e::Pixel;
using e2e::Rect;

namespace {

const int levels = 8;

// Where the player stands at a level's start: the camera looks at its feet
// from behind and above, so it fills this box above the middle of the view.
const Rect playerBox{370, 215, 60, 90};

// The start screen of every level, in order, with the given light and
// player mesh set.
std::vector<Image> startScreens(const std::string& light, const std::string& playerMode) {
    GameHarness game("LevelStarts.Light" + light + "-Player" + playerMode);
    e2e::useWindowedSize(game, 800, 600);
    game.setConfigValue("isRelease", "0");
    game.setConfigValue("musicVolume", "0");
    game.setConfigValue("light", light);
    game.setConfigValue("meshPlayerMode", playerMode);
    game.writeFile("saves.dat", GameHarness::int32Bytes(std::vector<int32_t>(levels, 3)));
    std::vector<Image> shots;
    EXPECT_TRUE(e2e::startToTitleScreen(game));
    // Each menu visit ends its loading with the same line as a level does:
    // menu, level 1, menu, level 2, ... The list takes clicks once the menu
    // is up.
    EXPECT_TRUE(game.waitForStandardOutput("Loading finished.\n", 1, 30.0));
    GameHarness::sleepMs(800);
    for (int level = 1; level <= levels; ++level) {
        if (!e2e::chooseLevel(game, level)) {
            ADD_FAILURE() << "level " << level << " did not start";
            break;
        }
        if (level == 1) {
            EXPECT_TRUE(game.waitForStandardOutput("Waiting end of intro.\n", 1, 10.0));
            game.holdKey("Return");
        }
        EXPECT_TRUE(e2e::waitForLevelLoaded(game, level));
        // The level's fader, and the player's landing at its start.
        GameHarness::sleepMs(1500);
        shots.push_back(game.screenshot("level" + std::to_string(level)));
        e2e::pressAndSettle(game, "Escape", 300);
        EXPECT_TRUE(game.waitForStandardOutput("Loading main menu ...\n", level + 1, 30.0));
        EXPECT_TRUE(game.waitForStandardOutput("Loading finished.\n", 2 * level + 1, 30.0));
        GameHarness::sleepMs(800);
    }
    EXPECT_TRUE(e2e::quitWithU(game));
    return shots;
}

// The mean difference of the two pictures' channels over a region.
double difference(const Image& a, const Image& b, Rect region) {
    double sum = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            Pixel p = a.at(x, y), q = b.at(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * region.width * region.height);
}

class LevelStarts : public testing::TestWithParam<const char*> {};

TEST_P(LevelStarts, ShowThePlayerInTheMiddleOfTheView) {
    const std::string light = GetParam();
    std::vector<Image> bear = startScreens(light, "0");
    std::vector<Image> book = startScreens(light, "2");
    ASSERT_EQ(static_cast<size_t>(levels), bear.size());
    ASSERT_EQ(static_cast<size_t>(levels), book.size());
    for (int i = 0; i < levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        // Beside the player only what moves by itself (water, artifacts on
        // their curves) differs between the two runs; by night everything is
        // darker, the player too.
        Rect left = playerBox, right = playerBox;
        left.x -= 100;
        right.x += 100;
        double beside = std::max(difference(bear[i], book[i], left), difference(bear[i], book[i], right));
        EXPECT_FALSE(bear[i].isBlack(playerBox));
        EXPECT_GT(difference(bear[i], book[i], playerBox), 4.0 + 2.0 * beside) << "the player is hidden, or not drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, LevelStarts, testing::Values("0", "1"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param[0] == '0' ? "Day" : "Night");
                         });

}  // namespace
