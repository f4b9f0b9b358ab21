// The menu's behaviour, one step per frame: clicks on lines, keyboard
// shortcuts, scrolling, the options cycles and the hand-over of the chosen
// level to the state loop.
#include "menu/menu.h"

#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "sound/sound.h"

using namespace irr;

// Resolutions in the order the options line steps through them; the current
// height alone says where the cycle stands.
struct ResolutionStep {
    int fromHeight;
    int width;
    int height;
};
static const ResolutionStep resolutionCycle[] = {
    {300, 640, 480},  {480, 800, 600},   {600, 1024, 768},   {768, 1280, 960},
    {960, 1440, 900}, {900, 1280, 1024}, {1024, 1600, 1200}, {1200, 400, 300},
};

static void cycleResolution() {
    int height = settings_get(SETTING_WINDOW_SIZE_Y);
    for (const ResolutionStep& step : resolutionCycle) {
        if (step.fromHeight == height) {
            settings_set(SETTING_WINDOW_SIZE_X, step.width);
            settings_set(SETTING_WINDOW_SIZE_Y, step.height);
            return;
        }
    }
    // A size typed into config.xml by hand stays until the user fixes it there.
}

static void toggleSetting(IntSetting setting) { settings_set(setting, settings_isOn(setting) ? 0 : 1); }

static void cycleDisplayBits() {
    settings_set(SETTING_DISPLAY_BITS, settings_get(SETTING_DISPLAY_BITS) == 16 ? 32 : 16);
}

// OpenGL, then Direct3D 9 where there is one, then the engine's own software
// renderer; anything else starts the cycle again at OpenGL.
static void cycleDriverType() {
    int driverType = settings_get(SETTING_DRIVER_TYPE);
    settings_set(SETTING_DRIVER_TYPE, driverType == 2 ? 6 : driverType == 6 ? 7 : 2);
}

static void cycleMeshPlayerMode() {
    int mode = settings_get(SETTING_MESH_PLAYER_MODE);
    settings_set(SETTING_MESH_PLAYER_MODE, mode == 0 ? 1 : mode == 1 ? 2 : 0);
}

static void goToScreen(MenuScreen screen) {
    menuScreen = screen;
    menuScroll = 0;
}

static int savedLevelCount() {
    int count = 0;
    if (menuSaves)
        while (menuSaves[count] != -1) ++count;
    return count;
}

void menu_activateItem(int line) {
    switch (menuScreen) {
        case MENU_TITLE:
            if (line == 0)
                goToScreen(MENU_LEVELS);
            else if (line == 1)
                goToScreen(MENU_OPTIONS);
            else if (line == 2)
                menuNextState = GAMESTATE_QUIT;
            else
                return;
            break;
        case MENU_LEVELS:
            if (line == 0) {
                goToScreen(MENU_TITLE);
            } else {
                if (line < 2 || line > savedLevelCount() + 1) return;
                lifesRegistered = menuSaves[line - 2];
                levelRegistered = line - 1;
                menuNextState = GAMESTATE_PLAY;
            }
            break;
        case MENU_OPTIONS:
            switch (line) {
                case 0:
                    goToScreen(MENU_TITLE);
                    // Reading the file again throws the unsaved changes away.
                    settings_readFile();
                    break;
                case 1:
                    settings_writeFile();
                    // New video settings need a new device: the program starts again.
                    menuNextState = GAMESTATE_RESTART;
                    break;
                case 3:
                    cycleResolution();
                    break;
                case 4:
                    toggleSetting(SETTING_IS_FULLSCREEN);
                    break;
                case 5:
                    cycleDisplayBits();
                    break;
                case 6:
                    toggleSetting(SETTING_LIGHT);
                    break;
                case 7:
                    toggleSetting(SETTING_LANGUAGE);
                    break;
                case 8:
                    cycleDriverType();
                    break;
                case 9:
                    toggleSetting(SETTING_CREATE_MIP_MAP);
                    break;
                case 10:
                    cycleMeshPlayerMode();
                    break;
                case optionsControlsLine:
                    menu_openControls();
                    break;
                default:
                    return;
            }
            break;
        case MENU_CONTROLS:
            if (!menu_controlsLineDoesSomething(line)) return;
            menu_activateControlsItem(line);
            break;
        default:
            return;
    }
    sound_play(SOUND_SWITCH);
    // The button must go up before it can carry out another line.
    menuClickArmed = false;
}

