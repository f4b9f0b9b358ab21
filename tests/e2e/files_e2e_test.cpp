// Every file the game names, removed in turn: the files read at start-up
// end the run with their message and status 1, the ones needed only in a
// level do so when that level starts, and the sounds and music leave the
// game going on in silence. A few files that are there but wrong end the
// run saying what is wrong and where, and a progress file that does not
// read is left as it is. Damaged copies of each kind of file are the unit
// tests' (damaged_files_test).
#include "game_harness.h"
#include "game_steps.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using e2e::GameHarness;
using e2e::LaunchOptions;
using e2e::startToTitleScreen;
using e2e::useWindowedSize;

namespace {

const std::string generatedData = AMBERGROVE_DATA_DIR;

// Where the game first needs a file: at start-up, or when level N starts.
const int atStart = 0;

struct FileCase {
    std::string file;                                   // path in the data folder
    int neededAt;                                       // atStart or the level that needs it first
    std::string message;                                // the whole of standard error; empty: the game goes on
    std::function<void(GameHarness&)> setUp = nullptr;  // config edits the case needs
};

std::string cannotFind(const std::string& file) { return "CRITICAL ERROR : Can't find this file : " + file + "\n"; }

std::string playerMeshesMissing(const std::string& file) {
    return "CRITICAL ERROR : player_initMeshesStaticMode : file(s) not found : " + file + " \n";
}

void playerMode(GameHarness& game, int mode) { game.setConfigValue("meshPlayerMode", std::to_string(mode)); }
void lightsOn(GameHarness& game) { game.setConfigValue("light", "1"); }

// Failure messages name the case.
void PrintTo(const FileCase& tested, std::ostream* out) { *out << tested.file; }

std::string caseName(const std::string& file) {
    std::string name;
    for (char c : file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The level's line in the list opened by Return on the title screen.
int levelLineY(int level) { return 10 + 20 * (level + 1) + 5; }

// Starts the game and, for a level case, opens that level from the list
// (Return on the title, then a click held over a few frames on the level's
// line). saves.dat is written so that the level is on the list (with the
// eight levels of the generated data.xml at least). The
// progress lines on standard output (isRelease 0) say when a stage is done,
// so no step waits longer than it must.
void runToCase(GameHarness& game, const FileCase& tested) {
    // Without config.xml there is nothing to edit: the game ends at once.
    if (tested.file != "config.xml") {
        useWindowedSize(game, 800, 600);
        game.setConfigValue("musicVolume", "0");
        game.setConfigValue("isRelease", "0");
    }
    if (tested.setUp) tested.setUp(game);
    if (tested.neededAt == atStart) {
        game.launch();
        return;
    }
    game.writeFile("saves.dat", GameHarness::int32Bytes(std::vector<int32_t>(std::max(8, tested.neededAt), 3)));
    ASSERT_TRUE(startToTitleScreen(game)) << "the game did not start\n" << game.standardError();
    e2e::pressAndSettle(game, "Return", 400);
    game.click(60, levelLineY(tested.neededAt), 1, 200);
}

// Waits until the title screen (atStart) or the level is loaded; level 1
// first shows its intro, which Return ends.
::testing::AssertionResult waitForLoaded(GameHarness& game, const FileCase& tested) {
    if (tested.neededAt == atStart) {
        if (!game.waitForWindow()) return ::testing::AssertionFailure() << "no game window appeared";
        if (!game.waitForStandardOutput("Loading finished.\n", 1, 30))
            return ::testing::AssertionFailure() << "the title screen did not load";
        return ::testing::AssertionSuccess();
    }
    if (tested.neededAt == 1) {
        if (!game.waitForStandardOutput("Waiting end of intro.\n", 1, 30))
            return ::testing::AssertionFailure() << "no intro";
        game.holdKey("Return");
    }
    // The title screen's line, then the level's.
    if (!game.waitForStandardOutput("Loading finished.\n", 2, 30))
        return ::testing::AssertionFailure() << "level " << tested.neededAt << " did not load";
    return ::testing::AssertionSuccess();
}

// The run ends with the case's message and status 1, or, for a file the
// game can do without, is still going a moment after the title screen or
// the level has loaded and quits cleanly with U.
void expectReaction(GameHarness& game, const FileCase& tested) {
    if (!tested.message.empty()) {
        ASSERT_TRUE(game.waitForExit(60)) << "still running";
        EXPECT_EQ(1, game.exitStatus()) << "signal " << game.result().signal;
        EXPECT_EQ(tested.message, game.standardError());
        return;
    }
    ASSERT_TRUE(waitForLoaded(game, tested)) << game.standardError();
    GameHarness::sleepMs(500);
    ASSERT_TRUE(game.running()) << "signal " << game.result().signal << "\n" << game.standardError();
    game.screenshot("going-on");
    ASSERT_TRUE(e2e::quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    if (tested.neededAt != atStart) {
        std::string loading = "Loading level " + std::to_string(tested.neededAt) + " ";
        EXPECT_NE(std::string::npos, game.standardOutput().find(loading)) << "another level was opened";
    }
}

// Every file of the generated data folder, by its path inside it.
void listFiles(const std::string& root, const std::string& prefix, std::vector<std::string>& out) {
    DIR* folder = opendir((root + "/" + prefix).c_str());
    if (!folder) return;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = prefix.empty() ? name : prefix + "/" + name;
        struct stat info;
        if (stat((root + "/" + path).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            listFiles(root, path, out);
        else
            out.push_back(path);
    }
    closedir(folder);
}

std::vector<std::string> skyFaces(const std::string& folder) {
    std::vector<std::string> faces;
    for (const char* face : {"back", "front", "right", "left", "bottom", "top"})
        faces.push_back(folder + "/" + face + ".jpg");
    return faces;
}

std::vector<FileCase> missingFileCases() {
    std::vector<FileCase> cases = {
        {"config.xml", atStart, "CRITICAL ERROR : unable to open (readonly) settings file config.xml\n"},
        {"fontcourier.bmp", atStart, cannotFind("fontcourier.bmp")},
        {"title.bmp", atStart, cannotFind("title.bmp")},
        {"textback.bmp", atStart, cannotFind("textback.bmp")},
        {"textback2.bmp", atStart, cannotFind("textback2.bmp")},
        {"honeysmall.bmp", atStart, cannotFind("honeysmall.bmp")},
        {"mouse.bmp", atStart, cannotFind("mouse.bmp")},
        {"mainmenu.3ds", atStart, cannotFind("mainmenu.3ds")},
        {"fonthaettenschweiler.bmp", atStart, cannotFind("fonthaettenschweiler.bmp")},
        {"balloon.bmp", atStart, cannotFind("balloon.bmp")},
        {"magickey_rendered.bmp", atStart, cannotFind("magickey_rendered.bmp")},
        {"honey_rendered.bmp", atStart, cannotFind("honey_rendered.bmp")},
        {"light.bmp", atStart, cannotFind("light.bmp")},
        // A missing progress file is a fresh installation.
        {"saves.dat", atStart, ""},
        {"data.xml", 1, "CRITICAL ERROR : unable to open (readonly) file data.xml\n"},
        {"intro.jpg", 1, cannotFind("intro.jpg")},
        {"water.bmp", 1, cannotFind("water.bmp")},
        {"player1.3ds", 1, playerMeshesMissing("player1.3ds")},
        {"player2.3ds", 1, playerMeshesMissing("player2.3ds")},
        {"player3.3ds", 1, playerMeshesMissing("player3.3ds")},
        {"player4.3ds", 1, playerMeshesMissing("player4.3ds")},
        {"player_1.3ds", 1, playerMeshesMissing("player_1.3ds"), [](GameHarness& g) { playerMode(g, 1); }},
        {"player_2.3ds", 1, playerMeshesMissing("player_2.3ds"), [](GameHarness& g) { playerMode(g, 1); }},
        {"player_3.3ds", 1, playerMeshesMissing("player_3.3ds"), [](GameHarness& g) { playerMode(g, 1); }},
        {"player_4.3ds", 1, playerMeshesMissing("player_4.3ds"), [](GameHarness& g) { playerMode(g, 1); }},
        {"book.3ds", 1, playerMeshesMissing("book.3ds"), [](GameHarness& g) { playerMode(g, 2); }},
        // A sky of one picture falls back on six faces, which are not there.
        {"skybox/day/cloudy/all.jpg", 2, cannotFind("skybox/day/cloudy/back.jpg")},
        {"skybox/night/cloudy/all.jpg", 2, cannotFind("skybox/night/cloudy/back.jpg"), lightsOn},
    };
    // The title screen's sky is the sunny day one; the sunset sky first
    // comes with level 3, and the night skies with the lights on.
    for (const std::string& face : skyFaces("skybox/day/sunny")) cases.push_back({face, atStart, cannotFind(face)});
    for (const std::string& face : skyFaces("skybox/night/sunny"))
        cases.push_back({face, atStart, cannotFind(face), lightsOn});
    for (const std::string& face : skyFaces("skybox/day/sunset")) cases.push_back({face, 3, cannotFind(face)});
    for (const std::string& face : skyFaces("skybox/night/sunset"))
        cases.push_back({face, 3, cannotFind(face), lightsOn});
    for (int level = 1; level <= 8; ++level) {
        std::string mesh = "level" + std::to_string(level) + ".3ds";
        cases.push_back({mesh, level, cannotFind(mesh)});
    }
    // Artifact meshes, each at the first level that places one; the first
    // shots fly in level 3.
    for (const auto& artifact : std::vector<std::pair<std::string, int>>{{"booksign.3ds", 1},
                                                                         {"honeypot.3ds", 1},
                                                                         {"magickey.3ds", 1},
                                                                         {"exitdoor.3ds", 1},
                                                                         {"thornbush.3ds", 1},
                                                                         {"spikeball.3ds", 2},
                                                                         {"totem.3ds", 3},
                                                                         {"firepit.3ds", 3},
                                                                         {"projectile.3ds", 3},
                                                                         {"spiketrap.3ds", 4},
                                                                         {"puffball.3ds", 4},
                                                                         {"guardedexit.3ds", 4}})
        cases.push_back({artifact.first, artifact.second, cannotFind(artifact.first)});
    // The textures the meshes name are the engine's to load: without one
    // the surface is drawn untextured. The menu scene names every level
    // texture, the danger marks round the hazards too; the page is on the
    // book sign, the glow on the shots.
    for (const char* texture : {"lvl_beam.bmp",       "lvl_beam_shade.bmp",
                                "lvl_brick.bmp",      "lvl_brick_shade.bmp",
                                "lvl_cobble.bmp",     "lvl_comb.bmp",
                                "lvl_comb_shade.bmp", "lvl_grass.bmp",
                                "lvl_grassedge.bmp",  "lvl_grassedge_shade.bmp",
                                "lvl_planks.bmp",     "lvl_rock.bmp",
                                "lvl_rock_shade.bmp", "lvl_sand.bmp",
                                "lvl_slab.bmp",       "lvl_under.bmp",
                                "mesh_palette.bmp",   "zone_embers.bmp",
                                "zone_lane.bmp",      "zone_thorns.bmp",
                                "zone_warning.bmp"})
        cases.push_back({texture, atStart, ""});
    cases.push_back({"mesh_page.bmp", 1, ""});
    cases.push_back({"mesh_glow.bmp", 3, ""});
    // Sounds and music: the game goes on without them, in silence.
    for (const char* sound : {"sounds/jump.wav", "sounds/walk.wav", "sounds/water.wav", "sounds/alarm.wav",
                              "sounds/pop.wav", "sounds/switch.wav"})
        cases.push_back({sound, 1, ""});
    auto musicOn = [](GameHarness& g) { g.setConfigValue("musicVolume", "60"); };
    cases.push_back({"music/menu.wav", atStart, "", musicOn});
    cases.push_back({"music/meadow.wav", 1, "", musicOn});
    cases.push_back({"music/hollow.wav", 4, "", musicOn});
    return cases;
}

}  // namespace

// The table above covers the whole data folder: a file the build makes
// but no row names is either read by the game without a test of its
// absence, or not read at all.
TEST(MissingFiles, TheTableNamesEveryFileOfTheDataFolder) {
    std::vector<std::string> files;
    listFiles(generatedData, "", files);
    std::set<std::string> named;
    for (const FileCase& tested : missingFileCases()) named.insert(tested.file);
    std::vector<std::string> unnamed;
    for (const std::string& file : files) {
        // The level checker's routes, the desktop icons of an installed game
        // and the build's own mark are not read by the game.
        bool notTheGames = file.rfind("routes/", 0) == 0 || file.rfind("icons/", 0) == 0 || file == ".complete";
        if (!named.count(file) && !notTheGames) unnamed.push_back(file);
    }
    EXPECT_TRUE(unnamed.empty()) << "files without a row: " << ::testing::PrintToString(unnamed);
}

class MissingFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(MissingFileTest, GivesTheReactionOfItsFile) {
    GameHarness game;
    if (GetParam().file != "saves.dat" || game.fileExists("saves.dat")) game.removeFile(GetParam().file);
    ASSERT_NO_FATAL_FAILURE(runToCase(game, GetParam()));
    expectReaction(game, GetParam());
}

INSTANTIATE_TEST_SUITE_P(DataFolder, MissingFileTest, ::testing::ValuesIn(missingFileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& tested) { return caseName(tested.param.file); });

namespace {

// Files that are there but wrong for the game: the run ends with the
// message of the fault, which says what is wrong and where, so that the
// player or the level designer can find it.
struct DamagedFileCase {
    std::string name;
    FileCase reaction;  // the file, where the game first reads it, the whole message, the damage done
};

void PrintTo(const DamagedFileCase& tested, std::ostream* out) { *out << tested.name; }

std::string readGenerated(const std::string& file) {
    std::ifstream in(generatedData + "/" + file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "line L, offset B" of a byte of the text, as an editor and a byte dump show it.
std::string placeOf(const std::string& text, size_t offset) {
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
    return "line " + std::to_string(line) + ", offset " + std::to_string(offset);
}

// The file cut a few characters into the first tag that starts with `tag`,
// as a copy broken off mid-way leaves it; the offset of that tag.
size_t cutInto(GameHarness& game, const std::string& file, const std::string& tag) {
    std::string text = game.readFile(file);
    size_t at = text.find(tag);
    if (at == std::string::npos) {
        ADD_FAILURE() << file << " has no " << tag;
        return 0;
    }
    game.writeFile(file, text.substr(0, at + tag.size()));
    return at;
}

std::vector<DamagedFileCase> damagedFileCases() {
    const std::string data = readGenerated("data.xml"), config = readGenerated("config.xml");
    const std::string tagCutOff = ": a tag runs off the end of the file)\n";
    return {
        // A progress file from a game with more levels than this data.xml.
        {"SavesDatPastTheLastLevel",
         {"saves.dat", 9, "CRITICAL ERROR : Can't find this file : (none) (data.xml describes no level9)\n"}},
        {"DataXmlCutInsideALevelTag",
         {"data.xml", 1,
          "CRITICAL ERROR : unable to open (readonly) file data.xml (damaged at " +
              placeOf(data, data.find("<level2")) + tagCutOff,
          [](GameHarness& g) { cutInto(g, "data.xml", "<level2"); }}},
        {"ConfigXmlCutInsideItsFirstTag",
         {"config.xml", atStart,
          "CRITICAL ERROR : unable to open (readonly) settings file config.xml (damaged at " +
              placeOf(config, config.find("<int")) + tagCutOff,
          [](GameHarness& g) { cutInto(g, "config.xml", "<int"); }}},
    };
}

}  // namespace

class DamagedFileTest : public ::testing::TestWithParam<DamagedFileCase> {};

TEST_P(DamagedFileTest, SaysWhatIsWrongAndWhere) {
    GameHarness game;
    ASSERT_NO_FATAL_FAILURE(runToCase(game, GetParam().reaction));
    expectReaction(game, GetParam().reaction);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, DamagedFileTest, ::testing::ValuesIn(damagedFileCases()),
                         [](const ::testing::TestParamInfo<DamagedFileCase>& tested) { return tested.param.name; });

// A saves.dat that is there but does not read (here one bigger than any
// progress) may hold a player's whole progress: start-up and every level
// start leave it as it is and say so, and the game goes on as a fresh
// installation that cannot save, with level 1 on the list.
TEST(ProgressFile, ThatDoesNotReadIsLeftAsItIsAndTheGameGoesOnWithoutIt) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    game.setConfigValue("musicVolume", "0");
    game.setConfigValue("isRelease", "0");
    const std::string progress = GameHarness::int32Bytes({3, 5}) + std::string(4 * 1024 * 1024 - 4, '\x07');
    game.writeFile("saves.dat", progress);
    const std::string warning =
        "Warning : cannot read saves.dat (bigger than 4 MiB), it is left as it is and progress is not saved\n";

    ASSERT_TRUE(startToTitleScreen(game)) << game.standardError();
    ASSERT_TRUE(game.waitForStandardOutput("Loading finished.\n", 1, 30));
    EXPECT_EQ(warning, game.standardError());
    EXPECT_TRUE(game.readFile("saves.dat") == progress) << "start-up wrote over saves.dat";

    const FileCase levelOne{"saves.dat", 1, ""};
    e2e::pressAndSettle(game, "Return", 400);
    game.click(60, levelLineY(1), 1, 200);
    ASSERT_TRUE(waitForLoaded(game, levelOne)) << game.standardError();
    EXPECT_NE(std::string::npos, game.standardOutput().find("Loading level 1 with 3 lifes")) << game.standardOutput();
    EXPECT_EQ(warning + warning, game.standardError());
    EXPECT_TRUE(game.readFile("saves.dat") == progress) << "the level start wrote over saves.dat";
    ASSERT_TRUE(e2e::quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}
