// What the game tells the player over play: a life lost, why a level starts
// again, a level completed with the time it took, and the book's text. The overlay draws it
// (world_hud.cpp); nothing here waits for the player or changes the game's
// timing.
#include "world/world.h"

#include "shell/engine.h"

#include <cstdio>
#include <sstream>

std::string newsHeadline;
std::string newsLine;
int lifeLostTime = -1;
int livesBeforeLoss = 0;
std::string bookText;
int bookShownTime = -1;

// The headline stays this long from the first step that shows it: over a
// restart or a completion, the next level's first step.
static const int headlineShownMs = 3000;
// Engine time of the first step that showed the headline, -1 until then.
static int headlineTime = -1;

static int now() { return static_cast<int>(timer->getTime()); }

void world_tellLivesLost(int livesBefore) {
    lifeLostTime = now();
    livesBeforeLoss = livesBefore;
}

void world_tellHeadline(const std::string& headline, const std::string& line) {
    newsHeadline = headline;
    newsLine = line;
    headlineTime = -1;
}

void world_tellBook() { bookShownTime = now(); }

std::vector<std::string> world_wrapWords(const std::string& text, int width,
                                         const std::function<int(const std::string&)>& widthOf) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (!lines.empty() && widthOf(lines.back() + " " + word) <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    return lines;
}

int world_levelTime() { return levelFirstStepTime < 0 ? 0 : now() - levelFirstStepTime; }

// Called at the start of every play step.
void world_followNews() {
    int time = now();
    if (levelFirstStepTime < 0) levelFirstStepTime = time;
    if (!newsHeadline.empty() && headlineTime < 0) headlineTime = time;
    if (headlineTime >= 0 && time - headlineTime >= headlineShownMs) {
        newsHeadline.clear();
        newsLine.clear();
        headlineTime = -1;
    }
}

std::string world_formatLevelTime(int milliseconds) {
    int tenths = milliseconds / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}
