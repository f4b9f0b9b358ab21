// Steps that many end-to-end cases take with the game (see game_steps.h).
#include "game_steps.h"

#include <cmath>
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

std::vector<float> readTheme(const GameHarness& game, const std::string& file) {
    std::string bytes = game.readFile(file);
    std::vector<float> samples;
    size_t data = bytes.find("data");
    if (data == std::string::npos) return samples;
    for (size_t i = data + 8; i + 1 < bytes.size(); i += 2) {
        int16_t value = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        samples.push_back(static_cast<float>(value) / 32768.0f);
    }
    return samples;
}

ThemeMatch matchTheme(const SoundCapture& capture, uint64_t frame, const std::vector<float>& theme) {
    // A short look at every place of the theme picks the candidates; a
    // longer window decides among them.
    const size_t quick = 64, window = 2048, length = theme.size();
    ThemeMatch best;
    if (length < window || capture.frameCount() < frame + window) return best;
    auto correlate = [&](size_t position, size_t count, double* scale) {
        double both = 0, heard = 0, written = 0;
        for (size_t i = 0; i < count; ++i) {
            double c = capture.sample(frame + i), t = theme[(position + i) % length];
            both += c * t;
            heard += c * c;
            written += t * t;
        }
        if (scale) *scale = written > 0 ? both / written : 0;
        return heard > 0 && written > 0 ? both / std::sqrt(heard * written) : 0.0;
    };
    for (size_t position = 0; position < length; ++position) {
        if (correlate(position, quick, nullptr) < 0.8) continue;
        double scale = 0;
        double correlation = correlate(position, window, &scale);
        if (correlation > best.correlation) best = {correlation, position, scale};
    }
    return best;
}

}  // namespace e2e
