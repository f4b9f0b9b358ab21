// The main menu's input: hit-testing and scrolling, the click latch, the
// keys, the options cycles, cancel and validate, and the level hand-over
// with its fatal checks.
#include "menu_fixture.h"

#include "controls/controls.h"

#include <set>

namespace {

// --- Hit-testing ---

struct HitCase {
    int scroll;
    int x, y;
    int level;  // level chosen; 0: the back line; -1: nothing happens
    const char* why;
};

TEST_F(MenuTest, ClickOnTheLevelListActivatesTheLineUnderThePointer) {
    // 25 levels, each with its own number of lives, so the lives show the line.
    std::vector<int> lives;
    // Level n sits at index n - 1 and gets 10 + n - 1 lives, so level 25 has 34 and an index that
    // is off by one shows up in lifesRegistered.
    for (int k = 0; k < 25; ++k) lives.push_back(10 + k);
    useSaves(lives);

    // Edges are probed in pairs, one pixel to each side: x = 30 and 31, x = 799 and 800, y = 49
    // and 50. The bottom edge rises 20 pixels for each scrolled line: 540 unscrolled, 500 at -2,
    // 60 at -24.
    const HitCase cases[] = {
        {0, 31, 11, 0, "just inside the panel's top-left corner is the back line"},
        {0, 30, 11, -1, "the panel's left edge plus 10 is outside"},
        {0, 100, 10, -1, "the first line's top edge is outside"},
        {0, 100, 49, -1, "line 1 is blank"},
        {0, 100, 50, 1, "line 2 is level 1"},
        {0, 799, 69, 1, "last column and last row of level 1"},
        {0, 800, 69, -1, "the panel's right edge is outside"},
        {0, 100, 70, 2, "line 3 is level 2"},
        {0, 100, 539, 25, "last row of the last level"},
        {0, 100, 540, -1, "below the last level"},
        {-2, 100, 0, 1, "above the scrolled line 0 the division truncates toward zero"},
        {-2, 100, 9, 1, "still truncated toward zero"},
        {-2, 100, 10, 1, "the first visible line is level 1"},
        {-2, 100, 30, 2, "the second visible line is level 2"},
        {-2, 100, 499, 25, "last row of the last level, scrolled"},
        {-2, 100, 500, -1, "below the last level, scrolled"},
        {-24, 100, 11, 23, "fully scrolled, the first visible line is level 23"},
        {-24, 100, 59, 25, "fully scrolled, the last level"},
        {-24, 100, 60, -1, "fully scrolled, below the last level"},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The menu's state is global and outlives a case, so whatever a click may have changed is
        // put back before the next one.
        menuScreen = 1;
        menuScroll = c.scroll;
        // Panel and line count are written by hand instead of through menu_draw, so the pixels in
        // the table do not depend on image sizes. The count is one less than the number of levels:
        // 24 for 25.
        menuPanel = core::rect<s32>(20, 0, 800, 600);
        menuLineCount = 24;
        // No release is simulated between cases, so after a case that chose a line the latch would
        // still be spent and the next click ignored.
        menuClickArmed = true;
        menuNextState = 0;
        levelRegistered = lifesRegistered = -1;
        pointer(c.x, c.y, true);

        // The result turns false once a next state is set, which here happens when a level is
        // chosen; going back to the title keeps the menu running.
        bool goesOn = menu_update();

        if (c.level > 0) {
            EXPECT_FALSE(goesOn);
            EXPECT_EQ(menuNextState, GAMESTATE_PLAY);
            EXPECT_EQ(levelRegistered, c.level);
            EXPECT_EQ(lifesRegistered, 10 + c.level - 1);
        } else {
            EXPECT_TRUE(goesOn);
            EXPECT_EQ(menuNextState, 0);
            EXPECT_EQ(levelRegistered, -1);
            EXPECT_EQ(menuScreen, c.level == 0 ? 0 : 1);
        }
    }
}

struct TitleClickCase {
    int x, y;
    // 0 is the title, 1 the level list, 2 the options.
    int screen;     // screen afterwards
    int nextState;  // state handed to the loop afterwards
    const char* why;
};

// Lines are 20 pixels high and start 10 below the panel's top, at 512: y = 515 gives 3 / 20 = 0,
// Play; 535 gives 23 / 20 = 1; 555 gives 43 / 20 = 2; 575 gives 63 / 20 = 3, which has no line.
// Across, the area runs from 282 to 272 + 512 = 784, both excluded, while the panel image already
// ends at 272 + 256 = 528.
TEST_F(MenuLayoutTest, TitleScreenLinesAnswerInsideTheTitleSizedArea) {
    // At 800 x 600 the panel is (272, 502) to (272 + title width, 502 + title height).
    const TitleClickCase cases[] = {
        {300, 515, 1, 0, "Play"},
        {783, 515, 1, 0, "the area reaches the title's width, past the panel image"},
        {784, 515, 0, 0, "right edge"},
        {282, 515, 0, 0, "left of the area"},
        {300, 535, 2, 0, "Options"},
        {300, 555, 0, GAMESTATE_QUIT, "Quit"},
        {300, 575, 0, 0, "below Quit: inside the area but no line"},
    };
    for (const TitleClickCase& c : cases) {
        SCOPED_TRACE(c.why);
        menuScreen = 0;
        menuNextState = 0;
        menuClickArmed = true;
        // Drawing records the panel that menu_update tests the pointer against. It has to follow
        // the reset of menuScreen, because the case before may have left another screen open.
        menu_draw();
        pointer(c.x, c.y, true);
        EXPECT_EQ(menu_update(), c.nextState == 0);
        EXPECT_EQ(menuScreen, c.screen);
        EXPECT_EQ(menuNextState, c.nextState);
    }
}

// --- The click latch ---

TEST_F(MenuLayoutTest, AHeldButtonCarriesOutOneLineUntilItIsReleased) {
    // The list that Play opens is drawn from menuSaves, which the reset in SetUp left null.
    useSaves({3, 5});
    menu_draw();
    pointer(300, 515, true);  // Play
    menu_update();
    ASSERT_EQ(menuScreen, 1);
    EXPECT_FALSE(menuClickArmed);

    menu_draw();             // the level list is now on screen
    // On the level list y = 55 gives 45 / 20 = 2, the line of level 1, so the position is a valid
    // choice and the latch alone holds it back.
    pointer(100, 55, true);  // slide onto level 1 without letting go
    menu_update();
    EXPECT_EQ(levelRegistered, -1) << "the same press must not choose a level";
    EXPECT_EQ(menuNextState, 0);

    // The release counts when a menu_update sees the button up; without that frame the next press
    // would look like the old one still held.
    pointer(100, 55, false);
    menu_update();
    EXPECT_TRUE(menuClickArmed);
    pointer(100, 55, true);
    EXPECT_FALSE(menu_update());
    EXPECT_EQ(levelRegistered, 1);
    EXPECT_EQ(lifesRegistered, 3);
}

TEST_F(MenuTest, AClickOnABlankLineLeavesTheLatchArmed) {
    showLevelList({3, 5});
    pointer(100, 35, true);  // line 1, blank
    menu_update();
    EXPECT_TRUE(menuClickArmed);
    EXPECT_EQ(menuNextState, 0);
    pointer(100, 75, true);  // slide onto line 3 with the button still held
    menu_update();
    EXPECT_EQ(levelRegistered, 2);
    EXPECT_EQ(lifesRegistered, 5);

    // The options screen's blank line changes no setting either.
    resetMenuAndInput();
    menuScreen = 2;
    menu_draw();
    // A copy of all nine option values, so that a change to any one of them by the click below is
    // noticed.
    std::map<std::string, int> before = optionValues();
    pointer(100, 55, true);  // line 2, blank
    menu_update();
    EXPECT_TRUE(menuClickArmed);
    EXPECT_EQ(optionValues(), before);
    EXPECT_FALSE(fileExists("config.xml"));
}

// --- Options ---

struct CycleCase {
    // The number menu_activateItem takes: 3 to 10 are settings, while 0 cancels, 1 validates and 2
    // is blank.
    int line;
    // The window size needs two entries, since width and height change together; the other lines
    // have one.
    std::vector<std::pair<std::string, int>> before;
    std::vector<std::pair<std::string, int>> after;
};

// The window sizes form a ring of eight, from 400 x 300 up to 1600 x 1200 and round again. Off the
// ring, 999 x 600 moves on as 800 x 600 does, and 1280 x 720 stays as it is. For the other
// settings a value outside the cycle lands on a fixed member: driverType 5 goes to 2,
// meshPlayerMode 5 to 0.
TEST_F(MenuTest, EachOptionsLineCyclesItsSettingAndNothingElse) {
    const CycleCase cases[] = {
        {3, {{"windowSizeX", 400}, {"windowSizeY", 300}}, {{"windowSizeX", 640}, {"windowSizeY", 480}}},
        {3, {{"windowSizeX", 640}, {"windowSizeY", 480}}, {{"windowSizeX", 800}, {"windowSizeY", 600}}},
        {3, {{"windowSizeX", 800}, {"windowSizeY", 600}}, {{"windowSizeX", 1024}, {"windowSizeY", 768}}},
        {3, {{"windowSizeX", 1024}, {"windowSizeY", 768}}, {{"windowSizeX", 1280}, {"windowSizeY", 960}}},
        {3, {{"windowSizeX", 1280}, {"windowSizeY", 960}}, {{"windowSizeX", 1440}, {"windowSizeY", 900}}},
        {3, {{"windowSizeX", 1440}, {"windowSizeY", 900}}, {{"windowSizeX", 1280}, {"windowSizeY", 1024}}},
        {3, {{"windowSizeX", 1280}, {"windowSizeY", 1024}}, {{"windowSizeX", 1600}, {"windowSizeY", 1200}}},
        {3, {{"windowSizeX", 1600}, {"windowSizeY", 1200}}, {{"windowSizeX", 400}, {"windowSizeY", 300}}},
        {3, {{"windowSizeX", 999}, {"windowSizeY", 600}}, {{"windowSizeX", 1024}, {"windowSizeY", 768}}},
        {3, {{"windowSizeX", 1280}, {"windowSizeY", 720}}, {{"windowSizeX", 1280}, {"windowSizeY", 720}}},
        {4, {{"isFullscreen", 0}}, {{"isFullscreen", 1}}},
        {4, {{"isFullscreen", 1}}, {{"isFullscreen", 0}}},
        {4, {{"isFullscreen", 7}}, {{"isFullscreen", 0}}},
        {5, {{"displayBits", 16}}, {{"displayBits", 32}}},
        {5, {{"displayBits", 32}}, {{"displayBits", 16}}},
        {5, {{"displayBits", 24}}, {{"displayBits", 16}}},
        {6, {{"light", 0}}, {{"light", 1}}},
        {6, {{"light", 1}}, {{"light", 0}}},
        {7, {{"language", 0}}, {{"language", 1}}},
        {7, {{"language", 1}}, {{"language", 0}}},
        {8, {{"driverType", 2}}, {{"driverType", 6}}},
        {8, {{"driverType", 6}}, {{"driverType", 7}}},
        {8, {{"driverType", 7}}, {{"driverType", 2}}},
        {8, {{"driverType", 0}}, {{"driverType", 2}}},
        {8, {{"driverType", 5}}, {{"driverType", 2}}},
        {9, {{"createMipMap", 0}}, {{"createMipMap", 1}}},
        {9, {{"createMipMap", 1}}, {{"createMipMap", 0}}},
        {10, {{"meshPlayerMode", 0}}, {{"meshPlayerMode", 1}}},
        {10, {{"meshPlayerMode", 1}}, {{"meshPlayerMode", 2}}},
        {10, {{"meshPlayerMode", 2}}, {{"meshPlayerMode", 0}}},
        {10, {{"meshPlayerMode", 5}}, {{"meshPlayerMode", 0}}},
    };
    for (const CycleCase& c : cases) {
        // Starting over from the shipped values keeps the result of one case out of the next, so a
        // row has to name just the keys it is about.
        setShippedSettings();
        for (const auto& [key, value] : c.before) settings_setIntValue(key.c_str(), value);
        // The expectation is everything as it stands before the call, with the row's results laid
        // over it. A line that also touched a foreign key would fail the comparison of the whole
        // map.
        std::map<std::string, int> expected = optionValues();
        for (const auto& [key, value] : c.after) expected[key] = value;
        // The last value is the one shown, because for window sizes the height tells apart rows of
        // equal width, such as 1280 x 960 and 1280 x 1024.
        SCOPED_TRACE("line " + std::to_string(c.line) + ", " + c.before[0].first + " " +
                     std::to_string(c.before.back().second));
        menuScreen = 2;
        menuClickArmed = true;

        // Called directly, without pointer or layout, so these cases depend on the line number and
        // the stored settings alone.
        menu_activateItem(c.line);

        EXPECT_EQ(optionValues(), expected);
        EXPECT_FALSE(menuClickArmed) << "every options line counts as carried out, even one that changes nothing";
        EXPECT_EQ(menuScreen, 2);
        EXPECT_EQ(menuNextState, 0);
    }
    EXPECT_FALSE(fileExists("config.xml")) << "nothing is written before Validate";
}

TEST_F(MenuTest, ValidateWritesTheChangesAndAsksForARestart) {
    menuScreen = 2;
    menu_activateItem(3);  // 800 x 600 -> 1024 x 768
    menu_activateItem(6);  // day -> night
    // Captured and thrown away, so that nothing printed while the file is written ends up in the
    // test's own output.
    testing::internal::CaptureStdout();
    menu_activateItem(1);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(menuNextState, GAMESTATE_RESTART);
    EXPECT_FALSE(menu_update());
    std::string written = readFile("config.xml");
    // The match includes the three tabs and the CR LF ending, so the layout of the written file is
    // checked along with the value.
    EXPECT_NE(written.find("\t\t\twindowSizeX=\"1024\"\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t\twindowSizeY=\"768\"\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t\tlight=\"1\"\r\n"), std::string::npos) << written;
}

// Cancel works by reading the file again, so a file with the old values must exist before anything
// is changed.
TEST_F(MenuTest, CancelThrowsTheChangesAwayByLineOrByKey) {
    testing::internal::CaptureStdout();
    settings_writeFile();  // the file holds 800 x 600, day
    testing::internal::GetCapturedStdout();
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "C key" : "cancel line");
        resetMenuAndInput();
        menuScreen = 2;
        // Any value but 0 will do here; it lets the check for 0 further down show that leaving the
        // screen resets the scroll.
        menuScroll = -1;
        menu_activateItem(3);
        menu_activateItem(6);
        // Makes sure there is a change to throw away; otherwise the checks for 800 x 600 would
        // pass even if cancel did nothing.
        ASSERT_EQ(settings_getIntValue("windowSizeX"), 1024);

