// The game built for Windows (scripts/windows.sh) under Wine, on its own
// Xvfb, in a Wine prefix made fresh for this run: the title screen with
// each driver Wine can give it, the way to level 1, the fatal messages that
// wait for a key at "PAUSE", the restart after the options' Validate, and
// the release archive unpacked outside the tree, keeping the player's files
// in %APPDATA%\Ambergrove with its licences and README beside the game; and
// the icon and version information the program carries, read back from its
// resources. Every case is skipped when the Windows build is not there.
#include "game_harness.h"
#include "game_steps.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using e2e::chooseLevel;
using e2e::GameHarness;
using e2e::Image;
using e2e::LaunchOptions;
using e2e::Pixel;
using e2e::Rect;
using e2e::useWindowedSize;
using e2e::waitForLevelLoaded;

namespace {

const std::string gameFolder = AMBERGROVE_WINDOWS_GAME_DIR;
const std::string archive = AMBERGROVE_WINDOWS_ARCHIVE;
const std::string program = gameFolder + "/ambergrove.exe";
const std::string banner = "-------------\nAmbergrove\n";

bool windowsBuildPresent() { return fs::is_regular_file(program); }

// Wine's own chatter stays off the game's standard error; the .NET and web
// runtimes Wine offers to install are never wanted here.
std::vector<std::pair<std::string, std::string>> wineSettings(const std::string& prefix) {
    return {{"WINEPREFIX", prefix}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

// One Wine prefix for the whole program run: making one takes Wine half a
// minute, and every case starts the game in it.
class WinePrefix : public ::testing::Environment {
public:
    static std::string folder;

    void SetUp() override {
        if (!windowsBuildPresent()) return;
        char pattern[] = "/tmp/ambergrove-wine-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder = pattern;
        std::string output;
        bool made = e2e::runTool({"wineboot", "--init"}, environment(), 300.0, &output) &&
                    e2e::runTool({"wineserver", "--wait"}, environment(), 120.0);
        if (!made) {
            std::fprintf(stderr, "wineboot could not make a prefix in %s:\n%s\n", folder.c_str(), output.c_str());
            folder.clear();
        }
    }

    void TearDown() override {
        if (folder.empty()) return;
        e2e::runTool({"wineserver", "--kill"}, environment(), 30.0);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static std::vector<std::string> environment() { return e2e::environmentWith(wineSettings(folder), {"DISPLAY"}); }
};
std::string WinePrefix::folder;

const ::testing::Environment* const winePrefix = ::testing::AddGlobalTestEnvironment(new WinePrefix);

#define REQUIRE_WINDOWS_BUILD()                                                        \
    do {                                                                               \
        if (!windowsBuildPresent()) GTEST_SKIP() << "no Windows build at " << program; \
        ASSERT_FALSE(WinePrefix::folder.empty()) << "no Wine prefix";                  \
    } while (0)

// The Windows game in the case's data folder (or another), through Wine.
LaunchOptions underWine(const std::string& file = program, const std::string& workingDirectory = "") {
    LaunchOptions options;
    options.program = "wine";
    options.extraArguments = {file};
    options.extraEnvironment = wineSettings(WinePrefix::folder);
    options.workingDirectory = workingDirectory;
    options.windowsLineEnds = true;
    return options;
}

// The Wine session a case's game runs in, started before the game on the
// case's display: a server that stays up, and the prefix's services and
// desktop, their output in the case's wine-session.*.txt. Started by the
// game's own process instead, they would write to its standard error, and a
// fault of Wine's device service as the session wound down after the game
// had ended would read as the game's. What stays on the game's standard
// error is what a Windows player's console shows. Declared after the case's
// GameHarness, it ends the session first, while the X server still runs.
class WineSession {
public:
    explicit WineSession(GameHarness& game) {
        if (WinePrefix::folder.empty() || !game.startDisplay()) {
            failure_ = "no Wine prefix or no X server";
            return;
        }
        std::vector<std::string> environment = e2e::environmentWith(wineSettings(WinePrefix::folder), {"DISPLAY"});
        environment.push_back("DISPLAY=" + game.display().name());
        if (!e2e::runTool({"wineserver", "--persistent"}, environment, 60.0)) {
            failure_ = "wineserver --persistent failed";
            return;
        }
        // wineboot starts the services and the desktop and ends; setsid keeps
        // them out of its process group, which ends with it.
        e2e::ChildProcess::Options boot;
        boot.argv = {"setsid", "--wait", "wine", "wineboot"};
        boot.environment = environment;
        boot.stdoutPath = game.artifactDir() + "/wine-session.stdout.txt";
        boot.stderrPath = game.artifactDir() + "/wine-session.stderr.txt";
        e2e::ChildProcess booting(boot);
        bool ended = booting.waitForExit(120.0);
        if (ended && booting.result().exited && booting.result().status == 0) return;
        failure_ = ended ? "wineboot ended with status " + std::to_string(booting.result().status) + ", signal " +
                               std::to_string(booting.result().signal)
                         : "wineboot still running after 120 s";
        std::ifstream log(boot.stderrPath, std::ios::binary);
        failure_ += "; its standard error:\n" + std::string(std::istreambuf_iterator<char>(log), {});
    }
    // The server is gone before the next case starts one: a new server asked
    // for while the old one is still ending would find it and go with it.
    ~WineSession() {
        e2e::runTool({"wineserver", "--kill"}, WinePrefix::environment(), 30.0);
        e2e::runTool({"wineserver", "--wait"}, WinePrefix::environment(), 30.0);
    }
    // Empty once the session runs; else what went wrong.
    const std::string& failure() const { return failure_; }

private:
    std::string failure_;
};

#define START_WINE_SESSION(game)   \
    WineSession wineSession(game); \
    ASSERT_EQ("", wineSession.failure()) << "Wine's services did not start for the case"

// How long a Windows case waits: as long as the Linux cases at the least
// (a window, a drawn screen), since Wine starts slowly on a busy machine.
const double windowSeconds = 60.0;
const double exitSeconds = 30.0;

// What the case saw, for a message when it gives up waiting.
std::string whatWasSeen(GameHarness& game) {
    return "\nwindows:\n" + game.describeWindows() + "standard output:\n" + game.standardOutput() +
           "standard error:\n" + game.standardError();
}

// The game's window is the one its own process made: titles and window
// numbers say nothing of which run a window belongs to.
::testing::AssertionResult startUnderWine(GameHarness& game, const LaunchOptions& options = underWine()) {
    game.launch(options);
    long run = game.processId();
    if (!game.waitForWindowOwnedBy([run](long owner) { return owner == run; }, windowSeconds))
        return ::testing::AssertionFailure() << "no game window appeared" << whatWasSeen(game);
    if (!game.waitForDrawnScreen(windowSeconds))
        return ::testing::AssertionFailure() << "the window stayed black" << whatWasSeen(game);
    GameHarness::sleepMs(300);
    return ::testing::AssertionSuccess();
}

// The game's process has ended by itself, its window gone with it.
::testing::AssertionResult endedCleanly(GameHarness& game, long run, int status) {
    if (!game.waitForExit(exitSeconds))
        return ::testing::AssertionFailure() << "still running " << exitSeconds << " s later" << whatWasSeen(game);
    if (game.exitStatus() != status)
        return ::testing::AssertionFailure() << "ended with status " << game.exitStatus() << whatWasSeen(game);
    if (!game.waitForNoWindowOf(run, 1.0))
        return ::testing::AssertionFailure() << "its window outlived it" << whatWasSeen(game);
    if (!game.standardError().empty())
        return ::testing::AssertionFailure() << "it wrote on standard error" << whatWasSeen(game);
    return ::testing::AssertionSuccess();
}

// The share of the title picture's opaque pixels (all but the white the game
// keys out) shown unscaled, centred, 20 pixels from the top, each channel
// within `tolerance`.
double titleShown(const GameHarness& game, const Image& window, int tolerance) {
    Image title = Image::load(game.path("title.bmp"));
    if (title.empty()) return 0.0;
    const Pixel white{255, 255, 255};
    int left = window.width() / 2 - title.width() / 2, opaque = 0, shown = 0;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x) {
            Pixel p = title.at(x, y), q = window.at(left + x, 20 + y);
            if (p == white) continue;
            ++opaque;
            shown += std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
                     std::abs(p.b - q.b) <= tolerance;
        }
    return opaque ? static_cast<double>(shown) / opaque : 0.0;
}

// The Wine user's %APPDATA%.
fs::path roamingFolder() {
    std::error_code ignored;
    for (const auto& user : fs::directory_iterator(fs::path(WinePrefix::folder) / "drive_c" / "users", ignored))
        if (user.path().filename() != "Public") return user.path() / "AppData" / "Roaming";
    return {};
}

// Whether a process runs ambergrove.exe, as Wine names it on its command line.
bool runsTheGame(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return line.find("ambergrove.exe") != std::string::npos;
}

// Any process of this run's Wine prefix that runs the game.
bool anyProcessRunsTheGame() {
    const std::string prefix = std::string("WINEPREFIX=") + WinePrefix::folder;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || !runsTheGame(std::stol(name))) continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        for (std::string variable; std::getline(in, variable, '\0');)
            if (variable == prefix) return true;
    }
    return false;
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Standard input that stays open until the case writes to it: what a
// console's keyboard is to "PAUSE".
class Keyboard {
public:
    explicit Keyboard(const std::string& path) : path_(path) { mkfifo(path.c_str(), 0600); }
    ~Keyboard() { unlink(path_.c_str()); }
    const std::string& path() const { return path_; }
    bool pressEnter() {
        int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        bool written = fd >= 0 && write(fd, "\r\n", 2) == 2;
        if (fd >= 0) close(fd);
        return written;
    }

private:
    std::string path_;
};

}  // namespace

// ------------------------------------------------------------ a normal run

TEST(WindowsGame, ShowsTheTitleThenAClickAndReturnLeadToLevelOneAndUEndsWithStatusZero) {
    REQUIRE_WINDOWS_BUILD();
    GameHarness game;
    START_WINE_SESSION(game);
    useWindowedSize(game, 800, 600);
    game.setConfigValue("isRelease", "0");
    ASSERT_TRUE(startUnderWine(game));

    // The title screen as on Linux: the window's size, the title picture
    // unscaled and exact, the scene painted around it.
    game.moveMouse(780, 300);
    e2e::GameHarness::sleepMs(200);
    Image title = game.screenshot("title-screen");
    EXPECT_EQ(800, title.width());
    EXPECT_EQ(600, title.height());
    EXPECT_EQ(1.0, titleShown(game, title, 0));
    EXPECT_LT(title.countPixels(Pixel{}), title.width() * title.height() / 10) << "mostly black";

    // Return opens the level list, a click on level 1 starts it; its intro
    // picture waits for Return.
    ASSERT_TRUE(chooseLevel(game, 1));
    ASSERT_TRUE(game.waitForStandardOutput("Waiting end of intro.", 1, 60.0)) << game.standardOutput();
    e2e::GameHarness::sleepMs(300);
    // Return again now and then (it does nothing in play): on a busy
    // machine a press can fall between two of the intro's frames, and once
    // the intro stayed up under Wine far beyond its five seconds.
    bool loaded = false;
    for (int attempt = 0; attempt < 6 && !loaded; ++attempt) {
        e2e::pressAndSettle(game, "Return", 300);
        loaded = waitForLevelLoaded(game, 1, 10.0);
    }
    ASSERT_TRUE(loaded) << game.standardOutput();
    e2e::GameHarness::sleepMs(1500);  // the white fade-in is over
    Image level = game.screenshot("level-1");
    EXPECT_LT(level.countPixels(Pixel{}), level.width() * level.height() / 4) << "mostly black";
    EXPECT_GT(level.distinctColours(), 50);
    EXPECT_LT(level.countPixels(Pixel{255, 255, 255}), level.width() * level.height() / 2) << "still faded";

    long run = game.processId();
    game.holdKey("u");
    EXPECT_TRUE(endedCleanly(game, run, 0));
    EXPECT_EQ(0u, game.standardOutput().find(banner)) << game.standardOutput();
}

// ------------------------------------------------------------ the drivers

struct Driver {
    const char* name;
    int driverType;
    const char* renderer;  // the engine's "Using renderer" line; null for the software renderers, which print none
};

class WindowsDriver : public ::testing::TestWithParam<Driver> {};

TEST_P(WindowsDriver, ShowsTheTitleScreen) {
    REQUIRE_WINDOWS_BUILD();
    GameHarness game;
    START_WINE_SESSION(game);
    useWindowedSize(game, 800, 600);
    game.setConfigValue("driverType", std::to_string(GetParam().driverType));
    ASSERT_TRUE(startUnderWine(game));
    game.moveMouse(780, 300);
    e2e::GameHarness::sleepMs(200);
    Image shot = game.screenshot(std::string("title-") + GetParam().name);
    EXPECT_EQ(800, shot.width());
    // Every driver draws the title unscaled; the software renderers may
    // round its colours by a step or two.
    EXPECT_GT(titleShown(game, shot, 8), 0.98);
    EXPECT_GT(shot.distinctColours(), 50);
    std::string out = game.standardOutput();
    if (GetParam().renderer)
        EXPECT_NE(std::string::npos, out.find(std::string("Using renderer: ") + GetParam().renderer + "\n")) << out;
    else
        EXPECT_EQ(std::string::npos, out.find("Using renderer: ")) << out;
    long run = game.processId();
    game.holdKey("u");
    EXPECT_TRUE(endedCleanly(game, run, 0));
}

INSTANTIATE_TEST_SUITE_P(UnderWine, WindowsDriver,
                         ::testing::Values(Driver{"opengl", 2, "OpenGL 4.5"}, Driver{"direct3d9", 4, "Direct3D 9.0"},
                                           Driver{"software", 1, nullptr}, Driver{"burningsvideo", 7, nullptr}),
                         [](const ::testing::TestParamInfo<Driver>& tested) {
                             std::string name = tested.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// ------------------------------------------------------------ the other ends

struct ExitPath {
    const char* name;
    bool inLevel;  // ended from level 1, else from the title screen
    void (*end)(GameHarness& game);
};

class WindowsExit : public ::testing::TestWithParam<ExitPath> {};

// Every way out but U (above) and the errors (below) ends the process by
// itself with status 0, its window gone, nothing on standard error.
TEST_P(WindowsExit, EndsTheProcessWithStatusZeroAndNothingLeft) {
    REQUIRE_WINDOWS_BUILD();
    GameHarness game;
    START_WINE_SESSION(game);
    useWindowedSize(game, 800, 600);
    game.setConfigValue("isRelease", "0");
    ASSERT_TRUE(startUnderWine(game));
    if (GetParam().inLevel) {
        // The list takes clicks once the menu is up, as on Linux.
        ASSERT_TRUE(game.waitForStandardOutput("Loading finished.\n", 1, windowSeconds)) << whatWasSeen(game);
        GameHarness::sleepMs(800);
        ASSERT_TRUE(chooseLevel(game, 1));
        ASSERT_TRUE(game.waitForStandardOutput("Waiting end of intro.", 1, windowSeconds)) << whatWasSeen(game);
        GameHarness::sleepMs(300);
        e2e::pressAndSettle(game, "Return", 300);
        ASSERT_TRUE(waitForLevelLoaded(game, 1, windowSeconds)) << whatWasSeen(game);
    }
    long run = game.processId();
    GetParam().end(game);
    EXPECT_TRUE(endedCleanly(game, run, 0));
}

INSTANTIATE_TEST_SUITE_P(
    UnderWine, WindowsExit,
    ::testing::Values(ExitPath{"WindowClosed", false, [](GameHarness& game) { EXPECT_TRUE(game.closeWindow()); }},
                      ExitPath{"WindowClosedInPlay", true, [](GameHarness& game) { EXPECT_TRUE(game.closeWindow()); }},
                      ExitPath{"EscapeToTheMenuThenQ", true,
                               [](GameHarness& game) {
                                   game.holdKey("Escape");
                                   EXPECT_TRUE(game.waitForStandardOutput("End clearing scene.\n", 1, exitSeconds))
                                       << whatWasSeen(game);
                                   GameHarness::sleepMs(500);
                                   game.holdKey("q");
                               }}),
    [](const ::testing::TestParamInfo<ExitPath>& tested) { return std::string(tested.param.name); });

// ------------------------------------------------------------ fatal messages

struct FatalCase {
    const char* name;
    const char* missingFile;  // removed from the data folder, or null
    int driverType;           // written to config.xml, or -1
    int savedLevel;           // a level saves.dat offers with no lives, chosen on the list; 0: none
    const char* message;      // the whole of standard error
};

class WindowsFatal : public ::testing::TestWithParam<FatalCase> {};

// The message is on standard error before "PAUSE" waits; the process ends,
// with status 1, only once a key comes.
TEST_P(WindowsFatal, ShowsItsMessageThenWaitsForAKeyAndEndsWithStatusOne) {
    REQUIRE_WINDOWS_BUILD();
    const FatalCase& fatal = GetParam();
    GameHarness game;
    START_WINE_SESSION(game);
    useWindowedSize(game, 800, 600);
    if (fatal.missingFile) game.removeFile(fatal.missingFile);
    if (fatal.driverType >= 0) game.setConfigValue("driverType", std::to_string(fatal.driverType));
    if (fatal.savedLevel > 0) {
        std::vector<int32_t> lives(static_cast<size_t>(fatal.savedLevel), 3);
        lives.back() = 0;
        game.writeFile("saves.dat", GameHarness::int32Bytes(lives));
    }
    Keyboard keyboard(game.path("../keyboard"));
    LaunchOptions options = underWine();
    options.standardInput = keyboard.path();
    long run = 0;
    if (fatal.savedLevel > 0) {
        game.setConfigValue("isRelease", "0");
        ASSERT_TRUE(startUnderWine(game, options));
        // The list takes clicks once the menu is up, as on Linux.
        ASSERT_TRUE(game.waitForStandardOutput("Loading finished.\n", 1, windowSeconds)) << whatWasSeen(game);
        GameHarness::sleepMs(800);
        run = game.processId();
        // The level list, then the level's line: refused, no level starts.
        e2e::pressAndSettle(game, "Return");
        game.click(60, 10 + 20 * (fatal.savedLevel + 1) + 5);
    } else {
        game.launch(options);
    }

    ASSERT_TRUE(GameHarness::waitUntil([&] { return game.standardError() == fatal.message; }, windowSeconds, 100))
        << whatWasSeen(game);
    ASSERT_TRUE(GameHarness::waitUntil(
        [&] { return game.standardOutput().find("Press any key to continue") != std::string::npos; }, exitSeconds, 100))
        << whatWasSeen(game);
    GameHarness::sleepMs(1000);
    EXPECT_TRUE(game.running()) << "the message did not wait for a key";
    // An error that releases the device closes its window before it waits.
    if (run != 0) {
        EXPECT_TRUE(game.waitForNoWindowOf(run, 1.0)) << "the window stayed" << whatWasSeen(game);
    }
    ASSERT_TRUE(keyboard.pressEnter());
    ASSERT_TRUE(game.waitForExit(exitSeconds)) << "Enter did not end the wait" << whatWasSeen(game);
    EXPECT_EQ(1, game.exitStatus());
    EXPECT_EQ(fatal.message, game.standardError()) << "more than the message";
}

INSTANTIATE_TEST_SUITE_P(
    UnderWine, WindowsFatal,
    ::testing::Values(FatalCase{"MissingGuiFont", "fontcourier.bmp", -1, 0,
                                "CRITICAL ERROR : Can't find this file : fontcourier.bmp\n"},
                      // Direct3D 8 is not in this build (see the README).
                      FatalCase{"Direct3D8", nullptr, 3, 0, "CRITICAL ERROR : Could not create selected driver. \n"},
                      FatalCase{"LevelWithoutLives", nullptr, -1, 2,
                                "CRITICAL ERROR : lifesRegistered : lifesRegistered has a bad value \n"}),
    [](const ::testing::TestParamInfo<FatalCase>& tested) { return std::string(tested.param.name); });

// ------------------------------------------------------------ the restart

// Installed under a folder with blanks in its name, as Windows programs
// often are: the path handed to the new run is quoted, so it stays one
// argument. The driver line's first click gives 6, Direct3D 9 on Windows.
TEST(WindowsGame, ValidatingTheOptionsStartsTheProgramAgainFromAPathWithBlanks) {
    REQUIRE_WINDOWS_BUILD();
    GameHarness game;
    START_WINE_SESSION(game);
    useWindowedSize(game, 800, 600);
    fs::path installed = fs::path(game.path("../Program Files/Ambergrove Game"));
    fs::create_directories(installed);
    for (const auto& entry : fs::directory_iterator(gameFolder))
        if (entry.path().filename() != "data") fs::copy(entry.path(), installed / entry.path().filename());
    ASSERT_TRUE(startUnderWine(game, underWine((installed / "ambergrove.exe").string())));
    e2e::pressAndSettle(game, "o", 400);
    game.click(60, 10 + 20 * 8 + 10);  // the driver line
    GameHarness::sleepMs(300);
    game.click(60, 40);  // Validate, the options' second line

    ASSERT_TRUE(game.waitForStandardOutput("Writing settings in file config.xml\n", 1, exitSeconds))
        << whatWasSeen(game);
    // Windows' exec starts the new run as a process of its own and ends the
    // old one. The new run is in the old one's process group, which the
    // harness ends once it has seen the old one end: its status is only
    // asked for at the end. Each run's window is told by the process that
    // made it (the X server may give the new window the old one's number).
    long firstRun = game.processId();
    ASSERT_TRUE(game.waitForNoWindowOf(firstRun, windowSeconds))
        << "the first run's window stayed" << whatWasSeen(game);
    ASSERT_TRUE(game.waitForWindowOwnedBy([firstRun](long owner) { return owner != firstRun && runsTheGame(owner); },
                                          windowSeconds))
        << "no window after the restart" << whatWasSeen(game);
    ASSERT_TRUE(game.waitForDrawnScreen(windowSeconds)) << whatWasSeen(game);
    Image restarted = game.screenshot("after-restart-direct3d9");
    EXPECT_EQ(1.0, titleShown(game, restarted, 0));

    // Windows hands the new run a command line, whose quotes its C library
    // takes off again: the new run echoes the same one path as the first.
    std::string out = game.standardOutput();
    ASSERT_EQ(2, occurrences(out, banner)) << out;
    size_t firstEcho = banner.size(), secondEcho = out.find(banner, 1) + banner.size();
    std::string startedAs = out.substr(firstEcho, out.find('\n', firstEcho) - firstEcho);
    EXPECT_NE(std::string::npos, startedAs.find("\\Program Files\\Ambergrove Game\\ambergrove.exe ")) << out;
    EXPECT_EQ(startedAs, out.substr(secondEcho, out.find('\n', secondEcho) - secondEcho)) << out;
    EXPECT_EQ("6", game.configValue("driverType"));
    EXPECT_NE(std::string::npos, out.find("Using renderer: Direct3D 9.0\n", secondEcho)) << out;
    EXPECT_EQ("", game.standardError()) << "the new run refused its argument";

    game.holdKey("u");
    EXPECT_TRUE(game.waitForWindowGone(exitSeconds)) << "U did not end the second run" << whatWasSeen(game);
    EXPECT_TRUE(GameHarness::waitUntil([] { return !anyProcessRunsTheGame(); }, exitSeconds, 100))
        << "a run of the game is still there" << whatWasSeen(game);
    EXPECT_EQ("", game.standardError());
    ASSERT_TRUE(game.waitForExit(1.0));
    EXPECT_EQ(0, game.exitStatus()) << "the first run's status after its exec";
}

// ------------------------------------------------------------ the program's resources

// The resources of a 64-bit Windows program: type, then (name or number,
// bytes) of each, read the way Windows reads them (the resource directory's
// three levels: type, name, language).
using Resources = std::map<uint32_t, std::vector<std::pair<uint32_t, std::string>>>;

uint32_t little(const std::string& bytes, size_t at, int size) {
    if (at + size > bytes.size()) throw std::out_of_range("past the end of the file");
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

Resources readResources(const std::string& file) {
    size_t pe = little(file, 0x3c, 4);
    if (file.compare(pe, 4, std::string("PE\0\0", 4)) != 0) throw std::runtime_error("not a PE file");
    uint32_t sections = little(file, pe + 6, 2), optionalSize = little(file, pe + 20, 2);
    size_t optional = pe + 24;
    if (little(file, optional, 2) != 0x20b) throw std::runtime_error("not a 64-bit program");
    uint32_t resourceRva = little(file, optional + 112 + 2 * 8, 4);
    auto offsetOf = [&](uint32_t rva) -> size_t {
        for (uint32_t i = 0; i < sections; ++i) {
            size_t header = optional + optionalSize + 40 * i;
            uint32_t address = little(file, header + 12, 4), size = little(file, header + 16, 4);
            if (rva >= address && rva < address + size) return little(file, header + 20, 4) + (rva - address);
        }
        throw std::runtime_error("an address outside every section");
    };
    if (resourceRva == 0) return {};
    size_t base = offsetOf(resourceRva);
    // The entries of a directory: (name or number, offset of what it points at).
    auto entries = [&](size_t directory) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        uint32_t count = little(file, directory + 12, 2) + little(file, directory + 14, 2);
        for (uint32_t i = 0; i < count; ++i)
            out.emplace_back(little(file, directory + 16 + 8 * i, 4), little(file, directory + 20 + 8 * i, 4));
        return out;
    };
    const uint32_t subdirectory = 0x80000000u;
    Resources resources;
    for (auto [type, types] : entries(base)) {
        if (!(types & subdirectory)) continue;
        for (auto [name, names] : entries(base + (types & ~subdirectory))) {
            if (!(names & subdirectory)) continue;
            for (auto [language, data] : entries(base + (names & ~subdirectory))) {
                (void)language;
                size_t entry = base + data;
                size_t at = offsetOf(little(file, entry, 4));
                resources[type].emplace_back(name, file.substr(at, little(file, entry + 4, 4)));
            }
        }
    }
    return resources;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of a version resource's string value, its UTF-16 read as ASCII.
std::string versionString(const std::string& resource, const std::string& key) {
    std::string narrow;
    for (size_t i = 0; i + 1 < resource.size(); i += 2) narrow += resource[i + 1] == 0 ? resource[i] : '?';
    std::smatch match;
    std::regex value(key + std::string("\0+([^\0]+)", 9));
    return std::regex_search(narrow, match, value) ? match[1].str() : "";
}

const uint32_t RT_ICON = 3, RT_GROUP_ICON = 14, RT_VERSION = 16;

TEST(WindowsProgram, CarriesTheGamesIconAndTheProjectsVersion) {
    if (!windowsBuildPresent()) GTEST_SKIP() << "no Windows build at " << program;
    Resources resources = readResources(fileBytes(program));

    // The version, in the fixed numbers and in the strings Explorer shows.
    ASSERT_EQ(1u, resources[RT_VERSION].size());
    const std::string& version = resources[RT_VERSION][0].second;
    EXPECT_EQ(AMBERGROVE_VERSION, versionString(version, "ProductVersion"));
    EXPECT_EQ(AMBERGROVE_VERSION, versionString(version, "FileVersion"));
    EXPECT_EQ("Ambergrove", versionString(version, "ProductName"));
    size_t fixed = version.find(std::string("\xbd\x04\xef\xfe", 4));
    ASSERT_NE(std::string::npos, fixed) << "no fixed file information";
    int major = 0, minor = 0, patch = 0;
    ASSERT_EQ(3, std::sscanf(AMBERGROVE_VERSION, "%d.%d.%d", &major, &minor, &patch));
    EXPECT_EQ(uint32_t(major << 16 | minor), little(version, fixed + 8, 4));
    EXPECT_EQ(uint32_t(patch << 16), little(version, fixed + 12, 4));

    // The icon: one group naming every picture of the generated .ico, each
    // with the same bytes.
    std::string ico = fileBytes(std::string(AMBERGROVE_DATA_DIR) + "/icons/ambergrove.ico");
    ASSERT_GT(ico.size(), 6u);
    uint32_t pictures = little(ico, 4, 2);
    ASSERT_EQ(1u, resources[RT_GROUP_ICON].size());
    const std::string& group = resources[RT_GROUP_ICON][0].second;
    ASSERT_EQ(pictures, little(group, 4, 2));
    std::map<uint32_t, std::string> icons(resources[RT_ICON].begin(), resources[RT_ICON].end());
    for (uint32_t i = 0; i < pictures; ++i) {
        size_t inIco = 6 + 16 * i, inGroup = 6 + 14 * i;
        EXPECT_EQ(little(ico, inIco, 1), little(group, inGroup, 1)) << "picture " << i << "'s width";
        std::string picture = ico.substr(little(ico, inIco + 12, 4), little(ico, inIco + 8, 4));
        EXPECT_EQ(picture, icons[little(group, inGroup + 12, 2)]) << "picture " << i << " differs from the .ico's";
    }
}

// ------------------------------------------------------------ the archive

TEST(WindowsArchive, UnpackedAnywhereStartsAndKeepsThePlayersFilesInAppData) {
    REQUIRE_WINDOWS_BUILD();
    if (!fs::is_regular_file(archive)) GTEST_SKIP() << "no archive at " << archive << " (scripts/windows.sh --zip)";
    GameHarness game;
    START_WINE_SESSION(game);
    std::string unpacked = game.path("../unpacked");
    ASSERT_TRUE(e2e::runTool({"unzip", "-q", archive, "-d", unpacked}, e2e::environmentWith({}), 60.0));
    std::string folder = unpacked + "/" + fs::path(archive).stem().string();
    ASSERT_TRUE(fs::is_regular_file(folder + "/ambergrove.exe"));
    // What goes with the game: how to start it, and the licences, the
    // fonts' among them since the pictures hold their letters.
    const std::string source = AMBERGROVE_SOURCE_DIR;
    for (auto [shipped, original] :
         {std::pair{"README.txt", "/packaging/windows-readme.txt"}, std::pair{"LICENSE.txt", "/LICENSE"},
          std::pair{"LICENSE.content.txt", "/LICENSE.content"}, std::pair{"LICENSE.fonts.txt", "/LICENSE.fonts"}}) {
        std::string text = fileBytes(folder + "/" + shipped), lines;
        for (char c : text)
            if (c != '\r') lines += c;
        EXPECT_EQ(fileBytes(source + original), lines) << shipped;
        EXPECT_NE(std::string::npos, text.find("\r\n")) << shipped << " has Windows line ends";
    }

    // Double-clicked in Explorer, the game starts in its own folder.
    fs::path appData = roamingFolder() / "Ambergrove";
    std::error_code ignored;
    fs::remove_all(appData, ignored);
    ASSERT_TRUE(startUnderWine(game, underWine(folder + "/ambergrove.exe", folder)));
    Image shot = game.screenshot("title-from-archive");
    EXPECT_EQ(1.0, titleShown(game, shot, 0));
    long run = game.processId();
    game.holdKey("u");
    ASSERT_TRUE(endedCleanly(game, run, 0));

    EXPECT_NE(std::string::npos, game.standardOutput().find("Settings and saves in C:\\users\\"))
        << game.standardOutput();
    EXPECT_NE(std::string::npos, game.standardOutput().find("\\AppData\\Roaming\\Ambergrove\n"))
        << game.standardOutput();
    EXPECT_TRUE(fs::is_regular_file(appData / "config.xml")) << appData;
    EXPECT_TRUE(fs::is_regular_file(appData / "saves.dat")) << appData;
    EXPECT_FALSE(fs::exists(folder + "/data/saves.dat")) << "the shipped folder got the player's file";
}
