// The in-game overlay, drawn over each play frame: the under-water tint,
// one honey per life, one key per key still to find, and the frame rate.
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

void world_drawHud() {
    if (waterSize > 0.0001 && cameraNode->getPosition().Y < 0)
        driver->draw2DRectangle(irr::video::SColor(100, 0, 0, 255),
                                irr::core::rect<irr::s32>(0, 0, screenWidth, screenHeight));

    drawIconRow(textureHoney, currentLives, 0);
    drawIconRow(textureMagicKey, magicKeysInLevel - magicKeysCollected,
                static_cast<int>(textureHoney->getOriginalSize().Height));

    if (!hudFont) return;
    irr::core::stringw rate = L"FPS : ";
    rate += fps > 0 ? fps : 1;
    hudFont->draw(rate.c_str(), irr::core::rect<irr::s32>(10, screenHeight - 20, 100, screenHeight),
                  irr::video::SColor(255, 255, 255, 255));
}
