// Where an installed game keeps the player's files (the per-user folder,
// seeded with the shipped settings), that the settings and saves follow it,
// the restart from a moved working directory, and F12 screenshots.
#include "fixtures.h"

#include "saves/saves.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/folders.h"
#include "shell/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using testing::ExitedWithCode;

namespace {

// Checks which folder system_chooseFolders makes the working directory, what it leaves in
// playerFolder and which files it creates there. The InstalledGame tests start in a folder apart
// from the installed one, with the environment variables pointing into a temporary folder, then
// compare the working directory, playerFolder and the files on disk. The Screenshots tests set
// playerFolder directly and press F12 through keysDown while system_renderFrame draws. The working
// directory, environment, playerFolder and keysDown are shared by the whole process, so a test
// that leaves them changed can affect the next one.
const std::string shippedConfig =
    "<?xml version=\"1.0\"?>\r\n<config><int driverType=\"2\" isRelease=\"1\"/><string "
    "applicationTitle=\"A\"/></config>\r\n";

// An installed data folder and somewhere else to start from, with the
// player's environment pointed into the temporary folder.
class InstalledGame : public testing::Test {
protected:
    // Must stay the first member: the paths below are built from temporary.path(), and members are
    // initialised in the order they are declared.
    TemporaryWorkingFolder temporary;
    std::string installed = temporary.path() + "/prefix/share/games/ambergrove";
    std::string elsewhere = temporary.path() + "/elsewhere";
    std::string dataHome = temporary.path() + "/xdg";
    std::string home = temporary.path() + "/home";
    // getenv returns null for an unset variable, which a std::string cannot be built from, so
    // unset is kept as an empty string. Both values are captured at construction, before SetUp
    // replaces them.
    std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";

    void SetUp() override {
        fs::create_directories(installed);
        fs::create_directories(elsewhere);
        // dataHome is not created here: one test expects it to stay absent, and another puts a
        // plain file at that path.
        fs::create_directories(home);
        writeFile(installed + "/data.xml", "<levels/>");
        writeFile(installed + "/config.xml", shippedConfig);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        fs::current_path(elsewhere);
    }
    void TearDown() override {
        playerFolder.clear();
        if (savedXdg.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
        setenv("HOME", savedHome.c_str(), 1);
    }
};

TEST_F(InstalledGame, StartedElsewhereReadsTheInstalledContentAndSeedsThePlayersFolder) {
    system_chooseFolders(installed);
    // equivalent compares the folders themselves rather than their spelling, so a symbolic link in
    // the temporary path does not matter.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), installed)) << "content is read from the installed folder";
    EXPECT_EQ(dataHome + "/ambergrove/", playerFolder);
    EXPECT_EQ(shippedConfig, readFile(dataHome + "/ambergrove/config.xml"));
    EXPECT_EQ(dataHome + "/ambergrove/saves.dat", system_playerFile("saves.dat"));

    // A program named by a path relative to the folder it started in still
    // runs from the new working directory; one found on the PATH stays so.
    EXPECT_EQ(elsewhere + "/bin/ambergrove", system_runnablePath("bin/ambergrove"));
    // Resolved against the starting folder, with the ".." folded away: elsewhere/../prefix/bin
    // becomes prefix/bin beside elsewhere.
    EXPECT_EQ(temporary.path() + "/prefix/bin/ambergrove", system_runnablePath("../prefix/bin/ambergrove"));
    EXPECT_EQ("ambergrove", system_runnablePath("ambergrove"));
    EXPECT_EQ("/usr/games/ambergrove", system_runnablePath("/usr/games/ambergrove"));
}

TEST_F(InstalledGame, ThePlayersOwnSettingsAreNeverOverwrittenBySeeding) {
    fs::create_directories(dataHome + "/ambergrove");
    writeFile(dataHome + "/ambergrove/config.xml", "mine");
    system_chooseFolders(installed);
    EXPECT_EQ("mine", readFile(dataHome + "/ambergrove/config.xml"));
}

TEST_F(InstalledGame, WithoutXdgDataHomeThePlayersFolderIsUnderHome) {
    // The base directory rules ignore an empty or relative XDG_DATA_HOME.
    for (const char* value : {"", "relative/xdg"}) {
        setenv("XDG_DATA_HOME", value, 1);
        // The previous pass left the process in the installed folder, so each pass has to go back
        // to the same start. The config.xml seeded by the first pass is still there in the second.
        fs::current_path(elsewhere);
        system_chooseFolders(installed);
        EXPECT_EQ(home + "/.local/share/ambergrove/", playerFolder) << "XDG_DATA_HOME=\"" << value << "\"";
        EXPECT_TRUE(fileExists(home + "/.local/share/ambergrove/config.xml"));
    }
}

TEST_F(InstalledGame, AFolderHoldingConfigXmlKeepsEverythingThere) {
    writeFile(elsewhere + "/config.xml", shippedConfig);
    system_chooseFolders(installed);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), elsewhere));
    EXPECT_EQ("", playerFolder);
    EXPECT_FALSE(fs::exists(dataHome));
    // So does a game that is not installed.
    fs::remove(elsewhere + "/config.xml");
    // With config.xml removed, the result now rests on the empty argument alone.
    system_chooseFolders("");
    EXPECT_TRUE(fs::equivalent(fs::current_path(), elsewhere));
    EXPECT_EQ("", playerFolder);
}

