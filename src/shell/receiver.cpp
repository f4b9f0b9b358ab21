// The event receiver: records keyboard, mouse and gamepad state for the
// modules to poll once per frame, and lets every event through to the engine.
#include "shell/input.h"

#include "shell/engine.h"

#include <algorithm>

bool keysDown[256];
int mouseX = 0;
int mouseY = 0;
bool mouseLeftDown = false;
bool mouseRightDown = false;
float mouseWheel = 0.0f;
float padLookX = 0.0f;
float padLookY = 0.0f;
bool padDrivesPointer = false;
unsigned padButtonsDown = 0;

const PadAxisKey padAxisKeys[] = {
    {0, -1, irr::KEY_LEFT},  // left stick left: strafe left
    {0, 1, irr::KEY_RIGHT},  // left stick right: strafe right
    {1, -1, irr::KEY_UP},    // left stick forward: walk
    {1, 1, irr::KEY_DOWN},   // left stick back: walk back
};
const int padAxisKeyCount = sizeof padAxisKeys / sizeof padAxisKeys[0];

const PadButtonKey menuPadButtonKeys[] = {
    {1, irr::KEY_KEY_B},   // B: back from the level list
    {1, irr::KEY_KEY_C},   // B: cancel the options
    {4, irr::KEY_PRIOR},   // left shoulder: scroll up
    {5, irr::KEY_NEXT},    // right shoulder: scroll down
    {6, irr::KEY_KEY_P},   // Back: nothing in the menu, held as in play
    {7, irr::KEY_ESCAPE},  // Start: stop waiting for a key on the controls screen
};
const int menuPadButtonKeyCount = sizeof menuPadButtonKeys / sizeof menuPadButtonKeys[0];

// The buttons of play: Back pauses whatever the bindings say; the rest
// follow the player's controls.
static const int playPadButtonLimit = 16;
static PadButtonKey playPadButtons[playPadButtonLimit] = {
    {6, irr::KEY_KEY_P},   // Back: pause
    {0, irr::KEY_SPACE},   // A: jump
    {4, irr::KEY_PRIOR},   // left shoulder: zoom in
    {5, irr::KEY_NEXT},    // right shoulder: zoom out
    {7, irr::KEY_ESCAPE},  // Start: back to the menu
};
static int playPadButtonCount = 5;

void input_setPlayPadButtons(const PadButtonKey* entries, int count) {
    playPadButtonCount = 1;
    for (int i = 0; i < count && playPadButtonCount < playPadButtonLimit; ++i)
        playPadButtons[playPadButtonCount++] = entries[i];
}

// What the pad held at its last event. The engine sends the whole pad state
// at every device run, so only changes are passed on: a pad at rest must not
// release a key the keyboard holds.
static bool padKeysHeld[256];
static bool padClickHeld = false;
static irr::u32 lastPadEventTime = 0;
static bool padTimeKnown = false;

// Keys and buttons that went down during the current device run, and those
// released in the same run, whose release waits for the next one.
static bool keysPressedThisRun[256];
static bool keysReleaseNextRun[256];
static bool leftPressedThisRun = false, leftReleaseNextRun = false;
static bool rightPressedThisRun = false, rightReleaseNextRun = false;

void input_releaseTapped() {
    for (int key = 0; key < 256; ++key) {
        if (keysReleaseNextRun[key]) keysDown[key] = false;
        keysReleaseNextRun[key] = keysPressedThisRun[key] = false;
    }
    if (leftReleaseNextRun) mouseLeftDown = false;
    if (rightReleaseNextRun) mouseRightDown = false;
    leftReleaseNextRun = leftPressedThisRun = rightReleaseNextRun = rightPressedThisRun = false;
}

// A press marks the button held; a release lets go at once, unless the press
// came in this same run and no frame has seen it yet.
static void recordButton(bool pressed, bool& held, bool& pressedThisRun, bool& releaseNextRun) {
    if (pressed) {
        held = pressedThisRun = true;
        releaseNextRun = false;
    } else if (pressedThisRun) {
        releaseNextRun = true;
    } else {
        held = false;
    }
}

// The pointer crosses the window in about a second and a half at full tilt.
static const float pointerSecondsAcross = 1.5f;

MyEventReceiver::~MyEventReceiver() {}

static void holdFromPad(irr::EKEY_CODE key, bool held) {
    if (padKeysHeld[key] == held) return;
    padKeysHeld[key] = held;
    keysDown[key] = held;
}

