// The generated fonts, pictures, skyboxes and sounds, read back the way the
// game reads them: the GUI font through the engine's GUI environment, the
// balloon font through the marker scan of the balloon code, the pictures as
// engine textures, the menu pictures against the menu's layout arithmetic at
// every resolution of the options, the skybox faces against each other, the
// sounds and the music through ALUT, the music's loops at their seams; and
// two runs of the generators give the same bytes.
#include "contentgen.h"

#include <AL/al.h>
#include <AL/alut.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace irr;
namespace fs = std::filesystem;

namespace {

// The process id in the name keeps two test programs running at once out of each other's files.
// Leftovers under the same name are wiped first, so asking twice for one name within a process
// empties the folder the first caller got. The caller removes the folder when done.
std::string freshFolder(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("ambergrove_assets_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

// Binary mode keeps every byte as it stands. A file that cannot be opened gives an empty string,
// which parseWave turns into a Wave of zeros and the comparison of two runs would take as equal to
// another missing file.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture as 32-bit ARGB pixels, loaded by the engine.
struct Picture {
    // Both stay 0, with no pixels, when NullEngine::load finds no readable picture, so tests check
    // the size before they look at pixels.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // Rows lie one after the other: in a picture 256 wide, (3, 2) is index 2 * 256 + 3 = 515.
    // There is no range check, so x and y must lie inside the picture.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // Alpha is ignored and the match is exact: 0xFEFFFF does not count as white, just as a colour
    // key on pure white would leave it visible.
    bool white(int x, int y) const { return (at(x, y) & 0xFFFFFF) == 0xFFFFFF; }
    // Weights red, green and blue 3:6:1 in whole numbers, so the result runs from 0 to 255. The
    // colour (40, 60, 120) gives (120 + 360 + 120) / 10 = 60.
    int luminance(int x, int y) const {
        const uint32_t c = at(x, y);
        return int(((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10;
    }
};

// An engine device on the null driver, for loading as the game loads.
class NullEngine {
public:
    // The null driver opens no window and draws nothing but still decodes picture files and bitmap
    // fonts, so these tests need no display.
    NullEngine() {
        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_NULL;
        params.LoggingLevel = ELL_NONE;
        device = createDeviceEx(params);
    }
    // Gives back the one reference createDeviceEx handed out. Fonts from getFont belong to the
    // device's GUI environment, so tests do not drop them and must not use them after this.
    ~NullEngine() { device->drop(); }
    video::IVideoDriver* driver() const { return device->getVideoDriver(); }

    // Copies the pixels row by row, the order Picture::at relies on. getPixel answers in 32-bit
    // ARGB whatever colour format the file had. The image was created for the caller, so it is
    // dropped here once copied.
    Picture load(const std::string& path) const {
        Picture picture;
        video::IImage* image = driver()->createImageFromFile(path.c_str());
        if (!image) return picture;
        picture.width = int(image->getDimension().Width);
        picture.height = int(image->getDimension().Height);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(image->getPixel(x, y).color);
        image->drop();
        return picture;
    }

    IrrlichtDevice* device = nullptr;
};

// The marker scan of the balloon font, step by step as the balloon code
// reads "fonthaettenschweiler.bmp".
struct ScannedFont {
    // In the order the upper-left markers are met, so glyph i stands for character 32 + i. The
    // upper-left corner belongs to the glyph; the lower-right corner is one past its last row and
    // column, as the loops over the ink show.
    std::vector<core::rect<s32>> glyphs;
    // How many glyphs have their lower-right corner. It never exceeds glyphs.size(), and a font is
    // complete when the two are equal.
    size_t closed = 0;
    // Set when a lower-right marker turns up with no open glyph to close; the scan ends there and
    // the mask is left half converted.
    bool tooManyLowerRight = false;
    Picture mask;  // the font turned into a white ink mask
};

// Takes the picture by value because the scan rewrites its pixels. The first three pixels of the
// top row are the legend: the colours of the upper-left marker, the lower-right marker and the
// background. The picture must therefore be at least three pixels wide.
ScannedFont scanMarkerFont(Picture picture) {
    ScannedFont font;
    const uint32_t topLeft = picture.at(0, 0), lowerRight = picture.at(1, 0), background = picture.at(2, 0);
    // The background with its alpha cleared. Even a white background then differs from ink, which
    // is 0xFFFFFFFF with full alpha.
    const uint32_t transparent = background & 0x00FFFFFFu;
    // The second legend pixel would otherwise be read as the lower-right marker of the first glyph
    // and close it at (1, 0) with no height. The first legend pixel stays, and opens glyph 0 at
    // (0, 0).
    picture.pixels[1] = background;
    for (int y = 0; y < picture.height && !font.tooManyLowerRight; ++y)
        for (int x = 0; x < picture.width; ++x) {
            uint32_t& p = picture.pixels[size_t(y) * picture.width + x];
            // Opens a glyph with no extent yet; its real lower-right corner is filled in when the
            // matching marker is reached further on.
            if (p == topLeft) {
                p = transparent;
                font.glyphs.push_back(core::rect<s32>(x, y, x, y));
            } else if (p == lowerRight) {
                if (font.closed >= font.glyphs.size()) {
                    font.tooManyLowerRight = true;
                    break;
                }
                p = transparent;
                // The n-th lower-right marker in reading order closes the n-th upper-left one. For
                // glyphs side by side this holds only if a glyph's lower-right marker is not met
                // before that of its left neighbour: a shorter glyph on the right would close the
                // taller one on its left.
                font.glyphs[font.closed++].LowerRightCorner = core::position2d<s32>(x, y);
            } else if (p == background) {
                p = transparent;
            } else {
                // Whatever is neither marker nor background counts as ink, so shades of a smoothed
                // glyph also become solid white.
                p = 0xFFFFFFFFu;
            }
        }
    font.mask = picture;
    return font;
}

// The balloon writer: the pen starts at (10, 30), wraps to the next line ten
// pixels lower once it passes the font image's width minus 30. Returns the
// balloon pixels each ink pixel lands on, for at most `lines` lines.
std::vector<std::pair<int, int>> inkPositions(const ScannedFont& font, const std::string& text, int lines) {
    // Positions are not clipped to the balloon; the caller checks them. Characters must be 32 to
    // 126 for a font of 95 glyphs: others fall outside the glyph list and at() throws.
    std::vector<std::pair<int, int>> ink;
    int penX = 10, penY = 30;
    for (unsigned char c : text) {
        // The test comes before the glyph is drawn and looks only at where it starts. With a font
        // image 256 wide, a glyph may still start at x = 226 and reach beyond it; a pen at 227
        // goes back to 10.
        if (penX > font.mask.width - 30) {
            penX = 10;
            penY += 10;
            // With three lines the tops are 30, 40 and 50, and the wrap that would start a line at
            // 60 ends the text.
            if (penY >= 30 + 10 * lines) break;
        }
        const core::rect<s32>& g = font.glyphs.at(size_t(c - 32));
        for (int y = g.UpperLeftCorner.Y; y < g.LowerRightCorner.Y; ++y)
            for (int x = g.UpperLeftCorner.X; x < g.LowerRightCorner.X; ++x)
                if (font.mask.at(x, y) == 0xFFFFFFFFu)
                    ink.push_back({penX + x - g.UpperLeftCorner.X, penY + y - g.UpperLeftCorner.Y});
        // The cell's width is the whole advance: the space between letters has to be part of the
        // glyph's own cell.
        penX += g.getWidth();
    }
    return ink;
}

// Standard output silenced while the console device runs: it writes
// terminal control codes there.
class QuietStdout {
public:
    // Text already buffered is flushed first, or it would follow the redirection and be lost. The
    // copy made by dup keeps the real output open while descriptor 1 points to /dev/null.
    QuietStdout() {
        std::fflush(stdout);
        saved = ::dup(1);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, 1);
        ::close(nowhere);
    }
    // Flushing before the descriptor is restored sends anything still buffered to /dev/null; the
    // other way round, the control codes would reach the terminal after all.
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }

private:
    int saved;
};

}  // namespace

// ---------------------------------------------------------------------------
// Fonts.

class GeneratedFonts : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one set of files and must only read them.
    // That is why the folder is static.
    static void SetUpTestSuite() {
        folder = freshFolder("fonts");
        contentgen::generateFonts(folder);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    static std::string folder;
};
std::string GeneratedFonts::folder;

TEST_F(GeneratedFonts, GuiFontLoadsAsAMonospacedBitmapFontOfTheNinetyFivePrintableCharacters) {
    NullEngine engine;
    gui::IGUIFont* font = engine.device->getGUIEnvironment()->getFont((folder + "/fontcourier.bmp").c_str());
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->getType(), gui::EGFT_BITMAP);
    // The cast is valid only because the type was asserted just before. The sprite bank holds one
    // rectangle and one sprite for each character the engine found in the picture.
    gui::IGUISpriteBank* bank = static_cast<gui::IGUIFontBitmap*>(font)->getSpriteBank();
    // Codes 32 to 126 make 127 - 32 = 95 characters.
    EXPECT_EQ(bank->getPositions().size(), 95u);
    EXPECT_EQ(bank->getSprites().size(), 95u);
    // Menu lines are 20 pixels apart.
    const core::dimension2d<u32> one = font->getDimension(L"W");
    EXPECT_GE(one.Height, 13u);
    // At 18 pixels or less, at least two pixels stay free between a line and the next.
    EXPECT_LE(one.Height, 18u);
    EXPECT_EQ(font->getDimension(L"i").Width, one.Width);
    // The text has 27 characters, so its width is 27 cells exactly if the engine adds nothing
    // between glyphs.
    EXPECT_EQ(font->getDimension(L"Graphic resolution :800x600").Width, 27 * one.Width);
    // The first glyph is the space; '~' is the last.
    EXPECT_EQ(static_cast<gui::IGUIFontBitmap*>(font)->getSpriteNoFromChar(L" "), 0u);
    EXPECT_EQ(static_cast<gui::IGUIFontBitmap*>(font)->getSpriteNoFromChar(L"~"), 94u);
}

TEST_F(GeneratedFonts, GuiFontDrawsTintedInkAndLeavesItsBackgroundTransparent) {
    // Burning's video on the console device renders without any display.
    QuietStdout quiet;
    // The silencer was declared before the device is created and outlives it, so what the device
    // writes while starting, drawing and closing down is swallowed too.
    SIrrlichtCreationParameters params;
    params.DeviceType = EIDT_CONSOLE;
    params.DriverType = video::EDT_BURNINGSVIDEO;
    params.WindowSize = core::dimension2d<u32>(200, 40);
    params.LoggingLevel = ELL_NONE;
    IrrlichtDevice* device = createDeviceEx(params);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    gui::IGUIFont* font = device->getGUIEnvironment()->getFont((folder + "/fontcourier.bmp").c_str());
    ASSERT_NE(font, nullptr);
    // Chosen so that the panel is counted by none of the four counters: its red of 40 is below the
    // ink ranges, and its green and blue are well above the limit of 20 that marks a cell painted
    // black.
    const video::SColor panel(255, 40, 60, 120);
    driver->beginScene(true, true, panel);
    // White text goes to the left half and grey text to the right, so splitting the picture at x =
    // 100 lets each tint be counted by itself.
    font->draw(L"Quit", core::rect<s32>(4, 2, 200, 40), video::SColor(255, 255, 255, 255));
    font->draw(L"Quit", core::rect<s32>(100, 2, 200, 40), video::SColor(255, 175, 175, 175));
    video::IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    int whiteInk = 0, greyInk = 0, tooBright = 0, darkened = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const video::SColor c = shot->getPixel(x, y);
            if (x < 100 && c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230) ++whiteInk;
            if (x >= 100 && c.getRed() > 160 && c.getRed() < 190) ++greyInk;
            // The tint must scale the glyph's own white down to 175. Ink drawn without the tint
            // would stay near 255 and be counted here.
            if (x >= 100 && c.getRed() > 190) ++tooBright;
            // No glyph cell may paint its background over the panel.
            if (c.getRed() < 20 && c.getGreen() < 20 && c.getBlue() < 20) ++darkened;
        }
    shot->drop();
    driver->endScene();
    // Only plain counters are left to check, so the picture and the device are released before the
    // expectations.
    device->drop();
    EXPECT_GT(whiteInk, 30);
    EXPECT_GT(greyInk, 30);
    EXPECT_EQ(tooBright, 0);
    EXPECT_EQ(darkened, 0);
}

TEST_F(GeneratedFonts, BalloonFontScansToNinetyFiveGlyphsOfAtMostTenRows) {
    NullEngine engine;
    const Picture picture = engine.load(folder + "/fonthaettenschweiler.bmp");
    ASSERT_EQ(picture.width, 256);
    // A power of two shares no bit with the number below it: 128 & 127 is 0, while 100 & 99 is 96.
    EXPECT_EQ(picture.height & (picture.height - 1), 0) << "height " << picture.height;
    const ScannedFont font = scanMarkerFont(picture);
    EXPECT_FALSE(font.tooManyLowerRight);
    // Must be an assertion that stops the test, since the lines below index glyphs by character.
    ASSERT_EQ(font.glyphs.size(), 95u);
    EXPECT_EQ(font.closed, 95u);
    EXPECT_EQ(font.glyphs[0].UpperLeftCorner, core::position2d<s32>(0, 0));
    // The space has no ink, so its width is all that separates words.
    EXPECT_GE(font.glyphs[0].getWidth(), 3);
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const core::rect<s32>& g = font.glyphs[i];
        SCOPED_TRACE(std::string("glyph '") + char(32 + i) + "'");
        EXPECT_GE(g.getHeight(), 1);
        // Balloon lines are ten pixels apart; a taller glyph would run into the line below.
        EXPECT_LE(g.getHeight(), 10);
        EXPECT_GE(g.getWidth(), 2);
        EXPECT_LE(g.LowerRightCorner.X, picture.width);
        int ink = 0;
        for (int y = g.UpperLeftCorner.Y; y < g.LowerRightCorner.Y; ++y)
            for (int x = g.UpperLeftCorner.X; x < g.LowerRightCorner.X; ++x) ink += font.mask.at(x, y) == 0xFFFFFFFFu;
        if (i == 0)
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 0);
    }
    // Shows the font is proportional, unlike the GUI font, where both letters have the same width.
    EXPECT_LT(font.glyphs['i' - 32].getWidth(), font.glyphs['W' - 32].getWidth());
}

