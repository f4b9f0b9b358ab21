// The rules of a level on plain data, without an engine or a scene: what
// each touch does to the counters and asks the world to show, and how the
// checks at the end of a step rank against each other.
#include "world/rules.h"
#include "level/level.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the touch table: the consequence and the keys already held go in, and the remaining
// fields are what must come out. The name becomes part of the test's name, so it has to be unique
// and made of letters and digits only, without spaces.
struct TouchCase {
    const char* name;
    int consequenceType;
    int keysCollected;  // of 2 in the level, 3 lives
    int livesAfter;
    int keysAfter;
    // -1 stands for a touch that plays no sound.
    int sound;
    bool balloon, keysMessage, completes;
};

class RulesTouch : public testing::TestWithParam<TouchCase> {};

// Runs once per row. The counters are changed in place while the returned outcome only says what
// to play or show, so both have to be checked.
TEST_P(RulesTouch, ChangesTheCountersAndSaysWhatToShow) {
    const TouchCase& c = GetParam();
    // In order: lives, keys collected, keys in the level, and the lives a restart gives back. Only
    // the second varies between rows.
    LevelCounters counters{3, c.keysCollected, 2, 5};
    TouchOutcome outcome = rules_touch(c.consequenceType, counters);
    EXPECT_TRUE(outcome.knownType);
    EXPECT_EQ(c.livesAfter, counters.lives);
    EXPECT_EQ(c.keysAfter, counters.keysCollected);
    EXPECT_EQ(c.sound, outcome.sound);
    EXPECT_EQ(c.balloon, outcome.showsBalloon);
    EXPECT_EQ(c.keysMessage, outcome.showsKeysMessage);
    EXPECT_EQ(c.completes, outcome.completesLevel);
}

// Both exits compare the keys held with the level's 2. With exactly 2 they complete the level and
// the count returns to 0. Short of that, the plain door only shows the keys message, while the
// guarded exit takes two lives (3 to 1) with the alarm and shows no message.
INSTANTIATE_TEST_SUITE_P(
    Types, RulesTouch,
    testing::Values(TouchCase{"Honey", CONSEQUENCE_EXTRA_LIFE, 0, 4, 0, SOUND_POP, false, false, false},
                    TouchCase{"Shot", CONSEQUENCE_LOSE_LIFE, 0, 2, 0, SOUND_ALARM, false, false, false},
                    TouchCase{"Thorns", CONSEQUENCE_LOSE_TWO_LIVES, 0, 1, 0, SOUND_ALARM, false, false, false},
                    TouchCase{"Key", CONSEQUENCE_MAGIC_KEY, 1, 3, 2, SOUND_POP, false, false, false},
                    TouchCase{"DoorWithoutEveryKey", CONSEQUENCE_EXIT_DOOR, 1, 3, 1, -1, false, true, false},
                    TouchCase{"DoorWithEveryKey", CONSEQUENCE_EXIT_DOOR, 2, 3, 0, -1, false, false, true},
                    // The count must be exact: a key counted twice shuts the exits.
                    TouchCase{"DoorWithAKeyTooMany", CONSEQUENCE_EXIT_DOOR, 3, 3, 3, -1, false, true, false},
                    TouchCase{"Book", CONSEQUENCE_BOOK, 0, 3, 0, SOUND_SWITCH, true, false, false},
                    TouchCase{"GuardedExitWithoutEveryKey", CONSEQUENCE_GUARDED_EXIT, 0, 1, 0, SOUND_ALARM, false,
                              false, false},
                    TouchCase{"GuardedExitWithEveryKey", CONSEQUENCE_GUARDED_EXIT, 2, 3, 0, -1, false, false, true}),
    [](const testing::TestParamInfo<TouchCase>& tested) { return std::string(tested.param.name); });

// An unknown type must leave the counters as they were; 1 key of 2 is held so that either a gain
// or a reset would show.
TEST(Rules, AnUnknownTypeChangesNothingAndIsReported) {
    for (int type : {0, 8, -1}) {
        LevelCounters counters{3, 1, 2, 5};
        EXPECT_FALSE(rules_touch(type, counters).knownType) << type;
        EXPECT_EQ(3, counters.lives);
        EXPECT_EQ(1, counters.keysCollected);
    }
}

