// The rules of a level on plain data (see rules.h).
#include "world/rules.h"

#include "level/level.h"
#include "sound/sound.h"

// Decides a level's events from plain values: counters and pause state are changed in place
// through references, and the rest comes back as a result for the caller to act on. A touch may
// push the lives below zero, since only rules_stepEnd turns 0 or less into a restart. The water
// and pause rules compare this step with the one before, so their state must be carried between
// calls.
TouchOutcome rules_touch(int consequenceType, LevelCounters& counters) {
    TouchOutcome outcome{true, -1, false, false, false};
    bool allKeys = counters.keysCollected == counters.keysInLevel;
    switch (consequenceType) {
        case CONSEQUENCE_EXTRA_LIFE:
            ++counters.lives;
            outcome.sound = SOUND_POP;
            break;
        case CONSEQUENCE_LOSE_LIFE:
            --counters.lives;
            outcome.sound = SOUND_ALARM;
            break;
        case CONSEQUENCE_LOSE_TWO_LIVES:
            counters.lives -= 2;
            outcome.sound = SOUND_ALARM;
            break;
        case CONSEQUENCE_MAGIC_KEY:
            ++counters.keysCollected;
            outcome.sound = SOUND_POP;
            break;
        case CONSEQUENCE_EXIT_DOOR:
            if (allKeys) {
                outcome.completesLevel = true;
                counters.keysCollected = 0;
            } else {
                outcome.showsKeysMessage = true;
            }
            break;
        case CONSEQUENCE_BOOK:
            outcome.sound = SOUND_SWITCH;
            outcome.showsBalloon = true;
            break;
        case CONSEQUENCE_GUARDED_EXIT:
            if (allKeys) {
                outcome.completesLevel = true;
                counters.keysCollected = 0;
            } else {
                // With 1 life left this gives -1, which the test in rules_stepEnd still catches.
                counters.lives -= 2;
                outcome.sound = SOUND_ALARM;
            }
            break;
        default:
            outcome.knownType = false;
    }
    return outcome;
}

bool rules_crossesWaterSurface(bool wasUnderWater, float playerY) {
    // The caller must update its flag after a crossing: at -0.1 with wasUnderWater still false,
    // the next call answers true again.
    return (!wasUnderWater && playerY < 0) || (wasUnderWater && playerY > 0);
}

StepEnd rules_stepEnd(const StepEndInput& input, LevelCounters& counters) {
    if (input.playerY <= fallHeight || counters.lives <= 0 || input.restartHeld) {
        // This overwrites the lives, so the value for rules_restartCause has to be saved before
        // the call.
        counters.lives = counters.levelStartLives;
        counters.keysCollected = 0;
        return STEP_RESTARTS;
    }
    if (input.quitHeld) return STEP_QUITS;
    if (input.menuHeld) return STEP_LEAVES_TO_MENU;
    return STEP_GOES_ON;
}

RestartCause rules_restartCause(const StepEndInput& input, int livesBefore) {
    if (input.playerY <= fallHeight) return RESTART_FELL;
    if (livesBefore <= 0) return RESTART_OUT_OF_LIVES;
    return RESTART_ASKED;
}

bool rules_followPause(PauseState& state, const PauseInput& input) {
    // A resuming key press in the very step the focus goes still ends paused, because the focus
    // test comes second.
    if (input.keyHeld && !state.keyWasHeld) state.paused = !state.paused;
    // Only the moment the focus goes pauses: a player who resumes with the
    // key while another window has the focus plays on.
    if (state.hadFocus && state.wasFocused && !input.focused) state.paused = true;
    // Stored after both tests, which need the previous step's values to see a change.
    state.keyWasHeld = input.keyHeld;
    state.wasFocused = input.focused;
    state.hadFocus = state.hadFocus || input.focused;
    return state.paused;
}
