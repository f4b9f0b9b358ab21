// The player's controls: the two layouts, the bindings read from and
// written to the settings, the one-key-one-action rule and the names the
// controls screen shows.
#include "controls/controls.h"

#include "settings/settings.h"
#include "shell/input.h"

#include <irrlicht.h>

#include <cstddef>

using irr::EKEY_CODE;

// The classic layout: the keys the game always had, with the mouse turning
// at a steady rate; the left stick walks, A jumps, the shoulders zoom and
// Start goes back to the menu.
static const Controls classicControls = {
    {irr::KEY_KEY_R, irr::KEY_KEY_F, irr::KEY_KEY_D, irr::KEY_KEY_G, irr::KEY_SPACE, irr::KEY_PRIOR, irr::KEY_NEXT,
     irr::KEY_KEY_T, irr::KEY_KEY_E, irr::KEY_F3, irr::KEY_ESCAPE},
    {noPadButton, noPadButton, noPadButton, noPadButton, 0, 4, 5, noPadButton, noPadButton, noPadButton, 7},
    TURNING_STEADY,
    4,
    false,
};

// This is a copy of the classic table, so changing the controls in play leaves that table intact
// for the other functions that start from it.
Controls controls = classicControls;

// W A S D under the left hand (D walks right), the mouse turning as far as
// it moves; the other keys stay where the classic layout has them, clear of
// the four.
static Controls wasdControls() {
    // Starting from the classic record carries over its pad buttons and the seven keys not set
    // below. R, F and G no longer have an action here, and D moves from stepping left to stepping
    // right.
    Controls wasd = classicControls;
    wasd.keys[ACTION_FORWARD] = irr::KEY_KEY_W;
    wasd.keys[ACTION_BACK] = irr::KEY_KEY_S;
    wasd.keys[ACTION_STRAFE_LEFT] = irr::KEY_KEY_A;
    wasd.keys[ACTION_STRAFE_RIGHT] = irr::KEY_KEY_D;
    wasd.turning = TURNING_PRECISE;
    return wasd;
}

// The second key each action keeps in every layout (0 for none): the arrows
// walk whatever the letters are.
static const int fixedSecondKeys[ACTION_COUNT] = {
    irr::KEY_UP, irr::KEY_DOWN, irr::KEY_LEFT, irr::KEY_RIGHT, irr::KEY_SHIFT, 0, 0, irr::KEY_HOME, irr::KEY_END,
    0,           irr::KEY_F2};

// A key outside the bindings and the action or FixedControl that answers for it; both kinds of
// owner share one number range, because FIXED_PAUSE starts at ACTION_COUNT.
struct FixedKey {
    int key;
    int owner;
};
// The left and right Shift codes are listed because the second-key table holds only the general
// Shift code; without them either one could be bound to another action.
static const FixedKey fixedKeys[] = {
    {irr::KEY_KEY_P, FIXED_PAUSE},    {irr::KEY_KEY_U, FIXED_QUIT},   {irr::KEY_KEY_M, FIXED_MUSIC},
    {irr::KEY_F12, FIXED_SCREENSHOT}, {irr::KEY_LSHIFT, ACTION_JUMP}, {irr::KEY_RSHIFT, ACTION_JUMP},
};

// Relies on the key settings standing in the same order as ControlAction, and the pad settings in
// that order from ACTION_JUMP on. ACTION_RESTART is 9, so its key is read from SETTING_KEY_FORWARD
// + 9 and its button from SETTING_PAD_JUMP + 5. Key codes and buttons are taken as stored;
// controls_held and controls_applyPadButtons do the range checks.
Controls controls_fromSettings() {
    Controls read = classicControls;
    for (int action = 0; action < ACTION_COUNT; ++action) {
        read.keys[action] = settings_get(static_cast<IntSetting>(SETTING_KEY_FORWARD + action));
        // The four walking actions come before ACTION_JUMP and have no pad setting; reading one
        // for them would index below SETTING_PAD_JUMP.
        read.padButtons[action] = action < ACTION_JUMP
                                      ? noPadButton
                                      : settings_get(static_cast<IntSetting>(SETTING_PAD_JUMP + action - ACTION_JUMP));
    }
    // Any stored value other than TURNING_PRECISE counts as steady.
    read.turning = settings_get(SETTING_MOUSE_TURNING) == TURNING_PRECISE ? TURNING_PRECISE : TURNING_STEADY;
    int sensitivity = settings_get(SETTING_MOUSE_SENSITIVITY);
    // Out-of-range steps are pulled to the nearest end: 0 becomes 1 and 25 becomes 10.
    read.sensitivity = sensitivity < leastSensitivity  ? leastSensitivity
                       : sensitivity > mostSensitivity ? mostSensitivity
                                                       : sensitivity;
    read.invertLook = settings_isOn(SETTING_INVERT_LOOK);
    return read;
}

