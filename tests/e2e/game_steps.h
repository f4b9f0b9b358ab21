// Steps that many end-to-end cases take with the game: a known window size,
// starting to the title screen, pressing a key and letting the game react,
// quitting with U, and picking lines out of its console output.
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

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

}  // namespace e2e
