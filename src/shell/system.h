// The application shell: engine handles and frame rendering, the input state
// recorded by the event receiver, critical errors, the restart, start-up and
// the game state loop.
#pragma once

#include <irrlicht.h>

#include <string>
#include <vector>

// Game states handed between the state loop, the menu and the level teardown.
typedef int GameState;
const GameState GAMESTATE_QUIT = 1;     // leave the loop and end the program
const GameState GAMESTATE_MENU = 2;     // main menu
const GameState GAMESTATE_PLAY = 3;     // play currentLevel with currentLives
const GameState GAMESTATE_RESTART = 4;  // shut down and run the program again

// Engine handles, set once by system_createDevice and valid until shutdown.
extern irr::IrrlichtDevice* device;               // the engine device (also the throw-away null device at start-up)
extern irr::video::IVideoDriver* driver;          // video driver of the device
extern irr::scene::ISceneManager* sceneManager;   // scene manager of the device
extern irr::gui::IGUIEnvironment* guiEnvironment; // GUI environment of the device
extern irr::ITimer* timer;                        // engine timer, milliseconds
extern irr::gui::IGUIFont* font;                  // GUI font from fontcourier.bmp, may be null
extern int screenWidth;                           // window width in pixels
extern int screenHeight;                          // window height in pixels
extern bool fullscreenMode;                       // the device was made full screen
extern int fps;                                   // frames per second, 100 until the first measurement

// The running game.
extern int currentLevel;  // level being played, from 1
extern int currentLives;  // lives left in the running game

// Input state, written only by MyEventReceiver and polled once per frame.
extern bool keysDown[256];   // true while the key with that engine key code is held
extern int mouseX;           // last pointer x in window pixels
extern int mouseY;           // last pointer y in window pixels
extern bool mouseLeftDown;   // left button held
extern bool mouseRightDown;  // right button held
extern float mouseWheel;     // +1 per wheel step forward, -1 per step back; readers reset it
extern float padLookX;       // gamepad right stick across, -1 (left) to 1 (right), 0 in its dead zone
extern float padLookY;       // gamepad right stick along, -1 (up) to 1 (down), 0 in its dead zone
extern bool padDrivesPointer; // set while the menu runs: the pad's sticks move the pointer and its A button clicks

// What a gamepad (the Linux joystick layout of the common pads) does: each
// stick direction and button holds a key of keysDown, so the pad plays like
// the keyboard; the exceptions are the right stick (padLookX/padLookY) and,
// in the menu, the pointer and the A button (a left click).
const int padDeadZone = 8000;  // axis values nearer 0 than this count as the stick at rest
struct PadAxisKey {
    int axis;            // SJoystickEvent axis
    int direction;       // -1 or 1: the half of the axis that holds the key
    irr::EKEY_CODE key;  // key held while the stick is beyond the dead zone there
};
struct PadButtonKey {
    int button;          // SJoystickEvent button
    irr::EKEY_CODE key;  // key held with the button
};
extern const PadAxisKey padAxisKeys[];      // left stick: walk and strafe
extern const int padAxisKeyCount;           // entries of padAxisKeys
extern const PadButtonKey padButtonKeys[];  // jump, back to the menu, back in the menu, zoom
extern const int padButtonKeyCount;         // entries of padButtonKeys
const int padLookAxisX = 3;                 // right stick across
const int padLookAxisY = 4;                 // right stick along
const int padSelectButton = 0;              // A: a left click while padDrivesPointer, else as in padButtonKeys

// Records input into the globals above; never consumes an event.
class MyEventReceiver : public irr::IEventReceiver {
public:
    virtual ~MyEventReceiver();
    bool OnEvent(const irr::SEvent& event) override;
};

// Start-up, the state loop and shutdown, in the order main runs them.
void system_startUp(int argc, char** argv);
GameState system_runStateLoop();
void system_shutDown(GameState finalState, const char* programPath);

// Where the files are. Called at start-up before the settings are read:
// started from a folder without config.xml, an installed game (one with
// <prefix>/share/ambergrove beside its <prefix>/bin) makes that folder the
// working directory and keeps the player's files in XDG_DATA_HOME/ambergrove
// (else ~/.local/share/ambergrove), seeded with the shipped config.xml.
extern std::string playerFolder;  // folder of config.xml and saves.dat, ending in '/'; empty: the working directory
std::string system_installedDataFolder();  // the installed data folder of this program, empty when not installed
void system_chooseFolders(const std::string& installedDataFolder);
std::string system_playerFile(const char* name);  // a file of the player's, by its plain name
// The program path to run again from the working directory start-up chose.
std::string system_runnablePath(const std::string& programPath);

