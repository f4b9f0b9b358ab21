// The input state: what the event receiver records of the keyboard, the
// mouse and the gamepad, for the modules to poll once per frame.
#pragma once

#include <irrlicht.h>

// Written only by MyEventReceiver, from inside the device's message pump, and
// by input_releaseTapped just before it.
extern bool keysDown[256];       // true while the key with that engine key code is held
extern int mouseX;               // last pointer x in window pixels
extern int mouseY;               // last pointer y in window pixels
extern bool mouseLeftDown;       // left button held
extern bool mouseRightDown;      // right button held
extern float mouseWheel;         // +1 per wheel step forward, -1 per step back; readers reset it
extern float padLookX;           // gamepad right stick across, -1 (left) to 1 (right), 0 in its dead zone
extern float padLookY;           // gamepad right stick along, -1 (up) to 1 (down), 0 in its dead zone
extern bool padDrivesPointer;    // set while the menu runs: the pad's sticks move the pointer and its A button clicks
extern unsigned padButtonsDown;  // the playing pad's buttons held, bit n for button n, whatever they are bound to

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
extern const PadAxisKey padAxisKeys[];          // left stick: walk and strafe
extern const int padAxisKeyCount;               // entries of padAxisKeys
extern const PadButtonKey menuPadButtonKeys[];  // in the menu: back, scroll, Escape; Back holds the pause key always
extern const int menuPadButtonKeyCount;         // entries of menuPadButtonKeys
const int padLookAxisX = 3;                     // right stick across
const int padLookAxisY = 4;                     // right stick along
const int padSelectButton = 0;                  // A: a left click while padDrivesPointer, else as bound for play

// In play, each action's button holds the action's key (controls/controls.h
// hands them over); Back holds the pause key besides. Until then: A jumps,
// the shoulders zoom and Start goes back to the menu.
void input_setPlayPadButtons(const PadButtonKey* entries, int count);

// Called before each device run. A key or mouse button pressed and released
// within one run (a quick tap on a slow frame) stays held until then, so the
// frame after that run sees the press once; now it is let go.
void input_releaseTapped();

// Records input into the globals above; never consumes an event.
class MyEventReceiver : public irr::IEventReceiver {
public:
    ~MyEventReceiver() override;
    bool OnEvent(const irr::SEvent& event) override;
};
