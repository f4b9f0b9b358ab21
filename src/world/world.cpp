// The world module's entry points as the state loop sees them. Levels are
// not built yet: a chosen level records the progress, shows its number and
// the frame rate, and Escape or F2 goes back to the menu.
#include "world/world.h"

#include "saves/saves.h"
#include "shell/system.h"

irr::gui::IGUIFont* hudFont = nullptr;
bool backToMenu = false;

void world_preload(irr::gui::IGUIFont* guiFont) { hudFont = guiFont; }

void world_loadLevel() {
    if (currentLives >= 100) currentLives = 100;
    if (currentLives <= 0) currentLives = 1;
    saves_record(currentLevel, currentLives);
}

bool world_play() {
    if (keysDown[irr::KEY_KEY_U]) system_quit();
    if (keysDown[irr::KEY_ESCAPE] || keysDown[irr::KEY_F2]) {
        backToMenu = true;
        return false;
    }
    return true;
}

void world_drawHud() {
    if (!hudFont) return;
    irr::core::stringw level = L"Level ";
    level += currentLevel;
    hudFont->draw(level.c_str(), irr::core::rect<irr::s32>(0, 0, screenWidth, screenHeight),
                  irr::video::SColor(255, 255, 255, 255), true, true);
    irr::core::stringw rate = L"FPS : ";
    rate += fps > 0 ? fps : 1;
    hudFont->draw(rate.c_str(), irr::core::rect<irr::s32>(10, screenHeight - 20, 100, screenHeight),
                  irr::video::SColor(255, 255, 255, 255));
}

int world_clear() {
    sceneManager->clear();
    if (backToMenu) {
        backToMenu = false;
        return GAMESTATE_MENU;
    }
    return GAMESTATE_PLAY;
}
