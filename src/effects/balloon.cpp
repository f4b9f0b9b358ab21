// Speech balloons: the balloon font read from its marker-framed image, the
// balloon texture with the level's text written into its pixels, the balloon
// billboard, and the 180-degree texture copy.
#include "effects/stuff.h"

#include "loaders/loaders.h"
#include "shell/engine.h"
#include "shell/errors.h"

#include <cstring>
#include <map>
#include <string>

using namespace irr;

BalloonFont balloonFont;
video::ITexture* textureBalloon = nullptr;

static const char* const fontFile = "fonthaettenschweiler.bmp";
static const char* const balloonFile = "balloon.bmp";

// Where the text starts in the balloon picture, and how far apart its lines are.
static const s32 textLeft = 10;
static const s32 textTop = 30;
static const s32 lineHeight = 10;
// The pen starts a new line once it is this close to the font image's right edge.
static const s32 wrapMargin = 30;

static const u32 balloonLifeTime = 4000;  // milliseconds

// A locked texture seen as pixels in its own colour format. Only the pixels
// that are really there are reachable: the area is cut to the texture's
// stored size and its pitch, and it is empty when the lock failed or the
// format is one we do not read pixel by pixel (the floating-point ones).
class LockedPixels {
public:
    LockedPixels(video::ITexture* lockedTexture, video::E_TEXTURE_LOCK_MODE mode, core::dimension2d<u32> area)
        : texture(lockedTexture), format(lockedTexture->getColorFormat()) {
        if (!isPlainFormat(format)) return;
        bits = static_cast<u8*>(texture->lock(mode));
        if (!bits) return;
        bytesPerPixel = video::IImage::getBitsPerPixelFromFormat(format) / 8;
        pitch = texture->getPitch();
        const core::dimension2d<u32> stored = texture->getSize();
        width = static_cast<s32>(core::min_(area.Width, stored.Width, pitch / bytesPerPixel));
        height = static_cast<s32>(core::min_(area.Height, stored.Height));
    }
    ~LockedPixels() {
        if (bits) texture->unlock();
    }
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;

