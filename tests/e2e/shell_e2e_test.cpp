// End-to-end behaviour of the shell: the command-line check, the fatal
// start-up errors, the saved progress of a fresh install, the ways a run
// ends (U, closing the window, the restart after the options are
// validated) and the sound effects, all with the real game under Xvfb.
#include "game_harness.h"
#include "game_steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using e2e::GameHarness;
using e2e::Image;
using e2e::LaunchOptions;
using e2e::linesStartingWith;
using e2e::Pixel;
using e2e::quitWithU;
using e2e::Rect;
using e2e::SoundCapture;
using e2e::SoundSetup;
using e2e::startToTitleScreen;
using e2e::useWindowedSize;

namespace {

const std::string binary = AMBERGROVE_BINARY;
const std::string banner = "-------------\nAmbergrove\n";

// Lines on the options screen: line n starts at y = 10 + 20 n, text from x = 30.
const int optionsCancelY = 20;
const int optionsValidateY = 40;
const int optionsTextX = 60;

void openOptionsScreen(GameHarness& game) { e2e::pressAndSettle(game, "o", 300); }

// The title picture is drawn unscaled, centred, 20 pixels from the top,
// with its white made transparent: every other pixel of title.bmp must be
// on the screen exactly. Returns how many of them are not.
struct TitleCheck {
    int opaque = 0;
    int wrong = 0;
};

TitleCheck checkTitlePicture(const GameHarness& game, const Image& window) {
    TitleCheck check;
    Image title = Image::load(game.path("title.bmp"));
    if (title.empty()) {
        ADD_FAILURE() << "cannot read title.bmp";
        return check;
    }
    int left = window.width() / 2 - title.width() / 2;
    const Pixel white{255, 255, 255};
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x) {
            Pixel p = title.at(x, y);
            if (p == white) continue;
            ++check.opaque;
            check.wrong += window.at(left + x, 20 + y) != p;
        }
    return check;
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// One "Loaded sound: file;buffer;source" line taken apart.
struct SoundLine {
    std::string file;
    unsigned long buffer = 0;
    unsigned long source = 0;
    bool wellFormed = false;
};

SoundLine parseSoundLine(const std::string& line) {
    SoundLine parsed;
    std::string rest = line.substr(std::string("Loaded sound: ").size());
    size_t first = rest.find(';');
    size_t second = rest.find(';', first + 1);
    if (first == std::string::npos || second == std::string::npos) return parsed;
    std::string buffer = rest.substr(first + 1, second - first - 1);
    std::string source = rest.substr(second + 1);
    auto isNumber = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!isNumber(buffer) || !isNumber(source)) return parsed;
    parsed.file = rest.substr(0, first);
    parsed.buffer = std::stoul(buffer);
    parsed.source = std::stoul(source);
    parsed.wellFormed = true;
    return parsed;
}

const std::vector<std::string> soundFilesInOrder = {"sounds/jump.wav",  "sounds/walk.wav", "sounds/water.wav",
                                                    "sounds/alarm.wav", "sounds/pop.wav",  "sounds/switch.wav"};

}  // namespace

// ------------------------------------------------------------ command line

TEST(CommandLine, AnExtraArgumentIsRefusedAfterTheBannerAndEcho) {
    GameHarness game;
    LaunchOptions options;
    options.extraArguments = {"level2"};
    ASSERT_TRUE(game.runToExit(options));

    EXPECT_EQ(1, game.exitStatus());
    EXPECT_EQ(banner + binary + " level2 \n", game.standardOutput());
    EXPECT_EQ(binary + " : Bad number of arguments 2\n", game.standardError());
}

// ------------------------------------------------------------ fatal start-up

struct FatalStartUp {
    const char* name;
    std::function<void(GameHarness&)> breakInstall;
    std::string message;  // the whole of standard error
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const FatalStartUp& broken, std::ostream* out) { *out << broken.name; }

class FatalStartUpTest : public ::testing::TestWithParam<FatalStartUp> {};

TEST_P(FatalStartUpTest, EndsWithItsMessageAndStatusOne) {
    GameHarness game;
    GetParam().breakInstall(game);
    ASSERT_TRUE(game.runToExit());

    EXPECT_EQ(1, game.exitStatus());
    EXPECT_EQ(GetParam().message, game.standardError());
    EXPECT_EQ(0u, game.standardOutput().find(banner + binary + " \n")) << game.standardOutput();
}