TEST_F(InstalledGame, StartedInTheInstalledFolderItselfStillUsesThePlayersFolder) {
    // A restart runs in the installed folder, whose config.xml is only the shipped one.
    fs::current_path(installed);
    system_chooseFolders(installed);
    EXPECT_EQ(dataHome + "/ambergrove/", playerFolder);
}

TEST_F(InstalledGame, APlayersFolderThatCannotBeMadeIsFatal) {
    writeFile(dataHome, "a file where the folder should be");
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run and the
    // parent's folders stay unchanged. Eq pins the whole error output, not just a part of it.
    EXPECT_EXIT(system_chooseFolders(installed), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : system_chooseFolders : cannot make the folder " + dataHome +
                            "/ambergrove for config.xml and saves.dat\n"));
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EXIT(system_chooseFolders(installed), ExitedWithCode(1),
                testing::HasSubstr("neither XDG_DATA_HOME nor HOME says where to keep config.xml"));
}

TEST_F(InstalledGame, SettingsAndSavesAreReadAndWrittenInThePlayersFolder) {
    system_chooseFolders(installed);
    NullDevice engine;
    settings_create(10);
    settings_readFile();
    EXPECT_EQ(2, settings_getIntValue("driverType"));
    // 7 differs from the shipped 2, so the checks below can tell the player's file from the
    // shipped one.
    settings_setIntValue("driverType", 7);
    settings_writeFile();
    saves_record(2, 4);
    releaseEngineDevice();

    EXPECT_NE(std::string::npos, readFile(dataHome + "/ambergrove/config.xml").find("driverType=\"7\""));
    EXPECT_EQ(shippedConfig, readFile(installed + "/config.xml")) << "the shipped settings stay as they are";
    // The length 8 is needed because the literal contains zero bytes; without it the string would
    // end after the first byte.
    EXPECT_EQ(std::string("\1\0\0\0\4\0\0\0", 8), readFile(dataHome + "/ambergrove/saves.dat"));
    EXPECT_FALSE(fileExists(installed + "/saves.dat"));
}

class Screenshots : public testing::Test {
protected:
    // Declared before the engine so that it is destroyed after it.
    TemporaryWorkingFolder folder;
    SoftwareDevice engine{160, 120};
    void TearDown() override {
        keysDown[irr::KEY_F12] = false;
        playerFolder.clear();
    }
    // Looks only at the folder itself, not its subfolders, and returns the paths in no particular
    // order. The folder must exist, or the iterator throws.
    static std::vector<std::string> pictures(const std::string& where) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(where))
            if (entry.path().extension() == ".png") found.push_back(entry.path().string());
        return found;
    }
};

TEST_F(Screenshots, F12SavesOnePictureOfTheFramePerPressAmongThePlayersFiles) {
    fs::create_directories("player");
    // The trailing slash belongs to the value, as in the folder names system_chooseFolders
    // produces.
    playerFolder = "player/";
    auto drawRed = [] {
        driver->draw2DRectangle(irr::video::SColor(255, 255, 0, 0), irr::core::rect<irr::s32>(0, 0, 160, 120));
    };
    system_renderFrame(drawRed);
    EXPECT_TRUE(pictures("player").empty());

    keysDown[irr::KEY_F12] = true;
    for (int frame = 0; frame < 3; ++frame) system_renderFrame(drawRed);  // held: one picture
    ASSERT_EQ(1u, pictures("player").size());
    // One frame has to be rendered with the key up, or the next press would count as the same
    // hold.
    keysDown[irr::KEY_F12] = false;
    system_renderFrame(drawRed);
    keysDown[irr::KEY_F12] = true;
    system_renderFrame(drawRed);
    ASSERT_EQ(2u, pictures("player").size()) << "a second press in the same second gets its own name";
    // Since subfolders are not searched, this shows that no picture landed in the working
    // directory beside the player folder.
    EXPECT_TRUE(pictures(".").empty());

    // Either picture will do, as both frames were filled with the same red.
    irr::video::IImage* shot = driver->createImageFromFile(pictures("player")[0].c_str());
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(160u, shot->getDimension().Width);
    irr::video::SColor middle = shot->getPixel(80, 60);
    EXPECT_EQ(255u, middle.getRed());
    EXPECT_EQ(0u, middle.getGreen());
    // createImageFromFile hands the caller a reference, which has to be dropped here.
    shot->drop();
}

}  // namespace
