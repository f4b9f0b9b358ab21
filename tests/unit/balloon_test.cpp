// Speech balloons: the font scan on built and shipped font images and on
// damaged ones, the text writer's pen, wrap, missing glyphs and edges, other
// pixel formats, the rotated copy, the per-level balloon picture, the missing
// and unreadable files, the billboard's look and life, and the drawn balloon.
#include "fixtures.h"

#include "effects/stuff.h"
#include "shell/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace irr;
using testing::ExitedWithCode;

namespace {

// --- Textures the tests can look into ---

// A texture holding its pixels in memory of its own, framed by canary bytes:
// before the first row, in a gap at the end of every row (the pitch is wider
// than the pixels) and after the last row. The null driver's textures keep
// no pixels, so this is how the writer and the scan are watched there.
class MemoryTexture : public video::ITexture {
public:
    static constexpr u8 canary = 0xA5;
    static const u32 guardBytes = 64;

    MemoryTexture(u32 width, u32 height, video::ECOLOR_FORMAT pixelFormat, u32 rowGap = 12)
        : ITexture("memory"),
          size(width, height),
          originalSize(width, height),
          format(pixelFormat),
          bytesPerPixel(video::IImage::getBitsPerPixelFromFormat(pixelFormat) / 8),
          pitch(width * bytesPerPixel + rowGap),
          memory(2 * guardBytes + size_t(pitch) * height, canary) {
        for (u32 y = 0; y < height; ++y) std::memset(&memory[guardBytes + size_t(y) * pitch], 0, width * bytesPerPixel);
    }

    void* lock(video::E_TEXTURE_LOCK_MODE = video::ETLM_READ_WRITE, u32 = 0) override {
        ++locks;
        return &memory[guardBytes];
    }
    void unlock() override { ++unlocks; }
    const core::dimension2d<u32>& getOriginalSize() const override { return originalSize; }
    const core::dimension2d<u32>& getSize() const override { return size; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return format; }
    u32 getPitch() const override { return pitch; }
    void regenerateMipMapLevels(void* = nullptr) override {}

    u8* at(u32 x, u32 y) { return &memory[guardBytes + size_t(y) * pitch + size_t(x) * bytesPerPixel]; }
    video::SColor get(u32 x, u32 y) {
        video::SColor colour;
        colour.setData(at(x, y), format);
        return colour;
    }
    void set(u32 x, u32 y, video::SColor colour) { colour.getData(at(x, y), format); }
    void fill(video::SColor colour) {
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x) set(x, y, colour);
    }
    bool canariesIntact() const {
        for (size_t i = 0; i < memory.size(); ++i) {
            const size_t offset = i - guardBytes;
            const bool inPixels = i >= guardBytes && offset < size_t(pitch) * size.Height &&
                                  offset % pitch < size_t(size.Width) * bytesPerPixel;
            if (!inPixels && memory[i] != canary) return false;
        }
        return true;
    }
    std::vector<u8> pixelBytes() const { return memory; }

    core::dimension2d<u32> size;
    core::dimension2d<u32> originalSize;  // tests may claim a different size as loaded
    video::ECOLOR_FORMAT format;
    u32 bytesPerPixel;
    u32 pitch;
    std::vector<u8> memory;
    int locks = 0;
    int unlocks = 0;
};

// Font pictures drawn one character per pixel.
const video::SColor topLeftMarker(255, 255, 0, 255);
const video::SColor lowerRightMarker(255, 0, 255, 255);
const video::SColor background(255, 0, 0, 0);
const video::SColor ink(255, 200, 180, 160);
const video::SColor transparentBackground(0, 0, 0, 0);
const video::SColor white(255, 255, 255, 255);

// White as far as the texture's format can tell: 16-bit formats keep five or
// six bits of each channel.
bool isWhite(video::SColor colour) {
    return colour.getAlpha() == 255 && colour.getRed() >= 0xF8 && colour.getGreen() >= 0xF8 && colour.getBlue() >= 0xF8;
}

video::SColor pictureColour(char c) {
    switch (c) {
        case 'T':
            return topLeftMarker;
        case 'L':
            return lowerRightMarker;
        case '.':
            return background;
        case '#':
            return ink;
        case 't':
            return transparentBackground;
        case 'W':
            return white;
    }
    ADD_FAILURE() << "no colour for " << c;
    return video::SColor(0);
}

void paint(MemoryTexture& texture, const std::vector<std::string>& rows) {
    for (u32 y = 0; y < rows.size(); ++y)
        for (u32 x = 0; x < rows[y].size(); ++x) texture.set(x, y, pictureColour(rows[y][x]));
}

// The picture in the same letters, as far as it is made of them.
std::vector<std::string> picture(MemoryTexture& texture) {
    const std::string letters = "TL.#tW";
    std::vector<std::string> rows;
    for (u32 y = 0; y < texture.size.Height; ++y) {
        rows.emplace_back();
        for (u32 x = 0; x < texture.size.Width; ++x) {
            char found = '?';
            for (char c : letters)
                if (texture.get(x, y) == pictureColour(c)) found = c;
            rows.back() += found;
        }
    }
    return rows;
}

