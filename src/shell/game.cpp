// Start-up, the game state loop and shutdown: the life of one run of the
// program, from the banner to the quit or the restart.
#include "shell/loop.h"

#include "loaders/loaders.h"
#include "platform/platform.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/folders.h"
#include "shell/gamestate.h"
#include "shell/input.h"

#include "controls/controls.h"
#include "menu/menu.h"
#include "player/player.h"
#include "saves/saves.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int currentLevel = 0;
int currentLives = 0;

static const char* const bannerText = "Ambergrove";

// Reads config.xml through a null device: the file system and the XML
// reader are the engine's, and the real video settings are not known yet.
static void readSettingsWithThrowAwayDevice() {
    device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(640, 480), 16, true, false, false,
                               nullptr);
    settings_readFile();
    device->drop();
    device = nullptr;
}

// A window side from the settings, refused before the engine tries to open
// a window it cannot have (an X error for 0, a crash for a huge size).
static int windowSide(IntSetting setting) {
    int side = settings_get(setting);
    const SettingInfo& info = settings_info(setting);
    if (side < info.least || side > info.most)
        system_criticalErrorFormat("config.xml : %s must be a window size from 1 to 16384 pixels", info.key);
    return side;
}

// False when the engine cannot open a window with the settings.
static bool openDeviceFromSettings() {
    irr::core::stringw caption = settings_get(SETTING_APPLICATION_TITLE);
    irr::video::E_DRIVER_TYPE driverType = system_GetDriverType(settings_get(SETTING_DRIVER_TYPE));
    bool mipMaps = settings_isOn(SETTING_CREATE_MIP_MAP);
    bool shadows = settings_isOn(SETTING_SHADOWS);
    int bits = settings_get(SETTING_DISPLAY_BITS);
    bool fullscreen = settings_isOn(SETTING_IS_FULLSCREEN);
    int height = windowSide(SETTING_WINDOW_SIZE_Y);
    int width = windowSide(SETTING_WINDOW_SIZE_X);
    if (!system_tryCreateDevice(driverType, bits, fullscreen, width, height, shadows, mipMaps, caption.c_str()))
        return false;
    // The engine's own information lines are progress messages too.
    if (settings_isQuiet()) device->getLogger()->setLogLevel(irr::ELL_WARNING);
    return true;
}

// Settings that opened a window are kept beside config.xml, so that a
// choice in the options that cannot open one never locks the player out.
static const char* const lastGoodSettingsFile = "config.xml.lastgood";

static std::string wholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

static void keepSettingsAsLastGood() {
    std::string settingsBytes = wholeFile(system_playerFile("config.xml"));
    std::string lastGood = system_playerFile(lastGoodSettingsFile);
    // A folder the player cannot write keeps no copy; that costs only the way back.
    if (!settingsBytes.empty() && settingsBytes != wholeFile(lastGood))
        platform_writeFile(lastGood.c_str(), settingsBytes.data(), settingsBytes.size());
}

const char* const restartAfterOptionsVariable = "AMBERGROVE_RESTART_AFTER_OPTIONS";

// True for the start that follows the options' Validate; the mark is gone
// afterwards, so that only this start may fall back.
static bool takeRestartMark() {
    const char* mark = std::getenv(restartAfterOptionsVariable);
    bool marked = mark && *mark;
    platform_setEnvironment(restartAfterOptionsVariable, "");
    return marked;
}

// Puts the last settings that opened a window back into config.xml and
// reads them; false when there are none.
static bool restoreLastGoodSettings() {
    std::string bytes = wholeFile(system_playerFile(lastGoodSettingsFile));
    std::string settingsPath = system_playerFile("config.xml");
    if (bytes.empty() || !platform_writeFile(settingsPath.c_str(), bytes.data(), bytes.size())) return false;
    readSettingsWithThrowAwayDevice();
    return true;
}