// ---------------------------------------------------------------------------
// Pictures.

class GeneratedImages : public ::testing::Test {
protected:
    // The fonts are generated along with the pictures because several tests here measure menu text
    // or scan the balloon font to see whether it fits the pictures.
    static void SetUpTestSuite() {
        folder = freshFolder("images");
        contentgen::generateFonts(folder);
        contentgen::generateImages(folder);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    Picture load(const std::string& name) const { return engine.load(folder + "/" + name); }
    static std::string folder;
    // The test framework builds a new fixture object for each test, so each one gets a device of
    // its own, closed when the test ends.
    NullEngine engine;
};
std::string GeneratedImages::folder;

namespace {

// How a picture disappears into what lies behind it. WhiteKey loses its exactly white pixels,
// BlackAdditive shows nothing where it is black, and Opaque has to contain no pure white at all.
enum class Backdrop { WhiteKey, BlackAdditive, Opaque };
struct PictureExpectation {
    const char* file;
    int width, height;
    Backdrop backdrop;
};

// The two font pictures are missing on purpose of the table's checks: they have markers instead of
// a backdrop and are read in the font tests. The layout test below takes its numbers from the
// loaded pictures, so changing the size of title.bmp or textback.bmp here also means going through
// its arithmetic.
const PictureExpectation pictureTable[] = {
    {"title.bmp", 512, 128, Backdrop::WhiteKey},
    {"textback.bmp", 256, 172, Backdrop::WhiteKey},
    {"textback2.bmp", 512, 512, Backdrop::WhiteKey},
    {"honeysmall.bmp", 16, 16, Backdrop::WhiteKey},
    {"mouse.bmp", 32, 32, Backdrop::WhiteKey},
    {"honey_rendered.bmp", 28, 28, Backdrop::WhiteKey},
    {"magickey_rendered.bmp", 28, 28, Backdrop::WhiteKey},
    {"light.bmp", 64, 64, Backdrop::BlackAdditive},
    {"water.bmp", 256, 256, Backdrop::Opaque},
    {"balloon.bmp", 256, 64, Backdrop::BlackAdditive},
    {"intro.jpg", 512, 384, Backdrop::Opaque},
};

}  // namespace

TEST_F(GeneratedImages, EveryPictureLoadsAtItsSizeOnTheRightBackdrop) {
    for (const PictureExpectation& expected : pictureTable) {
        SCOPED_TRACE(expected.file);
        const Picture p = load(expected.file);
        ASSERT_EQ(p.width, expected.width);
        ASSERT_EQ(p.height, expected.height);
        int keyed = 0, nearWhite = 0, black = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint32_t c = p.at(x, y) & 0xFFFFFF;
                // The smallest channel decides whether a colour is nearly white: (250, 245, 241)
                // has 241 and counts, (255, 255, 200) has 200 and is plain yellow.
                const int low = int(std::min({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}));
                if (c == 0xFFFFFF)
                    ++keyed;
                else if (low >= 240)
                    ++nearWhite;
                if (c == 0) ++black;
            }
        const int all = p.width * p.height;
        switch (expected.backdrop) {
            case Backdrop::WhiteKey:
                // Transparent around, drawn inside; an antialiased edge against
                // white would survive the keying as a pale halo.
                EXPECT_TRUE(p.white(0, p.height - 1) || p.white(p.width - 1, p.height - 1));
                // Rules out a picture that is all drawing and, with the next line, one that is
                // nearly empty. For a 28x28 icon of 784 pixels, between 8 and 744 must be white.
                EXPECT_GT(keyed, all / 100);
                EXPECT_LT(keyed, all - all / 20);
                EXPECT_EQ(nearWhite, 0);
                break;
            case Backdrop::BlackAdditive:
                // Light added along the top or bottom row would show as a hard line where the
                // picture ends. The sides are not checked here; the light's own test covers all
                // four edges of light.bmp.
                for (int x = 0; x < p.width; ++x) {
                    EXPECT_EQ(p.at(x, 0) & 0xFFFFFF, 0u);
                    EXPECT_EQ(p.at(x, p.height - 1) & 0xFFFFFF, 0u);
                }
                EXPECT_GT(black, all / 20);
                EXPECT_LT(black, all - all / 20);
                break;
            case Backdrop::Opaque:
                EXPECT_EQ(keyed, 0);
                break;
        }
    }
}

