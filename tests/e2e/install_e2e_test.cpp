// The game as a player installs and keeps it: installed into a prefix and
// started from another folder (content from the prefix, settings and saves
// in the player's own folder), the Debian package, the way back from video
// settings that open no window, and F12 screenshots.
#include "game_harness.h"
#include "game_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using e2e::GameHarness;
using e2e::Image;
using e2e::LaunchOptions;
using e2e::quitWithU;
using e2e::Rect;
using e2e::runTool;
using e2e::startToTitleScreen;
using e2e::useWindowedSize;

namespace {

// Options lines: line n spans y = 10 + 20 n to 30 + 20 n, text from x = 30.
int lineMiddle(int line) { return 20 + 20 * line; }
const int textX = 60;
const int validateLine = 1, driverLine = 8;

// A folder of this test's own beside the harness's data folder (removed with it).
std::string besideData(const GameHarness& game, const std::string& name) {
    fs::path folder = fs::path(game.dataDir()).parent_path() / name;
    fs::create_directories(folder);
    return folder.string();
}

bool install(const std::string& prefix, std::string* output) {
    return runTool({CMAKE_BINARY, "--install", AMBERGROVE_BUILD_DIR, "--prefix", prefix}, e2e::environmentWith({}),
                   120.0, output);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The title picture; the title screen's panel, which stands still (and
// hides the scene) while the scene behind everything else turns.
const Rect titleArea{200, 20, 400, 120};
const Rect panelArea{290, 455, 210, 70};

// Mean difference per channel between two pictures over a region.
double meanDifference(const Image& a, const Image& b, Rect region) {
    double total = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            e2e::Pixel p = a.at(x, y), q = b.at(x, y);
            total += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return total / (3.0 * region.width * region.height);
}

TEST(InstalledGame, StartsFromAnyFolderWithThePlayersFilesInTheirOwnFolder) {
    GameHarness game;
    std::string prefix = besideData(game, "prefix");
    std::string log;
    ASSERT_TRUE(install(prefix, &log)) << log;
    for (const char* file :
         {"games/ambergrove", "share/games/ambergrove/data.xml", "share/games/ambergrove/config.xml",
          "share/applications/io.github.ambergrove.Ambergrove.desktop",
          "share/metainfo/io.github.ambergrove.Ambergrove.metainfo.xml",
          "share/icons/hicolor/48x48/apps/ambergrove.png", "share/icons/hicolor/256x256/apps/ambergrove.png",
          "share/man/man6/ambergrove.6.gz", "share/doc/ambergrove/copyright", "share/doc/ambergrove/changelog.gz"})
        EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
    EXPECT_FALSE(fs::exists(prefix + "/share/games/ambergrove/icons")) << "the icons go to the icon theme only";

    // Started by a path relative to a folder with nothing of the game's in it.
    std::string elsewhere = besideData(game, "elsewhere");
    std::string dataHome = besideData(game, "xdg");
    LaunchOptions options;
    options.program = "../prefix/games/ambergrove";
    options.workingDirectory = elsewhere;
    options.extraEnvironment = {{"XDG_DATA_HOME", dataHome}, {"HOME", besideData(game, "home")}};
    ASSERT_TRUE(startToTitleScreen(game, options));
    Image title = game.screenshot("installed-title");
    EXPECT_GT(title.distinctColours(titleArea), 50) << "the title picture shows";

    std::string player = dataHome + "/ambergrove";
    EXPECT_EQ(fileText(prefix + "/share/games/ambergrove/config.xml"), fileText(player + "/config.xml"))
        << "seeded with the shipped settings";
    EXPECT_EQ(GameHarness::int32Bytes({3}), fileText(player + "/saves.dat"));
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing lands in the folder it was started from";
    EXPECT_FALSE(fs::exists(prefix + "/share/games/ambergrove/saves.dat"));

    // A new resolution through the options: the restart finds the program
    // (started by a relative path, now in another working directory) and
    // the settings land in the player's folder.
    game.holdKey("o");
    GameHarness::sleepMs(300);
    game.click(textX, lineMiddle(3));
    GameHarness::sleepMs(200);
    game.click(textX, lineMiddle(validateLine));
    game.waitForWindowGone(10.0);
    ASSERT_TRUE(game.waitForWindow()) << "no window after the restart\n" << game.standardError();
    ASSERT_TRUE(game.waitForDrawnScreen());
    EXPECT_EQ(1024, game.windowRect().width);
    EXPECT_NE(std::string::npos, fileText(player + "/config.xml").find("windowSizeX=\"1024\""));
    EXPECT_EQ(fileText(game.path("config.xml")).find("1024"), std::string::npos);
    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    EXPECT_NE(std::string::npos, game.standardOutput().find("Settings and saves in " + player + "\n"));
}

TEST(DebianPackage, BuildsAndHoldsTheProgramItsDataTheDesktopEntryAndIconsAndLintianPassesIt) {
    GameHarness game;
    std::string out = besideData(game, "package");
    std::string log;
    ASSERT_TRUE(runTool(
        {CPACK_BINARY, "-G", "DEB", "--config", std::string(AMBERGROVE_BUILD_DIR) + "/CPackConfig.cmake", "-B", out},
        e2e::environmentWith({}), 500.0, &log))
        << log;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << log;

    std::string listing;
    ASSERT_TRUE(runTool({"dpkg-deb", "--contents", deb}, e2e::environmentWith({}), 30.0, &listing));
    std::ofstream(game.artifactDir() + "/package-contents.txt") << listing;
    for (const char* file :
         {"./usr/games/ambergrove", "./usr/share/games/ambergrove/data.xml", "./usr/share/games/ambergrove/config.xml",
          "./usr/share/games/ambergrove/fontcourier.bmp", "./usr/share/games/ambergrove/music/menu.wav",
          "./usr/share/applications/io.github.ambergrove.Ambergrove.desktop",
          "./usr/share/metainfo/io.github.ambergrove.Ambergrove.metainfo.xml",
          "./usr/share/icons/hicolor/128x128/apps/ambergrove.png", "./usr/share/man/man6/ambergrove.6.gz",
          "./usr/share/doc/ambergrove/copyright", "./usr/share/doc/ambergrove/changelog.gz"})
        EXPECT_NE(std::string::npos, listing.find(std::string(file) + "\n")) << file;
    for (const char* absent : {"saves.dat", ".complete", "share/games/ambergrove/icons", "usr/bin/"})
        EXPECT_EQ(std::string::npos, listing.find(absent)) << absent;

    std::string fields;
    ASSERT_TRUE(runTool({"dpkg-deb", "--field", deb, "Package", "Version", "Depends"}, e2e::environmentWith({}), 30.0,
                        &fields));
    EXPECT_NE(std::string::npos, fields.find("Package: ambergrove")) << fields;
    EXPECT_NE(std::string::npos, fields.find(std::string("\nVersion: ") + AMBERGROVE_VERSION + "\n")) << fields;
    EXPECT_NE(std::string::npos, fields.find("libirrlicht")) << fields;

    // Debian's own check of the package: any error or warning fails; the
    // informational and pedantic notes are kept beside it for reading.
    std::string report;
    bool passed = runTool({"lintian", "--fail-on", "error,warning", "--display-info", "--pedantic", deb},
                          e2e::environmentWith({}), 300.0, &report);
    std::ofstream(game.artifactDir() + "/lintian.txt") << report;
    EXPECT_TRUE(passed) << report;
}

// On a display without OpenGL (an X server without GLX), choosing OpenGL in
// the options must not lock the player out.
class NoOpenGL : public testing::Test {
protected:
    GameHarness game;
    void SetUp() override {
        game.setDisplayArguments({"-extension", "GLX"});
        useWindowedSize(game);
    }
};

TEST_F(NoOpenGL, AValidatedDriverThatOpensNoWindowComesBackWithThePreviousSettings) {
    game.setConfigValue("driverType", "7");  // the engine's software renderer works everywhere
    ASSERT_TRUE(startToTitleScreen(game));
    std::string working = game.readFile("config.xml");

    game.holdKey("o");
    GameHarness::sleepMs(300);
    game.click(textX, lineMiddle(driverLine));  // software renderer -> OpenGL
    GameHarness::sleepMs(200);
    game.click(textX, lineMiddle(validateLine));
    ASSERT_TRUE(game.waitForStandardOutput("Writing settings in file config.xml\n", 1, 10.0));
    game.waitForWindowGone(10.0);
    ASSERT_TRUE(game.waitForWindow()) << "locked out:\n" << game.standardError();
    ASSERT_TRUE(game.waitForDrawnScreen());
    game.screenshot("title-after-falling-back");

    EXPECT_EQ(working, game.readFile("config.xml")) << "the last settings that opened a window are back";
    EXPECT_NE(std::string::npos,
              game.standardError().find("The settings chosen in the options could not open a window (driverType 2, "
                                        "800x600, 32 bits, windowed); going back to the last settings that did.\n"))
        << game.standardError();
    EXPECT_EQ(std::string::npos, game.standardError().find("CRITICAL ERROR"));
    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

TEST_F(NoOpenGL, HandEditedSettingsThatNeverOpenedAWindowStillEndWithTheCriticalError) {
    // Even with working settings kept from before, a start that is not the
    // options' restart does not second-guess the file.
    std::string working = game.readFile("config.xml");
    game.writeFile("config.xml.lastgood", working);
    game.setConfigValue("driverType", "2");
    std::string edited = game.readFile("config.xml");
    ASSERT_TRUE(game.runToExit());
    EXPECT_EQ(1, game.exitStatus());
    EXPECT_NE(std::string::npos, game.standardError().find("CRITICAL ERROR : Could not create selected driver. \n"));
    EXPECT_EQ(edited, game.readFile("config.xml"));
}

class Screenshot : public testing::TestWithParam<const char*> {};  // driverType

TEST_P(Screenshot, F12SavesThePictureOnTheScreenAsAPng) {
    GameHarness game;
    useWindowedSize(game);
    game.setConfigValue("driverType", GetParam());
    ASSERT_TRUE(startToTitleScreen(game));
    game.holdKey("F12");
    ASSERT_TRUE(game.waitForStandardOutput("Screenshot saved in ", 1, 10.0));
    Image onScreen = game.screenshot("screen-at-f12");
    ASSERT_TRUE(quitWithU(game));

    std::string saved;
    for (const auto& entry : fs::directory_iterator(game.dataDir()))
        if (entry.path().extension() == ".png") saved = entry.path().string();
    ASSERT_FALSE(saved.empty()) << "no PNG in the data folder";
    EXPECT_NE(std::string::npos, game.standardOutput().find("Screenshot saved in " + saved + "\n"));
    EXPECT_EQ(0, saved.compare(game.dataDir().size() + 1, 11, "screenshot-"));

    Image picture = Image::load(saved);
    picture.savePng(game.artifactDir() + "/saved-by-f12.png");
    ASSERT_EQ(800, picture.width());
    ASSERT_EQ(600, picture.height());
    EXPECT_FALSE(picture.isBlack());
    // The still part of the title screen matches what X shows, and the
    // rest differs only as far as the scene turned meanwhile.
    EXPECT_LT(meanDifference(picture, onScreen, panelArea), 6.0);
    EXPECT_LT(meanDifference(picture, onScreen, Rect{0, 0, 800, 600}), 40.0);
    EXPECT_GT(picture.distinctColours(panelArea), 20);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Screenshot, testing::Values("2", "7"),
                         [](const testing::TestParamInfo<const char*>& driver) {
                             return std::string(driver.param) == "2" ? "OpenGL" : "SoftwareRenderer";
                         });

}  // namespace