// Pixels of any texture that can be locked, as 32-bit colours.
std::vector<u32> texturePixels(video::ITexture* texture) {
    const u8* bits = static_cast<const u8*>(texture->lock(video::ETLM_READ_ONLY));
    std::vector<u32> pixels;
    if (!bits) return pixels;
    const u32 bytes = video::IImage::getBitsPerPixelFromFormat(texture->getColorFormat()) / 8;
    for (u32 y = 0; y < texture->getSize().Height; ++y)
        for (u32 x = 0; x < texture->getSize().Width; ++x) {
            video::SColor colour;
            colour.setData(bits + y * texture->getPitch() + x * bytes, texture->getColorFormat());
            pixels.push_back(colour.color);
        }
    texture->unlock();
    return pixels;
}

std::vector<u32> imagePixels(video::IImage* image) {
    std::vector<u32> pixels;
    for (u32 y = 0; y < image->getDimension().Height; ++y)
        for (u32 x = 0; x < image->getDimension().Width; ++x) pixels.push_back(image->getPixel(x, y).color);
    return pixels;
}

// The engine's software renderer on the console device: no display needed,
// and unlike the null driver its textures keep their pixels (Burning's
// video in 32-bit ARGB, the plain software driver in 16-bit A1R5G5B5).
class ConsoleDevice {
public:
    explicit ConsoleDevice(video::E_DRIVER_TYPE type, int width = 64, int height = 64) {
        SIrrlichtCreationParameters parameters;
        parameters.DeviceType = EIDT_CONSOLE;
        parameters.DriverType = type;
        parameters.WindowSize = core::dimension2d<u32>(width, height);
        parameters.LoggingLevel = ELL_NONE;
        sink = std::fopen("/dev/null", "w");
        parameters.WindowId = sink;  // where the console device would print its frames
        testing::internal::CaptureStdout();
        device = createDeviceEx(parameters);
        testing::internal::GetCapturedStdout();
        if (!device) return;
        driver = device->getVideoDriver();
        sceneManager = device->getSceneManager();
        guiEnvironment = device->getGUIEnvironment();
        timer = device->getTimer();
        timer->stop();
    }
    ~ConsoleDevice() {
        releaseEngineDevice();
        std::fclose(sink);
    }

private:
    std::FILE* sink = nullptr;
};

void copyShippedFile(const char* name) { writeFile(name, readFile(std::string(AMBERGROVE_DATA_DIR) + "/" + name)); }

// The effects' own state outlives a device; every case starts and ends clean.
class BalloonState : public testing::Test {
protected:
    void SetUp() override { forgetBalloonState(); }
    void TearDown() override { forgetBalloonState(); }
    static void forgetBalloonState() {
        balloonFont = BalloonFont();
        textureBalloon = nullptr;
    }
};

// --- The font scan ---

struct ScanCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<core::recti> glyphs;
    std::vector<std::string> after;  // marker, background and ink pixels as the scan leaves them
};

class FontScanTest : public BalloonState {
protected:
    NullDevice engine;
};