// The sign has to fit the side: a negative value crosses when the flag is false, a positive one
// when it is true. With the flag true, -3 crosses nothing however large it is, and zero crosses
// from neither side.
TEST(Rules, TheWaterSurfaceIsCrossedGoingDownOrUpButNotAtZero) {
    EXPECT_TRUE(rules_crossesWaterSurface(false, -0.5f));
    EXPECT_TRUE(rules_crossesWaterSurface(true, 0.5f));
    EXPECT_FALSE(rules_crossesWaterSurface(false, 0.0f));
    EXPECT_FALSE(rules_crossesWaterSurface(true, 0.0f));
    EXPECT_FALSE(rules_crossesWaterSurface(true, -3.0f));
}

// The rows with several inputs set at once fix the ranking. The fall height itself already
// restarts, while half a unit above it does not.
TEST(Rules, AStepEndsByARestartFirstThenUThenTheMenu) {
    struct Case {
        const char* name;
        StepEndInput input;
        int lives;
        StepEnd end;
    } cases[] = {
        {"playing", {0.0f, false, false, false}, 3, STEP_GOES_ON},
        {"fell to the fall height", {fallHeight, false, false, false}, 3, STEP_RESTARTS},
        {"above it", {fallHeight + 0.5f, false, false, false}, 3, STEP_GOES_ON},
        {"no lives left", {0.0f, false, false, false}, 0, STEP_RESTARTS},
        {"F3", {0.0f, true, false, false}, 3, STEP_RESTARTS},
        {"a restart wins over U and Escape", {fallHeight, false, true, true}, 3, STEP_RESTARTS},
        {"U wins over Escape", {0.0f, false, true, true}, 3, STEP_QUITS},
        {"Escape or F2", {0.0f, false, false, true}, 3, STEP_LEAVES_TO_MENU},
    };
    for (const Case& c : cases) {
        // The 5 restart lives differ from the lives in every row, and 2 keys are held, so a
        // restart that failed to refill or clear them would show.
        LevelCounters counters{c.lives, 2, 3, 5};
        EXPECT_EQ(c.end, rules_stepEnd(c.input, counters)) << c.name;
        // The step's end also resets the counters: a restart gives 5 lives and 0 keys, and the
        // other endings must leave both alone.
        bool restarted = c.end == STEP_RESTARTS;
        EXPECT_EQ(restarted ? 5 : c.lives, counters.lives) << c.name;
        EXPECT_EQ(restarted ? 0 : 2, counters.keysCollected) << c.name;
    }
}

// Each row is a run of steps: the pause key held (k) or not (.), the
// window focused (F) or not (.), and whether each step is paused (P) or not.
TEST(Rules, ThePauseKeyTogglesAndLosingTheFocusItHadPauses) {
    // The three strings of a row need the same length, one character per step: the loop below
    // stops at the end of key and reads focus at the same index.
    struct Case {
        const char* name;
        const char* key;
        const char* focus;
        const char* paused;
    } cases[] = {
        {"a press pauses, held on it stays", "..kkk...", "........", "..PPPPPP"},
        {"the next press goes on", ".k..k...", "........", ".PPP...."},
        {"a window that never had the focus plays on", "........", "........", "........"},
        {"losing the focus it had pauses", "........", "FFF.....", "...PPPPP"},
        {"the key goes on while another window has the focus", "....k...", "FF......", "..PP...."},
        {"the focus coming back does not go on by itself", "........", "FF..FFFF", "..PPPPPP"},
        {"a press as the focus goes pauses once", "...k....", "FFF.....", "...PPPPP"},
    };
    for (const Case& c : cases) {
        // One state lives through the whole row, because a press or a loss of focus shows only
        // against the step before. It is made anew for each row, so a pause cannot leak into the
        // next.
        PauseState state{false, false, false, false};
        std::string got;
        for (size_t i = 0; c.key[i]; ++i)
            got += rules_followPause(state, PauseInput{c.key[i] == 'k', c.focus[i] == 'F'}) ? 'P' : '.';
        EXPECT_EQ(std::string(c.paused), got) << c.name;
    }
}

}  // namespace
