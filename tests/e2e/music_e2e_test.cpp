// End-to-end behaviour of the music with the real game under Xvfb and its
// sound captured: the menu's theme with no effect playing, the level themes
// and the menu's coming back, M in the menu and in play, the musicVolume
// setting and its default, missing or broken themes, and no audio device.
// The captured sound is matched against the theme files themselves.
#include "game_harness.h"
#include "game_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using e2e::GameHarness;
using e2e::LaunchOptions;
using e2e::linesStartingWith;
using e2e::matchTheme;
using e2e::pressAndSettle;
using e2e::quitWithU;
using e2e::readTheme;
using e2e::SoundCapture;
using e2e::SoundSetup;
using e2e::startToTitleScreen;
using e2e::ThemeMatch;
using e2e::useWindowedSize;

namespace {

const int rate = 22050;  // the capture's rate, the themes' too
const char* const soundFilesInOrder[] = {"sounds/jump.wav",  "sounds/walk.wav", "sounds/water.wav",
                                         "sounds/alarm.wav", "sounds/pop.wav",  "sounds/switch.wav"};

// The captured sound some time after `mark`, matched against a theme.
ThemeMatch heardAfter(GameHarness& game, uint64_t mark, const std::vector<float>& theme, int afterMs = 500) {
    return matchTheme(game.capturedSound(), mark + static_cast<uint64_t>(afterMs) * rate / 1000, theme);
}

// Waits so that the sound of `ms` milliseconds is in the capture, and
// returns the frame where that stretch began.
uint64_t listen(GameHarness& game, int ms) {
    uint64_t mark = game.soundMark();
    GameHarness::sleepMs(ms);
    return mark;
}

// From the title screen, the level list's line for level n (the list
// starts on line 2, 20 pixels a line from y = 10, text at x = 60), clicked
// in its upper half: the menu takes only that half of the last line. The
// menu's clearing line (printed with "isRelease" 0) tells that the level
// began; a click the menu missed is given again, held longer. Level 1's
// intro is ended with Return.
::testing::AssertionResult enterLevel(GameHarness& game, int level, int menuVisit = 1) {
    pressAndSettle(game, "Return");
    for (int attempt = 0; attempt < 3; ++attempt) {
        game.click(60, 10 + 20 * (level + 1) + 5, 1, 200 + 300 * attempt);
        if (game.waitForStandardOutput("Clearing main menu ...", menuVisit, 1.5)) {
            // Level 1 opens on its how-to-play picture until Return.
            if (level == 1) {
                if (!game.waitForStandardOutput("Waiting end of intro.", menuVisit, 15.0))
                    return ::testing::AssertionFailure() << "level 1 showed no intro";
                pressAndSettle(game, "Return", 0);
            }
            GameHarness::sleepMs(300);
            return ::testing::AssertionSuccess();
        }
    }
    game.screenshot("level-not-started");
    return ::testing::AssertionFailure() << "level " << level << " did not start";
}

// Every case that plays a level watches the progress lines.
void prepare(GameHarness& game) {
    useWindowedSize(game);
    game.setConfigValue("isRelease", "0");
}

bool silentFor(GameHarness& game, int ms) {
    uint64_t mark = listen(game, ms);
    return !game.capturedSound().hasSoundAfter(mark);
}

}  // namespace

TEST(Music, TheMenuPlaysItsThemeGentlyWithNoEffectAndTheEffectsLoadAsBefore) {
    GameHarness game;
    useWindowedSize(game);
    ASSERT_TRUE(startToTitleScreen(game));
    uint64_t mark = listen(game, 1500);
    std::vector<float> menuTheme = readTheme(game, "music/menu.wav");
    ASSERT_FALSE(menuTheme.empty());

    ThemeMatch heard = heardAfter(game, mark, menuTheme);
    EXPECT_GT(heard.correlation, 0.95) << "the sound is not the menu theme";
    EXPECT_LT(game.capturedSound().peak(), 0.4) << "the music is not gentle";
    EXPECT_LT(matchTheme(game.capturedSound(), mark + rate / 2, readTheme(game, "music/meadow.wav")).correlation, 0.9)
        << "the menu sounds like a level";

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    std::vector<std::string> lines = linesStartingWith(game.standardOutput(), "Loaded sound: ");
    ASSERT_EQ(6u, lines.size()) << game.standardOutput();
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(0u, lines[i].find(std::string("Loaded sound: ") + soundFilesInOrder[i] + ";")) << lines[i];
    EXPECT_TRUE(linesStartingWith(game.standardOutput(), "Warning").empty()) << game.standardOutput();
}