    s32 getWidth() const { return width; }
    s32 getHeight() const { return height; }
    bool has(s32 x, s32 y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // The calls below take pixels inside the area only (see has); a raw
    // pixel is up to four bytes in the texture's own format.
    void read(s32 x, s32 y, u8* pixel) const { std::memcpy(pixel, at(x, y), bytesPerPixel); }
    bool same(s32 x, s32 y, const u8* pixel) const { return std::memcmp(at(x, y), pixel, bytesPerPixel) == 0; }
    void set(s32 x, s32 y, video::SColor colour) { colour.getData(at(x, y), format); }
    void copyFrom(const LockedPixels& source, s32 sourceX, s32 sourceY, s32 x, s32 y) {
        if (source.format == format) {
            std::memcpy(at(x, y), source.at(sourceX, sourceY), bytesPerPixel);
        } else {
            video::SColor colour;
            colour.setData(source.at(sourceX, sourceY), source.format);
            set(x, y, colour);
        }
    }

    static bool isPlainFormat(video::ECOLOR_FORMAT format) {
        return format == video::ECF_A8R8G8B8 || format == video::ECF_R8G8B8 || format == video::ECF_A1R5G5B5 ||
               format == video::ECF_R5G6B5;
    }

private:
    u8* at(s32 x, s32 y) const {
        return bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytesPerPixel;
    }

    video::ITexture* texture;
    video::ECOLOR_FORMAT format;
    u8* bits = nullptr;
    u32 pitch = 0;
    u32 bytesPerPixel = 0;
    s32 width = 0;
    s32 height = 0;
};

// A resource image the game cannot go without: missing or undecodable files
// end the program, naming the file.
static video::ITexture* loadRequiredTexture(const char* fileName) {
    return loader_requireTexture(fileName, "Can't load this file : %s");
}

// The same picture read again as a texture of its own, named `name`, with
// no smaller copies: a balloon faces the camera and is seen about as large
// as its picture or larger, where the smaller copies only blur its letters.
static video::ITexture* loadRequiredTextureAs(const char* fileName, const io::path& name) {
    loader_requireFile(fileName);
    video::IImage* image = loader_isLoadablePicture(fileName) ? driver->createImageFromFile(fileName) : nullptr;
    const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    video::ITexture* texture = image ? driver->addTexture(name, image) : nullptr;
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
    if (image) image->drop();
    if (!texture) system_criticalErrorFormat("Can't load this file : %s", fileName);
    return texture;
}

// Glyphs a text can ask for: characters 32 to 255. A damaged image can hold
// millions of markers (a few hundred bytes of run-length codes make a
// picture of tens of millions of pixels); the table keeps what a text can
// use, and the scan counts the rest so that it opens and closes glyphs, and
// stops, exactly where it would with all of them kept.
static const u32 usableGlyphs = 256 - 32;

void stuff_readFontPositions(BalloonFont& fontRecord, video::ITexture* texture) {
    fontRecord.glyphs.clear();
    fontRecord.texture = texture;
    if (!texture) return;
    LockedPixels pixels(texture, video::ETLM_READ_WRITE, texture->getOriginalSize());
    // The three reference pixels sit on the first row; an image without
    // them holds no font.
    if (pixels.getWidth() < 3 || pixels.getHeight() < 1) return;

    u8 topLeftMarker[4], lowerRightMarker[4], background[4];
    pixels.read(0, 0, topLeftMarker);
    pixels.read(1, 0, lowerRightMarker);
    pixels.read(2, 0, background);
    video::SColor backgroundColour;
    backgroundColour.setData(background, texture->getColorFormat());
    const video::SColor transparent(0, backgroundColour.getRed(), backgroundColour.getGreen(),
                                    backgroundColour.getBlue());
    const video::SColor white(255, 255, 255, 255);
    pixels.set(1, 0, backgroundColour);

    u32 openedGlyphs = 0, closedGlyphs = 0;
    for (s32 y = 0; y < pixels.getHeight(); ++y)
        for (s32 x = 0; x < pixels.getWidth(); ++x) {
            if (pixels.same(x, y, topLeftMarker)) {
                pixels.set(x, y, transparent);
                if (openedGlyphs++ < usableGlyphs) fontRecord.glyphs.push_back(core::recti(x, y, x, y));
            } else if (pixels.same(x, y, lowerRightMarker)) {
                // A marker with no open glyph left ends the font; the rest
                // of the image is not part of it.
                if (closedGlyphs >= openedGlyphs) return;
                pixels.set(x, y, transparent);
                if (closedGlyphs < fontRecord.glyphs.size())
                    fontRecord.glyphs[closedGlyphs].LowerRightCorner = core::vector2di(x, y);
                ++closedGlyphs;
            } else if (pixels.same(x, y, background)) {
                pixels.set(x, y, transparent);
            } else {
                pixels.set(x, y, white);
            }
        }
}

// The letters without accents that stand in for the Latin-1 letters
// 0xC0 to 0xFF, which the font has no glyphs for.
static const char accentFreeLetters[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
static_assert(sizeof accentFreeLetters == 0x100 - 0xC0 + 1, "one letter for each of 0xC0 to 0xFF");

// The character at text, and how many bytes it takes. Level texts come as
// Latin-1 bytes, or as UTF-8 when the file was written that way; a
// two-byte UTF-8 sequence for a Latin-1 character counts as that character.
static u32 nextCharacter(const char* text, u32* length) {
    const u8 first = static_cast<u8>(text[0]);
    const u8 second = static_cast<u8>(text[1]);
    if ((first == 0xC2 || first == 0xC3) && (second & 0xC0) == 0x80) {
        *length = 2;
        return (first & 0x1Fu) << 6 | (second & 0x3Fu);
    }
    *length = 1;
    return first;
}

// The glyph drawn for a character: its own, else that of its letter without
// the accent, else the space's; -1 when the font has none of them.
static s32 glyphFor(const BalloonFont& lettering, u32 code) {
    const u32 glyphCount = lettering.glyphs.size();
    if (code >= 0xC0 && code <= 0xFF) code = static_cast<u8>(accentFreeLetters[code - 0xC0]);
    if (code >= 32 && code - 32 < glyphCount) return static_cast<s32>(code - 32);
    return glyphCount > 0 ? 0 : -1;
}

std::vector<BalloonGlyph> stuff_layOutBalloonText(const char* text, const BalloonFont& lettering, s32 fontWidth) {
    std::vector<BalloonGlyph> placed;
    if (!text) return placed;
    const s32 wrapAt = fontWidth - wrapMargin;
    s32 penX = textLeft;
    s32 penY = textTop;
    u32 length = 1;
    for (const char* character = text; *character; character += length) {
        if (penX > wrapAt) {
            penX = textLeft;
            penY += lineHeight;
        }
        const s32 glyph = glyphFor(lettering, nextCharacter(character, &length));
        if (glyph < 0) continue;
        placed.push_back(BalloonGlyph{static_cast<u32>(character - text), length, glyph, penX, penY});
        // Rectangles from a damaged font image may be empty or inside out.
        penX += core::max_(lettering.glyphs[glyph].getWidth(), 0);
    }
    return placed;
}

void stuff_writeTextInBalloon(const char* text) {
    video::ITexture* fontTexture = balloonFont.texture;
    if (!text || !fontTexture || !textureBalloon) return;
    LockedPixels fontPixels(fontTexture, video::ETLM_READ_ONLY, fontTexture->getSize());
    LockedPixels balloonPixels(textureBalloon, video::ETLM_READ_WRITE, textureBalloon->getSize());
    if (!fontPixels.has(2, 0) || !balloonPixels.has(0, 0)) return;
    // The font scan made the background transparent; (2, 0) is background.
    u8 key[4];
    fontPixels.read(2, 0, key);

    const s32 fontWidth = static_cast<s32>(fontTexture->getSize().Width);
    for (const BalloonGlyph& placed : stuff_layOutBalloonText(text, balloonFont, fontWidth)) {
        // Lines below the picture are not written.
        if (placed.y >= balloonPixels.getHeight()) break;
        const core::recti& box = balloonFont.glyphs[placed.glyph];
        const s32 width = core::max_(box.getWidth(), 0);
        const s32 height = core::max_(box.getHeight(), 0);
        for (s32 row = 0; row < height; ++row)
            for (s32 column = 0; column < width; ++column) {
                const s32 fontX = box.UpperLeftCorner.X + column, fontY = box.UpperLeftCorner.Y + row;
                const s32 x = placed.x + column, y = placed.y + row;
                if (!fontPixels.has(fontX, fontY) || !balloonPixels.has(x, y)) continue;
                if (fontPixels.same(fontX, fontY, key)) continue;
                balloonPixels.copyFrom(fontPixels, fontX, fontY, x, y);
            }
    }
}

video::ITexture* system_rotate180Texture(video::ITexture* texture) {
    if (!texture) return nullptr;

    const core::dimension2d<u32> size = texture->getSize();
    video::ITexture* copy = driver->addTexture(size, "rotated180texture", video::ECF_A8R8G8B8);
    // The driver may give another format or round the size; such a copy
    // stays in the driver unfilled.
    if (!copy || copy->getColorFormat() != texture->getColorFormat() || copy->getSize() != size) return nullptr;

    LockedPixels source(texture, video::ETLM_READ_ONLY, size);
    LockedPixels target(copy, video::ETLM_WRITE_ONLY, size);
    const s32 width = static_cast<s32>(size.Width), height = static_cast<s32>(size.Height);
    for (s32 y = 0; y < height; ++y)
        for (s32 x = 0; x < width; ++x) {
            const s32 sourceX = width - 1 - x, sourceY = height - 1 - y;
            if (source.has(sourceX, sourceY) && target.has(x, y)) target.copyFrom(source, sourceX, sourceY, x, y);
        }
    return copy;
}

void stuff_preload() {
    balloonFont = BalloonFont();
    stuff_readFontPositions(balloonFont, loadRequiredTexture(fontFile));

    // The old balloon texture goes first, so that the picture comes from disk.
    if (textureBalloon) driver->removeTexture(textureBalloon);
    textureBalloon = nullptr;
    video::ITexture* picture = loadRequiredTexture(balloonFile);
    textureBalloon = system_rotate180Texture(picture);
    driver->removeTexture(picture);
}

// Each text gets its balloon once and keeps it for the run, under a name
// of its own: a level started again shows the balloon it had. Writing a
// texture again at every level start, or making a new one, left memory
// behind in the OpenGL driver each time.
static std::map<std::string, int> balloonNumbers;

void stuff_loadBalloonTexture(const char* text) {
    const std::string words = text ? text : "";
    std::map<std::string, int>::const_iterator known = balloonNumbers.find(words);
    const int number = known != balloonNumbers.end() ? known->second : static_cast<int>(balloonNumbers.size());
    balloonNumbers[words] = number;
    io::path name = balloonFile;
    name += "#";
    name += number;
    textureBalloon = driver->findTexture(name);
    if (textureBalloon) return;
    // The picture comes from disk, without any other text.
    textureBalloon = loadRequiredTextureAs(balloonFile, name);
    if (!words.empty()) stuff_writeTextInBalloon(words.c_str());
}

scene::ISceneNode* stuff_createNewBalloon(core::vector3df position) {
    scene::ISceneNodeAnimator* vanish = sceneManager->createDeleteAnimator(balloonLifeTime);
    const video::SColor white(255, 255, 255, 255);
    scene::IBillboardSceneNode* node = sceneManager->addBillboardSceneNode(
        nullptr, core::dimension2d<f32>(balloonSize, balloonSize), position, -1, white, white);
    node->setMaterialFlag(video::EMF_LIGHTING, false);
    if (!textureBalloon) system_criticalError("stuff_createNewBalloon : textureBalloon has not been created");
    node->setMaterialTexture(0, textureBalloon);
    node->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
    node->addAnimator(vanish);
    vanish->drop();
    return node;
}
