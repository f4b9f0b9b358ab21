// The pictures software centres show of the game (the metadata's
// screenshots): taken from the real game on its own Xvfb, the title screen
// and the first level as a player first sees them, into build/screenshots/.
// The copies in docs/screenshots/, which the metadata points at, are these
// pictures; the case checks they still have the size the metadata gives.
#include "game_harness.h"
#include "game_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using e2e::GameHarness;
using e2e::Image;

namespace {

std::string textOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(SoftwareCentreScreenshots, AreTheRealGamesTitleAndFirstLevelAtTheSizeTheMetadataGives) {
    const fs::path out = fs::path(AMBERGROVE_BUILD_DIR) / "screenshots";
    fs::create_directories(out);
    GameHarness game;
    e2e::useWindowedSize(game, 800, 600);
    game.setConfigValue("isRelease", "0");
    game.setConfigValue("musicVolume", "0");
    ASSERT_TRUE(e2e::startToTitleScreen(game));
    ASSERT_TRUE(game.waitForStandardOutput("Loading finished.\n", 1, 30.0));
    GameHarness::sleepMs(800);
    Image title = game.screenshot("title");
    ASSERT_TRUE(title.savePng((out / "title.png").string()));

    ASSERT_TRUE(e2e::chooseLevel(game, 1));
    ASSERT_TRUE(game.waitForStandardOutput("Waiting end of intro.\n", 1, 10.0));
    game.holdKey("Return");
    ASSERT_TRUE(e2e::waitForLevelLoaded(game, 1));
    // The level's fader, and the player's landing at its start.
    GameHarness::sleepMs(1500);
    Image level = game.screenshot("level1");
    ASSERT_TRUE(level.savePng((out / "level1.png").string()));
    EXPECT_TRUE(e2e::quitWithU(game));

    std::string metainfo =
        textOf(fs::path(AMBERGROVE_BUILD_DIR) / "packaging" / "io.github.ambergrove.Ambergrove.metainfo.xml");
    std::regex image(
        R"~(<image type="source" width="(\d+)" height="(\d+)">[^<]*/docs/screenshots/([a-z0-9]+\.png)</image>)~");
    int named = 0;
    for (std::sregex_iterator m(metainfo.begin(), metainfo.end(), image), end; m != end; ++m, ++named) {
        std::string name = (*m)[3];
        Image taken = Image::load((out / name).string());
        Image shipped = Image::load((fs::path(AMBERGROVE_SOURCE_DIR) / "docs" / "screenshots" / name).string());
        for (const Image* picture : {&taken, &shipped}) {
            EXPECT_EQ(std::stoi((*m)[1]), picture->width()) << name;
            EXPECT_EQ(std::stoi((*m)[2]), picture->height()) << name;
            EXPECT_FALSE(picture->isBlack()) << name;
        }
    }
    EXPECT_EQ(2, named) << "the metadata names the title and the first level";
}

}  // namespace