// A key moved to another element keeps its name but changes its type.
void moveKey(GameHarness& game, const std::string& key, const std::string& element, const std::string& value) {
    game.removeConfigKey(key);
    game.addConfigKey(element, key, value);
}

INSTANTIATE_TEST_SUITE_P(
    Install, FatalStartUpTest,
    ::testing::Values(
        FatalStartUp{"ConfigFileMissing", [](GameHarness& g) { g.removeFile("config.xml"); },
                     "CRITICAL ERROR : unable to open (readonly) settings file config.xml\n"},
        FatalStartUp{"IntKeyMissing", [](GameHarness& g) { g.removeConfigKey("windowSizeX"); },
                     "CRITICAL ERROR : settings_getIntValue : setting windowSizeX not found\n"},
        FatalStartUp{"StringKeyMissing", [](GameHarness& g) { g.removeConfigKey("applicationTitle"); },
                     "CRITICAL ERROR : settings_getStringValue : setting applicationTitle not found\n"},
        FatalStartUp{"IntKeyHeldAsString", [](GameHarness& g) { moveKey(g, "displayBits", "string", "32"); },
                     "CRITICAL ERROR : settings_getIntValue : setting displayBits is not an int\n"},
        FatalStartUp{"StringKeyHeldAsInt", [](GameHarness& g) { moveKey(g, "applicationTitle", "int", "7"); },
                     "CRITICAL ERROR : settings_getStringValue : setting applicationTitle is not a char *\n"},
        FatalStartUp{"DriverTypeEight", [](GameHarness& g) { g.setConfigValue("driverType", "8"); },
                     "CRITICAL ERROR : system_GetDriverType : unknown value \n"},
        FatalStartUp{"DriverTypeMinusOne", [](GameHarness& g) { g.setConfigValue("driverType", "-1"); },
                     "CRITICAL ERROR : system_GetDriverType : unknown value \n"},
        FatalStartUp{"Direct3DOnLinux", [](GameHarness& g) { g.setConfigValue("driverType", "3"); },
                     "CRITICAL ERROR : Could not create selected driver. \n"},
        FatalStartUp{"GuiFontMissing", [](GameHarness& g) { g.removeFile("fontcourier.bmp"); },
                     "CRITICAL ERROR : Can't find this file : fontcourier.bmp\n"},
        // Sizes no window can have: the height is read first.
        FatalStartUp{"WindowSizeZero",
                     [](GameHarness& g) {
                         g.setConfigValue("windowSizeX", "0");
                         g.setConfigValue("windowSizeY", "0");
                     },
                     "CRITICAL ERROR : config.xml : windowSizeY must be a window size from 1 to 16384 pixels\n"},
        FatalStartUp{"WindowWidthZero", [](GameHarness& g) { g.setConfigValue("windowSizeX", "0"); },
                     "CRITICAL ERROR : config.xml : windowSizeX must be a window size from 1 to 16384 pixels\n"},
        FatalStartUp{"WindowSizeHuge",
                     [](GameHarness& g) {
                         g.setConfigValue("windowSizeX", "100000");
                         g.setConfigValue("windowSizeY", "100000");
                     },
                     "CRITICAL ERROR : config.xml : windowSizeY must be a window size from 1 to 16384 pixels\n"}),
    [](const ::testing::TestParamInfo<FatalStartUp>& tested) { return std::string(tested.param.name); });

// ------------------------------------------------------------ a normal run

TEST(StartUp, FreshFolderShowsTheTitleScreenAndRecordsLevelOne) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    if (game.fileExists("saves.dat")) game.removeFile("saves.dat");
    ASSERT_TRUE(startToTitleScreen(game));

    // The window has the configured size and caption (waitForWindow matched
    // the caption against applicationTitle).
    Rect window = game.windowRect();
    EXPECT_EQ(800, window.width);
    EXPECT_EQ(600, window.height);

    // The menu over its 3D background: the whole window is painted, with a
    // picture rather than a flat fill, and it keeps moving (the camera
    // circles the menu scene).
    Image first = game.screenshot("title-screen");
    EXPECT_LT(first.countPixels(Pixel{}), first.width() * first.height() / 10) << "mostly black";
    EXPECT_GT(first.distinctColours(), 50);
    TitleCheck title = checkTitlePicture(game, first);
    EXPECT_GT(title.opaque, 0);
    EXPECT_EQ(0, title.wrong) << "of " << title.opaque << " title pixels";
    GameHarness::sleepMs(700);
    Image later = game.screenshot("title-screen-later");
    int changed = 0;
    for (int y = 0; y < first.height(); y += 4)
        for (int x = 0; x < first.width(); x += 4) changed += first.at(x, y) != later.at(x, y);
    EXPECT_GT(changed, 0) << "the background did not move";

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    EXPECT_EQ(std::string("\x03\x00\x00\x00", 4), game.readFile("saves.dat"));

    std::string out = game.standardOutput();
    EXPECT_EQ(0u, out.find(banner + binary + " \n"));
    EXPECT_NE(std::string::npos, out.find("Lauching application 800x600 in windowed mode\n"));
}

