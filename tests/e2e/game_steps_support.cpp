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

static int occurrences(const std::string& text, const std::string& part) {
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

::testing::AssertionResult chooseLevel(GameHarness& game, int level) {
    std::string line = "Loading level " + std::to_string(level) + " with ";
    int before = occurrences(game.standardOutput(), line);
    pressAndSettle(game, "Return");
    // On the level list, level n is on line n + 1; line k spans y = 10 + 20 k
    // to 30 + 20 k, but the menu takes clicks on the last level's line only
    // in its upper half.
    game.click(60, 10 + 20 * (level + 1) + 5);
    // Play turns by the pointer's offset from the window's centre.
    Rect window = game.windowRect();
    game.moveMouse(window.width / 2, window.height / 2);
    bool loading = GameHarness::waitUntil([&] { return occurrences(game.standardOutput(), line) > before; }, 20.0, 50);
    if (!loading)
        return ::testing::AssertionFailure() << "level " << level << " did not start; output:\n"
                                             << game.standardOutput();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult startLevel(GameHarness& game, int level, const LaunchOptions& options) {
    ::testing::AssertionResult started = startToTitleScreen(game, options);
    if (!started) return started;
    return chooseLevel(game, level);
}

// The menu ends its own loading with the same line: count only the level
// loadings ("Loading level" up to "Loading finished.") that have ended.
static int levelLoadingsFinished(const std::string& output) {
    const std::string start = "Loading level ", end = "Loading finished.\n", menu = "Loading main menu";
    int finished = 0;
    for (size_t at = output.find(start); at != std::string::npos;) {
        size_t next = output.find(start, at + start.size());
        size_t done = output.find(end, at);
        if (done != std::string::npos && done < next && done < output.find(menu, at)) ++finished;
        at = next;
    }
    return finished;
}

::testing::AssertionResult waitForLevelLoaded(GameHarness& game, int times, double timeoutSeconds) {
    if (GameHarness::waitUntil([&] { return levelLoadingsFinished(game.standardOutput()) >= times; }, timeoutSeconds,
                               100))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "level loading not finished " << times << " time(s); output:\n"
                                         << game.standardOutput() << "\nerrors:\n"
                                         << game.standardError();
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