void controls_toSettings(const Controls& chosen) {
    for (int action = 0; action < ACTION_COUNT; ++action) {
        settings_set(static_cast<IntSetting>(SETTING_KEY_FORWARD + action), chosen.keys[action]);
        // Must skip the same four walking actions as the reading side, or the writes would land on
        // settings before SETTING_PAD_JUMP.
        if (action >= ACTION_JUMP)
            settings_set(static_cast<IntSetting>(SETTING_PAD_JUMP + action - ACTION_JUMP), chosen.padButtons[action]);
    }
    int layout = controls_layoutOf(chosen);
    // With keys or buttons moved by hand no layout matches, and the stored layout keeps its
    // earlier value. Reading back does not depend on it, since each key is stored separately.
    if (layout >= 0) settings_set(SETTING_CONTROL_LAYOUT, layout);
    settings_set(SETTING_MOUSE_TURNING, chosen.turning);
    settings_set(SETTING_MOUSE_SENSITIVITY, chosen.sensitivity);
    settings_set(SETTING_INVERT_LOOK, chosen.invertLook ? 1 : 0);
}

// Any layout number other than LAYOUT_WASD gives the classic one. Keys, buttons and turning mode
// are all replaced, so bindings moved by hand are lost.
Controls controls_withLayout(const Controls& from, int layout) {
    Controls chosen = layout == LAYOUT_WASD ? wasdControls() : classicControls;
    chosen.sensitivity = from.sensitivity;
    chosen.invertLook = from.invertLook;
    return chosen;
}

// Builds each layout afresh and compares only keys and buttons. Classic keys with precise turning
// therefore still count as LAYOUT_CLASSIC.
int controls_layoutOf(const Controls& bound) {
    for (int layout : {LAYOUT_CLASSIC, LAYOUT_WASD}) {
        Controls candidate = controls_withLayout(bound, layout);
        bool same = true;
        for (int action = 0; action < ACTION_COUNT; ++action)
            same = same && candidate.keys[action] == bound.keys[action] &&
                   candidate.padButtons[action] == bound.padButtons[action];
        if (same) return layout;
    }
    return -1;
}

// Expects a real key code: 0 would match the empty entries of the second-key table. In the classic
// layout G belongs to ACTION_STRAFE_RIGHT, while in the W A S D layout it is free and gives -1.
int controls_keyOwner(const Controls& bound, int key, int except) {
    for (int action = 0; action < ACTION_COUNT; ++action) {
        // Tested without regard to `except`, so an action's own second key comes back as that
        // action; controls_bindKey depends on this.
        if (fixedSecondKeys[action] == key) return action;
        if (action != except && bound.keys[action] == key) return action;
    }
    for (const FixedKey& fixed : fixedKeys)
        if (fixed.key == key) return fixed.owner;
    return -1;
}

int controls_padButtonOwner(const Controls& bound, int button, int except) {
    // Comes before the bindings, so no action can be given this button.
    if (button == pausePadButton) return FIXED_PAUSE;
    for (int action = 0; action < ACTION_COUNT; ++action)
        if (action != except && bound.padButtons[action] == button) return action;
    return -1;
}

// A refusal leaves the record untouched. A result of -1 does not always mean the key changed:
// choosing Shift for jump succeeds but keeps the present main key.
int controls_bindKey(Controls& bound, int action, int key) {
    int owner = controls_keyOwner(bound, key, action);
    if (owner == action) return -1;  // its own second key: nothing to change
    if (owner >= 0) return owner;
    bound.keys[action] = key;
    return -1;
}