TEST_F(GeneratedImages, MenuPicturesFitTheTitleScreenAtEveryResolutionOfTheOptions) {
    const Picture title = load("title.bmp"), back = load("textback.bmp");
    gui::IGUIFont* font = engine.device->getGUIEnvironment()->getFont((folder + "/fontcourier.bmp").c_str());
    ASSERT_NE(font, nullptr);
    // The font is monospaced and of one height, so any word gives the line height; only the
    // longest word matters for the width below.
    const int lineHeight = int(font->getDimension(L"Quitter").Height);
    int longest = 0;
    for (const wchar_t* line : {L"Jouer", L"Play", L"Options", L"Quitter", L"Quit"})
        longest = std::max(longest, int(font->getDimension(line).Width));

    // The title art keeps to the part of the picture a 400-pixel window shows.
    for (int y = 0; y < title.height; ++y)
        for (int x = 0; x < title.width; ++x)
            if (x < title.width / 2 - 200 || x >= title.width / 2 + 200) {
                // For a picture 512 wide the art may use columns 56 to 455; a 400-pixel window
                // cuts off the rest when the picture is centred.
                ASSERT_TRUE(title.white(x, y)) << x << "," << y;
            }
    // The three lines sit on the panel: row and column offsets are those of
    // the drawing (lines from 50 pixels below the picture's top, text from
    // 50 pixels in); the panel under them must be opaque and dark enough
    // for white text.
    for (int n = 0; n < 3; ++n)
        for (int y = 50 + 20 * n; y < 50 + 20 * n + lineHeight; ++y)
            for (int x = 50; x < 50 + longest; ++x) {
                // The text rows start at 50, 70 and 90 in the picture. They agree with the screen
                // positions further down: the picture is drawn 40 pixels above panelTop and the
                // lines start 10 below it, which makes 50.
                ASSERT_FALSE(back.white(x, y)) << x << "," << y;
                ASSERT_LT(back.luminance(x, y), 150) << x << "," << y;
            }
    EXPECT_GE(title.width, back.width);
    EXPECT_GE(title.height, 120);

    const struct {
        int width, height;
    } resolutions[] = {{400, 300},  {640, 480},  {800, 600},   {1024, 768},
                       {1280, 960}, {1440, 900}, {1280, 1024}, {1600, 1200}};
    for (const auto& screen : resolutions) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        // Worked for 640x480 with a panel of 256x172: left is 320 - 128 = 192, panelTop is 480 -
        // 172 + 30 = 338, and the picture itself starts at 298 and ends at 470.
        const int panelLeft = screen.width / 2 - back.width / 2;
        const int panelTop = screen.height - back.height + 30;
        const int backTop = panelTop - 40;
        EXPECT_EQ(backTop + back.height, screen.height - 10);
        // The narrowest screen gives 200 - 128 = 72, so the panel is never cut at the left.
        EXPECT_GE(panelLeft, 0);
        // The menu offers to scroll a screen whose lines end less than 140
        // pixels above the bottom: the title screen's three must never move.
        EXPECT_LE(panelTop + 30 * 3 + 50, screen.height) << "the title screen would scroll";
        // Where both pictures are drawn, one of them is see-through.
        const int titleLeft = screen.width / 2 - title.width / 2;
        int overlap = 0;
        for (int y = 0; y < back.height; ++y)
            for (int x = 0; x < back.width; ++x) {
                // Turns a panel pixel into the title pixel at the same place on the screen, the
                // title being drawn 20 pixels from the top. On 400x300 the panel's first row meets
                // title row 118 - 20 = 98, so 30 rows really overlap; from 480 pixels of height
                // on, none do.
                const int tx = panelLeft + x - titleLeft, ty = backTop + y - 20;
                if (!back.white(x, y) && tx >= 0 && ty >= 0 && tx < title.width && ty < title.height &&
                    !title.white(tx, ty))
                    ++overlap;
            }
        EXPECT_EQ(overlap, 0) << "the title overlaps the panel";
        // The hit area covers the three lines.
        for (int n = 0; n < 3; ++n) {
            const int lineTop = panelTop + 10 + 20 * n;
            // The middle of each line is tested because that is where a pointer aiming at the word
            // would be. It must lie strictly between 10 and 120 pixels below panelTop.
            EXPECT_GT(lineTop + lineHeight / 2, panelTop + 10);
            EXPECT_LT(lineTop + lineHeight / 2, panelTop + 120);
            // The hit area is as wide as the title picture though it starts at the panel's left
            // edge.
            EXPECT_LT(panelLeft + 50 + longest, panelLeft + title.width);
            EXPECT_LE(lineTop + lineHeight, screen.height);
        }
    }
}

