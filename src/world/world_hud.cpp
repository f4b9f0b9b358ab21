// The in-game overlay, drawn over each play frame: the under-water tint,
// one honey per life, one key per key still to find, and the frame rate;
// and what the game has to say: a red edge under the icons when a life goes,
// the lost honey dropping out of the row, the headline band, the book's
// text on a band at the foot, the pause.
#include "world/world.h"

#include "player/player.h"
#include "shell/engine.h"
#include "shell/gamestate.h"

#include <algorithm>

// Draws copies of an icon side by side from the left edge, as many as count
// but never starting beyond the window's right edge.
static void drawIconRow(irr::video::ITexture* icon, int count, int y) {
    int width = static_cast<int>(icon->getOriginalSize().Width);
    for (int i = 0; i < count && width * i < screenWidth; ++i)
        system_drawImage(icon, irr::core::position2d<irr::s32>(width * i, y));
}

// Each character of text that the HUD font has a glyph for, in order: the
// glyph's place in the font's texture, the texture, and the room it takes
// on a line (its width and the kerning), unscaled.
template <typename Visit>
static void forEachGlyph(irr::gui::IGUIFontBitmap* lettering, const wchar_t* text, Visit visit) {
    irr::gui::IGUISpriteBank* bank = lettering->getSpriteBank();
    const irr::core::array<irr::gui::SGUISprite>& sprites = bank->getSprites();
    for (const wchar_t* c = text; *c; ++c) {
        irr::u32 sprite = lettering->getSpriteNoFromChar(c);
        if (sprite >= sprites.size() || sprites[sprite].Frames.empty()) continue;
        const irr::gui::SGUISpriteFrame& frame = sprites[sprite].Frames[0];
        const irr::core::rect<irr::s32>& glyph = bank->getPositions()[frame.rectNumber];
        visit(glyph, bank->getTexture(frame.textureNumber), glyph.getWidth() + lettering->getKerningWidth(c));
    }
}

// The width of a line of the HUD font enlarged `scale` times.
static int bigTextWidth(irr::gui::IGUIFontBitmap* lettering, const wchar_t* text, int scale) {
    int width = 0;
    forEachGlyph(lettering, text,
                 [&](const irr::core::rect<irr::s32>&, irr::video::ITexture*, int advance) { width += advance; });
    return width * scale;
}

// A line of the HUD font enlarged `scale` times, centred on centreX with
// its top at y: the GUI font alone is too small to be read at a glance.
static void drawBigText(const wchar_t* text, int centreX, int y, int scale, irr::video::SColor colour) {
    if (!hudFont) return;
    if (hudFont->getType() != irr::gui::EGFT_BITMAP) {
        hudFont->draw(text, irr::core::rect<irr::s32>(0, y, screenWidth, y + 20 * scale), colour, true, false);
        return;
    }
    auto* lettering = static_cast<irr::gui::IGUIFontBitmap*>(hudFont);
    const irr::video::SColor tint[4] = {colour, colour, colour, colour};
    int x = centreX - bigTextWidth(lettering, text, scale) / 2;
    forEachGlyph(
        lettering, text, [&](const irr::core::rect<irr::s32>& glyph, irr::video::ITexture* texture, int advance) {
            irr::core::rect<irr::s32> target(x, y, x + glyph.getWidth() * scale, y + glyph.getHeight() * scale);
            driver->draw2DImage(texture, target, glyph, nullptr, tint, true);
            x += advance * scale;
        });
}

// A headline and a line under it on a dark band across the window, 120
// pixels high from top: it reads on grass, sky and the white fade alike.
static void drawBand(int top, const wchar_t* headline, const wchar_t* line) {
    driver->draw2DRectangle(irr::video::SColor(170, 0, 0, 0),
                            irr::core::rect<irr::s32>(0, top, screenWidth, top + 120));
    drawBigText(headline, screenWidth / 2, top + 14, 4, irr::video::SColor(255, 255, 214, 90));
    drawBigText(line, screenWidth / 2, top + 82, 2, irr::video::SColor(255, 255, 255, 255));
}

// "Paused" across the middle, with the keys that go on.
static void drawPause() {
    bool french = worldLanguage != 0;
    drawBand(screenHeight / 2 - 60, french ? L"Pause" : L"Paused",
             french ? L"P : reprendre   Echap : menu" : L"P: resume   Escape: menu");
}

// How long the red edge and the lost honey dropping out of the HUD last.
static const int lifeLostFlashMs = 450;
static const int honeyDropMs = 600;

static int sinceLifeLost() { return lifeLostTime < 0 ? -1 : static_cast<int>(timer->getTime()) - lifeLostTime; }

