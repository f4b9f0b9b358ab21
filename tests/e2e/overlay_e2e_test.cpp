// End-to-end look at what lies between the player and the world, with the
// real game under Xvfb at 800x600 and the shipped camera: the book's
// balloon, whose capitals must be tall enough to read, each line whole and
// in view; the HUD's two rows of icons, which must leave the world below
// them alone; and the view from the character's eyes, which its own head
// must not fill.
#include "game_harness.h"
#include "game_steps.h"

#include "mesh3ds.h"
#include "meshbuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using e2e::GameHarness;
using e2e::Image;
using e2e::Pixel;
using e2e::Rect;

namespace mk = contentgen::meshkit;

namespace {

const int windowWidth = 800;
const int windowHeight = 600;
const float ground = 100.0f;  // top of the fixture floor
const Pixel white{255, 255, 255};

// A level 2 (no intro) on a wide grass floor, the player starting at the
// origin with `lives`, holding `content` (artifact elements) and the book text.
void prepareLevel(GameHarness& game, const std::string& content, const std::string& bookText, int lives = 5) {
    e2e::useWindowedSize(game, windowWidth, windowHeight);
    game.setConfigValue("isRelease", "0");
    game.setConfigValue("musicVolume", "0");
    mk::MeshBuilder builder;
    mk::Skin skin;
    skin.top = skin.bottom = mk::Paint::planar(builder.material("grass", "lvl_grass.bmp"), 200);
    skin.side = skin.sideShade = mk::Paint::planar(builder.material("brick", "lvl_brick.bmp"), 100, ground);
    builder.box({-1500, ground - 20, -1500}, {1500, ground, 1500}, skin);
    mk::write3ds(builder.toScene("world"), game.path("floor.3ds"));
    // A plain flat stone to carry the book's touch: the shipped book sign
    // twinkles, which a comparison of two shots would take for ink.
    mk::MeshBuilder stone;
    mk::Skin stoneSkin;
    stoneSkin.top = stoneSkin.bottom = stoneSkin.side = stoneSkin.sideShade =
        mk::Paint::planar(stone.material("brick", "lvl_brick.bmp"), 100);
    stone.box({-10, 0, -10}, {10, 2, 10}, stoneSkin);
    mk::write3ds(stone.toScene("stone"), game.path("stone.3ds"));
    auto level = [&](int n, const std::string& inside) {
        std::string name = "level" + std::to_string(n);
        return "<" + name + " meshFile=\"floor.3ds\" skybox=\"sunny\" textBook=\"" + bookText + "\" textBookFrench=\"" +
               bookText + "\" playerInitialY=\"" + std::to_string(int(ground) + 20) + "\" waterSize=\"0\">\n" + inside +
               "</" + name + ">\n";
    };
    game.writeFile("data.xml", "<?xml version=\"1.0\"?>\n<levels>\n" + level(1, "") + level(2, content) + level(3, "") +
                                   "</levels>\n");
    game.writeFile("saves.dat", GameHarness::int32Bytes({3, lives}));
}

std::string artifact(const std::string& mesh, float x, float y, float z, int consequenceType, int destroy) {
    std::string at;
    for (int point = 1; point <= 3; ++point) {
        std::string n = std::to_string(point);
        at += " posX" + n + "=\"" + std::to_string(x) + "\" posY" + n + "=\"" + std::to_string(y) + "\" posZ" + n +
              "=\"" + std::to_string(z) + "\"";
    }
    return "<artifact artifactMeshFile=\"" + mesh + "\"" + at + " destroyIfCollision=\"" + std::to_string(destroy) +
           "\" consequenceType=\"" + std::to_string(consequenceType) + "\" isRotating=\"0\" projectilesType=\"0\" />\n";
}

::testing::AssertionResult quitsCleanly(GameHarness& game) {
    ::testing::AssertionResult quit = e2e::quitWithU(game);
    if (!quit) return quit;
    if (game.exitStatus() != 0) return ::testing::AssertionFailure() << "exit status " << game.exitStatus();
    if (!game.standardError().empty()) return ::testing::AssertionFailure() << "errors: " << game.standardError();
    return ::testing::AssertionSuccess();
}

// ------------------------------------------------------------ the balloon's letters

// The part of the view the balloon stands in at the default camera, with
// grass under it; shots keep only this part.
const Rect middle{100, windowHeight / 10, 600, 440};
// Grass in the part's lower left corner, which tells one view from another.
const Rect grass{0, 300, 150, 140};

// White ink added over the scene: the balloon draws additively, so ink is
// where a shot with the balloon is near white and much brighter than one
// without it (the bubble itself adds far less).
bool inkAt(const Image& with, const Image& without, int x, int y) {
    Pixel a = with.at(x, y), b = without.at(x, y);
    return a.r >= 215 && a.g >= 215 && a.b >= 215 && a.r - b.r >= 60 && a.b - b.b >= 60;
}

int inkCount(const Image& with, const Image& without) {
    int count = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) count += inkAt(with, without, x, y);
    return count;
}