TEST_F(GeneratedImages, ListAndOptionScreensReadWellOnTheirBackdrop) {
    const Picture back2 = load("textback2.bmp"), honey = load("honeysmall.bmp");
    // Options: eleven lines from y = 10, text from x = 30 up to the longest
    // line, "Player : replaced by a book (failsafe mode)".
    gui::IGUIFont* font = engine.device->getGUIEnvironment()->getFont((folder + "/fontcourier.bmp").c_str());
    ASSERT_NE(font, nullptr);
    // The French line is the one measured. It has 48 characters, so starting at x = 30 a 512-pixel
    // backdrop has room for it as long as a character is at most 10 pixels wide.
    const int right = 30 + int(font->getDimension(L"Joueur : remplace par un livre (mode sans echec)").Width);
    ASSERT_LE(right, back2.width);
    int dark = 0, all = 0;
    for (int y = 10; y < 10 + 11 * 20; ++y)
        for (int x = 30; x < right; ++x) {
            ASSERT_FALSE(back2.white(x, y)) << x << "," << y;
            // The comparison adds 1 or 0. Up to five in a hundred pixels may be lighter, but a
            // single keyed-out pixel under the text already stops the test above.
            dark += back2.luminance(x, y) < 110;
            ++all;
        }
    EXPECT_GT(dark, all * 95 / 100);
    // Level lines are 20 pixels apart, and so are their honey icons.
    EXPECT_LE(honey.width, 20);
    EXPECT_LE(honey.height, 20);
}

TEST_F(GeneratedImages, PointerTipIsTheTopLeftPixelAndIconsStandOnWhite) {
    const Picture mouse = load("mouse.bmp");
    // If this pixel were white it would be keyed out, and the visible point would no longer sit at
    // the picture's origin.
    EXPECT_FALSE(mouse.white(0, 0));
    EXPECT_TRUE(mouse.white(mouse.width - 1, 0));
    for (const char* icon : {"honey_rendered.bmp", "magickey_rendered.bmp"}) {
        const Picture p = load(icon);
        EXPECT_TRUE(p.white(0, p.height - 1)) << icon;
        EXPECT_FALSE(p.white(p.width / 2, p.height / 2)) << icon;
    }
}