TEST_F(FontScanTest, MarkersFrameTheGlyphsAndTheImageBecomesAWhiteMask) {
    const ScanCase cases[] = {
        {"three glyphs",
         {"TL..T#.T.#..", "..#..#..##..", "....L..L...L"},
         {core::recti(0, 0, 4, 2), core::recti(4, 0, 7, 2), core::recti(7, 0, 11, 2)},
         {"tttttWtttWtt", "ttWttWttWWtt", "tttttttttttt"}},
        // One lower-right marker too many ends the font; what follows it is
        // left as it was.
        {"extra lower-right marker",
         {"TL..T#.T.#..", "..#..#..##..", "....L..L...L", "..L.#..T...#"},
         {core::recti(0, 0, 4, 2), core::recti(4, 0, 7, 2), core::recti(7, 0, 11, 2)},
         {"tttttWtttWtt", "ttWttWttWWtt", "tttttttttttt", "ttL.#..T...#"}},
        // Glyphs never closed keep both corners where they were opened.
        {"unclosed glyphs",
         {"TL..T#.T.#..", "....L......."},
         {core::recti(0, 0, 4, 1), core::recti(4, 0, 4, 0), core::recti(7, 0, 7, 0)},
         {"tttttWtttWtt", "tttttttttttt"}},
        // A damaged image: a flat glyph and one closed to the left of its start.
        {"flat and inverted glyphs",
         {"TL..L..T.#..", "L..........."},
         {core::recti(0, 0, 4, 0), core::recti(7, 0, 0, 1)},
         {"tttttttttWtt", "tttttttttttt"}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTexture texture(u32(c.before[0].size()), u32(c.before.size()), video::ECF_A8R8G8B8);
        paint(texture, c.before);
        BalloonFont font;
        stuff_readFontPositions(font, &texture);
        EXPECT_EQ(font.texture, &texture);
        ASSERT_EQ(font.glyphs.size(), c.glyphs.size());
        for (u32 i = 0; i < c.glyphs.size(); ++i) EXPECT_EQ(font.glyphs[i], c.glyphs[i]) << "glyph " << i;
        EXPECT_EQ(picture(texture), c.after);
        EXPECT_EQ(texture.locks, 1);
        EXPECT_EQ(texture.unlocks, 1);
        EXPECT_TRUE(texture.canariesIntact());
    }
}

// A damaged image can hold millions of markers: a few hundred bytes of
// run-length codes make a picture of tens of millions of pixels, and a
// table of one glyph per marker took seconds and hundreds of megabytes. The
// table keeps the glyphs a text can ask for (characters 32 to 255); the
// scan still opens, closes and stops where it would with all of them kept.
TEST_F(FontScanTest, AnImageOfMoreGlyphsThanCharactersKeepsThoseATextCanUse) {
    // 300 glyphs side by side on the first row (the first at the reference
    // pixel), their lower-right markers on the second, and on the third one
    // marker too many.
    std::string top = "TL.", bottom = "....";
    std::vector<core::recti> expected = {core::recti(0, 0, 4, 1)};
    bottom += "L.";
    for (int i = 1; i < 300; ++i) {
        expected.push_back(core::recti(s32(top.size()), 0, s32(bottom.size()), 1));
        top += "T#";
        bottom += "L.";
    }
    top.resize(bottom.size(), '.');
    std::string third = ".LT" + std::string(top.size() - 3, '.');
    MemoryTexture texture(u32(top.size()), 3, video::ECF_A8R8G8B8);
    paint(texture, {top, bottom, third});
    BalloonFont font;
    stuff_readFontPositions(font, &texture);
    ASSERT_EQ(font.glyphs.size(), 224u);
    for (u32 i = 0; i < 224; ++i) EXPECT_EQ(font.glyphs[i], expected[i]) << "glyph " << i;
    const std::vector<std::string> scanned = picture(texture);
    EXPECT_EQ(scanned[1].find('L'), std::string::npos);  // every glyph closed, beyond the table too
    EXPECT_EQ(scanned[2].substr(0, 3), "tLT");           // and the marker too many ended the scan
    EXPECT_TRUE(texture.canariesIntact());
}

TEST_F(FontScanTest, ImagesTooSmallForTheReferencePixelsHoldNoFontAndStayAsTheyWere) {
    const core::dimension2d<u32> sizes[] = {{0, 0}, {1, 1}, {2, 1}, {2, 4}, {5, 0}};
    for (const core::dimension2d<u32>& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.Width << "x" << size.Height);
        MemoryTexture texture(size.Width, size.Height, video::ECF_A8R8G8B8);
        texture.fill(topLeftMarker);
        const std::vector<u8> before = texture.pixelBytes();
        BalloonFont font;
        font.glyphs.push_back(core::recti(0, 0, 9, 9));  // left from an earlier font
        stuff_readFontPositions(font, &texture);
        EXPECT_EQ(font.glyphs.size(), 0u);
        EXPECT_EQ(texture.pixelBytes(), before);
        EXPECT_EQ(texture.locks, texture.unlocks);
    }
}

TEST_F(FontScanTest, ReadsOnlyThePixelsTheTextureReallyHolds) {
    // A texture claiming a larger size as loaded than it stores.
    MemoryTexture texture(12, 2, video::ECF_A8R8G8B8);
    texture.originalSize = core::dimension2d<u32>(4000, 3000);
    paint(texture, {"TL..T#.T.#..", "....L..L...L"});
    BalloonFont font;
    stuff_readFontPositions(font, &texture);
    EXPECT_EQ(font.glyphs.size(), 3u);
    EXPECT_TRUE(texture.canariesIntact());
}

TEST_F(FontScanTest, SixteenAndTwentyFourBitImagesGiveTheSameGlyphs) {
    const std::vector<std::string> font = {"TL..T#.T.#..", "..#..#..##..", "....L..L...L"};
    const video::ECOLOR_FORMAT formats[] = {video::ECF_A1R5G5B5, video::ECF_R5G6B5, video::ECF_R8G8B8};
    for (video::ECOLOR_FORMAT format : formats) {
        SCOPED_TRACE(format);
        MemoryTexture texture(12, 3, format);
        paint(texture, font);
        BalloonFont scanned;
        stuff_readFontPositions(scanned, &texture);
        ASSERT_EQ(scanned.glyphs.size(), 3u);
        EXPECT_EQ(scanned.glyphs[2], core::recti(7, 0, 11, 2));
        EXPECT_TRUE(isWhite(texture.get(5, 0)));
        EXPECT_EQ(texture.get(3, 0).getAlpha(), format == video::ECF_A1R5G5B5 ? 0u : 255u);
        EXPECT_TRUE(texture.canariesIntact());
    }
}

// --- Writing text into the balloon ---

