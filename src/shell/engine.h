// The engine device and its handles, frame drawing with the frame-rate
// measurement, and the pump of the window's messages that every frame loop
// and every wait between frames goes through.
#pragma once

#include <irrlicht.h>

#include <string>

// Engine handles, set once by system_createDevice and valid until shutdown.
extern irr::IrrlichtDevice* device;                // the engine device (also the throw-away null device at start-up)
extern irr::video::IVideoDriver* driver;           // video driver of the device
extern irr::scene::ISceneManager* sceneManager;    // scene manager of the device
extern irr::gui::IGUIEnvironment* guiEnvironment;  // GUI environment of the device
extern irr::ITimer* timer;                         // engine timer, milliseconds
extern irr::gui::IGUIFont* font;                   // GUI font from fontcourier.bmp, may be null
extern int screenWidth;                            // window width in pixels
extern int screenHeight;                           // window height in pixels
extern bool fullscreenMode;                        // the device was made full screen
extern int fps;                                    // frames per second, 100 until the first measurement

// Device.
irr::video::E_DRIVER_TYPE system_GetDriverType(int driverType);
void system_createDevice(irr::video::E_DRIVER_TYPE driverType, int bits, bool fullscreen, int width, int height,
                         bool shadows, bool mipMaps, const wchar_t* caption);
// As system_createDevice, but false (and no device) when the engine cannot
// open a window with these settings.
bool system_tryCreateDevice(irr::video::E_DRIVER_TYPE driverType, int bits, bool fullscreen, int width, int height,
                            bool shadows, bool mipMaps, const wchar_t* caption);

// Frames.
// Draws a frame; F12 going down saves it as a PNG (system_saveScreenshot).
void system_renderFrame(void (*draw)());
// The frame drawn so far (before it is shown) as screenshot-DATE-TIME.png
// among the player's files; says where on standard output. The file name,
// or "" when it could not be written.
std::string system_saveScreenshot();
// Starts a new measure of the frame rate from now, keeping the last value
// until then: frames drawn while the engine's clock stood still (a pause)
// would otherwise count as one burst.
void system_restartFrameRate();
// Draws a whole texture unscaled at a window position, keeping its alpha.
void system_drawImage(irr::video::ITexture* texture, irr::core::position2d<irr::s32> position);

// The window's messages.
// Lets the device handle the window's messages, which is when the input
// state changes; the program ends at once when the window is gone.
void system_pumpEvents();
// The same for a wait between frames (the intro, the closing screen, a key
// or button still held): U ends the program there too, as it does in the
// menu and in play.
void system_pumpEventsWhileWaiting();