std::vector<std::vector<bool>> inkAdded(const Image& with, const Image& without) {
    std::vector<std::vector<bool>> ink(with.height(), std::vector<bool>(with.width(), false));
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) ink[y][x] = inkAt(with, without, x, y);
    return ink;
}

bool sameView(const Image& a, const Image& b) {
    int same = 0;
    for (int y = grass.y; y < grass.y + grass.height; ++y)
        for (int x = grass.x; x < grass.x + grass.width; ++x) same += a.at(x, y) == b.at(x, y);
    return same > grass.width * grass.height * 95 / 100;
}

// A line of text as seen: the rows its ink spans, the columns from its
// first ink to its last, and the widest run of columns without ink between.
struct SeenLine {
    int top = 0, height = 0;
    int left = 0, right = 0;
    int widestGap = 0;
};

std::vector<SeenLine> seenLines(const std::vector<std::vector<bool>>& ink) {
    std::vector<SeenLine> lines;
    const int height = static_cast<int>(ink.size()), width = height ? static_cast<int>(ink[0].size()) : 0;
    auto rowInked = [&](int y) { return std::count(ink[y].begin(), ink[y].end(), true) >= 5; };
    for (int y = 0; y < height; ++y) {
        if (!rowInked(y)) continue;
        SeenLine line;
        line.top = y;
        while (y < height && rowInked(y)) ++y;
        line.height = y - line.top;
        line.left = -1;
        int gap = 0;
        for (int x = 0; x < width; ++x) {
            bool inked = false;
            for (int row = line.top; row < y; ++row) inked = inked || ink[row][x];
            if (!inked) {
                ++gap;
                continue;
            }
            if (line.left < 0)
                line.left = x;
            else
                line.widestGap = std::max(line.widestGap, gap);
            line.right = x;
            gap = 0;
        }
        lines.push_back(line);
    }
    return lines;
}

// How many capitals H the balloon's writer puts on one line: it starts at
// x = 10 and begins a new line before a letter once it has passed the font
// picture's width less 30. The H's width is read from the font picture's
// frame markers: the first pixel's colour opens a glyph, the second's (the
// second pixel itself aside) closes the earliest open one, and the H is the
// 41st glyph.
int capitalsPerLine(GameHarness& game) {
    Image font = Image::load(game.path("fonthaettenschweiler.bmp"));
    if (font.width() < 3) return 0;
    const Pixel opens = font.at(0, 0), closes = font.at(1, 0);
    std::vector<int> lefts, widths;
    for (int y = 0; y < font.height(); ++y)
        for (int x = 0; x < font.width(); ++x) {
            if (y == 0 && x == 1) continue;  // the closing colour's sample, not a marker
            if (font.at(x, y) == opens)
                lefts.push_back(x);
            else if (font.at(x, y) == closes && widths.size() < lefts.size())
                widths.push_back(x - lefts[widths.size()]);
        }
    const int h = 'H' - ' ';
    if (static_cast<int>(widths.size()) <= h || widths[h] <= 0) return 0;
    int count = 0;
    for (int pen = 10; pen <= font.width() - 30; pen += widths[h]) ++count;
    return count;
}

}  // namespace