// A font made in code: every glyph is a transparent cell of the given width,
// ten rows tall, with eight rows of ink in its left column.
class BalloonWriterTest : public BalloonState {
protected:
    void useColumnFont(u32 fontWidth, s32 glyphWidth, u32 glyphCount = 95) {
        balloonFont = BalloonFont();
        fontTexture = std::make_unique<MemoryTexture>(fontWidth, 10, video::ECF_A8R8G8B8);
        fontTexture->fill(transparentBackground);
        for (u32 y = 0; y < 8; ++y) fontTexture->set(10, y, white);
        balloonFont.texture = fontTexture.get();
        for (u32 i = 0; i < glyphCount; ++i) balloonFont.glyphs.push_back(core::recti(10, 0, 10 + glyphWidth, 10));
    }
    MemoryTexture& useBalloon(u32 width, u32 height) {
        balloon = std::make_unique<MemoryTexture>(width, height, video::ECF_A8R8G8B8);
        balloon->fill(video::SColor(255, 40, 60, 120));
        textureBalloon = balloon.get();
        return *balloon;
    }
    // Where the balloon holds ink: the left column of each glyph drawn.
    std::vector<core::vector2di> inkTops() {
        std::vector<core::vector2di> tops;
        for (u32 y = 0; y < balloon->size.Height; ++y)
            for (u32 x = 0; x < balloon->size.Width; ++x)
                if (balloon->get(x, y) == white && (y == 0 || balloon->get(x, y - 1) != white))
                    tops.push_back(core::vector2di(s32(x), s32(y)));
        return tops;
    }

    NullDevice engine;
    std::unique_ptr<MemoryTexture> fontTexture;
    std::unique_ptr<MemoryTexture> balloon;
};

struct WrapCase {
    u32 fontWidth;
    s32 lastXOnALine;  // the pen's last position before it wraps
};

TEST_F(BalloonWriterTest, ThePenWrapsPastTheFontWidthLessThirtyAndGoesTenPixelsDown) {
    const WrapCase cases[] = {{256, 226}, {128, 94}, {40, 10}};
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.fontWidth);
        useColumnFont(c.fontWidth, 6);
        useBalloon(300, 80);
        stuff_writeTextInBalloon(std::string(100, 'A').c_str());
        const s32 perLine = (c.lastXOnALine - 10) / 6 + 1;
        std::vector<core::vector2di> expected;
        for (s32 i = 0; i < 100; ++i) {
            const s32 y = 30 + 10 * (i / perLine);
            if (y < 80) expected.push_back(core::vector2di(10 + 6 * (i % perLine), y));
        }
        std::vector<core::vector2di> found = inkTops();
        // Found row by row; put the expected ones in the same order.
        std::sort(expected.begin(), expected.end(), [](const core::vector2di& a, const core::vector2di& b) {
            return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
        });
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(balloon->canariesIntact());
    }
}

TEST_F(BalloonWriterTest, TextReachingTheRightAndBottomEdgesIsCutThere) {
    struct EdgeCase {
        const char* name;
        u32 balloonWidth, balloonHeight;
    };
    // The pen runs to x = 232 on a 256-wide font, so narrow balloons cut
    // glyphs at the right; low ones cut lines at the bottom.
    const EdgeCase cases[] = {{"narrow", 100, 200}, {"low", 300, 35}, {"both", 13, 31}, {"above the text", 64, 30}};
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        useColumnFont(256, 8);
        useBalloon(c.balloonWidth, c.balloonHeight);
        stuff_writeTextInBalloon(std::string(500, 'M').c_str());
        EXPECT_TRUE(balloon->canariesIntact());
        // Nothing was wrapped round into the next row's start.
        for (u32 y = 0; y < c.balloonHeight; ++y)
            for (u32 x = 0; x < std::min(10u, c.balloonWidth); ++x) EXPECT_NE(balloon->get(x, y), white);
    }
}

TEST_F(BalloonWriterTest, CharactersWithoutAGlyphNeverReachBeyondTheTable) {
    // Every byte value, after fonts with all, few, one and no glyphs.
    std::string everyByte;
    for (int code = 1; code < 256; ++code) everyByte += static_cast<char>(code);
    const u32 glyphCounts[] = {95, 3, 1, 0};
    for (u32 count : glyphCounts) {
        SCOPED_TRACE(count);
        useColumnFont(256, 5, count);
        useBalloon(256, 256);
        stuff_writeTextInBalloon(everyByte.c_str());
        EXPECT_TRUE(balloon->canariesIntact());
    }
}