        testing::internal::CaptureStdout();
        if (byKey) {
            keysDown[KEY_KEY_C] = true;
            // Cancelling goes back to the title and sets no next state, so the menu keeps running.
            EXPECT_TRUE(menu_update());
        } else {
            menu_activateItem(0);
        }
        testing::internal::GetCapturedStdout();

        EXPECT_EQ(menuScreen, 0);
        EXPECT_EQ(menuScroll, 0);
        EXPECT_EQ(menuNextState, 0);
        EXPECT_EQ(settings_getIntValue("windowSizeX"), 800);
        EXPECT_EQ(settings_getIntValue("windowSizeY"), 600);
        EXPECT_EQ(settings_getIntValue("light"), 0);
    }
}

// --- Keys ---

struct KeyCase {
    int screen;
    // Keys held during the same frame; with two of them the row shows which one is looked at
    // first.
    std::vector<EKEY_CODE> held;
    int screenAfter;
    int nextState;
    const char* why;
};

// Within one menu_update, Return and O are handled before B, C and Q, and each key checks the
// screen as the earlier ones left it. Return with B thus goes 0 to 1 to 0, and Return with Q stops
// at 1: were Q looked at first, the program would quit.
TEST_F(MenuTest, KeysMoveBetweenScreensInTheirFixedOrder) {
    testing::internal::CaptureStdout();
    settings_writeFile();  // C re-reads it
    testing::internal::GetCapturedStdout();
    useSaves({3});
    const KeyCase cases[] = {
        {0, {KEY_RETURN}, 1, 0, "Return opens the level list"},
        {1, {KEY_RETURN}, 1, 0, "Return never chooses a level"},
        {0, {KEY_KEY_O}, 2, 0, "O opens the options"},
        {2, {KEY_KEY_C}, 0, 0, "C leaves the options"},
        {1, {KEY_KEY_B}, 0, 0, "B leaves the level list"},
        {0, {KEY_KEY_B}, 0, 0, "B does nothing on the title"},
        {0, {KEY_KEY_Q}, 0, GAMESTATE_QUIT, "Q quits from the title"},
        {1, {KEY_KEY_Q}, 1, 0, "Q does nothing elsewhere"},
        {2, {KEY_KEY_O}, 2, 0, "O does nothing on the options"},
        {0, {KEY_RETURN, KEY_KEY_B}, 0, 0, "B sees the level list that Return just opened"},
        {0, {KEY_KEY_O, KEY_KEY_C}, 0, 0, "C sees the options that O just opened"},
        {0, {KEY_RETURN, KEY_KEY_Q}, 1, 0, "Q sees that the title is gone"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.why);
        resetMenuAndInput();
        // resetMenuAndInput has just set the pointer to null, and the rows that show the level
        // list need it again.
        menuSaves = saves.data();
        menuScreen = c.screen;
        // Starts away from 0 so that the reset on a change of screen can be seen.
        menuScroll = -3;
        for (EKEY_CODE key : c.held) keysDown[key] = true;
        testing::internal::CaptureStdout();
        EXPECT_EQ(menu_update(), c.nextState == 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(menuScreen, c.screenAfter);
        EXPECT_EQ(menuNextState, c.nextState);
        EXPECT_EQ(levelRegistered, -1);
        // Two keys can lead away and back again, as Return and B do, leaving the same screen
        // number although a new screen was opened in between. Those rows must have their scroll
        // reset too, so comparing the numbers is not enough.
        if (menuScreen != c.screen || c.held.size() > 1) {
            EXPECT_EQ(menuScroll, 0) << "a new screen starts unscrolled";
        }
    }
}

TEST_F(MenuTest, UEndsTheProgramAtOnceWithStatusZero) {
    // In this style the child process runs the test again from its start, fixture included,
    // instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The options screen, to show that U does not need the title as Q does.
    menuScreen = 2;
    keysDown[KEY_KEY_U] = true;
    EXPECT_EXIT(menu_update(), ExitedWithCode(0), testing::Eq(""));
}

// --- Scrolling ---

struct ScrollCase {
    int top;  // panel top
    // One less than the number of levels, as menu_draw records it.
    int lineCount;
    int scroll;
    float wheel;
    // Scrolling down makes the number smaller: from 0 at the top to minus the line count at the
    // far end.
    int scrollAfter;
    // Back to 0 if the list moved, unchanged if it could not.
    float wheelAfter;
    const char* why;
};

// Scrolling starts when panel top + 30 * line count + 50 is above the window height. With the top
// at 0, 18 lines give 590 and stay put, while 19 give 620 and scroll. The sign of the wheel picks
// the direction and its size is ignored, so -3.0 still moves a single line.
TEST_F(MenuTest, WheelScrollsOnlyListsTallerThanTheWindowAndStaysInRange) {
    const ScrollCase cases[] = {
        {0, 18, 0, -1.0f, 0, -1.0f, "19 levels fit in 600 pixels: no scrolling, the wheel is kept"},
        {0, 19, 0, -1.0f, -1, 0.0f, "20 levels scroll down by one line"},
        {0, 19, -1, 1.0f, 0, 0.0f, "and back up"},
        {0, 19, 0, 1.0f, 0, 1.0f, "no further up than the top; the wheel is kept"},
        {0, 19, -19, -1.0f, -19, -1.0f, "no further down than minus the line count"},
        {0, 19, -18, -3.0f, -19, 0.0f, "one line per step however far the wheel went"},
        {0, 19, -5, 2.0f, -4, 0.0f, "up one line, and the cleared wheel does not also go down"},
        {500, 3, 0, -1.0f, -1, 0.0f, "the title panel low in the window counts as tall"},
        {100, 15, 0, -1.0f, 0, -1.0f, "100 + 450 + 50 is not above 600"},
        {100, 16, 0, -1.0f, -1, 0.0f, "100 + 480 + 50 is"},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.why);
        menuScreen = 1;
        menuPanel = core::rect<s32>(20, c.top, 800, 600);
        menuLineCount = c.lineCount;
        menuScroll = c.scroll;
        mouseWheel = c.wheel;
        // With the button up no line can be chosen, so whatever changes comes from the wheel.
        mouseLeftDown = false;
        menu_update();
        EXPECT_EQ(menuScroll, c.scrollAfter);
        EXPECT_EQ(mouseWheel, c.wheelAfter);
    }
}