// A book at the start shows its balloon on the first frame, over the player,
// for four seconds; its text is one capital over and over, three lines of
// the same letters.
TEST(BookBalloon, CapitalsStandTenPixelsTallOnEveryLineAtTheDefaultCamera) {
    GameHarness game;
    const int perLine = capitalsPerLine(game);
    ASSERT_GT(perLine, 0) << "no H in the font picture";
    prepareLevel(game, artifact("stone.3ds", 0, ground, 0, 6, 0), std::string(3 * perLine, 'H'));
    ASSERT_TRUE(e2e::startLevel(game, 2));
    // Shots from the level's loading on, until seven seconds after the game
    // has said it is loaded (which it may say late): the balloon shows from
    // the first frame for four seconds, the level fades in from white over
    // the first, and the view may still shift by a pixel as the player
    // settles on the floor. Only the last shots before the game said so are
    // kept.
    std::vector<Image> shots;
    int afterLoading = -1;
    for (int i = 0; i < 200 && afterLoading < 40; ++i, GameHarness::sleepMs(175)) {
        shots.push_back(game.captureWindow().crop(middle));
        if (afterLoading >= 0)
            ++afterLoading;
        else if (e2e::waitForLevelLoaded(game, 1, 0.0))
            afterLoading = 0;
        else if (shots.size() > 25)
            shots.erase(shots.begin());
    }
    ASSERT_GE(afterLoading, 40) << "the level did not load";
    // Each shot is compared with the last shot of the same view: the pair
    // with the most ink added is the balloon and the scene without it.
    Image with, without;
    int most = 0;
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = shots.size() - 1; j > i; --j) {
            if (!sameView(shots[i], shots[j])) continue;
            int ink = inkCount(shots[i], shots[j]);
            if (ink > most) most = ink, with = shots[i], without = shots[j];
            break;
        }
    if (most == 0)
        for (size_t i = 0; i < shots.size(); ++i)
            shots[i].savePng(game.artifactDir() + "/shot-" + std::to_string(i) + ".png");
    ASSERT_GT(most, 0) << "no balloon seen (the shots are kept)";
    with.savePng(game.artifactDir() + "/balloon.png");
    without.savePng(game.artifactDir() + "/balloon-gone.png");
    std::vector<SeenLine> lines = seenLines(inkAdded(with, without));

    ASSERT_EQ(lines.size(), 3u) << "the text fills three lines";
    for (size_t i = 0; i < lines.size(); ++i) {
        const SeenLine& line = lines[i];
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": window rows " + std::to_string(middle.y + line.top) + " to " +
                     std::to_string(middle.y + line.top + line.height - 1) + ", columns " +
                     std::to_string(middle.x + line.left) + " to " + std::to_string(middle.x + line.right));
        EXPECT_GE(line.height, 10) << "capitals at least ten pixels tall";
        EXPECT_LE(line.height, 30);
        // Each line whole, nothing in front of it: as wide as the first,
        // with no more than the room between two letters anywhere in it.
        EXPECT_NEAR(line.left, lines[0].left, 3);
        EXPECT_NEAR(line.right, lines[0].right, 3);
        EXPECT_GE(line.right - line.left, 60);
        EXPECT_LT(line.widestGap, 8);
        if (i > 0) {
            EXPECT_GE(line.top - lines[i - 1].top, line.height) << "lines apart";
        }
    }
    EXPECT_TRUE(quitsCleanly(game));
}

// The book's text also stands on a dark band at the foot of the window,
// whole, for as long as the balloon floats (four seconds), then goes.
TEST(BookBalloon, TheTextAlsoStandsOnABandAtTheFootWhileTheBalloonFloats) {
    GameHarness game;
    prepareLevel(game, artifact("stone.3ds", 0, ground, 0, 6, 0),
                 "Stone to stone!    The totem fires:   wait, then run!   Twice, thrice, and more.");
    ASSERT_TRUE(e2e::startLevel(game, 2));
    ASSERT_TRUE(e2e::waitForLevelLoaded(game));
    GameHarness::sleepMs(1200);                                   // past the fade from white
    const Rect foot{0, windowHeight - 24 - 80, windowWidth, 80};  // within the band of two lines
    const Pixel cream{255, 240, 200}, black{0, 0, 0};
    Image shown = game.screenshot("book-band");
    GameHarness::sleepMs(4000);
    Image gone = game.screenshot("book-band-gone");

    // Lettering over a dark band on every text row; the band's dark spans
    // the window from edge to edge.
    EXPECT_GT(shown.countPixelsNear(cream, 40, foot), 400) << "the lettering";
    EXPECT_GT(shown.countPixelsNear(black, 60, Rect{0, windowHeight - 40, 8, 10}), 40) << "the band at the left edge";
    EXPECT_GT(shown.countPixelsNear(black, 60, Rect{windowWidth - 8, windowHeight - 40, 8, 10}), 40)
        << "and at the right edge";
    // No letter cut by the window's sides: the columns at the edges hold none.
    EXPECT_EQ(0, shown.countPixelsNear(cream, 40, Rect{0, foot.y, 12, foot.height}));
    EXPECT_EQ(0, shown.countPixelsNear(cream, 40, Rect{windowWidth - 12, foot.y, 12, foot.height}));
    // The grass has a few cream flowers of its own.
    EXPECT_LT(gone.countPixelsNear(cream, 40, foot) * 10, shown.countPixelsNear(cream, 40, foot))
        << "gone with the balloon";
    EXPECT_TRUE(quitsCleanly(game));
}

// ------------------------------------------------------------ the HUD band