// The GUI font from fontcourier.bmp into font (null when it does not load).
void system_loadGuiFont();

// Device and frames.
irr::video::E_DRIVER_TYPE system_GetDriverType(int driverType);
void system_createDevice(irr::video::E_DRIVER_TYPE driverType, int bits, bool fullscreen, int width, int height,
                         bool shadows, bool mipMaps, const wchar_t* caption);
// As system_createDevice, but false (and no device) when the engine cannot
// open a window with these settings.
bool system_tryCreateDevice(irr::video::E_DRIVER_TYPE driverType, int bits, bool fullscreen, int width, int height,
                            bool shadows, bool mipMaps, const wchar_t* caption);
// Draws a frame; F12 going down saves it as a PNG (system_saveScreenshot).
void system_renderFrame(void (*draw)());
// The frame drawn so far (before it is shown) as screenshot-DATE-TIME.png
// among the player's files; says where on standard output. The file name,
// or "" when it could not be written.
std::string system_saveScreenshot();
// One frame of a frame loop: pump window messages (quit when the window is
// gone), then render with the callback.
void system_pumpAndRenderFrame(void (*draw)());
// Draws a whole texture unscaled at a window position, keeping its alpha.
void system_drawImage(irr::video::ITexture* texture, irr::core::position2d<irr::s32> position);

// The whole of a file as the engine's file system reads it. False when it
// cannot be opened or read to its end, or reports more than maxSize bytes
// (a folder opened as a file reports a huge size).
bool system_readWholeFile(const char* fileName, size_t maxSize, std::vector<unsigned char>& bytes);

// Whether the engine's BMP loader can read the file safely: a BMP header
// in a form that loader takes, a picture of a sane size, and pixel data,
// palette and run-length codes that stay inside the file. The loader trusts
// all of these and crashes on a damaged file, so every .bmp the game loads
// is asked about first.
bool system_isLoadableBmp(const char* fileName);

// Whether the engine's JPEG loader can read the file safely: markers that
// lead, inside the file, from the start of the picture through a frame of a
// size the loader can hold and its scans to the end marker (the loader
// runs off the end of a file cut short).
bool system_isLoadableJpg(const char* fileName);
// The check above that fits the extension of the file the engine would
// open (.bmp, .jpg, .jpeg, in any case, judged on the name made absolute
// with links followed); false for every other kind, which the engine would
// hand to loaders nothing here checks.
bool system_isLoadablePicture(const char* fileName);
// Ends the program with "Can't load this file : %s" when the engine's .3ds
// loader would crash or never finish on the mesh (chunks, lists or indices
// outside their bounds, chunks holding more or less than the loader reads),
// naming the mesh, or on a picture one of its materials names, where the
// loader would find it, naming that picture. Called before every mesh load.
void system_requireLoadableMesh(const char* fileName);
// The same check, answered; when refused and asked, the file at fault.
bool system_isLoadableMesh(const char* fileName, std::string* fileAtFault = nullptr);

// Opens one of the game's XML files with the engine's reader; null when it
// cannot be opened or is cut off or damaged where that reader would run off
// its text. When asked, also gives every element's attribute values in the
// order the reader delivers the elements, decoded from the file: the
// engine's reader loses the last character of a value when exactly one
// character follows its last entity reference ("a&amp;b" reads as "a&").
typedef std::vector<std::vector<std::wstring>> XmlAttributeValues;
irr::io::IXMLReader* system_createXMLReader(const char* fileName, XmlAttributeValues* attributeValues = nullptr);

// Ends of the process.
[[noreturn]] void system_criticalError(const char* message);
[[noreturn]] void system_criticalErrorFormat(const char* format, const char* argument);
[[noreturn]] void system_quit();
// Runs the program again, marked as a restart after the options' Validate
// (restartAfterOptionsVariable in the environment); when it cannot, says so
// and ends with status 1.
extern const char* const restartAfterOptionsVariable;  // environment variable naming such a restart
[[noreturn]] void system_restart(const char* programPath);