TEST_F(MenuTest, ScrollingAllTheWayStopsAtTheLastLevel) {
    std::vector<int> lives(25, 3);
    showLevelList(lives);  // records 24 lines
    ASSERT_EQ(menuLineCount, 24);
    // 40 steps are more than the 24 the list allows, so the later ones push against the end. The
    // wheel is set anew each time because a step that scrolls clears it.
    for (int step = 0; step < 40; ++step) {
        mouseWheel = -1.0f;
        menu_update();
        menu_draw();
        ASSERT_GE(menuScroll, -24);
    }
    EXPECT_EQ(menuScroll, -24);
    // The last step could not move the list and so left the wheel as it was.
    EXPECT_EQ(mouseWheel, -1.0f);
    // The last level is then the third line from the top.
    pointer(100, 55, true);
    // y = 55 gives 45 / 20 = 2, and 2 + 24 = 26 is the line of level 25.
    menu_update();
    EXPECT_EQ(levelRegistered, 25);
}

// --- The hand-over to the state loop ---

TEST_F(MenuTest, ALevelLineHandsOverItsNumberAndItsLives) {
    showLevelList({3, 5, 2});
    menu_activateItem(4);
    EXPECT_EQ(levelRegistered, 3);
    EXPECT_EQ(lifesRegistered, 2);
    EXPECT_EQ(menuNextState, GAMESTATE_PLAY);
    EXPECT_EQ(menu_getSelectedLifes(), 2);
    EXPECT_EQ(menu_getSelectedLevel(), 3);

    for (int line : {1, 5, 6, -1}) {
        SCOPED_TRACE(line);
        resetMenuAndInput();
        showLevelList({3, 5, 2});
        menu_activateItem(line);
        EXPECT_EQ(levelRegistered, -1);
        EXPECT_EQ(menuNextState, 0);
        EXPECT_TRUE(menuClickArmed);
    }

    resetMenuAndInput();
    // useSaves still appends its -1, so the menu gets a valid pointer to a list that ends at once.
    showLevelList({});
    menu_activateItem(2);
    EXPECT_EQ(menuNextState, 0) << "an empty list offers no level";
}