TEST_F(BalloonWriterTest, TheLayoutIsWhereTheWriterDrawsEachCharacter) {
    // Six pixels a glyph on a 40-wide font: one character a line.
    useColumnFont(40, 6);
    const std::vector<BalloonGlyph> placed = stuff_layOutBalloonText("ab c\xC3\xA9!", balloonFont, 40);
    struct Expected {
        u32 offset, length;
        s32 glyph, x, y;
    };
    const Expected expected[] = {{0, 1, 'a' - 32, 10, 30}, {1, 1, 'b' - 32, 10, 40}, {2, 1, 0, 10, 50},
                                 {3, 1, 'c' - 32, 10, 60}, {4, 2, 'e' - 32, 10, 70}, {6, 1, '!' - 32, 10, 80}};
    ASSERT_EQ(placed.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placed[i].offset, expected[i].offset);
        EXPECT_EQ(placed[i].length, expected[i].length);
        EXPECT_EQ(placed[i].glyph, expected[i].glyph);
        EXPECT_EQ(placed[i].x, expected[i].x);
        EXPECT_EQ(placed[i].y, expected[i].y);
    }
    // On a 128-wide font, the writer's ink stands exactly where the layout
    // puts the glyphs, as far down as the balloon goes.
    useColumnFont(128, 6);
    useBalloon(300, 80);
    const std::string text(100, 'A');
    stuff_writeTextInBalloon(text.c_str());
    std::vector<core::vector2di> laidOut;
    for (const BalloonGlyph& glyph : stuff_layOutBalloonText(text.c_str(), balloonFont, 128))
        if (glyph.y < 80) laidOut.push_back(core::vector2di(glyph.x, glyph.y));
    EXPECT_EQ(inkTops(), laidOut);
    // No glyphs at all: nothing is placed.
    useColumnFont(128, 6, 0);
    EXPECT_TRUE(stuff_layOutBalloonText("abc", balloonFont, 128).empty());
    EXPECT_TRUE(stuff_layOutBalloonText(nullptr, balloonFont, 128).empty());
}

// The shipped font, scanned in memory on the null driver.
class ShippedFontWriterTest : public BalloonWriterTest {
protected:
    void SetUp() override {
        BalloonWriterTest::SetUp();
        video::IImage* image = driver->createImageFromFile(AMBERGROVE_DATA_DIR "/fonthaettenschweiler.bmp");
        ASSERT_NE(image, nullptr);
        fontTexture = std::make_unique<MemoryTexture>(image->getDimension().Width, image->getDimension().Height,
                                                      video::ECF_A8R8G8B8);
        for (u32 y = 0; y < fontTexture->size.Height; ++y)
            for (u32 x = 0; x < fontTexture->size.Width; ++x) fontTexture->set(x, y, image->getPixel(x, y));
        image->drop();
        stuff_readFontPositions(balloonFont, fontTexture.get());
    }
    std::vector<u8> written(const char* text) {
        useBalloon(256, 256);
        stuff_writeTextInBalloon(text);
        EXPECT_TRUE(balloon->canariesIntact());
        return balloon->pixelBytes();
    }
};

TEST_F(ShippedFontWriterTest, HasAGlyphForEveryPrintableCharacter) {
    ASSERT_EQ(balloonFont.glyphs.size(), 95u);
    for (u32 i = 0; i < 95; ++i) {
        const core::recti& glyph = balloonFont.glyphs[i];
        EXPECT_GE(glyph.getWidth(), 3) << i;
        EXPECT_EQ(glyph.getHeight(), 10) << i;
        EXPECT_LE(u32(glyph.LowerRightCorner.X), fontTexture->size.Width) << i;
    }
    for (u32 y = 0; y < fontTexture->size.Height; ++y)
        for (u32 x = 0; x < fontTexture->size.Width; ++x) {
            const video::SColor colour = fontTexture->get(x, y);
            EXPECT_TRUE(colour == white || colour.getAlpha() == 0) << x << "," << y;
        }
}

TEST_F(ShippedFontWriterTest, CharactersWithoutAGlyphDrawLikeTheirStandIn) {
    struct StandInCase {
        const char* text;
        const char* drawnAs;
    };
    const StandInCase cases[] = {
        {"t\xE9l\xE9phone", "telephone"},          // Latin-1 accents
        {"t\xC3\xA9l\xC3\xA9phone", "telephone"},  // the same in UTF-8
        {"\xC0 \xC7\xE0 \xFF", "A Ca y"},
        {"one\ntwo\tthree", "one two three"},  // control characters space out
        {"end\x7F\x80\xA9!", "end   !"},       // beyond the table, and non-letters
        {"\xC3", "A"},                         // a lone lead byte is Latin-1 too
    };
    for (const StandInCase& c : cases) {
        SCOPED_TRACE(c.drawnAs);
        EXPECT_EQ(written(c.text), written(c.drawnAs));
    }
}

TEST_F(ShippedFontWriterTest, InkIsWhiteAndStartsAtTheTextCorner) {
    MemoryTexture& target = useBalloon(256, 256);
    const std::vector<u8> clean = target.pixelBytes();
    stuff_writeTextInBalloon("Hello");
    s32 left = 256, top = 256, right = -1, bottom = -1;
    for (u32 y = 0; y < 256; ++y)
        for (u32 x = 0; x < 256; ++x) {
            if (target.get(x, y) == video::SColor(255, 40, 60, 120)) continue;
            EXPECT_EQ(target.get(x, y), white);
            left = std::min(left, s32(x)), top = std::min(top, s32(y));
            right = std::max(right, s32(x)), bottom = std::max(bottom, s32(y));
        }
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 12);
    EXPECT_GE(top, 30);
    EXPECT_LT(bottom, 40);
    s32 width = 0;
    for (char c : std::string("Hello")) width += balloonFont.glyphs[c - 32].getWidth();
    EXPECT_LT(right, 10 + width);
    EXPECT_NE(target.pixelBytes(), clean);
}

