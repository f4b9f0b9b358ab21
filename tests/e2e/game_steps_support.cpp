// Steps that many end-to-end cases take with the game (see game_steps.h).
#include "game_steps.h"

#include <sstream>

namespace e2e {

void useWindowedSize(GameHarness& game, int width, int height) {
    game.setConfigValue("windowSizeX", std::to_string(width));
    game.setConfigValue("windowSizeY", std::to_string(height));
    game.setConfigValue("isFullscreen", "0");
}

::testing::AssertionResult startToTitleScreen(GameHarness& game, const LaunchOptions& options) {
    game.launch(options);
    if (!game.waitForWindow()) return ::testing::AssertionFailure() << "no game window appeared";
    if (!game.waitForDrawnScreen()) return ::testing::AssertionFailure() << "the window stayed black";
    // Let the menu settle into its frame loop before input arrives.
    GameHarness::sleepMs(300);
    return ::testing::AssertionSuccess();
}

void pressAndSettle(GameHarness& game, const std::string& key, int settleMs) {
    game.holdKey(key);
    GameHarness::sleepMs(settleMs);
}

::testing::AssertionResult quitWithU(GameHarness& game) {
    game.holdKey("u");
    if (!game.waitForExit(5.0)) return ::testing::AssertionFailure() << "still running 5 s after U";
    return ::testing::AssertionSuccess();
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

}  // namespace e2e