struct BadChoiceCase {
    int level;
    int lives;
    bool askLevel;  // ask for the level, else for the lives
    const char* line;
};

// Each getter checks its own value, so every row spoils one and keeps the other usable. A zero is
// refused just as a negative number is.
TEST_F(MenuTest, UnusableChoicesStopTheProgramWithTheirOwnMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Compared as a whole with what the child writes to stderr, so the space before the line break
    // counts.
    const char* levelLine = "CRITICAL ERROR : menu_getSelectedLevel : levelRegistered has a bad value \n";
    const char* livesLine = "CRITICAL ERROR : lifesRegistered : lifesRegistered has a bad value \n";
    const BadChoiceCase cases[] = {
        {0, 3, true, levelLine},
        {-1, 3, true, levelLine},
        {2, 0, false, livesLine},
        {2, -4, false, livesLine},
    };
    for (const BadChoiceCase& c : cases) {
        SCOPED_TRACE(c.line);
        levelRegistered = c.level;
        lifesRegistered = c.lives;
        if (c.askLevel)
            EXPECT_EXIT(menu_getSelectedLevel(), ExitedWithCode(1), testing::Eq(c.line));
        else
            EXPECT_EXIT(menu_getSelectedLifes(), ExitedWithCode(1), testing::Eq(c.line));
    }

    // A progress entry of 0 lives can be chosen, and is refused at hand-over.
    showLevelList({0});
    menu_activateItem(2);
    ASSERT_EQ(menuNextState, GAMESTATE_PLAY);
    EXPECT_EQ(menu_getSelectedLevel(), 1);
    EXPECT_EXIT(menu_getSelectedLifes(), ExitedWithCode(1), testing::Eq(livesLine));
}

