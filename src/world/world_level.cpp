// A level's life outside play: what every level shares (preloaded once),
// building a level from data.xml, the intro picture of level 1, the closing
// screen after the last level, and the teardown.
#include "world/world.h"

#include "artifacts/artifacts.h"
#include "controls/controls.h"
#include "effects/stuff.h"
#include "level/level.h"
#include "loaders/loaders.h"
#include "player/player.h"
#include "saves/saves.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "sound/sound.h"

#include <cstdio>

int worldLanguage = 0;
irr::gui::IGUIFont* hudFont = nullptr;

irr::video::ITexture* textureHoney = nullptr;
irr::video::ITexture* textureMagicKey = nullptr;
double waterSize = 0.0;
irr::scene::ISceneNode* waterNode = nullptr;
int levelStartLives = 0;
int magicKeysInLevel = 0;
int magicKeysCollected = 0;
int levelFirstStepTime = -1;

static void say(bool isQuiet, const char* text) {
    if (!isQuiet) std::fputs(text, stdout);
}

// A picture the level cannot do without: missing or undecodable ends the game.
static irr::video::ITexture* requireTexture(const char* fileName) {
    return loader_requireTexture(fileName, "world : unable to load the image %s");
}

void world_preload(irr::gui::IGUIFont* guiFont) {
    bool isQuiet = settings_isQuiet();
    say(isQuiet, "\nPreloading world ...\n");
    worldLanguage = settings_get(SETTING_LANGUAGE);
    hudFont = guiFont;
    stuff_preload();
    say(isQuiet, " Init animated water mesh...\n");
    stuff_initAnimatedWaterMesh1();
    say(isQuiet, " Loading textures...\n");
    // The driver caches textures by name, so the icons the levels fetch
    // later are these colour-keyed ones.
    const char* const icons[] = {"magickey_rendered.bmp", "honey_rendered.bmp"};
    for (const char* icon : icons)
        driver->makeColorKeyTexture(requireTexture(icon), irr::video::SColor(0, 255, 255, 255));
    requireTexture("light.bmp");
    say(isQuiet, "Preloading done.\n");
}

// Level 1 opens on the how-to-play picture for 5 s, or until Return.
static void showIntro(bool isQuiet) {
    irr::u32 deadline = timer->getTime() + 5000;
    irr::video::ITexture* intro = requireTexture("intro.jpg");
    say(isQuiet, "Waiting end of intro.\n");
    if (timer->getTime() >= deadline) return;
    irr::core::dimension2d<irr::u32> size = intro->getOriginalSize();
    irr::core::position2d<irr::s32> corner((screenWidth - static_cast<int>(size.Width)) / 2,
                                           (screenHeight - static_cast<int>(size.Height)) / 2);
    do {
        if (keysDown[irr::KEY_RETURN]) break;
        driver->beginScene(true, true, irr::video::SColor(0, 0, 0, 0));
        system_drawImage(intro, corner);
        driver->endScene();
        system_pumpEventsWhileWaiting();
    } while (timer->getTime() < deadline);
}

// The level may have been chosen with a click that is still held, and in
// play the left button walks and the right one jumps.
static void waitForMouseButtonsUp() {
    while (mouseLeftDown || mouseRightDown) {
        system_pumpEventsWhileWaiting();
        device->yield();
    }
}

