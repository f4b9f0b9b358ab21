// The engine device and its handles, the driver-type mapping, and frame
// rendering with the frame-rate measurement.
#include "shell/engine.h"

#include "shell/errors.h"
#include "shell/folders.h"
#include "shell/input.h"

#ifdef _IRR_COMPILE_WITH_OPENGL_
#ifdef _WIN32
// Windows' gl.h needs the calling conventions that windows.h declares.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <GL/gl.h>
#endif

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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
        case 0:
            return irr::video::EDT_NULL;
        case 1:
            return irr::video::EDT_SOFTWARE;
        case 2:
            return irr::video::EDT_OPENGL;
        case 3:
            return irr::video::EDT_DIRECT3D8;
        case 4:
            return irr::video::EDT_DIRECT3D9;
#ifdef _WIN32
        case 5:
            return irr::video::EDT_DIRECT3D8;
        case 6:
            return irr::video::EDT_DIRECT3D9;
#else
        // The options screen promises OpenGL for 6 where there is no
        // Direct3D; a value that could never make a device would lock the
        // player out of the menu that set it.
        case 5:
        case 6:
            return irr::video::EDT_OPENGL;
#endif
        case 7:
            return irr::video::EDT_BURNINGSVIDEO;
        default:
            system_criticalError("system_GetDriverType : unknown value");
    }
}

void system_createDevice(irr::video::E_DRIVER_TYPE driverType, int bits, bool fullscreen, int width, int height,
                         bool shadows, bool mipMaps, const wchar_t* caption) {
    if (!system_tryCreateDevice(driverType, bits, fullscreen, width, height, shadows, mipMaps, caption))
        system_criticalError("Could not create selected driver.");
}

bool system_tryCreateDevice(irr::video::E_DRIVER_TYPE driverType, int bits, bool fullscreen, int width, int height,
                            bool shadows, bool mipMaps, const wchar_t* caption) {
    static MyEventReceiver receiver;
    screenWidth = width;
    screenHeight = height;
    fullscreenMode = fullscreen;

    irr::IrrlichtDevice* created = irr::createDevice(
        driverType, irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(width), static_cast<irr::u32>(height)),
        static_cast<irr::u32>(bits), fullscreen, shadows, false, nullptr);
    if (!created) return false;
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
    return true;
}

// Today's date and time for a screenshot's name, and a number after it
// when one second saw more than one.
static std::string freeScreenshotName() {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string name = system_playerFile((std::string("screenshot-") + stamp).c_str());
    std::error_code error;
    if (!std::filesystem::exists(name + ".png", error)) return name + ".png";
    for (int n = 2;; ++n) {
        std::string numbered = name + "-" + std::to_string(n) + ".png";
        if (!std::filesystem::exists(numbered, error)) return numbered;
    }
}

// The frame being drawn, read from the back buffer. The engine's OpenGL
// screenshot reads the front buffer, whose contents after a swap the GL
// leaves undefined (Mesa under Xvfb gives black); the other drivers' own
// screenshot is their back buffer.
static irr::video::IImage* grabFrame() {
#ifdef _IRR_COMPILE_WITH_OPENGL_
    if (driver->getDriverType() == irr::video::EDT_OPENGL) {
        irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
        irr::video::IImage* image = driver->createImage(irr::video::ECF_R8G8B8, size);
        unsigned char* pixels = image ? static_cast<unsigned char*>(image->lock()) : nullptr;
        if (!pixels) {
            if (image) image->drop();
            return nullptr;
        }
        std::vector<unsigned char> rows(static_cast<size_t>(size.Width) * 3 * size.Height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGB,
                     GL_UNSIGNED_BYTE, rows.data());
        // OpenGL's rows run from the bottom up.
        size_t rowBytes = static_cast<size_t>(size.Width) * 3;
        for (irr::u32 y = 0; y < size.Height; ++y)
            std::memcpy(pixels + size_t{y} * image->getPitch(), &rows[(size.Height - 1 - y) * rowBytes], rowBytes);
        image->unlock();
        return image;
    }
#endif
    return driver->createScreenShot();
}

std::string system_saveScreenshot() {
    irr::video::IImage* shot = grabFrame();
    std::string name = freeScreenshotName();
    bool written = shot && driver->writeImageToFile(shot, name.c_str());
    if (shot) shot->drop();
    std::error_code error;
    std::string shown = std::filesystem::absolute(name, error).string();
    if (!written) {
        std::fprintf(stderr, "Warning : cannot write %s, no screenshot saved\n", shown.c_str());
        return "";
    }
    std::printf("Screenshot saved in %s\n", shown.c_str());
    return name;
}

// F12 takes one screenshot per press.
static bool screenshotKeyWasDown = false;

static void takeScreenshotOnF12() {
    bool down = keysDown[irr::KEY_F12];
    if (down && !screenshotKeyWasDown) system_saveScreenshot();
    screenshotKeyWasDown = down;
}

void system_renderFrame(void (*draw)()) {
    driver->beginScene(true, true, irr::video::SColor(0, 0, 0, 0));
    sceneManager->drawAll();
    guiEnvironment->drawAll();
    draw();
    // Before endScene: the frame is complete in the back buffer, which is
    // what the drivers read (OpenGL's front buffer may read back black).
    takeScreenshotOnF12();
    driver->endScene();

    ++framesCounted;
    double now = timer->getTime();
    if (now - lastMeasureTime >= 100.0) {
        fps = framesCounted * 10;
        lastMeasureTime = now;
        framesCounted = 0;
    }
}

void system_restartFrameRate() {
    framesCounted = 0;
    lastMeasureTime = timer->getTime();
}

void system_pumpEvents() {
    input_releaseTapped();
    if (!device->run() || !driver) system_quit();
}

void system_pumpEventsWhileWaiting() {
    system_pumpEvents();
    if (keysDown[irr::KEY_KEY_U]) system_quit();
}

void system_drawImage(irr::video::ITexture* texture, irr::core::position2d<irr::s32> position) {
    irr::core::dimension2d<irr::u32> size = texture->getOriginalSize();
    driver->draw2DImage(
        texture, position,
        irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)), nullptr,
        irr::video::SColor(255, 255, 255, 255), true);
}