// --- The controls screen ---

// The controls screen at 800 x 600, opened by a click on its options line.
class ControlsScreenTest : public MenuFixture {
protected:
    NullDevice engine{800, 600};
    // The base class must go first, since it makes the settings and preloads the images that
    // drawing and clicking rely on. Drawing comes before the click because hit-testing uses the
    // layout drawn last.
    void SetUp() override {
        MenuFixture::SetUp();
        menuScreen = MENU_OPTIONS;
        menu_draw();
        click(optionsControlsLine);
    }
    void TearDown() override {
        // resetMenuAndInput leaves the pad alone, so a test that stops halfway would otherwise
        // hand a held button to the next one.
        padButtonsDown = 0;
        MenuFixture::TearDown();
    }
    // A click on a line: the pointer there with the button up, down for a frame, then up.
    void click(int line) {
        pointer(100, 20 + 20 * line, false);
        menu_update();
        pointer(100, 20 + 20 * line, true);
        menu_update();
        pointer(100, 20 + 20 * line, false);
        menu_update();
        menu_draw();
    }
    // One frame with the key held, one after it went up.
    void press(EKEY_CODE key) {
        // The second frame matters because a key that is already down when a line starts waiting
        // does not count as an answer.
        keysDown[key] = true;
        menu_update();
        keysDown[key] = false;
        menu_update();
    }
    void pressPad(int button) {
        // One bit for each button, so button 2 sets the mask to 4; the assignment also lets go of
        // any other button.
        padButtonsDown = 1u << button;
        menu_update();
        padButtonsDown = 0;
        menu_update();
    }
    static const int messageLine = 1, layoutLine = 2, forwardLine = 3, jumpLine = 3 + ACTION_JUMP;
    static const int turningLine = 3 + ACTION_COUNT + 1, sensitivityLine = turningLine + 1,
                     invertLine = turningLine + 2;
};