TEST_F(GeneratedImages, TheHudsTwoRowsOfIconsFitTheTopTenthOfAnEightHundredBySixHundredView) {
    const Picture honey = load("honey_rendered.bmp"), key = load("magickey_rendered.bmp");
    // The keys' row starts under the honey's; both together within 60 pixels.
    EXPECT_LE(honey.height + key.height, 600 / 10);
    // Big enough to tell a jar from a key.
    EXPECT_GE(std::min(honey.height, key.height), 24);
    EXPECT_GE(std::min(honey.width, key.width), 24);
}

TEST_F(GeneratedImages, LightGlowIsBrightInTheMiddleAndBlackAtEveryEdge) {
    const Picture light = load("light.bmp");
    EXPECT_GT(light.luminance(light.width / 2, light.height / 2), 200);
    // One index serves as row and as column, which works because the picture is square, 64x64.
    // With all four edges black, the added glow shows no square outline.
    for (int i = 0; i < light.width; ++i) {
        EXPECT_EQ(light.at(i, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(light.at(0, i) & 0xFFFFFF, 0u);
        EXPECT_EQ(light.at(i, light.height - 1) & 0xFFFFFF, 0u);
        EXPECT_EQ(light.at(light.width - 1, i) & 0xFFFFFF, 0u);
    }
}

TEST_F(GeneratedImages, WaterIsDarkAndTilesWithoutSeams) {
    const Picture water = load("water.bmp");
    long total = 0;
    double inner = 0, wrapped = 0;
    for (int y = 0; y < water.height; ++y)
        for (int x = 0; x < water.width; ++x) {
            total += water.luminance(x, y);
            // After the last column comes column 0 again, as when the picture is laid side by
            // side.
            const int next = (x + 1) % water.width;
            // Adds a step to the right and, with the coordinates swapped, a step downwards, so one
            // pass checks the left-right and the top-bottom seam. The swap needs a square picture.
            const double step = std::abs(water.luminance(x, y) - water.luminance(next, y)) +
                                std::abs(water.luminance(y, x) - water.luminance(y, next));
            (next == 0 ? wrapped : inner) += step;
        }
    EXPECT_LT(total / (water.width * water.height), 90);
    // A width of 256 has 255 steps inside and one across the seam, so the inner sum is brought
    // down to one column before the seam, allowed half as much again, is compared with it.
    const double innerPerColumn = inner / (water.width - 1);
    EXPECT_LT(wrapped, innerPerColumn * 1.5) << "the edges do not continue into each other";
}

TEST_F(GeneratedImages, BalloonTextLandsInsideTheBalloon) {
    const ScannedFont font = scanMarkerFont(load("fonthaettenschweiler.bmp"));
    ASSERT_EQ(font.glyphs.size(), 95u);
    const Picture balloon = load("balloon.bmp");
    // Every printable character in turn, on every whole line the picture
    // holds below the first line's top at 30.
    const int lines = (balloon.height - 30) / 10;
    ASSERT_GE(lines, 3);
    std::string text;
    // Far more than three lines can hold: glyphs are at least 2 pixels wide, so a line takes at
    // most 109 of them. The writer stops by itself at the line limit.
    for (int i = 0; i < 2000; ++i) text += char(32 + i % 95);
    const std::vector<std::pair<int, int>> ink = inkPositions(font, text, lines);
    int lowest = 0;
    for (const auto& at : ink) {
        // A glyph may start as far right as x = 226, so a wide one could leave the balloon. These
        // two assertions also keep the pixel lookups below in range.
        ASSERT_LT(at.first, balloon.width);
        ASSERT_LT(at.second, balloon.height);
        lowest = std::max(lowest, at.second);
        // On the balloon's inside: neither the black around it (invisible
        // in the game) nor so light that white ink disappears.
        ASSERT_NE(balloon.at(at.first, at.second) & 0xFFFFFF, 0u) << at.first << "," << at.second;
        ASSERT_LT(balloon.luminance(at.first, at.second), 150) << at.first << "," << at.second;
    }
    // The third line starts at 50; ink at or below that row proves the text really got there, so
    // the checks above covered each line.
    EXPECT_GE(lowest, 30 + (lines - 1) * 10) << "fewer lines than asked";
}

// ---------------------------------------------------------------------------
// Skyboxes.

class GeneratedSkyboxes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = freshFolder("skyboxes");
        contentgen::generateSkyboxes(folder);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    static std::string folder;
    NullEngine engine;
};
std::string GeneratedSkyboxes::folder;

namespace {

// The order must match faceFrames, since the seam test uses one index for both.
const char* const faceNames[6] = {"front", "left", "back", "right", "top", "bottom"};

// Where the engine's skybox puts each picture: pixel (u, v), 0..1 from the
// top-left, looks along forward + (2u-1) right + (2v-1) down (Y up).
struct FaceFrame {
    // Three perpendicular unit vectors. The centre of a picture, u = v = 0.5, looks straight along
    // forward.
    float forward[3], right[3], down[3];
};
// Neighbours can be checked by hand: the right edge of "front" looks along (0, 0, -1) + (-1, 0, 0)
// = (-1, 0, -1), and on "right", whose forward is (-1, 0, 0), that direction is the left edge.
const FaceFrame faceFrames[6] = {
    {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{0, 1, 0}, {0, 0, -1}, {1, 0, 0}},  {{0, -1, 0}, {0, 0, -1}, {-1, 0, 0}},
};

// The pixel of a face that looks along a direction, if it lies on that face.
bool pixelAlong(const FaceFrame& f, const float d[3], int size, int& x, int& y) {
    const float ahead = d[0] * f.forward[0] + d[1] * f.forward[1] + d[2] * f.forward[2];
    // The direction points sideways or backwards from this face. Leaving here also keeps the
    // divisions below away from zero.
    if (ahead <= 0) return false;
    const float a = (d[0] * f.right[0] + d[1] * f.right[1] + d[2] * f.right[2]) / ahead;
    const float b = (d[0] * f.down[0] + d[1] * f.down[1] + d[2] * f.down[2]) / ahead;
    // The small margin keeps a direction lying exactly on an edge from being lost to rounding.
    if (std::fabs(a) > 1.0001f || std::fabs(b) > 1.0001f) return false;
    // Maps -1..1 to a pixel, so 0 becomes 256 of 512. The far edge, 1, would give 512 and is held
    // at 511.
    x = std::clamp(int((a + 1) / 2 * size), 0, size - 1);
    y = std::clamp(int((b + 1) / 2 * size), 0, size - 1);
    return true;
}

}  // namespace

TEST_F(GeneratedSkyboxes, EveryBoxExistsInBothFoldersInItsForm) {
    for (const char* time : {"day", "night"}) {
        for (const char* name : {"sunny", "sunset"})
            for (const char* face : faceNames) {
                const Picture p = engine.load(folder + "/skybox/" + time + "/" + name + "/" + face + ".jpg");
                EXPECT_EQ(p.width, 512) << time << "/" << name << "/" << face;
                EXPECT_EQ(p.height, 512);
            }
        // A cloudy sky has a single picture instead of six faces.
        const Picture all = engine.load(folder + "/skybox/" + time + "/cloudy/all.jpg");
        EXPECT_EQ(all.width, 512) << time;
        EXPECT_EQ(all.height, 512);
    }
}

TEST_F(GeneratedSkyboxes, FacesOfEachBoxMeetWithoutSeams) {
    for (const char* box : {"day/sunny", "night/sunny", "day/sunset", "night/sunset"}) {
        SCOPED_TRACE(box);
        std::vector<Picture> faces;
        for (const char* face : faceNames)
            faces.push_back(engine.load(folder + "/skybox/" + box + "/" + face + ".jpg"));
        // Along every edge of every face, a pixel just inside the edge and
        // the pixel just across it on the neighbouring face must show nearly
        // the same sky.
        double difference = 0;
        int samples = 0;
        for (int i = 0; i < 6; ++i)
            for (int edge = 0; edge < 4; ++edge)
                for (int k = 0; k < 64; ++k) {
                    // Samples sit in the middle of 64 equal stretches, from -0.984 to 0.984, so
                    // none falls on a corner of the box, where three faces meet.
                    const float t = (k + 0.5f) / 64 * 2 - 1;
                    // At 0.999 the sample is in the outermost pixel of its face. At 1.004 the
                    // neighbour sees it at 1 / 1.004 = 0.996, one pixel in from its own edge, so
                    // the compared pixels are about two apart.
                    const float inside = 0.999f, outside = 1.004f;
                    // Edges 0 and 1 are the right and left ones, 2 and 3 the bottom and top ones;
                    // the odd numbers take the negative side.
                    const bool alongRight = edge < 2;
                    const float sign = (edge & 1) ? -1.0f : 1.0f;
                    const FaceFrame& f = faceFrames[i];
                    float d[3], across[3];
                    for (int c = 0; c < 3; ++c) {
                        // One of the two is the fixed edge coordinate and the other runs along the
                        // edge. Only the fixed one is scaled below, so both directions share the
                        // same place along the edge.
                        const float a = alongRight ? sign : t, b = alongRight ? t : sign;
                        d[c] = f.forward[c] + (alongRight ? a * inside : a) * f.right[c] +
                               (alongRight ? b : b * inside) * f.down[c];
                        across[c] = f.forward[c] + (alongRight ? a * outside : a) * f.right[c] +
                                    (alongRight ? b : b * outside) * f.down[c];
                    }
                    int xi = 0, yi = 0;
                    ASSERT_TRUE(pixelAlong(f, d, 512, xi, yi));
                    for (int j = 0; j < 6; ++j) {
                        int xj = 0, yj = 0;
                        // Finds the neighbour by trying the other faces instead of keeping a table
                        // of which edge touches which.
                        if (j == i || !pixelAlong(faceFrames[j], across, 512, xj, yj)) continue;
                        const uint32_t ci = faces[size_t(i)].at(xi, yi), cj = faces[size_t(j)].at(xj, yj);
                        for (int shift : {0, 8, 16})
                            difference += std::abs(int((ci >> shift) & 0xFF) - int((cj >> shift) & 0xFF));
                        samples += 3;
                        break;
                    }
                }
        // Three colour channels for each of 6 * 4 * 64 places, 4608 in all. Fewer would mean that
        // some place found no neighbour and was silently left out of the average.
        ASSERT_EQ(samples, 6 * 4 * 64 * 3);
        // An average per channel out of 255. It leaves room for JPEG losses and for the sky
        // changing over two pixels.
        EXPECT_LT(difference / samples, 3.0);
    }
}

TEST_F(GeneratedSkyboxes, NightSkiesAreDarkerThanDaySkies) {
    // A picture that did not load has no pixels and gives 0 / 0, which is not a number; the
    // comparison below is then false and the test fails, as it should.
    auto meanLuminance = [&](const std::string& file) {
        const Picture p = engine.load(file);
        long sum = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) sum += p.luminance(x, y);
        return double(sum) / (p.width * p.height);
    };
    for (const char* face : {"sunny/front.jpg", "sunset/back.jpg", "cloudy/all.jpg"}) {
        const double day = meanLuminance(folder + "/skybox/day/" + face);
        const double night = meanLuminance(folder + "/skybox/night/" + face);
        EXPECT_LT(night * 2.5, day) << face;
    }
}

