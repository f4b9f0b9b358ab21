// Steps that many end-to-end cases take with the game: a known window size,
// starting to the title screen, pressing a key and letting the game react,
// quitting with U, starting a level from the list, and picking lines out of
// its console output.
#pragma once

#include "game_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

// Every interactive case runs the game at a known size, whatever the shipped
// config says, so that positions in the window are the same everywhere.
void useWindowedSize(GameHarness& game, int width = 800, int height = 600);

// Launches and waits until the title screen is on the window.
::testing::AssertionResult startToTitleScreen(GameHarness& game, const LaunchOptions& options = {});

// Holds a key long enough for the game to see it, then lets it react.
void pressAndSettle(GameHarness& game, const std::string& key, int settleMs = 250);

::testing::AssertionResult quitWithU(GameHarness& game);

// From the title screen to level `level` of the list (saves.dat must reach
// it): Return for the list, a short click on the level's line, the pointer
// back to the window's centre. Waits for the level's "Loading level" line,
// so "isRelease" must be 0; level 1 then shows its intro before the loading
// ends.
::testing::AssertionResult chooseLevel(GameHarness& game, int level);
// A fresh launch to the title screen, then chooseLevel.
::testing::AssertionResult startLevel(GameHarness& game, int level, const LaunchOptions& options = {});

// Waits until `times` level loadings have ended with "Loading finished."
// (the menu's own loading, which ends with the same line, does not count).
::testing::AssertionResult waitForLevelLoaded(GameHarness& game, int times = 1, double timeoutSeconds = 20.0);

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

// Music: a theme's samples read from the game's data folder (16-bit mono
// WAV, "music/menu.wav"), and where in it the captured sound at a frame is.
// The capture is the theme scaled by the music's gain, so a correlation
// near 1 names the theme, and the position says how far it has played.
struct ThemeMatch {
    double correlation = 0;  // of the best place, 1 for the same sound
    uint64_t position = 0;   // theme sample matching the captured frame
    double scale = 0;        // captured level over the theme's own
};
std::vector<float> readTheme(const GameHarness& game, const std::string& file);
ThemeMatch matchTheme(const SoundCapture& capture, uint64_t frame, const std::vector<float>& theme);

}  // namespace e2e
