// The build's data step (tools/contentgen/gamedata.cmake, run by the build
// whenever the content or the generator changed): it refreshes the game's
// data folder with newly generated content, but that folder is also where
// the player's game keeps its progress and settings.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs the data step as the build does; true when it succeeded.
bool runDataStep(const std::string& root) {
    std::string command = std::string("\"") + CMAKE_BINARY + "\" -DCONTENTGEN=\"" + CONTENTGEN_BINARY +
                          "\" -DCONTENT_DIR=\"" + root + "/content\" -DGENERATED_DIR=\"" + root +
                          "/generated\" -DDATA_DIR=\"" + root + "/data\" -P \"" + GAMEDATA_SCRIPT + "\" >/dev/null";
    return std::system(command.c_str()) == 0;
}

TEST(GameData, ARebuildKeepsTheProgressAndTheSettingsAndRefreshesTheContent) {
    TemporaryWorkingFolder folder;
    const std::string root = folder.path();
    fs::copy(CONTENT_SOURCE_DIR, root + "/content", fs::copy_options::recursive);
    const std::string shippedConfig = readFile(root + "/content/config.xml");

    // The first build: a complete data folder with the shipped settings.
    ASSERT_TRUE(runDataStep(root));
    EXPECT_EQ(readFile(root + "/data/config.xml"), shippedConfig);
    EXPECT_TRUE(fileExists(root + "/data/fontcourier.bmp"));
    EXPECT_FALSE(fileExists(root + "/data/saves.dat"));

    // The player plays and changes a setting; then the content changes.
    const std::string progress = std::string("\x03\0\0\0\x05\0\0\0", 8);
    const std::string playersConfig = shippedConfig + "<!-- the player's own -->\r\n";
    writeFile(root + "/data/saves.dat", progress);
    writeFile(root + "/data/config.xml", playersConfig);
    const std::string newLevels = readFile(root + "/content/data.xml") + "<!-- a new level -->\n";
    writeFile(root + "/content/data.xml", newLevels);
    fs::remove(root + "/data/fontcourier.bmp");

    ASSERT_TRUE(runDataStep(root));
    EXPECT_EQ(readFile(root + "/data/saves.dat"), progress);
    EXPECT_EQ(readFile(root + "/data/config.xml"), playersConfig);
    EXPECT_EQ(readFile(root + "/data/data.xml"), newLevels);
    EXPECT_TRUE(fileExists(root + "/data/fontcourier.bmp"));
    // What the tests read stays as generated.
    EXPECT_EQ(readFile(root + "/generated/config.xml"), shippedConfig);
    EXPECT_FALSE(fileExists(root + "/generated/saves.dat"));

    // Without a config.xml the next build brings the shipped one back.
    fs::remove(root + "/data/config.xml");
    ASSERT_TRUE(runDataStep(root));
    EXPECT_EQ(readFile(root + "/data/config.xml"), shippedConfig);
    EXPECT_EQ(readFile(root + "/data/saves.dat"), progress);
}

}  // namespace
