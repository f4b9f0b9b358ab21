// The in-game overlay, drawn over each play frame: the under-water tint,
// one honey per life, one key per key still to find, and the frame rate;
// then, over all of it, what the game has to say (the pause).
#include "world/world.h"

#include "player/player.h"
#include "shell/engine.h"
#include "shell/gamestate.h"

// Draws copies of an icon side by side from the left edge, as many as count
// but never starting beyond the window's right edge.
static void drawIconRow(irr::video::ITexture* icon, int count, int y) {
    int width = static_cast<int>(icon->getOriginalSize().Width);
    for (int i = 0; i < count && width * i < screenWidth; ++i)
        system_drawImage(icon, irr::core::position2d<irr::s32>(width * i, y));
}

// The width of a line of the HUD font enlarged `scale` times.
static int bigTextWidth(irr::gui::IGUIFontBitmap* lettering, const wchar_t* text, int scale) {
    const irr::core::array<irr::core::rect<irr::s32>>& rects = lettering->getSpriteBank()->getPositions();
    const irr::core::array<irr::gui::SGUISprite>& sprites = lettering->getSpriteBank()->getSprites();
    int width = 0;
    for (const wchar_t* c = text; *c; ++c) {
        irr::u32 sprite = lettering->getSpriteNoFromChar(c);
        if (sprite >= sprites.size() || sprites[sprite].Frames.empty()) continue;
        width += rects[sprites[sprite].Frames[0].rectNumber].getWidth() + lettering->getKerningWidth(c);
    }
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
    irr::gui::IGUISpriteBank* bank = lettering->getSpriteBank();
    const irr::core::array<irr::gui::SGUISprite>& sprites = bank->getSprites();
    const irr::video::SColor tint[4] = {colour, colour, colour, colour};
    int x = centreX - bigTextWidth(lettering, text, scale) / 2;
    for (const wchar_t* c = text; *c; ++c) {
        irr::u32 sprite = lettering->getSpriteNoFromChar(c);
        if (sprite >= sprites.size() || sprites[sprite].Frames.empty()) continue;
        const irr::gui::SGUISpriteFrame& frame = sprites[sprite].Frames[0];
        const irr::core::rect<irr::s32>& glyph = bank->getPositions()[frame.rectNumber];
        irr::core::rect<irr::s32> target(x, y, x + glyph.getWidth() * scale, y + glyph.getHeight() * scale);
        driver->draw2DImage(bank->getTexture(frame.textureNumber), target, glyph, nullptr, tint, true);
        x += (glyph.getWidth() + lettering->getKerningWidth(c)) * scale;
    }
}

// "Paused" on a dark band across the middle, with the keys that go on.
static void drawPause() {
    const int scale = 4;
    int top = screenHeight / 2 - 60;
    driver->draw2DRectangle(irr::video::SColor(170, 0, 0, 0),
                            irr::core::rect<irr::s32>(0, top, screenWidth, top + 120));
    bool french = worldLanguage != 0;
    drawBigText(french ? L"Pause" : L"Paused", screenWidth / 2, top + 14, scale, irr::video::SColor(255, 255, 214, 90));
    drawBigText(french ? L"P : reprendre   Echap : menu" : L"P: resume   Escape: menu", screenWidth / 2, top + 82, 2,
                irr::video::SColor(255, 255, 255, 255));
}

void world_drawHud() {
    if (waterSize > 0.0001 && cameraNode->getPosition().Y < 0)
        driver->draw2DRectangle(irr::video::SColor(100, 0, 0, 255),
                                irr::core::rect<irr::s32>(0, 0, screenWidth, screenHeight));

    drawIconRow(textureHoney, currentLives, 0);
    drawIconRow(textureMagicKey, magicKeysInLevel - magicKeysCollected,
                static_cast<int>(textureHoney->getOriginalSize().Height));

    if (hudFont) {
        irr::core::stringw rate = L"FPS : ";
        rate += fps > 0 ? fps : 1;
        hudFont->draw(rate.c_str(), irr::core::rect<irr::s32>(10, screenHeight - 20, 100, screenHeight),
                      irr::video::SColor(255, 255, 255, 255));
    }

    if (gamePaused) drawPause();
}