TEST(Music, ALevelPlaysItsGroupsThemeAndTheMenuThemeStartsAgainAfterIt) {
    GameHarness game;
    prepare(game);
    ASSERT_TRUE(startToTitleScreen(game));
    std::vector<float> menuTheme = readTheme(game, "music/menu.wav");

    ASSERT_TRUE(enterLevel(game, 1));
    uint64_t inLevel = listen(game, 1500);
    EXPECT_GT(heardAfter(game, inLevel, readTheme(game, "music/meadow.wav")).correlation, 0.95)
        << "level 1 does not play the meadow theme";

    pressAndSettle(game, "Escape", 300);
    uint64_t backInMenu = listen(game, 1500);
    ThemeMatch menu = heardAfter(game, backInMenu, menuTheme);
    EXPECT_GT(menu.correlation, 0.95) << "the menu theme is not back";
    EXPECT_LT(menu.position, static_cast<uint64_t>(3 * rate)) << "the menu theme did not start from its beginning";

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

TEST(Music, RestartingTheLevelWithF3KeepsItsThemeGoing) {
    GameHarness game;
    prepare(game);
    game.writeFile("saves.dat", GameHarness::int32Bytes({3, 3}));
    ASSERT_TRUE(startToTitleScreen(game));
    std::vector<float> meadow = readTheme(game, "music/meadow.wav");
    ASSERT_TRUE(enterLevel(game, 2));
    uint64_t beforeRestart = listen(game, 1000);
    ThemeMatch before = heardAfter(game, beforeRestart, meadow);
    ASSERT_GT(before.correlation, 0.95) << "level 2 does not play the meadow theme";

    pressAndSettle(game, "F3", 300);
    ASSERT_TRUE(game.waitForStandardOutput("Loading level 2 with", 2, 10.0)) << "F3 did not restart the level";
    uint64_t afterRestart = listen(game, 1500);
    ThemeMatch after = heardAfter(game, afterRestart, meadow);
    EXPECT_GT(after.correlation, 0.95) << "the theme stopped with the restart";
    // The theme went on across the reload instead of starting again.
    uint64_t heardFrames = afterRestart - beforeRestart;
    EXPECT_GT(after.position, before.position + heardFrames / 2) << "the theme started from its beginning again";

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

TEST(Music, TheSecondGroupOfLevelsPlaysTheOtherTheme) {
    GameHarness game;
    prepare(game);
    game.writeFile("saves.dat", GameHarness::int32Bytes({3, 3, 3, 3}));
    ASSERT_TRUE(startToTitleScreen(game));
    ASSERT_TRUE(enterLevel(game, 4));
    uint64_t inLevelFour = listen(game, 1500);
    EXPECT_GT(heardAfter(game, inLevelFour, readTheme(game, "music/hollow.wav")).correlation, 0.95)
        << "level 4 does not play the hollow theme";
    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

TEST(Music, MTurnsTheMusicOffAndOnOncePerPressInTheMenuAndInPlay) {
    GameHarness game;
    prepare(game);
    ASSERT_TRUE(startToTitleScreen(game));
    std::vector<float> menuTheme = readTheme(game, "music/menu.wav");

    uint64_t beforeMute = listen(game, 1000);
    ThemeMatch playing = heardAfter(game, beforeMute, menuTheme);
    ASSERT_GT(playing.correlation, 0.95);
    // A long press, over many frames, is one press.
    game.holdKey("m", 700);
    GameHarness::sleepMs(200);
    EXPECT_TRUE(silentFor(game, 1000)) << "M did not silence the music";

    pressAndSettle(game, "m", 300);
    uint64_t afterUnmute = listen(game, 1000);
    ThemeMatch resumed = heardAfter(game, afterUnmute, menuTheme);
    EXPECT_GT(resumed.correlation, 0.95) << "M did not bring the menu theme back";
    // Paused rather than turned down: the theme went on from where it was.
    uint64_t heardFrames = afterUnmute - beforeMute, playedFrames = resumed.position - playing.position;
    EXPECT_LT(playedFrames + static_cast<uint64_t>(rate), heardFrames);

    // In play the key works the same; the mute lasts into the next level.
    ASSERT_TRUE(enterLevel(game, 1));
    GameHarness::sleepMs(500);
    pressAndSettle(game, "m", 300);
    EXPECT_TRUE(silentFor(game, 1000)) << "M did not silence the level's music";
    pressAndSettle(game, "Escape", 300);
    EXPECT_TRUE(silentFor(game, 1000)) << "the menu's music ignored the mute";
    pressAndSettle(game, "m", 300);
    uint64_t menuAgain = listen(game, 1000);
    EXPECT_GT(heardAfter(game, menuAgain, menuTheme).correlation, 0.95);

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

TEST(Music, VolumeZeroIsSilentWhileTheEffectsStillSound) {
    GameHarness game;
    useWindowedSize(game);
    ASSERT_TRUE(game.setConfigValue("musicVolume", "0"));
    ASSERT_TRUE(startToTitleScreen(game));
    EXPECT_TRUE(silentFor(game, 1500)) << "peak " << game.capturedSound().peak();

    // The options line's switch sound plays as ever.
    pressAndSettle(game, "o");
    uint64_t beforeClick = game.soundMark();
    game.click(60, 20);
    GameHarness::sleepMs(800);
    EXPECT_TRUE(game.capturedSound().hasSoundAfter(beforeClick)) << "no switch sound";

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
}

// The level heard for a volume setting (none: the key removed), as the
// captured scale of the menu theme.
double menuLevelWith(const std::string& volume) {
    GameHarness game("Music.AFileWithoutTheVolumePlaysAtSixty." + (volume.empty() ? std::string("none") : volume));
    useWindowedSize(game);
    if (volume.empty())
        EXPECT_TRUE(game.removeConfigKey("musicVolume"));
    else
        EXPECT_TRUE(game.setConfigValue("musicVolume", volume));
    EXPECT_TRUE(startToTitleScreen(game));
    uint64_t mark = listen(game, 1200);
    ThemeMatch heard = heardAfter(game, mark, readTheme(game, "music/menu.wav"));
    EXPECT_GT(heard.correlation, 0.95);
    EXPECT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    return heard.scale;
}

TEST(Music, AFileWithoutTheVolumePlaysAtSixty) {
    double full = menuLevelWith("100");
    double unset = menuLevelWith("");
    ASSERT_GT(full, 0.0);
    EXPECT_NEAR(0.6, unset / full, 0.03);
}

TEST(Music, MissingOrBrokenThemesLeaveTheGameRunningSilentlyWithOneWarningEach) {
    GameHarness game;
    prepare(game);
    game.removeFile("music/menu.wav");
    game.writeFile("music/meadow.wav", "RIFF....WAVEnot a sound at all");
    ASSERT_TRUE(startToTitleScreen(game));
    EXPECT_TRUE(silentFor(game, 1200)) << "sound in the menu";
    ASSERT_TRUE(enterLevel(game, 1));
    EXPECT_TRUE(silentFor(game, 1200)) << "sound in level 1";
    pressAndSettle(game, "Escape", 300);
    EXPECT_TRUE(silentFor(game, 1000)) << "sound in the menu again";
    EXPECT_TRUE(game.running());

    ASSERT_TRUE(quitWithU(game));
    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    std::vector<std::string> warnings = linesStartingWith(game.standardOutput(), "Warning");
    EXPECT_EQ((std::vector<std::string>{"Warning: cannot read the music music/menu.wav, it stays silent",
                                        "Warning: cannot read the music music/meadow.wav, it stays silent"}),
              warnings);
    EXPECT_EQ(6u, linesStartingWith(game.standardOutput(), "Loaded sound: ").size());
}

TEST(Music, WithoutAnAudioDeviceTheGameGoesOnWithOneWarningLine) {
    GameHarness game;
    prepare(game);
    LaunchOptions soundless;
    soundless.sound = SoundSetup::NoDevice;
    ASSERT_TRUE(startToTitleScreen(game, soundless));
    pressAndSettle(game, "m");
    ASSERT_TRUE(enterLevel(game, 1));
    pressAndSettle(game, "Escape", 300);
    EXPECT_TRUE(game.running());
    ASSERT_TRUE(quitWithU(game));

    EXPECT_EQ(0, game.exitStatus());
    EXPECT_EQ("", game.standardError());
    EXPECT_EQ(std::vector<std::string>{"Warning: no audio device, the music stays silent"},
              linesStartingWith(game.standardOutput(), "Warning"));
}