// ---------------------------------------------------------------------------
// Sounds.

class GeneratedSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = freshFolder("sounds");
        contentgen::generateSounds(folder);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    static std::string folder;
};
std::string GeneratedSounds::folder;

namespace {

// A Wave whose fields are all zero means that the bytes were not accepted as a WAVE file.
struct Wave {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Starts with the highest byte and shifts it up as the lower ones follow: the bytes 22 56
// (hexadecimal) become 0x5622, which is 22050. Reading past the end throws, through at().
uint32_t littleEndian(const std::string& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes.at(at + size_t(i)));
    return v;
}

// Walks the chunks and skips the ones it does not know. Samples are read as 16-bit whatever the
// header says, so callers check the bits field as well.
Wave parseWave(const std::string& bytes) {
    Wave wave;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wave;
    // The RIFF size counts everything after its own first 8 bytes, so a file cut short or with
    // extra bytes at the end is refused.
    if (littleEndian(bytes, 4, 4) != bytes.size() - 8) return wave;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = littleEndian(bytes, at + 4, 4);
        if (id == "fmt ") {
            // Offsets count from the chunk's name: 8 bytes of name and size, then the format at 0,
            // the channels at 2, the rate at 4 and the bits at 14 of the contents.
            wave.format = int(littleEndian(bytes, at + 8, 2));
            wave.channels = int(littleEndian(bytes, at + 10, 2));
            wave.rate = int(littleEndian(bytes, at + 12, 4));
            wave.bits = int(littleEndian(bytes, at + 22, 2));
        } else if (id == "data") {
            // The first condition leaves out a lone last byte, the second stops at the end of the
            // file if the chunk claims more than is there.
            for (size_t i = 0; i + 1 < size && at + 9 + i < bytes.size(); i += 2)
                wave.samples.push_back(int16_t(littleEndian(bytes, at + 8 + i, 2)));
        }
        // Chunks start at even offsets: one of 5 bytes is followed by a padding byte, so the next
        // begins 8 + 5 + 1 = 14 bytes on.
        at += 8 + size + (size & 1);
    }
    return wave;
}

}  // namespace

