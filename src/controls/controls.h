// The player's controls: which key and gamepad button does each action of
// play, the two key layouts, how the mouse turns, and the rules that keep
// one key to one action. Rules on plain Controls records, so the menu, the
// player and the tests share them without a device.
#pragma once

// The actions a player can move to other keys, in the order the controls
// screen lists them.
enum ControlAction {
    ACTION_FORWARD,
    ACTION_BACK,
    ACTION_STRAFE_LEFT,
    ACTION_STRAFE_RIGHT,
    ACTION_JUMP,
    ACTION_ZOOM_IN,
    ACTION_ZOOM_OUT,
    ACTION_FIRST_PERSON,
    ACTION_THIRD_PERSON,
    ACTION_RESTART,
    ACTION_MENU,
    ACTION_COUNT
};

// Keys and buttons that do one thing whatever the bindings say; a binding
// that would take one of them is refused in their name.
enum FixedControl {
    FIXED_PAUSE = ACTION_COUNT,  // P, the pad's Back
    FIXED_QUIT,                  // U
    FIXED_MUSIC,                 // M
    FIXED_SCREENSHOT,            // F12
};

enum ControlLayout { LAYOUT_CLASSIC = 0, LAYOUT_WASD = 1 };
enum MouseTurning { TURNING_STEADY = 0, TURNING_PRECISE = 1 };

const int noPadButton = -1;       // an action without a gamepad button
const int padButtonLimit = 32;    // buttons the engine reports
const int leastSensitivity = 1;   // mouse sensitivity steps
const int mostSensitivity = 10;   //
const int pausePadButton = 6;     // Back pauses, whatever the bindings
const int menuPadBackButton = 1;  // B goes back in the menu

struct Controls {
    int keys[ACTION_COUNT];        // engine key code of each action
    int padButtons[ACTION_COUNT];  // gamepad button of each action, noPadButton for none
    int turning;                   // MouseTurning
    int sensitivity;               // precise turning's step, leastSensitivity..mostSensitivity
    bool invertLook;               // the mouse and the right stick tilt the view the other way
};

// The controls in play: set from the settings at every level load; the
// classic layout with steady turning until then (tools and tests that run
// the player without a level load play with it).
extern Controls controls;

// Lifecycle: read and written through the settings store, like every option.
Controls controls_fromSettings();
void controls_toSettings(const Controls& chosen);

// A layout's keys and buttons with its turning mode; the sensitivity and
// the inverted look are the player's own and stay as they were.
Controls controls_withLayout(const Controls& from, int layout);
// The layout whose keys and buttons these are, or -1 when some were moved.
int controls_layoutOf(const Controls& bound);

// Who already answers to a key: an action (ControlAction), a FixedControl,
// or -1 when the key is free. `except` is the action being rebound, whose
// own key does not count against it. Arrows, Shift, Home, End and F2 belong
// to the actions they serve in every layout.
int controls_keyOwner(const Controls& bound, int key, int except);
int controls_padButtonOwner(const Controls& bound, int button, int except);
// Binds the key (or button) when nobody else has it; returns the owner that
// refused it, or -1 once it is bound.
int controls_bindKey(Controls& bound, int action, int key);
int controls_bindPadButton(Controls& bound, int action, int button);

// Whether an action's key, its fixed second key or its pad button (which
// holds the action's key, shell/input.h) is held now.
bool controls_held(int action);
// Hands the actions' pad buttons to the event receiver.
void controls_applyPadButtons(const Controls& bound);

// Precise turning: degrees of turn (and of tilt) for one pixel of pointer
// movement at a sensitivity step.
double controls_degreesPerPixel(int sensitivity);

// Texts of the controls screen and its messages.
const char* controls_actionName(int owner, bool french);  // an action or a FixedControl
const char* controls_keyName(int key, bool inFrench);     // "W", "Space" or "Espace", "F3"; "" when unnamed
const char* controls_padButtonName(int button);           // "A", "LB", "Start", "" for others and none