TEST_F(ControlsScreenTest, TheOptionsLineAfterTheirOwnOpensItAndItsBackLineReturns) {
    EXPECT_EQ(menuScreen, MENU_CONTROLS);
    EXPECT_EQ(menuLineCount, invertLine - 1);
    click(0);
    EXPECT_EQ(menuScreen, MENU_OPTIONS);
    EXPECT_EQ(menuLineCount, 9) << "the options record their own lines as always";
}

// A refused key leaves both the old binding and the wait in place, so the same wait goes through S
// and P before K, which is free, ends it.
TEST_F(ControlsScreenTest, AKeyPressedForALineIsBoundOrRefusedInTheNameOfItsAction) {
    click(layoutLine);
    EXPECT_EQ(settings_getIntValue("controlLayout"), LAYOUT_WASD);
    EXPECT_EQ(settings_getIntValue("keyForward"), KEY_KEY_W);
    EXPECT_EQ(settings_getIntValue("mouseTurning"), TURNING_PRECISE);

    click(forwardLine);
    ASSERT_TRUE(menu_controlsAwaitInput());
    EXPECT_EQ(menu_controlsLineText(forwardLine), "Walk forward : press a key (Escape cancels)");
    press(KEY_KEY_S);
    EXPECT_EQ(menu_controlsLineText(messageLine), "S is already used for: Walk back");
    EXPECT_TRUE(menu_controlsAwaitInput()) << "a refused key leaves the line waiting";
    press(KEY_KEY_P);
    EXPECT_EQ(menu_controlsLineText(messageLine), "P is already used for: Pause");
    press(KEY_KEY_K);
    EXPECT_FALSE(menu_controlsAwaitInput());
    EXPECT_EQ(menu_controlsLineText(messageLine), "");
    EXPECT_EQ(settings_getIntValue("keyForward"), KEY_KEY_K);
    EXPECT_EQ(menu_controlsLineText(forwardLine), "Walk forward : K");
    EXPECT_EQ(menu_controlsLineText(layoutLine), "Layout : W A S D (precise turning), changed");

    // The layout line puts a changed layout back whole first, then moves on.
    click(layoutLine);
    EXPECT_EQ(settings_getIntValue("keyForward"), KEY_KEY_W);
    EXPECT_EQ(settings_getIntValue("controlLayout"), LAYOUT_WASD);
    // The layout is unchanged again at this point, so this click moves on from W A S D to the
    // classic one.
    click(layoutLine);
    EXPECT_EQ(settings_getIntValue("keyForward"), KEY_KEY_R);
    EXPECT_EQ(settings_getIntValue("controlLayout"), LAYOUT_CLASSIC);
    EXPECT_FALSE(fileExists("config.xml")) << "nothing is written before the options' Validate";
}