int controls_bindPadButton(Controls& bound, int action, int button) {
    // Taking a button away skips the owner check, because many actions may have none at once and
    // the first of them would be reported as the owner.
    if (button != noPadButton) {
        int owner = controls_padButtonOwner(bound, button, action);
        if (owner >= 0) return owner;
    }
    bound.padButtons[action] = button;
    return -1;
}

bool controls_held(int action) {
    int key = controls.keys[action];
    int second = fixedSecondKeys[action];
    // A binding comes from the settings unchecked, so it is kept within 1 to 255 before indexing;
    // the second keys are constants and need only the test for none.
    return (key > 0 && key < 256 && keysDown[key]) || (second > 0 && keysDown[second]);
}

// Each entry pairs a button with the action's key, so the list must be handed over again after
// either changes. The classic layout gives four entries: 0 with Space, 4 with Page Up, 5 with Page
// Down and 7 with Escape.
void controls_applyPadButtons(const Controls& bound) {
    PadButtonKey entries[ACTION_COUNT];
    int count = 0;
    for (int action = 0; action < ACTION_COUNT; ++action) {
        int button = bound.padButtons[action], key = bound.keys[action];
        // Actions without a usable button or key are left out, so count can be below ACTION_COUNT
        // but never above it.
        if (button < 0 || button >= padButtonLimit || key <= 0 || key >= 256) continue;
        entries[count++] = PadButtonKey{button, static_cast<EKEY_CODE>(key)};
    }
    input_setPlayPadButtons(entries, count);
}

// Sensitivity 4 turns a quarter turn for 450 pixels of pointer movement.
double controls_degreesPerPixel(int sensitivity) { return 0.05 * sensitivity; }

// The rows follow ControlAction and then FixedControl, so an owner returned by the binding
// functions indexes them directly: FIXED_PAUSE is 11 and finds "Pause". A new action needs its row
// at the same place.
const char* controls_actionName(int owner, bool french) {
    static const char* const names[][2] = {
        {"Walk forward", "Avancer"},
        {"Walk back", "Reculer"},
        {"Step left", "Pas a gauche"},
        {"Step right", "Pas a droite"},
        {"Jump", "Sauter"},
        {"Zoom in", "Zoom avant"},
        {"Zoom out", "Zoom arriere"},
        {"First person view", "Vue a la premiere personne"},
        {"Third person view", "Vue a la troisieme personne"},
        {"Restart the level", "Recommencer le niveau"},
        {"Back to the menu", "Retour au menu"},
        {"Pause", "Pause"},
        {"Quit the game", "Quitter le jeu"},
        {"Music on and off", "Musique"},
        {"Screenshot", "Capture d'ecran"},
    };
    if (owner < 0 || owner >= static_cast<int>(sizeof names / sizeof names[0])) return "";
    return names[owner][french ? 1 : 0];
}

