// The rules of a level on plain data: what a new touch of an artifact does
// to the level's counters, when the player crosses the water's surface, and
// how a play step ends. The play step (world_play) gathers what they need
// from the scene and the input, and turns what they decide into sounds,
// balloons, messages and the level's end.
#pragma once

// A level's counters as the rules change them.
struct LevelCounters {
    int lives;            // lives left (currentLives)
    int keysCollected;    // magic keys taken so far (magicKeysCollected)
    int keysInLevel;      // keys that open the exits (magicKeysInLevel)
    int levelStartLives;  // lives given back when the level restarts
};

// What a new touch did, for the world to show.
struct TouchOutcome {
    bool knownType;         // false: a consequence type the game does not know, which ends it
    int sound;              // a SoundNumber to play, -1 for none
    bool showsBalloon;      // the level's book balloon at the player (after its sound)
    bool showsKeysMessage;  // the missing-keys message at the player
    bool completesLevel;    // an exit with every key: the level is won and the step ends
};
// Applies the consequence of a new touch of an artifact of that type.
TouchOutcome rules_touch(int consequenceType, LevelCounters& counters);

// Whether the player at that height has just gone through the water's
// surface (the plane y = 0), in either direction; exactly 0 crosses nothing.
bool rules_crossesWaterSurface(bool wasUnderWater, float playerY);

// How a play step ends.
enum StepEnd {
    STEP_GOES_ON,        // the level goes on
    STEP_RESTARTS,       // the level starts again with the lives it started with
    STEP_QUITS,          // the program ends at once (U)
    STEP_LEAVES_TO_MENU  // back to the menu (Escape or F2)
};
// What the player and the keys held say at the end of a step, in the
// order the checks are made: a fall to -500 or below, no lives left or F3
// restart the level (lives and keys back to the level's start); otherwise
// U quits, and Escape or F2 go back to the menu.
struct StepEndInput {
    float playerY;     // the player's height
    bool restartHeld;  // F3
    bool quitHeld;     // U
    bool menuHeld;     // Escape or F2
};
StepEnd rules_stepEnd(const StepEndInput& input, LevelCounters& counters);

const float fallHeight = -500.0f;  // a player at or below it has fallen out of the level

// Why a level restarts, for the game to say so; the causes in the order
// rules_stepEnd checks them, with the lives before it gave them back.
enum RestartCause {
    RESTART_FELL,          // fell to the fall height
    RESTART_OUT_OF_LIVES,  // no lives left
    RESTART_ASKED          // F3
};
RestartCause rules_restartCause(const StepEndInput& input, int livesBefore);

// The pause: the pause key (P, the gamepad's Back) toggles it when it goes
// down, and the window losing the keyboard focus pauses. A window that
// never had the focus (a bare X server gives it to nobody) plays on.
struct PauseState {
    bool paused;      // the level stands still
    bool keyWasHeld;  // the pause key at the last step
    bool hadFocus;    // the window has had the focus at some step
    bool wasFocused;  // the window had the focus at the last step
};
struct PauseInput {
    bool keyHeld;  // P or the gamepad's Back
    bool focused;  // the window has the keyboard focus
};
// Follows one step's input; returns whether the step is paused.
bool rules_followPause(PauseState& state, const PauseInput& input);