TEST_F(ControlsScreenTest, EscapeCancelsAndAKeyHeldWhenTheWaitBeganIsNoAnswer) {
    // Stays down through all frames of the click and one more, then goes up before Escape is
    // pressed, so J is never a fresh press during the wait.
    keysDown[KEY_KEY_J] = true;  // held from before the click
    click(forwardLine);
    menu_update();
    EXPECT_TRUE(menu_controlsAwaitInput());
    keysDown[KEY_KEY_J] = false;
    press(KEY_ESCAPE);
    EXPECT_FALSE(menu_controlsAwaitInput());
    EXPECT_EQ(settings_get(SETTING_KEY_FORWARD), KEY_KEY_R);
    EXPECT_EQ(menu_controlsLineText(forwardLine), "Walk forward : R");
}

// An action has a key and a pad button that are stored apart: binding a button keeps the key, and
// Backspace removes the button while Space stays bound to the jump.
TEST_F(ControlsScreenTest, APadButtonGoesToTheLinesActionAndBackspaceTakesItAway) {
    click(jumpLine);
    pressPad(pausePadButton);
    EXPECT_EQ(menu_controlsLineText(messageLine), "Button Back is already used for: Pause");
    pressPad(2);
    EXPECT_EQ(settings_getIntValue("padJump"), 2);
    EXPECT_EQ(menu_controlsLineText(jumpLine), "Jump : Space, pad X");

    // In the menu the pad's A is also a click: answering a line, it clicks nothing.
    click(jumpLine);
    // Pointer and pad button go down in the same frame, the situation in which one press could
    // both answer the waiting line and click the layout line.
    pointer(100, 20 + 20 * layoutLine, true);
    padButtonsDown = 1u << padSelectButton;
    menu_update();
    EXPECT_EQ(settings_getIntValue("padJump"), padSelectButton);
    EXPECT_EQ(settings_get(SETTING_CONTROL_LAYOUT), LAYOUT_CLASSIC) << "the layout line under the pointer stays";
    padButtonsDown = 0;
    pointer(100, 20 + 20 * layoutLine, false);
    // A frame with everything up, so that neither the pad button nor the click is still held when
    // the next wait begins.
    menu_update();

    click(jumpLine);
    press(KEY_BACK);
    EXPECT_EQ(settings_getIntValue("padJump"), noPadButton);
    EXPECT_EQ(settings_getIntValue("keyJump"), KEY_SPACE);
    EXPECT_EQ(menu_controlsLineText(jumpLine), "Jump : Space");

    // The walking actions take no button (the left stick walks), nor the
    // keys the pad's B holds in the menu.
    click(forwardLine);
    pressPad(3);
    EXPECT_TRUE(menu_controlsAwaitInput());
    // Set by hand along with the pad button, to match the keys that button holds in the menu;
    // neither may be taken as the answer for walking forward.
    keysDown[KEY_KEY_B] = keysDown[KEY_KEY_C] = true;
    pressPad(menuPadBackButton);
    keysDown[KEY_KEY_B] = keysDown[KEY_KEY_C] = false;
    EXPECT_TRUE(menu_controlsAwaitInput());
    EXPECT_EQ(settings_get(SETTING_KEY_FORWARD), KEY_KEY_R);
    // resetMenuAndInput has no entry for a pending wait, so the test ends its own.
    press(KEY_ESCAPE);
}