const char* controls_keyName(int key, bool inFrench) {
    // Letters and digits are named by their own character (their key codes are ASCII).
    static const char letters[] =
        "0\0"
        "1\0"
        "2\0"
        "3\0"
        "4\0"
        "5\0"
        "6\0"
        "7\0"
        "8\0"
        "9\0"
        "A\0"
        "B\0"
        "C\0"
        "D\0"
        "E\0"
        "F\0"
        "G\0"
        "H\0"
        "I\0"
        "J\0"
        "K\0"
        "L\0"
        "M\0"
        "N\0"
        "O\0"
        "P\0"
        "Q\0"
        "R\0"
        "S\0"
        "T\0"
        "U\0"
        "V\0"
        "W\0"
        "X\0"
        "Y\0"
        "Z";
    std::ptrdiff_t index = -1;
    if (key >= irr::KEY_KEY_0 && key <= irr::KEY_KEY_9) index = key - irr::KEY_KEY_0;
    // Letters follow the ten digits: C gives index 12.
    if (key >= irr::KEY_KEY_A && key <= irr::KEY_KEY_Z) index = 10 + key - irr::KEY_KEY_A;
    // Each name takes two bytes, the character and its terminator, so C starts at offset 24. The
    // final Z uses the literal's own terminator.
    if (index >= 0) return letters + 2 * index;
    if (key >= irr::KEY_F1 && key <= irr::KEY_F12) {
        static const char* const functionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                   "F7", "F8", "F9", "F10", "F11", "F12"};
        return functionKeys[key - irr::KEY_F1];
    }
    struct Named {
        int key;
        const char* name;
    };
    static const Named named[] = {
        {irr::KEY_SPACE, "Space"},      {irr::KEY_RETURN, "Return"},    {irr::KEY_ESCAPE, "Escape"},
        {irr::KEY_TAB, "Tab"},          {irr::KEY_BACK, "Backspace"},   {irr::KEY_PRIOR, "Page Up"},
        {irr::KEY_NEXT, "Page Down"},   {irr::KEY_HOME, "Home"},        {irr::KEY_END, "End"},
        {irr::KEY_INSERT, "Insert"},    {irr::KEY_DELETE, "Delete"},    {irr::KEY_UP, "Up"},
        {irr::KEY_DOWN, "Down"},        {irr::KEY_LEFT, "Left"},        {irr::KEY_RIGHT, "Right"},
        {irr::KEY_SHIFT, "Shift"},      {irr::KEY_LSHIFT, "Shift"},     {irr::KEY_RSHIFT, "Shift"},
        {irr::KEY_CONTROL, "Ctrl"},     {irr::KEY_LCONTROL, "Ctrl"},    {irr::KEY_RCONTROL, "Ctrl"},
        {irr::KEY_MENU, "Alt"},         {irr::KEY_LMENU, "Alt"},        {irr::KEY_RMENU, "Alt"},
        {irr::KEY_COMMA, ","},          {irr::KEY_PERIOD, "."},         {irr::KEY_MINUS, "-"},
        {irr::KEY_PLUS, "+"},           {irr::KEY_NUMPAD0, "Keypad 0"}, {irr::KEY_NUMPAD1, "Keypad 1"},
        {irr::KEY_NUMPAD2, "Keypad 2"}, {irr::KEY_NUMPAD3, "Keypad 3"}, {irr::KEY_NUMPAD4, "Keypad 4"},
        {irr::KEY_NUMPAD5, "Keypad 5"}, {irr::KEY_NUMPAD6, "Keypad 6"}, {irr::KEY_NUMPAD7, "Keypad 7"},
        {irr::KEY_NUMPAD8, "Keypad 8"}, {irr::KEY_NUMPAD9, "Keypad 9"},
    };
    // French keyboards print these names.
    static const Named french[] = {
        {irr::KEY_SPACE, "Espace"},        {irr::KEY_RETURN, "Entree"},   {irr::KEY_ESCAPE, "Echap"},
        {irr::KEY_BACK, "Retour arriere"}, {irr::KEY_PRIOR, "Page prec"}, {irr::KEY_NEXT, "Page suiv"},
        {irr::KEY_HOME, "Debut"},          {irr::KEY_END, "Fin"},         {irr::KEY_INSERT, "Inser"},
        {irr::KEY_DELETE, "Suppr"},        {irr::KEY_UP, "Haut"},         {irr::KEY_DOWN, "Bas"},
        {irr::KEY_LEFT, "Gauche"},         {irr::KEY_RIGHT, "Droite"},    {irr::KEY_SHIFT, "Maj"},
        {irr::KEY_LSHIFT, "Maj"},          {irr::KEY_RSHIFT, "Maj"},
    };
    // Keys missing from the French table, such as Tab or the keypad, fall through to the general
    // one.
    if (inFrench)
        for (const Named& entry : french)
            if (entry.key == key) return entry.name;
    for (const Named& entry : named)
        if (entry.key == key) return entry.name;
    return "";
}

// The index is the button number, so 6 gives "Back", the same button as pausePadButton. Buttons
// from 11 up to padButtonLimit can be bound but have an empty name.
const char* controls_padButtonName(int button) {
    static const char* const names[] = {"A", "B", "X", "Y", "LB", "RB", "Back", "Start", "Guide", "L3", "R3"};
    if (button < 0 || button >= static_cast<int>(sizeof names / sizeof names[0])) return "";
    return names[button];
}
