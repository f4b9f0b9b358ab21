// The controls screen, opened from the options: the key layout, a key and a
// gamepad button for each action (click its line, then press a key or a
// button), the mouse turning. Its changes go to the settings store at once, and the
// options' Validate writes them or their Cancel throws them away.
#include "menu/menu.h"

#include "controls/controls.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/input.h"

#include <string>

using namespace irr;

// The screen's lines, from the top.
static const int backLine = 0;
static const int messageLine = 1;  // what the last key press did, blank otherwise
static const int layoutLine = 2;
static const int firstKeyLine = 3;  // one line per action: its key, and its pad button from the jump on
static const int turningLine = firstKeyLine + ACTION_COUNT + 1;
static const int sensitivityLine = turningLine + 1;
static const int invertLine = sensitivityLine + 1;

// One visit of the screen: the line waiting for a key or a button (-1 for
// none), what the input held at the last frame (a press is what was not
// held then), and the message under the back line.
static int awaitedLine = -1;
static bool keysSeen[256];
static unsigned padButtonsSeen = 0;
static std::string message;

static bool isKeyLine(int line) { return line >= firstKeyLine && line < firstKeyLine + ACTION_COUNT; }
static int actionOfLine(int line) { return line - firstKeyLine; }
// The left stick walks: the walking actions take no button.
static bool takesPadButton(int action) { return action >= ACTION_JUMP; }

static std::string pick(const char* french, const char* english) { return menuFrench ? french : english; }

static std::string keyText(int key) {
    std::string name = controls_keyName(key, menuFrench);
    if (name.empty()) name = pick("touche ", "key ") + std::to_string(key);
    return name;
}

static std::string padButtonText(int button) {
    if (button == noPadButton) return pick("aucun", "none");
    std::string name = controls_padButtonName(button);
    return name.empty() ? pick("bouton ", "button ") + std::to_string(button) : name;
}

void menu_openControls() {
    menuScreen = MENU_CONTROLS;
    menuScroll = 0;
    awaitedLine = -1;
    message.clear();
}

bool menu_controlsAwaitInput() { return menuScreen == MENU_CONTROLS && awaitedLine >= 0; }

static void startWaiting(int line) {
    awaitedLine = line;
    message.clear();
    // Whatever is held now (the key that opened the screen, the pad's A that
    // clicked) is not the answer.
    for (int key = 0; key < 256; ++key) keysSeen[key] = keysDown[key];
    padButtonsSeen = padButtonsDown;
}

static void refuse(const std::string& what, int owner) {
    message = what + pick(" sert deja a : ", " is already used for: ") + controls_actionName(owner, menuFrench);
}

void menu_activateControlsItem(int line) {
    Controls chosen = controls_fromSettings();
    if (line == backLine) {
        awaitedLine = -1;
        menuScreen = MENU_OPTIONS;
        menuScroll = 0;
        return;
    }
    if (line == layoutLine) {
        int layout = settings_get(SETTING_CONTROL_LAYOUT) == LAYOUT_CLASSIC ? LAYOUT_WASD : LAYOUT_CLASSIC;
        // A layout whose keys were moved comes back whole before the next one.
        if (controls_layoutOf(chosen) < 0) layout = settings_get(SETTING_CONTROL_LAYOUT);
        controls_toSettings(controls_withLayout(chosen, layout));
        settings_set(SETTING_CONTROL_LAYOUT, layout);
        message.clear();
    } else if (isKeyLine(line)) {
        startWaiting(line);
    } else if (line == turningLine) {
        chosen.turning = chosen.turning == TURNING_PRECISE ? TURNING_STEADY : TURNING_PRECISE;
        controls_toSettings(chosen);
    } else if (line == sensitivityLine) {
        chosen.sensitivity = chosen.sensitivity >= mostSensitivity ? leastSensitivity : chosen.sensitivity + 1;
        controls_toSettings(chosen);
    } else if (line == invertLine) {
        chosen.invertLook = !chosen.invertLook;
        controls_toSettings(chosen);
    }
}

bool menu_controlsLineDoesSomething(int line) {
    return line == backLine || line == layoutLine || isKeyLine(line) || line == turningLine ||
           line == sensitivityLine || line == invertLine;
}