TEST_F(ControlsScreenTest, TheMouseLinesCycleAndEveryValueStaysInTheTablesRange) {
    const std::pair<int, const char*> lines[] = {
        {turningLine, "mouseTurning"}, {sensitivityLine, "mouseSensitivity"}, {invertLine, "invertLook"}};
    for (const auto& [line, key] : lines) {
        std::set<int> seen;
        // Twelve clicks must be enough for a full round; a setting given more than twelve values
        // would need a longer loop.
        for (int i = 0; i < 12; ++i) {
            click(line);
            seen.insert(settings_getIntValue(key));
        }
        const SettingInfo* info = nullptr;
        for (int i = 0; i < settingsTableCount; ++i)
            if (std::string(settingsTable[i].key) == key) info = &settingsTable[i];
        // A key missing from the table stops the test here, before the pointer is used.
        ASSERT_NE(nullptr, info);
        // As many different whole numbers as the range holds, with the smallest and largest inside
        // it, means that each value was reached and no other. The set is sorted, so its two ends
        // are those extremes.
        EXPECT_EQ(static_cast<int>(seen.size()), static_cast<int>(info->most - info->least) + 1) << key;
        EXPECT_GE(*seen.begin(), info->least) << key;
        EXPECT_LE(*seen.rbegin(), info->most) << key;
    }
    EXPECT_EQ(menu_controlsLineText(invertLine), "Inverted look : no");
}

TEST_F(ControlsScreenTest, ValidateWritesTheControlsAndCancelThrowsThemAway) {
    // The fixture stores just the older option keys; this fills in the controls as well, so that
    // the file cancel reads back holds them.
    settings_setShippedValues();
    testing::internal::CaptureStdout();
    settings_writeFile();
    testing::internal::GetCapturedStdout();
    click(layoutLine);
    click(0);
    testing::internal::CaptureStdout();
    menu_activateItem(0);  // cancel
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings_get(SETTING_KEY_FORWARD), KEY_KEY_R);

    // Cancel has closed the options, so they are opened and drawn again before the controls line
    // can be clicked.
    menuScreen = MENU_OPTIONS;
    menu_draw();
    click(optionsControlsLine);
    click(layoutLine);
    click(0);
    testing::internal::CaptureStdout();
    menu_activateItem(1);  // validate
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(menuNextState, GAMESTATE_RESTART);
    std::string written = readFile("config.xml");
    // 87 is the code of W, the forward key of the W A S D layout, and the 1 below is its precise
    // turning.
    EXPECT_NE(written.find("\t\t\tkeyForward=\"87\"\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t\tmouseTurning=\"1\"\r\n"), std::string::npos) << written;
}

}  // namespace
