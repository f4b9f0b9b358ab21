// The controls as plain records: the two layouts, one key to one action
// (and who refuses a key), the bindings through the settings store, the
// actions held by their keys, and the precise turning's rule.
#include "fixtures.h"

#include "controls/controls.h"
#include "player/player.h"
#include "settings/settings.h"
#include "shell/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace irr;

namespace {

// Checks the control records by working on copies: every fixture holds one classic and one W A S D
// record, and a test changes a copy, so no case sees the bindings of another. Binding, layouts and
// names work on the record passed in, while controls_held looks at the global controls and
// keysDown, which a test must therefore set itself. SetUp clears the keys and keeps the global
// record, and TearDown puts both back, so the tests may run in any order. The settings test goes
// through the store, which must be read once before anything is written to it.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        settings_create(100);
        std::memset(keysDown, 0, sizeof keysDown);
        // Copied before the test body can assign the global, because the layout test also reads
        // this copy as the controls the program starts with.
        kept = controls;
    }
    void TearDown() override {
        std::memset(keysDown, 0, sizeof keysDown);
        controls = kept;
    }
    Controls kept{};
    Controls classic = controls_withLayout(Controls{}, LAYOUT_CLASSIC);
    Controls wasd = controls_withLayout(Controls{}, LAYOUT_WASD);
};

TEST_F(ControlsTest, TheLayoutsPutTheWalkUnderTheirLettersAndKeepTheRest) {
    // Both arrays are indexed by the action's own number, so their order must follow the enum from
    // ACTION_FORWARD on. D stands third here and fourth in the other layout.
    const int classicWalk[] = {KEY_KEY_R, KEY_KEY_F, KEY_KEY_D, KEY_KEY_G};
    const int wasdWalk[] = {KEY_KEY_W, KEY_KEY_S, KEY_KEY_A, KEY_KEY_D};  // D walks right
    for (int action = ACTION_FORWARD; action <= ACTION_STRAFE_RIGHT; ++action) {
        EXPECT_EQ(classicWalk[action], classic.keys[action]) << action;
        EXPECT_EQ(wasdWalk[action], wasd.keys[action]) << action;
    }
    // Starts right after the walking actions. Pad buttons are compared here too, since a layout
    // changes keys and turning but not these.
    for (int action = ACTION_JUMP; action < ACTION_COUNT; ++action) {
        EXPECT_EQ(classic.keys[action], wasd.keys[action]) << action;
        EXPECT_EQ(classic.padButtons[action], wasd.padButtons[action]) << action;
    }
    EXPECT_EQ(TURNING_STEADY, classic.turning);
    EXPECT_EQ(TURNING_PRECISE, wasd.turning);
    EXPECT_EQ(LAYOUT_CLASSIC, controls_layoutOf(classic));
    EXPECT_EQ(LAYOUT_WASD, controls_layoutOf(wasd));

    // The player's own sensitivity and inverted look survive a change of layout.
    Controls own = wasd;
    own.sensitivity = 9;
    own.invertLook = true;
    Controls back = controls_withLayout(own, LAYOUT_CLASSIC);
    EXPECT_EQ(9, back.sensitivity);
    EXPECT_TRUE(back.invertLook);
    // Asserted, because the next check means something only if the key really moved.
    ASSERT_EQ(-1, controls_bindKey(own, ACTION_JUMP, KEY_KEY_J));
    EXPECT_EQ(-1, controls_layoutOf(own)) << "a moved key makes the layout the player's own";

    // Until a level load reads the settings, the player plays the classic way.
    EXPECT_EQ(LAYOUT_CLASSIC, controls_layoutOf(kept));
    EXPECT_EQ(TURNING_STEADY, kept.turning);
}