TEST_F(ShippedFontWriterTest, OtherPixelFormatsAreWrittenInTheirOwnFormatOrLeftAlone) {
    struct FormatCase {
        video::ECOLOR_FORMAT format;
        bool written;
    };
    const FormatCase cases[] = {{video::ECF_A1R5G5B5, true},
                                {video::ECF_R5G6B5, true},
                                {video::ECF_R8G8B8, true},
                                {video::ECF_R32F, false},
                                {video::ECF_A16B16G16R16F, false}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        MemoryTexture target(64, 48, c.format);
        const std::vector<u8> clean = target.pixelBytes();
        textureBalloon = &target;
        stuff_writeTextInBalloon("Wide text that runs past the edge of this small balloon");
        EXPECT_TRUE(target.canariesIntact());
        EXPECT_EQ(target.pixelBytes() != clean, c.written);
        if (c.written) {
            bool anyWhite = false;
            for (u32 x = 10; x < 64; ++x) anyWhite = anyWhite || isWhite(target.get(x, 35));
            EXPECT_TRUE(anyWhite);
        }
    }
    textureBalloon = nullptr;
}

// --- The rotated copy ---

class RotateTest : public BalloonState {
protected:
    ConsoleDevice engine{video::EDT_BURNINGSVIDEO};
};

TEST_F(RotateTest, PixelKOfTheCopyIsSourcePixelNMinusOneMinusK) {
    ASSERT_NE(device, nullptr);
    const core::dimension2d<u32> sizes[] = {{4, 2}, {8, 8}, {1, 1}, {16, 4}};
    for (const core::dimension2d<u32>& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.Width << "x" << size.Height);
        MemoryTexture source(size.Width, size.Height, video::ECF_A8R8G8B8);
        const u32 n = size.Width * size.Height;
        for (u32 k = 0; k < n; ++k) source.set(k % size.Width, k / size.Width, video::SColor(0xFF000000u + k * 977u));
        video::ITexture* copy = system_rotate180Texture(&source);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->getName().getPath().c_str(), "rotated180texture");
        EXPECT_EQ(copy->getSize(), size);
        const std::vector<u32> pixels = texturePixels(copy);
        ASSERT_EQ(pixels.size(), n);
        for (u32 k = 0; k < n; ++k) EXPECT_EQ(pixels[k], 0xFF000000u + (n - 1 - k) * 977u) << k;
        driver->removeTexture(copy);
    }
}

TEST_F(RotateTest, NoneInNoneOutAndNoCopyTheDriverCannotMakeAlike) {
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(system_rotate180Texture(nullptr), nullptr);
    // Burning's video keeps only 32-bit textures with power-of-two sides.
    MemoryTexture sixteenBit(4, 4, video::ECF_A1R5G5B5);
    EXPECT_EQ(system_rotate180Texture(&sixteenBit), nullptr);
    MemoryTexture oddSize(5, 3, video::ECF_A8R8G8B8);
    EXPECT_EQ(system_rotate180Texture(&oddSize), nullptr);
}

TEST(RotateSoftwareDriverTest, SixteenBitTexturesTurnInTheirOwnFormat) {
    ConsoleDevice engine(video::EDT_SOFTWARE);
    ASSERT_NE(device, nullptr);
    MemoryTexture source(3, 2, video::ECF_A1R5G5B5);
    for (u32 k = 0; k < 6; ++k) source.set(k % 3, k / 3, video::SColor(255, 8 * k, 0, 248 - 8 * k));
    video::ITexture* copy = system_rotate180Texture(&source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getColorFormat(), video::ECF_A1R5G5B5);
    const std::vector<u32> pixels = texturePixels(copy);
    ASSERT_EQ(pixels.size(), 6u);
    for (u32 k = 0; k < 6; ++k) EXPECT_EQ(pixels[k], source.get((5 - k) % 3, (5 - k) / 3).color) << k;
}

// --- The balloon picture, from the files ---

class BalloonFilesTest : public BalloonState {
protected:
    void SetUp() override {
        BalloonState::SetUp();
        ASSERT_NE(device, nullptr);
        copyShippedFile("fonthaettenschweiler.bmp");
        copyShippedFile("balloon.bmp");
        video::IImage* image = driver->createImageFromFile("balloon.bmp");
        ASSERT_NE(image, nullptr);
        picturePixels = imagePixels(image);
        image->drop();
    }
    TemporaryWorkingFolder folder;
    ConsoleDevice engine{video::EDT_BURNINGSVIDEO};
    std::vector<u32> picturePixels;
};