TEST_F(GeneratedSounds, EachSoundIsShortMonoSixteenBitPcmThatFadesInAndOut) {
    std::map<std::string, std::vector<int16_t>> heard;
    for (const char* name : {"jump", "walk", "water", "alarm", "pop", "switch"}) {
        SCOPED_TRACE(name);
        const Wave wave = parseWave(readBytes(folder + "/sounds/" + name + ".wav"));
        // Format 1 is plain PCM.
        EXPECT_EQ(wave.format, 1);
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.rate, 22050);
        EXPECT_EQ(wave.bits, 16);
        const double seconds = double(wave.samples.size()) / 22050;
        // At 22050 samples a second the limits are 2205 and 17640 samples.
        EXPECT_GE(seconds, 0.1);
        EXPECT_LE(seconds, 0.8);
        ASSERT_FALSE(wave.samples.empty());
        int peak = 0;
        for (int16_t s : wave.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 12000) << "too quiet";
        // About a hundredth of full scale: starting or ending further from silence would be heard
        // as a click.
        EXPECT_LT(std::abs(int(wave.samples.front())), 300);
        EXPECT_LT(std::abs(int(wave.samples.back())), 300);
        // Each sound is compared with those before it, so two names cannot share the same samples.
        for (const auto& other : heard) EXPECT_NE(other.second, wave.samples) << "same as " << other.first;
        heard[name] = wave.samples;
    }
}

TEST_F(GeneratedSounds, AlutLoadsEverySoundIntoAMonoSixteenBitBuffer) {
    // The game's own loading path, on OpenAL's silent output.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    // The driver choice has to be in the environment before this call, because OpenAL reads it
    // when the device is opened.
    ASSERT_TRUE(alutInit(nullptr, nullptr)) << alutGetErrorString(alutGetError());
    for (const char* name : {"jump", "walk", "water", "alarm", "pop", "switch"}) {
        const std::string path = folder + "/sounds/" + name + ".wav";
        const ALuint buffer = alutCreateBufferFromFile(path.c_str());
        ASSERT_NE(buffer, 0u) << name << ": " << alutGetErrorString(alutGetError());
        ALint frequency = 0, bits = 0, channels = 0, size = 0;
        alGetBufferi(buffer, AL_FREQUENCY, &frequency);
        alGetBufferi(buffer, AL_BITS, &bits);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(frequency, 22050) << name;
        EXPECT_EQ(bits, 16) << name;
        EXPECT_EQ(channels, 1) << name;
        // OpenAL gives the size in bytes, two for each 16-bit mono sample; equality shows that
        // ALUT took in the whole file.
        EXPECT_EQ(size_t(size), parseWave(readBytes(path)).samples.size() * 2) << name;
        // Done while the context still exists; alutExit below destroys it.
        alDeleteBuffers(1, &buffer);
    }
    alutExit();
}

// ---------------------------------------------------------------------------
// Music.

class GeneratedMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = freshFolder("music");
        contentgen::generateMusic(folder);
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    // Reads and parses the file anew at each call, so tests keep the result in a variable.
    static Wave theme(const std::string& name) { return parseWave(readBytes(folder + "/music/" + name + ".wav")); }
    static std::string folder;
};
std::string GeneratedMusic::folder;

namespace {

const char* const themeNames[] = {"menu", "meadow", "hollow"};

// The range must lie inside the samples and count must not be 0. Squares are summed as double,
// since a few loud samples squared would already overflow an int.
double rootMeanSquare(const std::vector<int16_t>& samples, size_t first, size_t count) {
    double energy = 0;
    for (size_t i = first; i < first + count; ++i) energy += double(samples[i]) * samples[i];
    return std::sqrt(energy / double(count));
}

// The size of step from one sample to the next that only `share` of the
// loop's steps exceed.
double stepExceededBy(const std::vector<int16_t>& s, double share) {
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    // With 2000 steps and a share of 0.25 the rank is 1500, leaving a quarter of the steps from
    // there up. The share must be above 0, or the rank would lie past the end. nth_element puts
    // the right value at that place without sorting everything.
    const size_t rank = size_t(double(steps.size()) * (1 - share));
    std::nth_element(steps.begin(), steps.begin() + long(rank), steps.end());
    return steps[rank];
}

}  // namespace

TEST_F(GeneratedMusic, EachThemeIsAMonoSixteenBitLoopOfFortyToNinetySecondsUnderTheEffects) {
    int quietestEffect = 32767;
    for (const char* name : {"jump", "walk", "water", "alarm", "pop", "switch"}) {
        const std::string path = folder + "/sounds/" + name + ".wav";
        // The music folder has no effects at first. The first name misses its file and has all the
        // effects written; the later names then find theirs.
        if (!fs::exists(path)) contentgen::generateSounds(folder);
        int peak = 0;
        for (int16_t v : parseWave(readBytes(path)).samples) peak = std::max(peak, std::abs(int(v)));
        quietestEffect = std::min(quietestEffect, peak);
    }
    std::map<std::string, std::vector<int16_t>> heard;
    for (const char* name : themeNames) {
        SCOPED_TRACE(name);
        const Wave wave = theme(name);
        EXPECT_EQ(wave.format, 1);
        EXPECT_EQ(wave.channels, 1);
        EXPECT_EQ(wave.rate, 22050);
        EXPECT_EQ(wave.bits, 16);
        const double seconds = double(wave.samples.size()) / 22050;
        // That is 882000 to 1984500 samples.
        EXPECT_GE(seconds, 40.0);
        EXPECT_LE(seconds, 90.0);
        ASSERT_GT(wave.samples.size(), 22050u);
        int peak = 0;
        for (int16_t v : wave.samples) peak = std::max(peak, std::abs(int(v)));
        // At the shipped volume of 60 the music peaks below the quietest effect.
        EXPECT_LT(peak * 0.6, quietestEffect);
        EXPECT_GT(rootMeanSquare(wave.samples, 0, wave.samples.size()), 1000.0) << "hardly audible";
        for (const auto& other : heard) EXPECT_NE(other.second, wave.samples) << "same as " << other.first;
        heard[name] = wave.samples;
    }
}