namespace {

bool near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The lowest row (exclusive) of the icon's opaque pixels when it shows
// unchanged at (left, top); -1 when it does not show there.
int iconBottomShown(const Image& shot, const Image& icon, int left, int top) {
    int opaque = 0, shown = 0, bottom = -1;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            Pixel p = icon.at(x, y);
            if (p == white) continue;
            ++opaque;
            shown += near(shot.at(left + x, top + y), p, 8);
            bottom = std::max(bottom, top + y + 1);
        }
    return opaque > 0 && shown > opaque * 9 / 10 ? bottom : -1;
}

}  // namespace

// Five lives and two keys to find: two rows of icons, all within the top
// tenth of the view.
TEST(HudBand, TwoRowsOfIconsStayWithinTheTopSixtyPixels) {
    GameHarness game;
    prepareLevel(
        game,
        artifact("magickey.3ds", 900, ground + 30, 900, 4, 1) + artifact("magickey.3ds", -900, ground + 30, 900, 4, 1),
        "", 5);
    ASSERT_TRUE(e2e::startLevel(game, 2));
    ASSERT_TRUE(e2e::waitForLevelLoaded(game));
    GameHarness::sleepMs(1300);
    Image shot = game.screenshot("hud");
    Image honey = Image::load(game.path("honey_rendered.bmp"));
    Image key = Image::load(game.path("magickey_rendered.bmp"));
    ASSERT_FALSE(honey.empty());
    ASSERT_FALSE(key.empty());

    int band = 0;
    for (int i = 0; i < 5; ++i) {
        int bottom = iconBottomShown(shot, honey, honey.width() * i, 0);
        EXPECT_GT(bottom, 0) << "honey " << i + 1;
        band = std::max(band, bottom);
    }
    for (int i = 0; i < 2; ++i) {
        int bottom = iconBottomShown(shot, key, key.width() * i, honey.height());
        EXPECT_GT(bottom, 0) << "key " << i + 1;
        band = std::max(band, bottom);
    }
    EXPECT_EQ(iconBottomShown(shot, key, key.width() * 2, honey.height()), -1) << "only two keys to find";
    EXPECT_LE(band, windowHeight / 10) << "the HUD reaches down to y = " << band;
    EXPECT_TRUE(quitsCleanly(game));
}

// ------------------------------------------------------------ the eyes' view

// In the first person the camera stands at the character's chest; looking
// up, its ears, head and paws used to fill the view. On an open floor, the
// view straight up shows sky and clouds: nothing of the bear's brown fur
// (red well above green and blue; the grass is greener than it is red)
// between the HUD and the frame-rate line.
TEST(FirstPerson, LookingUpShowsTheSkyNotTheCharactersOwnHead) {
    GameHarness game;
    prepareLevel(game, "", "");
    ASSERT_TRUE(e2e::startLevel(game, 2));
    ASSERT_TRUE(e2e::waitForLevelLoaded(game));
    GameHarness::sleepMs(1300);
    game.holdKey("t");
    // The pointer a hundred pixels above the middle tilts the view up by an
    // amount that shrinks as the frame rate grows, so it is held there until
    // the view stops moving: the pitch has reached its limit. Below the limit
    // the grass's red specks would pass for fur.
    Rect view{0, windowHeight / 10, windowWidth, windowHeight - 40 - windowHeight / 10};
    Image last = game.captureWindow().crop(view);
    int still = 0;
    for (int batch = 0; batch < 60 && still < 2; ++batch) {
        for (int i = 0; i < 10; ++i) {
            game.moveMouse(windowWidth / 2, windowHeight / 2 - 100);
            GameHarness::sleepMs(40);
        }
        GameHarness::sleepMs(200);
        Image now = game.captureWindow().crop(view);
        int changed = 0;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) changed += now.at(x, y) != last.at(x, y);
        still = changed == 0 ? still + 1 : 0;
        last = now;
    }
    EXPECT_EQ(still, 2) << "the view still tilting after the pointer was held up for over a minute";
    Image up = game.screenshot("first-person-looking-up");
    int fur = 0, sky = 0;
    for (int y = windowHeight / 10; y < windowHeight - 40; ++y)
        for (int x = 0; x < windowWidth; ++x) {
            Pixel p = up.at(x, y);
            fur += p.r > p.g + 10 && p.r > p.b + 30;
            sky += p.b > p.r + 40;
        }
    EXPECT_GT(sky, windowWidth * windowHeight / 4) << "looking into the sky";
    EXPECT_EQ(fur, 0) << "the character's own fur in view";
    EXPECT_TRUE(quitsCleanly(game));
}