void world_loadLevel() {
    bool isQuiet = settings_isQuiet();
    if (currentLives >= 100) currentLives = 100;
    if (currentLives <= 0) currentLives = 1;
    levelStartLives = currentLives;

    magicKeysCollected = 0;
    levelFirstStepTime = -1;
    magicKeysInLevel = 0;

    if (!isQuiet) std::printf("\nLoading level %d with %d lifes...\n Saving ...\n", currentLevel, currentLives);
    saves_record(currentLevel, currentLives);

    if (!isQuiet) std::printf(" Loading data and artifacts from file %s ...\n", "data.xml");
    LevelDescription description;
    data_readLevel(description);

    waterSize = static_cast<double>(description.waterSize);

    for (int i = 0; i < artifactCount; ++i)
        if (artifactList[i]->consequenceType == CONSEQUENCE_MAGIC_KEY) ++magicKeysInLevel;

    if (!isQuiet)
        std::printf(" %d artifact(s) found (%d magickeys).\n Loading world mesh %s...\n", artifactCount,
                    magicKeysInLevel, description.meshFile ? description.meshFile->c_str() : "(none)");
    // The missing mesh's usual message, and why data.xml gives none.
    if (!description.meshFile)
        system_criticalErrorFormat("Can't find this file : (none) (%s)", data_whyNoMeshFile(currentLevel).c_str());
    worldNode = world_loadWorldMesh(description.meshFile->c_str());

    bool lights = settings_isOn(SETTING_LIGHT);
    say(isQuiet, " Loading animated water ...\n");
    irr::video::ITexture* water = requireTexture("water.bmp");
    float scale = static_cast<float>(waterSize / 200.0);
    waterNode = stuff_createAnimatedWater(water, irr::core::vector3df(scale, scale, scale),
                                          irr::core::vector3df(0, 0, 0), lights, 1.5f, 300.0f, 1.0f);

    say(isQuiet, " Loading skybox ...\n");
    stuff_createSkyBox(description.skybox ? description.skybox->c_str() : nullptr,
                       lights ? "skybox/night" : "skybox/day");

    say(isQuiet, " Creating selector ...\n");
    world_createSelector();

    say(isQuiet, " Loading player ...\n");
    const char* meshFiles[4];
    player_meshFilesForMode(settings_get(SETTING_MESH_PLAYER_MODE), meshFiles);
    player_initMeshesStaticMode(meshFiles[0], meshFiles[1], meshFiles[2], meshFiles[3]);

    say(isQuiet, "  Creating player node...\n");
    player_createNode(irr::core::vector3df(0, static_cast<float>(description.playerInitialY), 0), lights,
                      settings_isOn(SETTING_SHADOWS), irr::core::vector3df(0.5f, 0.5f, 0.5f), 400.0, 5.0);
    jumpSound = SOUND_JUMP;
    world_createBodyShadow();

    rotationSpeedY = settings_get(SETTING_ROTATION_SPEED_Y);
    rotationSpeedX = settings_get(SETTING_ROTATION_SPEED_X);
    controls = controls_fromSettings();
    controls_applyPadButtons(controls);

    say(isQuiet, " Loading camera ...\n");
    camera_init(settings_isOn(SETTING_ACTIVE_CAMERA_COLLISION), 200.0, 600.0, 10.0, 10000.0);

    say(isQuiet, " Getting HUD textures...\n");
    textureHoney = requireTexture("honey_rendered.bmp");
    textureMagicKey = requireTexture("magickey_rendered.bmp");

    say(isQuiet, " Loading balloon...\n");
    const std::optional<std::string>& text = worldLanguage != 0 ? description.textBookFrench : description.textBook;
    stuff_loadBalloonTexture(text ? text->c_str() : nullptr);
    bookText = text ? *text : "";
    bookShownTime = -1;

    // From here on the world node keeps the selector alive.
    worldSelector->drop();

    if (currentLevel == 1) showIntro(isQuiet);
    waitForMouseButtonsUp();

    data_releaseLevel(description);
    say(isQuiet, "Loading finished.\n");
}

// After the last level: the level stays in view under a dark veil with the
// congratulations and the lives left, for a few seconds or until Return.
static void showClosingScreen() {
    static const wchar_t* const english[] = {L"Congratulations!", L"You have finished every level of Ambergrove.",
                                             L"Lives left : ", L"Press Return"};
    static const wchar_t* const french[] = {L"Felicitations !", L"Vous avez termine tous les niveaux d'Ambergrove.",
                                            L"Vies restantes : ", L"Appuyez sur Entree"};
    const wchar_t* const* lines = worldLanguage != 0 ? french : english;
    irr::gui::IGUIFont* textFont = hudFont ? hudFont : guiEnvironment->getSkin()->getFont();
    irr::core::stringw livesLine = lines[2];
    livesLine += currentLives;
    const wchar_t* shown[] = {lines[0], lines[1], livesLine.c_str(), lines[3]};

    // A level completed in its very first step has not placed the camera yet.
    world_placeCamera();

    irr::u32 deadline = timer->getTime() + 8000;
    while (!keysDown[irr::KEY_RETURN] && timer->getTime() < deadline) {
        system_pumpEventsWhileWaiting();
        driver->beginScene(true, true, irr::video::SColor(0, 0, 0, 0));
        sceneManager->drawAll();
        driver->draw2DRectangle(irr::video::SColor(170, 0, 0, 0),
                                irr::core::rect<irr::s32>(0, 0, screenWidth, screenHeight));
        int top = screenHeight / 2 - 70;
        for (int i = 0; i < 4; ++i) {
            irr::video::SColor colour =
                i == 0 ? irr::video::SColor(255, 255, 210, 90) : irr::video::SColor(255, 255, 255, 255);
            int y = top + i * 40 + (i == 3 ? 30 : 0);
            if (textFont)
                textFont->draw(shown[i], irr::core::rect<irr::s32>(0, y, screenWidth, y + 30), colour, true, true);
        }
        driver->endScene();
    }
    // The menu comes next, and its title screen takes a held Return for
    // the way into the level list.
    while (keysDown[irr::KEY_RETURN]) {
        system_pumpEventsWhileWaiting();
        device->yield();
    }
}

int world_clear() {
    if (gameCompleted) showClosingScreen();

    bool isQuiet = settings_isQuiet();
    say(isQuiet, "Clearing scene ...\n");
    artifact_clearList();
    player_clear();
    sceneManager->clear();
    bodyShadowNode = nullptr;
    sceneManager->getMeshCache()->removeMesh(worldMesh);
    // The driver keeps every mesh buffer it made hardware buffers for (the
    // water's copy of its grid) until it has gone unused for thousands of
    // frames; the level's are gone for good, and those still drawn are made
    // again at their next drawing.
    driver->removeAllHardwareBuffers();
    say(settings_isQuiet(), "End clearing scene.\n");

    if (gameCompleted) {
        gameCompleted = false;
        return GAMESTATE_MENU;
    }
    if (backToMenu) {
        backToMenu = false;
        return GAMESTATE_MENU;
    }
    return GAMESTATE_PLAY;
}