TEST_F(GeneratedMusic, TheLastAndFirstSamplesMeetWithoutAJumpAndNothingFadesAtTheSeam) {
    for (const char* name : themeNames) {
        SCOPED_TRACE(name);
        const std::vector<int16_t> s = theme(name).samples;
        // More than two seconds, so the first and the last second measured below lie inside the
        // samples and do not overlap.
        ASSERT_GT(s.size(), 44100u);
        const size_t n = s.size();
        // Played round, the last sample is followed by the first: that step,
        // and the bend around it, must look like any other in the music.
        const double usualStep = stepExceededBy(s, 0.001);
        EXPECT_LE(std::abs(s[0] - s[n - 1]), usualStep) << "last " << s[n - 1] << ", first " << s[0];
        // The difference between two steps in a row: 100, 200, 300 gives 0, a straight line, while
        // 100, 200, 100 gives 200, a kink. Such a kink could be heard even where the values
        // themselves meet.
        const int bendBefore = std::abs(s[n - 2] - 2 * s[n - 1] + s[0]);
        const int bendAfter = std::abs(s[n - 1] - 2 * s[0] + s[1]);
        EXPECT_LE(std::max(bendBefore, bendAfter), usualStep);
        // A loop that met at silence would leave a gap each time round.
        const double whole = rootMeanSquare(s, 0, n);
        EXPECT_GT(rootMeanSquare(s, 0, 22050), 0.3 * whole) << "the first second is faded";
        EXPECT_GT(rootMeanSquare(s, n - 22050, 22050), 0.3 * whole) << "the last second is faded";
    }
}

TEST_F(GeneratedMusic, AlutLoadsEveryTheme) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_TRUE(alutInit(nullptr, nullptr)) << alutGetErrorString(alutGetError());
    for (const char* name : themeNames) {
        const ALuint buffer = alutCreateBufferFromFile((folder + "/music/" + name + ".wav").c_str());
        // A theme that fails does not stop the others from being tried; deleting buffer name 0
        // afterwards is allowed by OpenAL and does nothing.
        EXPECT_NE(buffer, 0u) << name << ": " << alutGetErrorString(alutGetError());
        alDeleteBuffers(1, &buffer);
    }
    alutExit();
}

// ---------------------------------------------------------------------------
// Every file, twice.

TEST(GeneratedAssets, TwoRunsWriteEveryFileWithTheSameBytes) {
    const std::string first = freshFolder("first"), second = freshFolder("second");
    // Both runs happen in one process, so anything a generator carries over from its first call,
    // such as a random sequence that goes on, would show up as a difference.
    for (const std::string& folder : {first, second}) {
        contentgen::generateFonts(folder);
        contentgen::generateImages(folder);
        contentgen::generateSkyboxes(folder);
        contentgen::generateSounds(folder);
        contentgen::generateMusic(folder);
    }
    // For the skyboxes only a sample of the faces is named; the walk below compares whatever files
    // the first run wrote.
    const char* const expected[] = {"fontcourier.bmp",
                                    "fonthaettenschweiler.bmp",
                                    "title.bmp",
                                    "textback.bmp",
                                    "textback2.bmp",
                                    "honeysmall.bmp",
                                    "mouse.bmp",
                                    "honey_rendered.bmp",
                                    "magickey_rendered.bmp",
                                    "light.bmp",
                                    "intro.jpg",
                                    "water.bmp",
                                    "balloon.bmp",
                                    "sounds/jump.wav",
                                    "sounds/walk.wav",
                                    "sounds/water.wav",
                                    "sounds/alarm.wav",
                                    "sounds/pop.wav",
                                    "sounds/switch.wav",
                                    "music/menu.wav",
                                    "music/meadow.wav",
                                    "music/hollow.wav",
                                    "skybox/day/cloudy/all.jpg",
                                    "skybox/night/cloudy/all.jpg",
                                    "skybox/day/sunny/top.jpg",
                                    "skybox/night/sunny/back.jpg",
                                    "skybox/day/sunset/left.jpg",
                                    "skybox/night/sunset/bottom.jpg"};
    for (const char* name : expected) EXPECT_TRUE(fs::exists(first + "/" + name)) << name;
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), first).string();
        ASSERT_TRUE(fs::exists(second + "/" + relative)) << relative;
        // Compares inside EXPECT_TRUE so that a difference prints the file's name and not the
        // binary contents of both files.
        EXPECT_TRUE(readBytes(entry.path().string()) == readBytes(second + "/" + relative)) << relative;
        ++compared;
    }
    // Without this, a walk that found nothing would pass.
    EXPECT_GE(compared, int(std::size(expected)));
    fs::remove_all(first);
    fs::remove_all(second);
}

TEST(GeneratedAssets, AFolderThatCannotBeWrittenIsReportedByFileName) {
    // A plain file stands where the data folder should be.
    const std::string parent = freshFolder("blocked");
    const std::string blocked = parent + "/data";
    // The stream is a temporary, closed at the end of the statement, so the file is there before
    // the first generator runs.
    std::ofstream(blocked) << "not a folder";
    // The generators share one signature, so a plain function pointer can go through all five. A
    // folder below a plain file cannot be created whatever rights the user has, which a
    // write-protected folder would not ensure for an administrator.
    for (void (*generate)(const std::string&) :
         {contentgen::generateFonts, contentgen::generateImages, contentgen::generateSkyboxes,
          contentgen::generateSounds, contentgen::generateMusic}) {
        try {
            generate(blocked);
            // Reached only if the generator returned normally.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // Not only the folder: the file it was writing.
            EXPECT_NE(std::string(error.what()).find(blocked + "/"), std::string::npos) << error.what();
        }
    }
    fs::remove_all(parent);
}