TEST_F(BalloonFilesTest, PreloadReadsTheFontAndMakesATurnedBalloon) {
    stuff_preload();
    EXPECT_EQ(balloonFont.glyphs.size(), 95u);
    ASSERT_NE(balloonFont.texture, nullptr);
    EXPECT_EQ(std::string(balloonFont.texture->getName().getPath().c_str()),
              folder.path() + "/fonthaettenschweiler.bmp");
    ASSERT_NE(textureBalloon, nullptr);
    EXPECT_STREQ(textureBalloon->getName().getPath().c_str(), "rotated180texture");
    std::vector<u32> turned(picturePixels.rbegin(), picturePixels.rend());
    EXPECT_EQ(texturePixels(textureBalloon), turned);
    // The picture as loaded is not kept.
    EXPECT_EQ(driver->findTexture((folder.path() + "/balloon.bmp").c_str()), nullptr);
}

TEST_F(BalloonFilesTest, EachLevelGetsTheCleanPictureWithOnlyItsOwnText) {
    stuff_preload();
    struct LevelText {
        const char* text;
        bool changesThePicture;
    };
    const LevelText levels[] = {{nullptr, false}, {"", false}, {"Find the magic key!", true}, {"Jump!", true}};
    std::map<std::string, std::vector<u32>> shown;
    for (const LevelText& level : levels) {
        const std::string name = level.text ? level.text : "(none)";
        SCOPED_TRACE(name);
        stuff_loadBalloonTexture(level.text);
        ASSERT_NE(textureBalloon, nullptr);
        shown[name] = texturePixels(textureBalloon);
        EXPECT_EQ(shown[name] != picturePixels, level.changesThePicture);
    }
    // "Jump!" after "Find the magic key!" is "Jump!" on a clean picture.
    stuff_loadBalloonTexture(nullptr);
    stuff_loadBalloonTexture("Jump!");
    EXPECT_EQ(texturePixels(textureBalloon), shown["Jump!"]);
    EXPECT_NE(shown["Jump!"], shown["Find the magic key!"]);

    // A level started again takes the balloon it had: no texture is made
    // or written again (with OpenGL each left memory behind).
    irr::video::ITexture* jump = textureBalloon;
    const irr::u32 textures = driver->getTextureCount();
    for (const LevelText& level : levels) stuff_loadBalloonTexture(level.text);
    stuff_loadBalloonTexture("Jump!");
    EXPECT_EQ(textureBalloon, jump);
    EXPECT_EQ(driver->getTextureCount(), textures);
    EXPECT_EQ(texturePixels(textureBalloon), shown["Jump!"]);
}

TEST_F(BalloonFilesTest, ALevelsBalloonHasNoSmallerCopiesToBlurItsLettersWhateverTheSetting) {
    writeFile("another.bmp", readFile("fonthaettenschweiler.bmp"));
    stuff_preload();
    for (bool mipMaps : {true, false}) {
        SCOPED_TRACE(mipMaps ? "mip maps on" : "mip maps off");
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
        stuff_loadBalloonTexture(mipMaps ? "Seen up close" : "Seen up close, too");
        ASSERT_NE(textureBalloon, nullptr);
        EXPECT_FALSE(textureBalloon->hasMipMaps());
        // Every other picture is made as the setting says: a copy of the
        // font, since the balloon module holds the font's own texture.
        EXPECT_EQ(driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS), mipMaps);
        video::ITexture* other = driver->getTexture("another.bmp");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->hasMipMaps(), mipMaps);
        driver->removeTexture(other);
    }
}

struct MissingFileCase {
    std::vector<const char*> present;
    const char* badFile;  // present, but not an image
    const char* message;
};

TEST(BalloonFileStopTest, MissingOrUnreadableFilesStopNamingTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MissingFileCase cases[] = {
        {{"balloon.bmp"}, nullptr, "CRITICAL ERROR : Can't find this file : fonthaettenschweiler.bmp\n"},
        {{"fonthaettenschweiler.bmp"}, nullptr, "CRITICAL ERROR : Can't find this file : balloon.bmp\n"},
        {{"balloon.bmp"},
         "fonthaettenschweiler.bmp",
         "CRITICAL ERROR : Can't load this file : fonthaettenschweiler.bmp\n"},
        {{"fonthaettenschweiler.bmp"}, "balloon.bmp", "CRITICAL ERROR : Can't load this file : balloon.bmp\n"},
    };
    for (const MissingFileCase& c : cases) {
        SCOPED_TRACE(c.message);
        TemporaryWorkingFolder folder;
        NullDevice engine;
        device->getLogger()->setLogLevel(ELL_NONE);
        for (const char* name : c.present) copyShippedFile(name);
        if (c.badFile) writeFile(c.badFile, "not a picture at all");
        EXPECT_EXIT(stuff_preload(), ExitedWithCode(1), testing::Eq(std::string(c.message)));
        // Each level reloads the picture, with the same stops.
        if (std::string(c.message).find("balloon.bmp") != std::string::npos) {
            EXPECT_EXIT(stuff_loadBalloonTexture("text"), ExitedWithCode(1), testing::Eq(std::string(c.message)));
        }
    }
    balloonFont = BalloonFont();
    textureBalloon = nullptr;
}

// --- The balloon in the scene ---