TEST(StartUp, LoadsTheSixSoundsInTheirOrder) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    ASSERT_TRUE(startToTitleScreen(game));
    ASSERT_TRUE(quitWithU(game));

    std::vector<std::string> lines = linesStartingWith(game.standardOutput(), "Loaded sound: ");
    ASSERT_EQ(soundFilesInOrder.size(), lines.size()) << game.standardOutput();
    for (size_t i = 0; i < lines.size(); ++i) {
        SoundLine line = parseSoundLine(lines[i]);
        EXPECT_TRUE(line.wellFormed) << lines[i];
        EXPECT_EQ(soundFilesInOrder[i], line.file);
        EXPECT_NE(0u, line.buffer) << lines[i];
        EXPECT_NE(0u, line.source) << lines[i];
    }
}

// ------------------------------------------------------------ ends of a run

TEST(RunEnd, UQuitsAtOnceWithStatusZero) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    ASSERT_TRUE(startToTitleScreen(game));

    game.holdKey("u");
    ASSERT_TRUE(game.waitForExit(2.0)) << "U did not end the program at once";
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
}

// Taps as quick as a key can be struck: the press and the release reach the
// game together, and the frame after them must still see the press.
TEST(QuickTaps, ReturnAndAClickStartALevelAndUEndsTheRun) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    game.setConfigValue("isRelease", "0");
    ASSERT_TRUE(startToTitleScreen(game));
    ASSERT_TRUE(game.waitForStandardOutput("Loading finished.\n", 1, 30.0));
    GameHarness::sleepMs(800);

    game.tapKey("Return");
    GameHarness::sleepMs(300);
    game.tapClick(60, 10 + 20 * 2 + 5);  // level 1's line on the list
    EXPECT_TRUE(game.waitForStandardOutput("Loading level 1 with ", 1, 10.0))
        << "the tap of Return or the click was lost:\n"
        << game.standardOutput();
    ASSERT_TRUE(game.waitForStandardOutput("Waiting end of intro.\n", 1, 30.0));
    game.tapKey("u");
    ASSERT_TRUE(game.waitForExit(5.0)) << "the tap of U was lost";
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
}

TEST(RunEnd, ClosingTheWindowEndsWithStatusZeroAndNothingOnStandardError) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    ASSERT_TRUE(startToTitleScreen(game));

    ASSERT_TRUE(game.closeWindow());
    ASSERT_TRUE(game.waitForExit(5.0)) << "the game went on after its window was closed";
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
}

TEST(RunEnd, ValidatingTheOptionsRestartsTheProgram) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    ASSERT_TRUE(startToTitleScreen(game));
    openOptionsScreen(game);
    game.click(optionsTextX, optionsValidateY);

    // The first run flushes its output before it replaces itself, and its
    // window is gone by then.
    ASSERT_TRUE(game.waitForStandardOutput("Writing settings in file config.xml\n", 1, 10.0))
        << "Validate did not write the settings";
    game.waitForWindowGone(3.0);
    ASSERT_TRUE(game.waitForWindow()) << "no window after the restart";
    ASSERT_TRUE(game.waitForDrawnScreen());
    game.screenshot("after-restart");
    EXPECT_TRUE(game.running()) << "the new run ended early";
    ASSERT_TRUE(quitWithU(game));

    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError()) << "the new run refused its argument";
    std::string out = game.standardOutput();
    EXPECT_EQ(2, occurrences(out, banner)) << out;
    // The new run gets its own path, quoted, as its only argument.
    size_t second = out.find(banner, 1);
    ASSERT_NE(std::string::npos, second);
    size_t echoStart = second + banner.size();
    EXPECT_EQ("\"" + binary + "\" ", out.substr(echoStart, out.find('\n', echoStart) - echoStart));
    EXPECT_NE(std::string::npos, out.find("Getting settings from file config.xml\n", second));
}

