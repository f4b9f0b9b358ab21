// The menu's state, its five textures (loaded once per run) and the turning
// background scene that is built again at every visit to the menu.
#include "menu/menu.h"

#include "effects/stuff.h"
#include "loaders/loaders.h"
#include "saves/saves.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/errors.h"

#include <cstdio>

using namespace irr;

// Loaded once by menu_preload; the engine owns them for the whole run.
gui::IGUIFont* menuFont = nullptr;
video::ITexture* textureTitle = nullptr;
video::ITexture* textureTextBack = nullptr;
video::ITexture* textureTextBack2 = nullptr;
video::ITexture* textureHoneySmall = nullptr;
video::ITexture* textureMouse = nullptr;

// menu_load resets the screen, the scroll, the next state and the chosen
// level at every visit. The layout recorded by the drawing, the click latch
// and the chosen lives carry over from one visit to the next.
bool menuFrench = false;
int menuScreen = 0;
int menuScroll = 0;
int menuLineCount = 0;
core::rect<s32> menuPanel(0, 0, 0, 0);
int* menuSaves = nullptr;
bool menuClickArmed = true;
int menuNextState = 0;
int levelRegistered = -1;
int lifesRegistered = -1;

// The drawing needs every texture's size, so a file that exists but does
// not decode ends the program here rather than later in a frame. A picture
// the engine's loader would crash on counts as missing.
static video::ITexture* loadMenuTexture(const char* fileName) {
    return loader_requireTexture(fileName, "Can't find this file : %s", "menu_preload : unable to load the image %s");
}

// The menu images are drawn over the sky, so their white parts are holes.
static void makeWhiteTransparent(video::ITexture* texture) {
    driver->makeColorKeyTexture(texture, video::SColor(0, 255, 255, 255));
}

void menu_preload(gui::IGUIFont* guiFont) {
    bool quiet = settings_isQuiet();
    if (!quiet) std::printf("\nPreloading menu ...\n");
    menuFont = guiFont;

    // The menu's pictures are only drawn in 2D, where the software renderer
    // takes any size; left to itself it would shrink a picture whose sides
    // are not powers of two, and draw it cut short.
    bool anySize = driver->getTextureCreationFlag(video::ETCF_ALLOW_NON_POWER_2);
    driver->setTextureCreationFlag(video::ETCF_ALLOW_NON_POWER_2, true);

    if (!quiet) std::printf(" Loading title texture ...\n");
    textureTitle = loadMenuTexture("title.bmp");
    makeWhiteTransparent(textureTitle);

    if (!quiet) std::printf(" Loading textback textures ...\n");
    textureTextBack = loadMenuTexture("textback.bmp");
    textureTextBack2 = loadMenuTexture("textback2.bmp");
    textureHoneySmall = loadMenuTexture("honeysmall.bmp");
    makeWhiteTransparent(textureTextBack);
    makeWhiteTransparent(textureTextBack2);
    makeWhiteTransparent(textureHoneySmall);

    if (!quiet) std::printf(" Loading mouse texture ...\n");
    textureMouse = loadMenuTexture("mouse.bmp");
    makeWhiteTransparent(textureMouse);
    driver->setTextureCreationFlag(video::ETCF_ALLOW_NON_POWER_2, anySize);

    if (!quiet) std::printf("Preloading finished.\n");
}

// Called each time the state loop enters the menu; the loop clears the whole
// scene and frees menuSaves when the menu ends.
void menu_load() {
    menuNextState = 0;
    levelRegistered = -1;
    menuScreen = MENU_TITLE;
    menuScroll = 0;

    bool quiet = settings_isQuiet();
    menuFrench = settings_isOn(SETTING_LANGUAGE);

    const char* meshFile = "mainmenu.3ds";
    if (!quiet) {
        std::printf("\nLoading main menu ...\n");
        std::printf(" Loading main menu mesh %s...\n", meshFile);
    }
    scene::IAnimatedMesh* mesh = loader_requireMesh(meshFile, "menu_load : unable to load the mesh %s");
    scene::IMeshSceneNode* node = sceneManager->addOctreeSceneNode(mesh->getMesh(0, 255, -1, -1), nullptr, -1, 256);
    node->setVisible(true);
    node->setMaterialFlag(video::EMF_LIGHTING, settings_isOn(SETTING_LIGHT));
    // Without this the one light leaves white glare spots on the mesh.
    for (u32 i = 0; i < node->getMaterialCount(); ++i) node->getMaterial(i).SpecularColor = video::SColor(0, 0, 0, 0);

    sceneManager->addLightSceneNode(nullptr, core::vector3df(0.0f, 100.0f, 200.0f),
                                    video::SColorf(1.0f, 1.0f, 1.0f, 1.0f), 100.0f, -1);

    if (!quiet) std::printf(" Loading skybox...\n");
    stuff_createSkyBox("sunny", settings_isOn(SETTING_LIGHT) ? "skybox/night" : "skybox/day");

    if (!quiet) std::printf(" Loading camera ...\n");
    scene::ICameraSceneNode* camera = sceneManager->addCameraSceneNode(nullptr, core::vector3df(0.0f, 0.0f, 0.0f),
                                                                       core::vector3df(0.0f, 0.0f, 100.0f), -1);
    camera->setPosition(core::vector3df(0.0f, 0.0f, -1500.0f));
    // The camera circles the mesh while it keeps looking at the same point.
    scene::ISceneNodeAnimator* circle = sceneManager->createFlyCircleAnimator(
        core::vector3df(0.0f, 0.0f, 0.0f), 1500.0f, 0.0004f, core::vector3df(0.0f, 1.0f, 0.0f));
    camera->addAnimator(circle);
    circle->drop();

    if (!quiet) std::printf(" Loading saves ...\n");
    menuSaves = saves_load();

    if (!quiet) std::printf("Loading finished.\n");
}