int menu_getSelectedLevel() {
    if (levelRegistered < 1) system_criticalError("menu_getSelectedLevel : levelRegistered has a bad value");
    return levelRegistered;
}

int menu_getSelectedLifes() {
    if (lifesRegistered <= 0) system_criticalError("lifesRegistered : lifesRegistered has a bad value");
    return lifesRegistered;
}

static void handleClick() {
    if (!mouseLeftDown) {
        menuClickArmed = true;
        return;
    }
    if (!menuClickArmed || menu_controlsAwaitInput()) return;
    int top = menuPanel.UpperLeftCorner.Y;
    // The options record the count of their own lines; the controls line
    // after them answers too.
    int lineCount = menuScreen == MENU_OPTIONS ? menuLineCount + 1 : menuLineCount;
    bool inside = mouseX > menuPanel.UpperLeftCorner.X + 10 && mouseX < menuPanel.LowerRightCorner.X &&
                  mouseY > top + 10 + 20 * menuScroll && mouseY < top + 20 * (lineCount + 3 + menuScroll);
    // C++ division truncates toward zero, which is the rounding wanted here.
    if (inside) menu_activateItem((mouseY - top - 10) / 20 - menuScroll);
}

static void handleKeys() {
    if (keysDown[KEY_RETURN] && menuScreen == MENU_TITLE) goToScreen(MENU_LEVELS);
    if (keysDown[KEY_KEY_O] && menuScreen == MENU_TITLE) goToScreen(MENU_OPTIONS);
    if (keysDown[KEY_KEY_C] && menuScreen == MENU_OPTIONS) {
        goToScreen(MENU_TITLE);
        settings_readFile();
    }
    if (keysDown[KEY_KEY_B] && menuScreen == MENU_LEVELS) goToScreen(MENU_TITLE);
    if (keysDown[KEY_KEY_Q] && menuScreen == MENU_TITLE) menuNextState = GAMESTATE_QUIT;
}

static bool listTallerThanWindow() {
    // The controls screen scrolls only when its last line leaves the window.
    if (menuScreen == MENU_CONTROLS)
        return menuPanel.UpperLeftCorner.Y + 10 + 20 * (menu_controlsLastLine() + 1) > screenHeight;
    return menuPanel.UpperLeftCorner.Y + 30 * menuLineCount + 50 > screenHeight;
}

// Keeps drawing frames until the key goes up, so that one press of Page Up
// or Page Down moves the list by exactly one line.
static void waitForRelease(EKEY_CODE key) {
    while (keysDown[key]) {
        system_pumpEventsWhileWaiting();
        system_renderFrame(menu_draw);
    }
}

static void handleScroll() {
    // Page Up and Page Down may be the very keys a controls line waits for.
    if (menu_controlsAwaitInput()) return;
    if ((keysDown[KEY_PRIOR] || mouseWheel > 0) && listTallerThanWindow() && menuScroll < 0) {
        menuScroll += 1;
        mouseWheel = 0;
        waitForRelease(KEY_PRIOR);
    }
    if ((keysDown[KEY_NEXT] || mouseWheel < 0) && listTallerThanWindow() && menuScroll > -menuLineCount) {
        menuScroll -= 1;
        mouseWheel = 0;
        waitForRelease(KEY_NEXT);
    }
}

bool menu_update() {
    if (menuScreen == MENU_CONTROLS) menu_followControlsInput();
    handleClick();
    handleKeys();
    handleScroll();
    if (keysDown[KEY_KEY_U]) system_quit();
    return menuNextState == 0;
}