// A key or button pressed since the last frame, or -1.
static int newlyPressedKey() {
    int pressed = -1;
    for (int key = 1; key < 256; ++key) {
        if (keysDown[key] && !keysSeen[key] && pressed < 0) pressed = key;
        keysSeen[key] = keysDown[key];
    }
    return pressed;
}

static int newlyPressedPadButton() {
    unsigned fresh = padButtonsDown & ~padButtonsSeen;
    padButtonsSeen = padButtonsDown;
    for (int button = 0; button < padButtonLimit; ++button)
        if (fresh & (1u << button)) return button;
    return -1;
}

void menu_followControlsInput() {
    if (!menu_controlsAwaitInput()) return;
    int key = newlyPressedKey();
    int button = newlyPressedPadButton();
    int action = actionOfLine(awaitedLine);
    Controls chosen = controls_fromSettings();
    int owner = -1;
    if (takesPadButton(action) && button >= 0) {
        // Before Escape: the pad's Start holds Escape in the menu and is a button like any other here.
        owner = controls_bindPadButton(chosen, action, button);
        if (owner >= 0) refuse(pick("Le bouton ", "Button ") + padButtonText(button), owner);
    } else if (key == KEY_ESCAPE) {
        awaitedLine = -1;
        message.clear();
        return;
    } else if (takesPadButton(action) && key == KEY_BACK) {
        // Backspace takes the button away; the key stays.
        controls_bindPadButton(chosen, action, noPadButton);
    } else if (key > 0 && button < 0) {
        // A key the pad holds for the menu (its B holds B and C) is not a key pressed.
        owner = controls_bindKey(chosen, action, key);
        if (owner >= 0) refuse(keyText(key), owner);
    } else {
        return;
    }
    if (owner >= 0) return;  // refused: the line waits for another one
    controls_toSettings(chosen);
    awaitedLine = -1;
    message.clear();
    // The pad's A that answered must not click the line under the pointer too.
    menuClickArmed = false;
}

int menu_controlsLastLine() { return invertLine; }

static std::string layoutText(const Controls& shown) {
    int chosen = settings_get(SETTING_CONTROL_LAYOUT);
    std::string text = pick("Disposition : ", "Layout : ");
    text += chosen == LAYOUT_WASD ? pick("W A S D (rotation precise)", "W A S D (precise turning)")
                                  : pick("classique (R F D G)", "classic (R F D G)");
    if (controls_layoutOf(shown) < 0) text += pick(", modifiee", ", changed");
    return text;
}

static std::string lineText(int line, const Controls& shown) {
    bool awaited = line == awaitedLine;
    if (line == backLine) return pick("Retour aux options", "Back to the options");
    if (line == messageLine) return message;
    if (line == layoutLine) return layoutText(shown);
    if (isKeyLine(line)) {
        int action = actionOfLine(line);
        std::string text = std::string(controls_actionName(action, menuFrench)) + " : ";
        if (awaited && takesPadButton(action))
            return text + pick("touche ou bouton ? (Echap annule)", "press a key or a pad button (Escape cancels)");
        if (awaited) return text + pick("touche ? (Echap annule)", "press a key (Escape cancels)");
        text += keyText(shown.keys[action]);
        int button = shown.padButtons[action];
        if (takesPadButton(action) && button != noPadButton)
            text += pick(", manette ", ", pad ") + padButtonText(button);
        return text;
    }
    if (line == turningLine)
        return shown.turning == TURNING_PRECISE
                   ? pick("Souris : rotation precise (suit la souris)", "Mouse : precise turning (follows the mouse)")
                   : pick("Souris : rotation reguliere", "Mouse : steady turning");
    if (line == sensitivityLine)
        return pick("Sensibilite (rotation precise) : ", "Sensitivity (precise turning) : ") +
               std::to_string(shown.sensitivity);
    if (line == invertLine)
        return shown.invertLook ? pick("Vue inversee : oui", "Inverted look : yes")
                                : pick("Vue inversee : non", "Inverted look : no");
    return "";
}

std::string menu_controlsLineText(int line) { return lineText(line, controls_fromSettings()); }