// A life lost: the window's edges glow red, fading. Drawn under the HUD's
// icons, which stay as plain as ever.
static void drawLifeLostFlash() {
    int since = sinceLifeLost();
    if (since < 0 || since >= lifeLostFlashMs) return;
    auto alpha = static_cast<irr::u32>(150 * (lifeLostFlashMs - since) / lifeLostFlashMs);
    irr::video::SColor red(alpha, 230, 20, 20), clear(0, 230, 20, 20);
    int edge = std::max(24, screenHeight / 8);
    using Box = irr::core::rect<irr::s32>;
    driver->draw2DRectangle(Box(0, 0, screenWidth, edge), red, red, clear, clear);
    driver->draw2DRectangle(Box(0, screenHeight - edge, screenWidth, screenHeight), clear, clear, red, red);
    driver->draw2DRectangle(Box(0, 0, edge, screenHeight), red, clear, red, clear);
    driver->draw2DRectangle(Box(screenWidth - edge, 0, screenWidth, screenHeight), clear, red, clear, red);
}

// Each honey lost drops out of its place in the row, shrinking away; it
// stays within its own column, clear of the honey still there.
static void drawHoneyDropping() {
    int since = sinceLifeLost();
    if (since < 0 || since >= honeyDropMs) return;
    irr::core::dimension2d<irr::u32> size = textureHoney->getOriginalSize();
    int width = static_cast<int>(size.Width), height = static_cast<int>(size.Height);
    float left = 1.0f - 0.7f * static_cast<float>(since) / static_cast<float>(honeyDropMs);
    int drop = height * since / honeyDropMs;
    int halfW = static_cast<int>(static_cast<float>(width) * left / 2);
    int halfH = static_cast<int>(static_cast<float>(height) * left / 2);
    for (int i = std::max(currentLives, 0); i < livesBeforeLoss && width * i < screenWidth; ++i) {
        int centreX = width * i + width / 2, centreY = height / 2 + drop;
        driver->draw2DImage(
            textureHoney, irr::core::rect<irr::s32>(centreX - halfW, centreY - halfH, centreX + halfW, centreY + halfH),
            irr::core::rect<irr::s32>(0, 0, width, height), nullptr, nullptr, true);
    }
}

// The book's text while its balloon is up, on a dark band at the foot of
// the window (above the frame rate), in lines that fit the window.
static void drawBookBand() {
    if (bookShownTime < 0 || bookText.empty() || !hudFont) return;
    if (static_cast<int>(timer->getTime()) - bookShownTime >= bookBandMs) return;
    bool bitmap = hudFont->getType() == irr::gui::EGFT_BITMAP;
    auto* lettering = static_cast<irr::gui::IGUIFontBitmap*>(hudFont);
    int scale = screenWidth >= 600 ? 2 : 1;
    auto widthOf = [&](const std::string& line) {
        irr::core::stringw text = line.c_str();
        return bitmap ? bigTextWidth(lettering, text.c_str(), scale)
                      : static_cast<int>(hudFont->getDimension(text.c_str()).Width);
    };
    std::vector<std::string> lines = world_wrapWords(bookText, screenWidth - 40, widthOf);
    int lineHeight = static_cast<int>(hudFont->getDimension(L"Hg").Height) * scale + 6;
    int bottom = screenHeight - 24, top = bottom - 16 - lineHeight * static_cast<int>(lines.size());
    driver->draw2DRectangle(irr::video::SColor(170, 0, 0, 0), irr::core::rect<irr::s32>(0, top, screenWidth, bottom));
    for (size_t i = 0; i < lines.size(); ++i) {
        irr::core::stringw text = lines[i].c_str();
        drawBigText(text.c_str(), screenWidth / 2, top + 8 + lineHeight * static_cast<int>(i), scale,
                    irr::video::SColor(255, 255, 240, 200));
    }
}

// Why the level started again, or which level was completed in what time.
static void drawHeadline() {
    if (newsHeadline.empty()) return;
    irr::core::stringw headline = newsHeadline.c_str(), line = newsLine.c_str();
    drawBand(screenHeight / 4 - 60, headline.c_str(), line.c_str());
}

void world_drawHud() {
    if (waterSize > 0.0001 && cameraNode->getPosition().Y < 0)
        driver->draw2DRectangle(irr::video::SColor(100, 0, 0, 255),
                                irr::core::rect<irr::s32>(0, 0, screenWidth, screenHeight));
    drawLifeLostFlash();

    drawIconRow(textureHoney, currentLives, 0);
    drawIconRow(textureMagicKey, magicKeysInLevel - magicKeysCollected,
                static_cast<int>(textureHoney->getOriginalSize().Height));

    if (hudFont) {
        irr::core::stringw rate = L"FPS : ";
        rate += fps > 0 ? fps : 1;
        hudFont->draw(rate.c_str(), irr::core::rect<irr::s32>(10, screenHeight - 20, 100, screenHeight),
                      irr::video::SColor(255, 255, 255, 255));
    }

    drawHoneyDropping();
    drawBookBand();
    drawHeadline();
    if (gamePaused) drawPause();
}
