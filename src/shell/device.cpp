// The engine device and its handles, the driver-type mapping, and frame
// rendering with the frame-rate measurement.
#include "shell/system.h"

#include <cstdio>

irr::IrrlichtDevice* device = nullptr;
irr::video::IVideoDriver* driver = nullptr;
irr::scene::ISceneManager* sceneManager = nullptr;
irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
irr::ITimer* timer = nullptr;
irr::gui::IGUIFont* font = nullptr;
int screenWidth = 0;
int screenHeight = 0;
bool fullscreenMode = false;
int fps = 100;

// Frame-rate measurement: frames since the last measurement and its time.
static int framesCounted = 0;
static double lastMeasureTime = 0.0;

irr::video::E_DRIVER_TYPE system_GetDriverType(int driverType) {
    switch (static_cast<unsigned>(driverType)) {
        case 0: return irr::video::EDT_NULL;
        case 1: return irr::video::EDT_SOFTWARE;
        case 2: return irr::video::EDT_OPENGL;
        case 3: return irr::video::EDT_DIRECT3D8;
        case 4: return irr::video::EDT_DIRECT3D9;
#ifdef _WIN32
        case 5: return irr::video::EDT_DIRECT3D8;
        case 6: return irr::video::EDT_DIRECT3D9;
#else
        // The options screen promises OpenGL for 6 where there is no
        // Direct3D; a value that could never make a device would lock the
        // player out of the menu that set it.
        case 5: return irr::video::EDT_OPENGL;
        case 6: return irr::video::EDT_OPENGL;
#endif
        case 7: return irr::video::EDT_BURNINGSVIDEO;
        default: system_criticalError("system_GetDriverType : unknown value");
    }
}

void system_createDevice(irr::video::E_DRIVER_TYPE driverType, int bits, bool fullscreen, int width, int height,
                         bool shadows, bool mipMaps, const wchar_t* caption) {
    static MyEventReceiver receiver;
    screenWidth = width;
    screenHeight = height;
    fullscreenMode = fullscreen;

    irr::IrrlichtDevice* created = irr::createDevice(
        driverType, irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(width), static_cast<irr::u32>(height)),
        static_cast<irr::u32>(bits), fullscreen, shadows, false, nullptr);
    if (!created) system_criticalError("Could not create selected driver.");
    created->setEventReceiver(&receiver);
    device = created;

    std::printf(fullscreenMode ? "Lauching application %dx%d in fullscreen mode\n"
                               : "Lauching application %dx%d in windowed mode\n",
                screenWidth, screenHeight);

    driver = device->getVideoDriver();
    if (!driver) system_criticalError("Could not create VideoDriver.");
    sceneManager = device->getSceneManager();
    if (!sceneManager) system_criticalError("Could not create SceneManager.");
    guiEnvironment = device->getGUIEnvironment();
    if (!guiEnvironment) system_criticalError("Could not create GUIEnvironment.");
    timer = device->getTimer();

    lastMeasureTime = timer->getTime();
    device->getCursorControl()->setVisible(false);
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);
    device->setWindowCaption(caption);
}

void system_renderFrame(void (*draw)()) {
    driver->beginScene(true, true, irr::video::SColor(0, 0, 0, 0));
    sceneManager->drawAll();
    guiEnvironment->drawAll();
    draw();
    driver->endScene();

    ++framesCounted;
    double now = timer->getTime();
    if (now - lastMeasureTime >= 100.0) {
        fps = framesCounted * 10;
        lastMeasureTime = now;
        framesCounted = 0;
    }
}

void system_pumpAndRenderFrame(void (*draw)()) {
    if (!device->run() || !driver) system_quit();
    system_renderFrame(draw);
}

void system_drawImage(irr::video::ITexture* texture, irr::core::position2d<irr::s32> position) {
    irr::core::dimension2d<irr::u32> size = texture->getOriginalSize();
    driver->draw2DImage(texture, position,
                        irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)),
                        nullptr, irr::video::SColor(255, 255, 255, 255), true);
}