TEST_F(ControlsTest, AKeyServesOneActionAndARefusalNamesTheOneThatHasIt) {
    struct Case {
        const char* what;
        bool wasdLayout;
        int action;
        int key;
        int refusedBy;  // -1: bound
    } cases[] = {
        {"a free letter", false, ACTION_JUMP, KEY_KEY_J, -1},
        {"W is free in the classic layout", false, ACTION_FORWARD, KEY_KEY_W, -1},
        {"R walks in the classic layout", false, ACTION_JUMP, KEY_KEY_R, ACTION_FORWARD},
        {"D steps left in the classic layout", false, ACTION_MENU, KEY_KEY_D, ACTION_STRAFE_LEFT},
        {"D steps right with W A S D", true, ACTION_JUMP, KEY_KEY_D, ACTION_STRAFE_RIGHT},
        {"R is free with W A S D", true, ACTION_JUMP, KEY_KEY_R, -1},
        {"the arrows walk in every layout", true, ACTION_JUMP, KEY_LEFT, ACTION_STRAFE_LEFT},
        {"an action's own arrow changes nothing", false, ACTION_FORWARD, KEY_UP, -1},
        {"an action's own key again", false, ACTION_FORWARD, KEY_KEY_R, -1},
        {"Shift jumps", false, ACTION_FORWARD, KEY_LSHIFT, ACTION_JUMP},
        {"Home is the first person view", false, ACTION_ZOOM_IN, KEY_HOME, ACTION_FIRST_PERSON},
        {"F2 goes to the menu", false, ACTION_RESTART, KEY_F2, ACTION_MENU},
        {"P pauses", false, ACTION_JUMP, KEY_KEY_P, FIXED_PAUSE},
        {"U quits", false, ACTION_JUMP, KEY_KEY_U, FIXED_QUIT},
        {"M turns the music off", false, ACTION_JUMP, KEY_KEY_M, FIXED_MUSIC},
        {"F12 takes a screenshot", false, ACTION_JUMP, KEY_F12, FIXED_SCREENSHOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row: the first row gives J to the jump, and a shared record would
        // carry that into the rows after it.
        Controls bound = c.wasdLayout ? wasd : classic;
        Controls before = bound;
        EXPECT_EQ(c.refusedBy, controls_bindKey(bound, c.action, c.key));
        // The old key stays on a refusal, and also for the up arrow, which is accepted for walking
        // forward but not stored: the classic record still holds R afterwards. Binding W instead
        // gives -1 and stores W.
        int expectedKey = c.refusedBy >= 0 || c.key == KEY_UP ? before.keys[c.action] : c.key;
        EXPECT_EQ(expectedKey, bound.keys[c.action]);
        // Binding never swaps or clears: whether accepted or refused, it leaves the keys of the
        // other actions as they were.
        for (int other = 0; other < ACTION_COUNT; ++other) {
            if (other == c.action) continue;
            EXPECT_EQ(before.keys[other], bound.keys[other]) << "action " << other;
        }
    }
    // The last argument picks French, as "Echap" shows. The fixed codes have names as well, so
    // what a refused binding returns can be passed straight on to be shown.
    EXPECT_STREQ("Walk forward", controls_actionName(ACTION_FORWARD, false));
    EXPECT_STREQ("Pause", controls_actionName(FIXED_PAUSE, true));
    EXPECT_STREQ("Page Up", controls_keyName(KEY_PRIOR, false));
    EXPECT_STREQ("Echap", controls_keyName(KEY_ESCAPE, true));
    EXPECT_STREQ("W", controls_keyName(KEY_KEY_W, true));
}

TEST_F(ControlsTest, APadButtonServesOneActionAndBackAlwaysPauses) {
    struct Case {
        int action;
        int button;
        int refusedBy;
    } cases[] = {
        {ACTION_FIRST_PERSON, 2, -1},   {ACTION_ZOOM_IN, 0, ACTION_JUMP}, {ACTION_RESTART, pausePadButton, FIXED_PAUSE},
        {ACTION_MENU, 7, -1},  // its own button
        {ACTION_JUMP, noPadButton, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " button " << c.button);
        Controls bound = classic;
        EXPECT_EQ(c.refusedBy, controls_bindPadButton(bound, c.action, c.button));
        // An accepted button is stored as given, noPadButton included, which leaves the action
        // without a button. A refused one leaves the old button, as when button 0 is asked for
        // zooming in but belongs to the jump.
        EXPECT_EQ(c.refusedBy >= 0 ? classic.padButtons[c.action] : c.button, bound.padButtons[c.action]);
    }
}

TEST_F(ControlsTest, TheBindingsGoThroughTheSettingsStoreAndOldFilesPlayClassic) {
    // Must come before controls_toSettings below, which fills the store.
    Controls old = controls_fromSettings();  // an empty store reads as a file from before the controls
    EXPECT_EQ(LAYOUT_CLASSIC, controls_layoutOf(old));
    EXPECT_EQ(TURNING_STEADY, old.turning);

    Controls chosen = wasd;
    // J is in neither layout, so a reader that fell back to a layout's defaults would fail the
    // comparison below.
    ASSERT_EQ(-1, controls_bindKey(chosen, ACTION_JUMP, KEY_KEY_J));
    ASSERT_EQ(-1, controls_bindPadButton(chosen, ACTION_RESTART, 3));
    chosen.sensitivity = 7;
    chosen.invertLook = true;
    controls_toSettings(chosen);
    Controls read = controls_fromSettings();
    // The arrays are compared one by one rather than the whole record, whose padding bytes need
    // not match.
    EXPECT_EQ(0, std::memcmp(chosen.keys, read.keys, sizeof read.keys));
    EXPECT_EQ(0, std::memcmp(chosen.padButtons, read.padButtons, sizeof read.padButtons));
    EXPECT_EQ(TURNING_PRECISE, read.turning);
    EXPECT_EQ(7, read.sensitivity);
    EXPECT_TRUE(read.invertLook);
    // Pins the names and plain numbers used in the store: under another name, bindings already
    // saved would no longer be found.
    EXPECT_EQ(KEY_KEY_J, settings_getIntValue("keyJump"));
    EXPECT_EQ(3, settings_getIntValue("padRestart"));

    // A sensitivity typed by hand beyond the steps plays at the nearest one.
    settings_setIntValue("mouseSensitivity", 50);
    // The limit is applied on reading, as the store was just given 50 directly.
    EXPECT_EQ(mostSensitivity, controls_fromSettings().sensitivity);
}

TEST_F(ControlsTest, AnActionIsHeldByItsKeyOrItsFixedSecondKey) {
    struct Case {
        bool wasdLayout;
        int key;
        int action;
    } cases[] = {
        {false, KEY_KEY_D, ACTION_STRAFE_LEFT},
        {true, KEY_KEY_D, ACTION_STRAFE_RIGHT},
        {true, KEY_KEY_A, ACTION_STRAFE_LEFT},
        {true, KEY_LEFT, ACTION_STRAFE_LEFT},
        {false, KEY_UP, ACTION_FORWARD},
        {true, KEY_UP, ACTION_FORWARD},
        {true, KEY_F2, ACTION_MENU},
        {true, KEY_ESCAPE, ACTION_MENU},
        {true, KEY_KEY_R, -1},
        {false, KEY_KEY_W, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wasdLayout ? "W A S D, key " : "classic, key ") << c.key);
        // controls_held takes only an action, so the layout has to be put in the global record.
        controls = c.wasdLayout ? wasd : classic;
        keysDown[c.key] = true;
        // Goes through all actions to show that the key holds no second one. With -1 no action
        // matches, so each must be reported as not held.
        for (int action = 0; action < ACTION_COUNT; ++action)
            EXPECT_EQ(action == c.action, controls_held(action)) << "action " << action;
        // Released before the next row: D left down would still hold the step right when the third
        // row presses A.
        keysDown[c.key] = false;
    }
}