// An axis as -1..1 with the dead zone cut out, so a worn stick stays still.
static float stickValue(irr::s16 value) {
    float v = value;
    if (v > -padDeadZone && v < padDeadZone) return 0.0f;
    float span = 32767.0f - padDeadZone;
    float magnitude = std::min(1.0f, (std::abs(v) - padDeadZone) / span);
    return v < 0 ? -magnitude : magnitude;
}

static void movePointer(float dx, float dy, float seconds) {
    float across = static_cast<float>(std::max(screenWidth, 1)) / pointerSecondsAcross * seconds;
    int right = std::max(screenWidth - 1, 0), bottom = std::max(screenHeight - 1, 0);
    mouseX = std::clamp(mouseX + static_cast<int>(dx * across), 0, right);
    mouseY = std::clamp(mouseY + static_cast<int>(dy * across), 0, bottom);
}

static void recordJoystick(const irr::SEvent::SJoystickEvent& pad) {
    // One pad plays; a second device (a laptop's motion sensor shows up as a
    // joystick too) would keep releasing what the first one holds.
    if (pad.Joystick != 0) return;
    // Time since the pad's last event; the first one moves nothing.
    irr::u32 now = timer ? timer->getTime() : 0;
    float seconds = padTimeKnown ? std::min(0.1f, (now - lastPadEventTime) / 1000.0f) : 0.0f;
    lastPadEventTime = now;
    padTimeKnown = true;

    padButtonsDown = pad.ButtonStates;
    // Every key the pad holds now, from either table; a key that left the
    // table (the menu gave way to play, a binding changed) is let go.
    bool wanted[256] = {};
    for (int i = 0; i < padAxisKeyCount; ++i) {
        const PadAxisKey& entry = padAxisKeys[i];
        if (stickValue(pad.Axis[entry.axis]) * entry.direction > 0) wanted[entry.key] = true;
    }
    bool selectClicks = padDrivesPointer;
    const PadButtonKey* table = selectClicks ? menuPadButtonKeys : playPadButtons;
    int count = selectClicks ? menuPadButtonKeyCount : playPadButtonCount;
    for (int i = 0; i < count; ++i) {
        const PadButtonKey& entry = table[i];
        if (pad.IsButtonPressed(static_cast<irr::u32>(entry.button))) wanted[entry.key] = true;
    }
    for (int key = 0; key < 256; ++key) holdFromPad(static_cast<irr::EKEY_CODE>(key), wanted[key]);
    bool click = selectClicks && pad.IsButtonPressed(padSelectButton);
    if (click != padClickHeld) {
        padClickHeld = click;
        mouseLeftDown = click;
    }

    padLookX = stickValue(pad.Axis[padLookAxisX]);
    padLookY = stickValue(pad.Axis[padLookAxisY]);
    if (padDrivesPointer) {
        // Either stick moves the pointer in the menu.
        float dx = stickValue(pad.Axis[0]) + padLookX, dy = stickValue(pad.Axis[1]) + padLookY;
        movePointer(std::clamp(dx, -1.0f, 1.0f), std::clamp(dy, -1.0f, 1.0f), seconds);
    }
}

bool MyEventReceiver::OnEvent(const irr::SEvent& event) {
    if (event.EventType == irr::EET_KEY_INPUT_EVENT) {
        unsigned key = event.KeyInput.Key;
        if (key < 256)
            recordButton(event.KeyInput.PressedDown, keysDown[key], keysPressedThisRun[key], keysReleaseNextRun[key]);
    } else if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        switch (event.MouseInput.Event) {
            case irr::EMIE_LMOUSE_PRESSED_DOWN:
            case irr::EMIE_LMOUSE_LEFT_UP:
                recordButton(event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN, mouseLeftDown, leftPressedThisRun,
                             leftReleaseNextRun);
                break;
            case irr::EMIE_RMOUSE_PRESSED_DOWN:
            case irr::EMIE_RMOUSE_LEFT_UP:
                recordButton(event.MouseInput.Event == irr::EMIE_RMOUSE_PRESSED_DOWN, mouseRightDown,
                             rightPressedThisRun, rightReleaseNextRun);
                break;
            case irr::EMIE_MOUSE_MOVED:
                mouseX = event.MouseInput.X;
                mouseY = event.MouseInput.Y;
                break;
            case irr::EMIE_MOUSE_WHEEL:
                // Only the direction counts; a zero value is taken as a step back.
                mouseWheel += event.MouseInput.Wheel > 0 ? 1.0f : -1.0f;
                break;
            default:
                break;
        }
    } else if (event.EventType == irr::EET_JOYSTICK_INPUT_EVENT) {
        recordJoystick(event.JoystickEvent);
    }
    return false;
}