// One click on the options screen's driver line gives driverType 6, "DirectX9
// driver if Windows, OpenGl else"; after Validate the game starts again into
// the menu, with OpenGL where there is no Direct3D.
TEST(RunEnd, TheDriverLineThenValidateRestartsIntoTheMenu) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    ASSERT_TRUE(startToTitleScreen(game));
    openOptionsScreen(game);
    const int driverLineY = 10 + 20 * 8 + 10;
    game.click(optionsTextX, driverLineY);
    GameHarness::sleepMs(200);
    game.click(optionsTextX, optionsValidateY);

    ASSERT_TRUE(game.waitForStandardOutput("Writing settings in file config.xml\n", 1, 10.0))
        << "Validate did not write the settings";
    EXPECT_EQ("6", game.configValue("driverType"));
    game.waitForWindowGone(3.0);
    ASSERT_TRUE(game.waitForWindow()) << "no window after the restart: " << game.standardError();
    ASSERT_TRUE(game.waitForDrawnScreen());
    game.screenshot("after-restart-driver-6");
    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
}

// ------------------------------------------------------------ sound

TEST(Sound, ClickOnAnActiveMenuLinePlaysTheSwitchSound) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    game.setConfigValue("musicVolume", "0");  // only the effects are listened to
    ASSERT_TRUE(startToTitleScreen(game));
    openOptionsScreen(game);  // keys play no sound

    uint64_t beforeClick = game.soundMark();
    game.click(optionsTextX, optionsCancelY);
    GameHarness::sleepMs(800);
    SoundCapture capture = game.capturedSound();
    ASSERT_TRUE(capture.valid()) << "no sound was captured at " << game.soundPath();
    EXPECT_FALSE(capture.hasSoundBetween(0, beforeClick)) << "sound before the click";
    EXPECT_TRUE(capture.hasSoundAfter(beforeClick)) << "no sound after the click (peak " << capture.peak() << ")";

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

TEST(Sound, AMissingSoundFileLoadsAsBufferZeroAndTheGameGoesOn) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    game.removeFile("sounds/pop.wav");
    ASSERT_TRUE(startToTitleScreen(game));

    // The other sounds still play.
    openOptionsScreen(game);
    uint64_t beforeClick = game.soundMark();
    game.click(optionsTextX, optionsCancelY);
    GameHarness::sleepMs(800);
    EXPECT_TRUE(game.capturedSound().hasSoundAfter(beforeClick)) << "the switch sound is gone too";
    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());

    std::vector<std::string> lines = linesStartingWith(game.standardOutput(), "Loaded sound: ");
    ASSERT_EQ(soundFilesInOrder.size(), lines.size()) << game.standardOutput();
    for (size_t i = 0; i < lines.size(); ++i) {
        SoundLine line = parseSoundLine(lines[i]);
        EXPECT_TRUE(line.wellFormed) << lines[i];
        EXPECT_EQ(soundFilesInOrder[i], line.file);
        if (line.file == "sounds/pop.wav")
            EXPECT_EQ(0u, line.buffer) << lines[i];
        else
            EXPECT_NE(0u, line.buffer) << lines[i];
    }
}

TEST(Sound, WithoutAnAudioDeviceTheGamePlaysSilentlyAndGoesOn) {
    GameHarness game;
    useWindowedSize(game, 800, 600);
    LaunchOptions soundless;
    soundless.sound = SoundSetup::NoDevice;
    ASSERT_TRUE(startToTitleScreen(game, soundless));

    // A menu click that would sound, then the title screen again.
    openOptionsScreen(game);
    game.click(optionsTextX, optionsCancelY);
    GameHarness::sleepMs(300);
    EXPECT_TRUE(game.running());
    Image screen = game.screenshot("title-without-sound");
    TitleCheck title = checkTitlePicture(game, screen);
    EXPECT_EQ(0, title.wrong) << "not back on the title screen";
    ASSERT_TRUE(quitWithU(game));

    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    EXPECT_FALSE(game.capturedSound().valid()) << "sound was written though no device could open";
    std::vector<std::string> lines = linesStartingWith(game.standardOutput(), "Loaded sound: ");
    ASSERT_EQ(soundFilesInOrder.size(), lines.size()) << game.standardOutput();
    for (size_t i = 0; i < lines.size(); ++i) {
        SoundLine line = parseSoundLine(lines[i]);
        EXPECT_EQ(soundFilesInOrder[i], line.file);
        EXPECT_EQ(0u, line.buffer) << lines[i];
    }
}