static void createDeviceFromSettings() {
    bool afterValidate = takeRestartMark();
    if (!openDeviceFromSettings()) {
        // Settings typed into the file by hand that never worked end here as
        // they always did; only a choice just made in the options goes back.
        if (!afterValidate) system_criticalError("Could not create selected driver.");
        std::fprintf(stderr,
                     "The settings chosen in the options could not open a window (driverType %d, %dx%d, %d bits, %s); "
                     "going back to the last settings that did.\n",
                     settings_get(SETTING_DRIVER_TYPE), screenWidth, screenHeight, settings_get(SETTING_DISPLAY_BITS),
                     fullscreenMode ? "full screen" : "windowed");
        if (!restoreLastGoodSettings() || !openDeviceFromSettings())
            system_criticalError("Could not create selected driver.");
    }
    keepSettingsAsLastGood();
}

// Gamepads plugged in at start-up play along with the keyboard and mouse.
static void activateGamepads() {
    irr::core::array<irr::SJoystickInfo> pads;
    if (!device->activateJoysticks(pads) || settings_isQuiet()) return;
    for (irr::u32 i = 0; i < pads.size(); ++i)
        std::printf("Gamepad %u : %s (%u buttons, %u axes)\n", i, pads[i].Name.c_str(), pads[i].Buttons, pads[i].Axes);
}

void system_loadGuiFont() {
    loader_requireFile("fontcourier.bmp");
    irr::gui::IGUISkin* skin = guiEnvironment->getSkin();
    // The engine reads a font file as XML before it takes it as a picture;
    // a file its XML reader would run off the end of, or a picture its BMP
    // loader would crash on, counts as a font that does not load, and the
    // skin keeps its own.
    irr::io::IXMLReader* xmlCheck = loader_createXMLReader("fontcourier.bmp");
    if (!xmlCheck) return;
    xmlCheck->drop();
    if (!loader_isLoadableBmp("fontcourier.bmp")) return;
    font = guiEnvironment->getFont("fontcourier.bmp");
    if (font) skin->setFont(font);
}

void system_startUp(int argc, char** argv) {
    // Progress lines appear as they happen, also when the console is a file.
    platform_lineBufferStandardOutput();
    std::printf("-------------\n%s\n", bannerText);
    for (int i = 0; i < argc; ++i) std::printf("%s ", argv[i]);
    std::printf("\n");
    if (argc != 1) {
        std::fprintf(stderr, "%s : Bad number of arguments %d\n", argv[0], argc);
        std::fflush(stdout);
        platform_pause();
        std::exit(1);
    }

    // First of all, on the thread that draws every frame.
    platform_flushDenormals();
    // Opening the audio device takes tens of milliseconds; it goes on while
    // the settings are read and the window opens.
    sound_startAudio(argv);
    system_chooseFolders(system_installedDataFolder());
    settings_create(100);
    readSettingsWithThrowAwayDevice();
    createDeviceFromSettings();
    activateGamepads();

    if (!settings_isQuiet()) std::printf("\nLoading sounds ...\n");
    sound_init(argv);
    system_loadGuiFont();

    menu_preload(font);
    world_preload(font);
    saves_record(1, 3);
    // Only now: start-up's own big blocks (sounds, pictures) are read once,
    // and would each have had to be paged in afresh.
    platform_returnFreedMemory();
}

// Runs the step, then draws a frame after every step that asks to go on;
// the window's messages are handled before every step, the first one too,
// so that a step always sees the window's state. M turns the music off and
// on wherever a frame loop runs, menu or play. Returns the frames drawn.
static int runFrameLoop(bool (*step)(), void (*draw)()) {
    int frames = 0;
    for (;;) {
        system_pumpEvents();
        if (!step()) return frames;
        music_followMuteKey(keysDown[irr::KEY_KEY_M]);
        system_renderFrame(draw);
        ++frames;
    }
}