TEST_F(ControlsTest, PreciseTurningIsProportionalWithoutADeadBand) {
    const double radiansPerDegree = std::acos(-1.0) / 180.0;
    struct Case {
        int dx, dy, sensitivity;
        bool inverted;
        // Each pixel turns 0.05 degrees per step of sensitivity: 1 x 4 x 0.05 = 0.2, and 450 x 4 x
        // 0.05 = 90. Inverting flips the pitch alone, so -5, -10 at 4 gives a yaw of -1 and a
        // pitch of +2 instead of -2.
        double yaw, pitchDegrees;
    } cases[] = {
        {0, 0, 4, false, 0, 0},     {1, 0, 4, false, 0.2, 0},  // one pixel already turns
        {-1, 0, 4, false, -0.2, 0}, {3, 0, 4, false, 0.6, 0},  // where the steady turning's dead band does nothing
        {450, 0, 4, false, 90, 0},  {10, 0, 1, false, 0.5, 0},
        {10, 0, 10, false, 5, 0},   {0, 10, 4, false, 0, 2},  // the pointer down looks down
        {0, 10, 4, true, 0, -2},                              // unless the look is inverted
        {-5, -10, 4, true, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " at " << c.sensitivity
                                        << (c.inverted ? " inverted" : ""));
        LookChange change = player_preciseLook(c.dx, c.dy, c.sensitivity, c.inverted);
        EXPECT_NEAR(c.yaw, change.yawDegrees, 1e-9);
        // Yaw comes back in degrees but pitch in radians, so the table's 2 degrees are compared as
        // about 0.0349.
        EXPECT_NEAR(c.pitchDegrees * radiansPerDegree, change.pitchRadians, 1e-9);
    }
}

}  // namespace