class BalloonNodeTest : public BalloonState {
protected:
    void SetUp() override {
        BalloonState::SetUp();
        textureBalloon = driver->addTexture(core::dimension2d<u32>(4, 4), "balloon picture");
    }
    u32 nodesInScene() { return sceneManager->getRootSceneNode()->getChildren().size(); }
    NullDevice engine;
};

TEST_F(BalloonNodeTest, IsAnUnlitAdditiveHundredUnitBillboardWithTheBalloonTexture) {
    timer->setTime(500);
    scene::ISceneNode* node = stuff_createNewBalloon(core::vector3df(12, 34, -56));
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getType(), scene::ESNT_BILLBOARD);
    EXPECT_EQ(node->getParent(), sceneManager->getRootSceneNode());
    EXPECT_EQ(node->getPosition(), core::vector3df(12, 34, -56));
    EXPECT_EQ(static_cast<scene::IBillboardSceneNode*>(node)->getSize(), core::dimension2d<f32>(100, 100));
    ASSERT_GE(node->getMaterialCount(), 1u);
    for (u32 i = 0; i < node->getMaterialCount(); ++i) {
        const video::SMaterial& material = node->getMaterial(i);
        EXPECT_EQ(material.getTexture(0), textureBalloon);
        EXPECT_EQ(material.MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
        EXPECT_FALSE(material.Lighting);
    }
}

TEST_F(BalloonNodeTest, EachBalloonVanishesFourSecondsAfterItsOwnCreation) {
    timer->setTime(1000);
    scene::ISceneNode* first = stuff_createNewBalloon(core::vector3df(0, 0, 0));
    timer->setTime(3000);
    scene::ISceneNode* second = stuff_createNewBalloon(core::vector3df(10, 0, 0));
    EXPECT_EQ(first->getMaterial(0).getTexture(0), second->getMaterial(0).getTexture(0));
    struct Moment {
        u32 time;
        u32 balloonsLeft;
    };
    const Moment moments[] = {{3000, 2}, {5000, 2}, {5001, 1}, {7000, 1}, {7001, 0}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.time);
        timer->setTime(moment.time);
        sceneManager->drawAll();
        EXPECT_EQ(nodesInScene(), moment.balloonsLeft);
    }
}

TEST(BalloonNodeStopTest, ABalloonWithoutItsTextureStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NullDevice engine;
    textureBalloon = nullptr;
    EXPECT_EXIT(
        stuff_createNewBalloon(core::vector3df(0, 0, 0)), ExitedWithCode(1),
        testing::Eq(std::string("CRITICAL ERROR : stuff_createNewBalloon : textureBalloon has not been created \n")));
}

// --- The balloon as the player sees it ---

TEST_F(BalloonState, DrawnBalloonShowsUprightWhiteTextAndNoBlackAroundIt) {
    TemporaryWorkingFolder folder;
    ConsoleDevice engine(video::EDT_BURNINGSVIDEO, 300, 300);
    ASSERT_NE(device, nullptr);
    copyShippedFile("fonthaettenschweiler.bmp");
    copyShippedFile("balloon.bmp");
    stuff_preload();
    stuff_loadBalloonTexture("Welcome");
    // Close enough for the picture to show about pixel for pixel, over a
    // green backdrop.
    sceneManager->addCameraSceneNode(nullptr, core::vector3df(0, 0, -81), core::vector3df(0, 0, 0));
    stuff_createNewBalloon(core::vector3df(0, 0, 0));
    const video::SColor backdrop(255, 0, 120, 0);
    driver->beginScene(true, true, backdrop);
    sceneManager->drawAll();
    driver->endScene();
    video::IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    if (const char* keep = std::getenv("AMBERGROVE_BALLOON_SHOT")) {
        driver->writeImageToFile(shot, keep);
    }

    // Burning's video adds half the texture's colour, so the white ink
    // shows as grey over the backdrop; nothing else in the picture is as
    // bright in both red and blue.
    auto whiteIn = [&](u32 left, u32 top, u32 right, u32 bottom) {
        int count = 0;
        for (u32 y = top; y < bottom; ++y)
            for (u32 x = left; x < right; ++x) {
                const video::SColor c = shot->getPixel(x, y);
                if (c.getRed() > 110 && c.getBlue() > 110) ++count;
            }
        return count;
    };
    // The short text is one line just under the bubble's top edge, in the
    // picture's lower half, from the left: neither turned nor mirrored.
    EXPECT_GT(whiteIn(0, 135, 150, 185), 100);
    EXPECT_EQ(whiteIn(0, 0, 300, 135), 0) << "upside down, it would reach up here";
    EXPECT_EQ(whiteIn(170, 0, 300, 300), 0) << "mirrored, it would stand on the right";
    EXPECT_EQ(whiteIn(0, 185, 300, 300), 0) << "one line";
    // Black around the bubble adds nothing to what lies behind.
    EXPECT_EQ(shot->getPixel(5, 5), backdrop);
    EXPECT_EQ(shot->getPixel(150, 60), backdrop);
    shot->drop();
}

}  // namespace