// While the menu waits for the player, each of its steps after the first
// reads one thing every level needs: the player's four meshes, then the
// level themes, so that a level starts without stopping for them. (The
// level's teardown drops the player's meshes again.)
static int menuSteps = 0;

static bool menuStep() {
    ++menuSteps;
    if (menuSteps >= 2 && menuSteps <= 5)
        player_loadMeshAhead(menuSteps - 2);
    else if (menuSteps > 5)
        music_loadNextLevelTheme();
    return menu_update();
}

static GameState visitMenu() {
    menu_load();
    music_play("music/menu.wav");
    padDrivesPointer = true;
    menuSteps = 0;
    runFrameLoop(menuStep, menu_draw);
    padDrivesPointer = false;

    if (!settings_isQuiet()) std::printf("Clearing main menu ...\n");
    sceneManager->clear();
    music_stop();
    delete[] menuSaves;
    menuSaves = nullptr;
    if (!settings_isQuiet()) std::printf("End clearing main menu.\n");

    GameState next = menuNextState;
    if (next == GAMESTATE_PLAY) {
        // Lives first, so that with both values bad the lives message is shown.
        currentLives = menu_getSelectedLifes();
        currentLevel = menu_getSelectedLevel();
    }
    return next;
}

// How long a level that restarts in its first step stays in view: its fade
// from white, then a moment to see it.
static const irr::u32 restartingLevelShownMs = 1500;

// A level whose start already restarts it (a start below the fall height,
// inside a hazard, on a guarded exit without its keys) would otherwise be
// built again and again without ever being seen or listening to the player.
// It stays in view for a moment first; the window, U, Escape and F2 work
// meanwhile as they do in play.
static void showLevelRestartingAtItsStart() {
    irr::u32 until = timer->getTime() + restartingLevelShownMs;
    while (timer->getTime() < until) {
        system_pumpEventsWhileWaiting();
        if (controls_held(ACTION_MENU)) {
            backToMenu = true;
            return;
        }
        music_followMuteKey(keysDown[irr::KEY_KEY_M]);
        system_renderFrame(world_drawHud);
    }
}

static GameState playLevel() {
    // Each level emerges from white.
    irr::gui::IGUIInOutFader* fader = guiEnvironment->addInOutFader(nullptr, nullptr, -1);
    fader->setColor(irr::video::SColor(255, 255, 255, 255));
    fader->fadeIn(1000);

    world_loadLevel();
    int levelPlayed = currentLevel;
    // A restart of the level names the same theme again, which goes on.
    music_play(music_themeForLevel(currentLevel));
    // While the level is played, a frame's freed memory stays for the next
    // one. Not in the menu: its frames read files ahead, whose blocks would
    // then settle in among the kept memory for good.
    platform_keepFreedMemory();
    int frames = runFrameLoop(world_play, world_drawHud);
    platform_returnFreedMemory();
    bool restarting = !backToMenu && !gameCompleted && currentLevel == levelPlayed;
    if (frames == 0 && restarting) showLevelRestartingAtItsStart();
    // Each level start adds its own fader: the finished one goes with its level.
    fader->remove();
    GameState next = world_clear();
    if (next != GAMESTATE_PLAY) music_stop();
    return next;
}

GameState system_runStateLoop() {
    GameState state = GAMESTATE_MENU;
    for (;;) {
        if (state == GAMESTATE_RESTART) break;
        switch (state) {
            case GAMESTATE_MENU:
                state = visitMenu();
                break;
            case GAMESTATE_PLAY:
                state = playLevel();
                break;
            default:
                system_criticalError("system_runStateLoop : unknown game state");
        }
        if (state == GAMESTATE_QUIT) break;
    }
    return state;
}

void system_shutDown(GameState finalState, const char* programPath) {
    // The sounds first, while the window they may be tied to is still
    // there; a restart starts only once the old run holds neither.
    sound_cleanup();
    system_releaseDevice();
    if (finalState == GAMESTATE_RESTART) system_restart(programPath);
}
