// The main menu: hit-testing and scrolling, the click latch, the keys, the
// options cycles, cancel and validate, the level hand-over and its fatal
// checks, the layout each screen records, the background scene, the console
// lines, the missing-file stops, the switch sound, and the drawn pixels.
#include "fixtures.h"

#include "menu/menu.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/gamestate.h"
#include "shell/input.h"
#include "sound/sound.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace irr;
using testing::ExitedWithCode;

namespace {

// --- Small fixtures written by the tests themselves ---

std::string littleEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string int32List(const std::vector<int>& values) {
    std::string out;
    for (int value : values) out += littleEndian(static_cast<uint32_t>(value), 4);
    return out;
}

// A one-triangle .3ds file: main, editor, object, triangle mesh, vertices, faces.
std::string oneTriangle3ds() {
    auto chunk = [](uint16_t id, const std::string& body) {
        return littleEndian(id, 2) + littleEndian(static_cast<uint32_t>(6 + body.size()), 4) + body;
    };
    auto number = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return littleEndian(bits, 4);
    };
    std::string vertices = littleEndian(3, 2) + number(-100) + number(0) + number(0) + number(100) + number(0) +
                           number(0) + number(0) + number(100) + number(0);
    std::string faces =
        littleEndian(1, 2) + littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(2, 2) + littleEndian(0, 2);
    std::string object = std::string("tri", 4) + chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces));
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, object)));
}

// Writes an image through the engine's writers (BMP or JPG by extension):
// a fill, optionally framed by a one-pixel white border.
void writeImage(const std::string& path, int width, int height, video::SColor fill, bool whiteBorder = false) {
    video::IImage* image = driver->createImage(video::ECF_R8G8B8, core::dimension2d<u32>(width, height));
    image->fill(fill);
    if (whiteBorder)
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                    image->setPixel(x, y, video::SColor(255, 255, 255, 255));
    writeFile(path, "");  // makes the folders
    ASSERT_TRUE(driver->writeImageToFile(image, path.c_str())) << path;
    image->drop();
}

// Sizes of the menu images in the fixtures; the title is wider than the
// panel behind the lines, as in the game. Powers of two, because the
// software renderer shrinks other sizes to one.
const int titleWidth = 512, titleHeight = 128;
const int textBackWidth = 256, textBackHeight = 128;
const video::SColor backdropColour(255, 40, 60, 90);
const video::SColor honeyColour(255, 240, 170, 30);
const video::SColor pointerColour(255, 200, 30, 30);

void writeMenuImages() {
    writeImage("title.bmp", titleWidth, titleHeight, video::SColor(255, 150, 90, 20));
    writeImage("textback.bmp", textBackWidth, textBackHeight, video::SColor(255, 60, 40, 20));
    writeImage("textback2.bmp", 512, 256, backdropColour);  // covers the 300 x 200 pictures
    writeImage("honeysmall.bmp", 16, 16, honeyColour, true);
    writeImage("mouse.bmp", 8, 8, pointerColour);
}

void writeSkyFaces(const std::string& folder) {
    for (const char* face : {"top", "bottom", "left", "right", "front", "back"})
        writeImage(folder + "/" + face + ".jpg", 8, 8, video::SColor(255, 90, 140, 220));
}

// Values for every key the menu reads, as the shipped config.xml holds them.
void setShippedSettings() {
    settings_create(100);
    settings_setIntValue("isRelease", 1);
    settings_setIntValue("language", 0);
    settings_setIntValue("light", 0);
    settings_setIntValue("windowSizeX", 800);
    settings_setIntValue("windowSizeY", 600);
    settings_setIntValue("isFullscreen", 0);
    settings_setIntValue("displayBits", 32);
    settings_setIntValue("driverType", 2);
    settings_setIntValue("createMipMap", 1);
    settings_setIntValue("meshPlayerMode", 0);
}

const char* const optionKeys[] = {"windowSizeX", "windowSizeY", "isFullscreen", "displayBits",   "light",
                                  "language",    "driverType",  "createMipMap", "meshPlayerMode"};

std::map<std::string, int> optionValues() {
    std::map<std::string, int> values;
    for (const char* key : optionKeys) values[key] = settings_getIntValue(key);
    return values;
}

// The menu's own state and the input state as a fresh run has them.
void resetMenuAndInput() {
    menuFrench = false;
    menuScreen = 0;
    menuScroll = 0;
    menuLineCount = 0;
    menuPanel = core::rect<s32>(0, 0, 0, 0);
    menuSaves = nullptr;
    menuClickArmed = true;
    menuNextState = 0;
    levelRegistered = -1;
    lifesRegistered = -1;
    for (bool& key : keysDown) key = false;
    mouseX = mouseY = 0;
    mouseLeftDown = mouseRightDown = false;
    mouseWheel = 0.0f;
}

std::string preloadQuietly() {
    testing::internal::CaptureStdout();
    menu_preload(nullptr);
    return testing::internal::GetCapturedStdout();
}

// Settings, menu images and the preload, on whichever engine the test
// fixture below brings; the working folder is made before the engine.
class MenuFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(device, nullptr);
        setShippedSettings();
        writeMenuImages();
        preloadQuietly();
        resetMenuAndInput();
    }
    void TearDown() override { resetMenuAndInput(); }

    // A level list held by the test; the menu only borrows it.
    void useSaves(std::vector<int> lives) {
        saves = std::move(lives);
        saves.push_back(-1);
        menuSaves = saves.data();
    }
    void showLevelList(std::vector<int> lives) {
        useSaves(std::move(lives));
        menuScreen = 1;
        menu_draw();
    }
    // One frame's worth of pointer: where it is and whether the button is down.
    void pointer(int x, int y, bool down) {
        mouseX = x;
        mouseY = y;
        mouseLeftDown = down;
    }

    TemporaryWorkingFolder folder;
    std::vector<int> saves;
};

class MenuTest : public MenuFixture {
protected:
    NullDevice engine{800, 600};
};

// Tests that need the title screen's real layout.
class MenuLayoutTest : public MenuFixture {
protected:
    SoftwareDevice engine{800, 600};
};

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
    for (int k = 0; k < 25; ++k) lives.push_back(10 + k);
    useSaves(lives);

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
        menuScreen = 1;
        menuScroll = c.scroll;
        menuPanel = core::rect<s32>(20, 0, 800, 600);
        menuLineCount = 24;
        menuClickArmed = true;
        menuNextState = 0;
        levelRegistered = lifesRegistered = -1;
        pointer(c.x, c.y, true);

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
    int screen;     // screen afterwards
    int nextState;  // state handed to the loop afterwards
    const char* why;
};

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
        menu_draw();
        pointer(c.x, c.y, true);
        EXPECT_EQ(menu_update(), c.nextState == 0);
        EXPECT_EQ(menuScreen, c.screen);
        EXPECT_EQ(menuNextState, c.nextState);
    }
}

// --- The click latch ---

TEST_F(MenuLayoutTest, AHeldButtonCarriesOutOneLineUntilItIsReleased) {
    useSaves({3, 5});
    menu_draw();
    pointer(300, 515, true);  // Play
    menu_update();
    ASSERT_EQ(menuScreen, 1);
    EXPECT_FALSE(menuClickArmed);

    menu_draw();             // the level list is now on screen
    pointer(100, 55, true);  // slide onto level 1 without letting go
    menu_update();
    EXPECT_EQ(levelRegistered, -1) << "the same press must not choose a level";
    EXPECT_EQ(menuNextState, 0);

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
    std::map<std::string, int> before = optionValues();
    pointer(100, 55, true);  // line 2, blank
    menu_update();
    EXPECT_TRUE(menuClickArmed);
    EXPECT_EQ(optionValues(), before);
    EXPECT_FALSE(fileExists("config.xml"));
}

// --- Options ---

struct CycleCase {
    int line;
    std::vector<std::pair<std::string, int>> before;
    std::vector<std::pair<std::string, int>> after;
};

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
        setShippedSettings();
        for (const auto& [key, value] : c.before) settings_setIntValue(key.c_str(), value);
        std::map<std::string, int> expected = optionValues();
        for (const auto& [key, value] : c.after) expected[key] = value;
        SCOPED_TRACE("line " + std::to_string(c.line) + ", " + c.before[0].first + " " +
                     std::to_string(c.before.back().second));
        menuScreen = 2;
        menuClickArmed = true;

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
    testing::internal::CaptureStdout();
    menu_activateItem(1);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(menuNextState, GAMESTATE_RESTART);
    EXPECT_FALSE(menu_update());
    std::string written = readFile("config.xml");
    EXPECT_NE(written.find("\t\t\twindowSizeX=\"1024\"\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t\twindowSizeY=\"768\"\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t\tlight=\"1\"\r\n"), std::string::npos) << written;
}

TEST_F(MenuTest, CancelThrowsTheChangesAwayByLineOrByKey) {
    testing::internal::CaptureStdout();
    settings_writeFile();  // the file holds 800 x 600, day
    testing::internal::GetCapturedStdout();
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "C key" : "cancel line");
        resetMenuAndInput();
        menuScreen = 2;
        menuScroll = -1;
        menu_activateItem(3);
        menu_activateItem(6);
        ASSERT_EQ(settings_getIntValue("windowSizeX"), 1024);

        testing::internal::CaptureStdout();
        if (byKey) {
            keysDown[KEY_KEY_C] = true;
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
    std::vector<EKEY_CODE> held;
    int screenAfter;
    int nextState;
    const char* why;
};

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
        menuSaves = saves.data();
        menuScreen = c.screen;
        menuScroll = -3;
        for (EKEY_CODE key : c.held) keysDown[key] = true;
        testing::internal::CaptureStdout();
        EXPECT_EQ(menu_update(), c.nextState == 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(menuScreen, c.screenAfter);
        EXPECT_EQ(menuNextState, c.nextState);
        EXPECT_EQ(levelRegistered, -1);
        if (menuScreen != c.screen || c.held.size() > 1) {
            EXPECT_EQ(menuScroll, 0) << "a new screen starts unscrolled";
        }
    }
}

TEST_F(MenuTest, UEndsTheProgramAtOnceWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    menuScreen = 2;
    keysDown[KEY_KEY_U] = true;
    EXPECT_EXIT(menu_update(), ExitedWithCode(0), testing::Eq(""));
}

// --- Scrolling ---

struct ScrollCase {
    int top;  // panel top
    int lineCount;
    int scroll;
    float wheel;
    int scrollAfter;
    float wheelAfter;
    const char* why;
};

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
    for (int step = 0; step < 40; ++step) {
        mouseWheel = -1.0f;
        menu_update();
        menu_draw();
        ASSERT_GE(menuScroll, -24);
    }
    EXPECT_EQ(menuScroll, -24);
    EXPECT_EQ(mouseWheel, -1.0f);
    // The last level is then the third line from the top.
    pointer(100, 55, true);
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

TEST_F(MenuTest, UnusableChoicesStopTheProgramWithTheirOwnMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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

// --- Drawing: colours and the recorded layout ---

struct ColourCase {
    int scroll;
    int x, y;
    int line;
    bool grey;
    const char* why;
};

TEST_F(MenuTest, OnlyTheLineUnderThePointerIsGrey) {
    const video::SColor white(255, 255, 255, 255), grey(255, 175, 175, 175);
    const ColourCase cases[] = {
        {0, 100, 15, 0, true, "pointer on line 0"},
        {0, 100, 15, 1, false, "another line"},
        {0, 100, 30, 1, true, "first row of line 1"},
        {0, 30, 15, 0, false, "left of the panel's text area"},
        {0, 100, 10, 0, false, "on the panel's top edge"},
        {0, 800, 15, 0, false, "on the panel's right edge"},
        {0, 100, 600, 29, false, "on the panel's bottom edge"},
        {-2, 100, 15, 2, true, "scrolled: the first visible line is line 2"},
        {-2, 100, 15, 0, false, "scrolled: line 0 is above the window"},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.why);
        menuPanel = core::rect<s32>(20, 0, 800, 600);
        menuScroll = c.scroll;
        pointer(c.x, c.y, false);
        EXPECT_EQ(menu_getItemColor(c.line), c.grey ? grey : white);
    }
}

struct LayoutCase {
    int screen;
    int width, height;
    std::vector<int> lives;
    core::rect<s32> panel;
    int lineCount;
};

TEST_F(MenuLayoutTest, EachScreenRecordsItsPanelAndLineCount) {
    const LayoutCase cases[] = {
        {0, 800, 600, {}, core::rect<s32>(272, 502, 784, 630), 3},
        {0, 400, 300, {}, core::rect<s32>(72, 202, 584, 330), 3},
        {0, 1025, 769, {}, core::rect<s32>(384, 671, 896, 799), 3},
        {1, 800, 600, {3, 5, 2}, core::rect<s32>(20, 0, 800, 600), 2},
        {1, 640, 480, {}, core::rect<s32>(20, 0, 640, 480), -1},
        {2, 1280, 1024, {}, core::rect<s32>(20, 0, 1280, 1024), 9},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
        screenWidth = c.width;
        screenHeight = c.height;
        useSaves(c.lives);
        menuScreen = c.screen;
        menu_draw();
        EXPECT_EQ(menuPanel, c.panel);
        EXPECT_EQ(menuLineCount, c.lineCount);
    }
    screenWidth = 800;
    screenHeight = 600;
}

// --- The background scene ---

std::vector<scene::ISceneNode*> nodesOfType(scene::ESCENE_NODE_TYPE type) {
    std::vector<scene::ISceneNode*> found;
    for (scene::ISceneNode* node : sceneManager->getRootSceneNode()->getChildren())
        if (node->getType() == type) found.push_back(node);
    return found;
}

TEST_F(MenuTest, LoadBuildsTheTurningSceneAndStartsANewVisit) {
    writeFile("mainmenu.3ds", oneTriangle3ds());
    writeSkyFaces("skybox/day/sunny");
    writeSkyFaces("skybox/night/sunny");
    writeFile("saves.dat", int32List({3, 5}));

    for (int light : {0, 1}) {
        SCOPED_TRACE("light " + std::to_string(light));
        sceneManager->clear();
        settings_setIntValue("light", light);
        settings_setIntValue("language", light);  // French with the night, to see both
        menuScreen = 2;
        menuScroll = -3;
        menuNextState = GAMESTATE_PLAY;
        levelRegistered = 2;
        lifesRegistered = 7;

        menu_load();

        EXPECT_EQ(menuScreen, 0);
        EXPECT_EQ(menuScroll, 0);
        EXPECT_EQ(menuNextState, 0);
        EXPECT_EQ(levelRegistered, -1);
        EXPECT_EQ(lifesRegistered, 7) << "the last chosen lives stay";
        EXPECT_EQ(menuFrench, light != 0);
        ASSERT_NE(menuSaves, nullptr);
        EXPECT_EQ(menuSaves[0], 3);
        EXPECT_EQ(menuSaves[1], 5);
        EXPECT_EQ(menuSaves[2], -1);
        delete[] menuSaves;
        menuSaves = nullptr;

        std::vector<scene::ISceneNode*> meshes = nodesOfType(scene::ESNT_OCTREE);
        ASSERT_EQ(meshes.size(), 1u);
        ASSERT_GE(meshes[0]->getMaterialCount(), 1u);
        for (u32 i = 0; i < meshes[0]->getMaterialCount(); ++i) {
            EXPECT_EQ(meshes[0]->getMaterial(i).Lighting, light != 0);
            EXPECT_EQ(meshes[0]->getMaterial(i).SpecularColor, video::SColor(0, 0, 0, 0));
        }

        std::vector<scene::ISceneNode*> lights = nodesOfType(scene::ESNT_LIGHT);
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0]->getPosition(), core::vector3df(0, 100, 200));
        EXPECT_FLOAT_EQ(static_cast<scene::ILightSceneNode*>(lights[0])->getRadius(), 100.0f);
        EXPECT_EQ(static_cast<scene::ILightSceneNode*>(lights[0])->getLightData().DiffuseColor.toSColor(),
                  video::SColor(255, 255, 255, 255));

        std::vector<scene::ISceneNode*> skies = nodesOfType(scene::ESNT_SKY_BOX);
        ASSERT_EQ(skies.size(), 1u);
        std::string sky = skies[0]->getMaterial(0).getTexture(0)->getName().getPath().c_str();
        EXPECT_NE(sky.find(light ? "/skybox/night/sunny/" : "/skybox/day/sunny/"), std::string::npos) << sky;

        std::vector<scene::ISceneNode*> cameras = nodesOfType(scene::ESNT_CAMERA);
        ASSERT_EQ(cameras.size(), 1u);
        scene::ICameraSceneNode* camera = static_cast<scene::ICameraSceneNode*>(cameras[0]);
        EXPECT_EQ(camera->getPosition(), core::vector3df(0, 0, -1500));
        ASSERT_EQ(camera->getAnimators().size(), 1u);
        EXPECT_EQ((*camera->getAnimators().begin())->getType(), scene::ESNAT_FLY_CIRCLE);

        // As time passes the camera runs round the mesh at 1500 units, level
        // with it, and keeps looking at the same point.
        u32 start = timer->getTime();
        core::vector3df previous = camera->getPosition();
        for (u32 elapsed : {1000u, 2500u, 7000u}) {
            timer->setTime(start + elapsed);
            camera->OnAnimate(timer->getTime());
            core::vector3df position = camera->getPosition();
            EXPECT_NEAR(position.getLength(), 1500.0, 0.5);
            EXPECT_NEAR(position.Y, 0.0, 0.001);
            EXPECT_GT(position.getDistanceFrom(previous), 1.0f);
            EXPECT_EQ(camera->getTarget(), core::vector3df(0, 0, 100));
            previous = position;
        }
    }
}

TEST_F(MenuTest, WithoutAProgressFileTheLevelListIsEmpty) {
    writeFile("mainmenu.3ds", oneTriangle3ds());
    writeSkyFaces("skybox/day/sunny");
    menu_load();
    ASSERT_NE(menuSaves, nullptr);
    EXPECT_EQ(menuSaves[0], -1);
    menuScreen = 1;
    menu_draw();
    EXPECT_EQ(menuLineCount, -1);
    delete[] menuSaves;
    menuSaves = nullptr;
}

struct ConsoleCase {
    int isRelease;
    std::string preload;
    std::string load;
};

TEST_F(MenuTest, PreloadAndLoadReportTheirStepsOnlyOutsideRelease) {
    writeFile("mainmenu.3ds", oneTriangle3ds());
    writeSkyFaces("skybox/day/sunny");
    const ConsoleCase cases[] = {
        {0,
         "\nPreloading menu ...\n Loading title texture ...\n Loading textback textures ...\n"
         " Loading mouse texture ...\nPreloading finished.\n",
         "\nLoading main menu ...\n Loading main menu mesh mainmenu.3ds...\n Loading skybox...\n"
         " Loading camera ...\n Loading saves ...\nLoading finished.\n"},
        {1, "", ""},
    };
    // The engine's own log lines (textures loaded, octree built) are not the menu's.
    device->getLogger()->setLogLevel(ELL_NONE);
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.isRelease);
        sceneManager->clear();
        settings_setIntValue("isRelease", c.isRelease);
        EXPECT_EQ(preloadQuietly(), c.preload);
        testing::internal::CaptureStdout();
        menu_load();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.load);
        delete[] menuSaves;
        menuSaves = nullptr;
    }
}

struct MissingFileCase {
    std::vector<std::string> missing;
    const char* named;
};

TEST_F(MenuTest, AMissingMenuFileStopsTheProgramWithItsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeFile("mainmenu.3ds", oneTriangle3ds());
    writeSkyFaces("skybox/day/sunny");
    const MissingFileCase preloadCases[] = {
        {{"title.bmp"}, "title.bmp"},         {{"textback.bmp"}, "textback.bmp"},
        {{"textback2.bmp"}, "textback2.bmp"}, {{"honeysmall.bmp"}, "honeysmall.bmp"},
        {{"mouse.bmp"}, "mouse.bmp"},         {{"mouse.bmp", "honeysmall.bmp", "textback2.bmp"}, "textback2.bmp"},
    };
    for (const MissingFileCase& c : preloadCases) {
        SCOPED_TRACE(c.named);
        writeMenuImages();
        for (const std::string& file : c.missing) std::remove(file.c_str());
        EXPECT_EXIT(menu_preload(nullptr), ExitedWithCode(1),
                    testing::Eq(std::string("CRITICAL ERROR : Can't find this file : ") + c.named + "\n"));
    }

    std::remove("mainmenu.3ds");
    EXPECT_EXIT(menu_load(), ExitedWithCode(1), testing::Eq("CRITICAL ERROR : Can't find this file : mainmenu.3ds\n"));
}

// A menu picture the engine's BMP loader would crash on counts as missing.
TEST_F(MenuTest, ADamagedMenuPictureStopsTheProgramAsAMissingOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto damaged = crashingBmps();
    for (const char* file : {"title.bmp", "textback.bmp", "textback2.bmp", "honeysmall.bmp", "mouse.bmp"})
        for (const auto& [name, bytes] : damaged) {
            SCOPED_TRACE(std::string(file) + ", " + name);
            writeMenuImages();
            writeFile(file, bytes);
            // The engine would take the pictures the fixture loaded from its cache.
            EXPECT_EXIT((driver->removeAllTextures(), menu_preload(nullptr)), ExitedWithCode(1),
                        testing::Eq(std::string("CRITICAL ERROR : Can't find this file : ") + file + "\n"));
        }
}

// --- The switch sound, through openal-soft's null output ---

std::string silentWav() {
    const int rate = 22050, samples = 22050;  // one second: still playing when looked at
    std::string data(samples * 2, '\0');
    return "RIFF" + littleEndian(36 + data.size(), 4) + "WAVEfmt " + littleEndian(16, 4) + littleEndian(1, 2) +
           littleEndian(1, 2) + littleEndian(rate, 4) + littleEndian(rate * 2, 4) + littleEndian(2, 2) +
           littleEndian(16, 2) + "data" + littleEndian(data.size(), 4) + data;
}

class MenuSoundTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (const char* name : {"jump", "walk", "water", "alarm", "pop", "switch"})
            writeFile(std::string("sounds/") + name + ".wav", silentWav());
        setenv("ALSOFT_DRIVERS", "null", 1);
        testing::internal::CaptureStdout();
        sound_init(arguments);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(sounds.size(), 6u);
        ASSERT_NE(sounds[SOUND_SWITCH]->buffer, 0u) << "the audio toolkit did not start";
    }
    void TearDown() override {
        sound_cleanup();
        unsetenv("ALSOFT_DRIVERS");
        MenuTest::TearDown();
    }
    // Whether the switch sound was started since the last call.
    bool switchPlayed() {
        ALint state = AL_INITIAL;
        alGetSourcei(sounds[SOUND_SWITCH]->source, AL_SOURCE_STATE, &state);
        alSourceRewind(sounds[SOUND_SWITCH]->source);
        return state == AL_PLAYING;
    }
    char programName[16] = "menu_test";
    char* arguments[2] = {programName, nullptr};
};

struct SoundCase {
    int screen;
    int line;
    bool sounds;
};

TEST_F(MenuSoundTest, EveryLineThatDoesSomethingClicksAndNoOtherDoes) {
    testing::internal::CaptureStdout();
    settings_writeFile();
    testing::internal::GetCapturedStdout();
    const SoundCase cases[] = {
        {0, 0, true}, {0, 1, true},  {0, 2, true},   {0, 3, false},  {1, 0, true},  {1, 1, false},
        {1, 2, true}, {1, 3, false}, {2, 0, true},   {2, 1, true},   {2, 2, false}, {2, 3, true},
        {2, 8, true}, {2, 10, true}, {2, 11, false}, {2, -1, false},
    };
    ASSERT_FALSE(switchPlayed());
    for (const SoundCase& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen) + " line " + std::to_string(c.line));
        resetMenuAndInput();
        useSaves({4});
        menuScreen = c.screen;
        testing::internal::CaptureStdout();
        menu_activateItem(c.line);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(switchPlayed(), c.sounds);
    }

    // Keys change screens silently.
    resetMenuAndInput();
    keysDown[KEY_RETURN] = true;
    menu_update();
    ASSERT_EQ(menuScreen, 1);
    EXPECT_FALSE(switchPlayed());
}

// --- Pixels, drawn by the engine's software renderer with no display ---

class MenuPictureTest : public MenuFixture {
protected:
    void TearDown() override {
        if (shot) shot->drop();
        shot = nullptr;
        MenuFixture::TearDown();
    }
    video::SColor pixel(int x, int y) { return shot->getPixel(x, y); }
    void drawFrame() {
        system_renderFrame(menu_draw);
        if (shot) shot->drop();
        shot = driver->createScreenShot();
        ASSERT_NE(shot, nullptr);
    }
    // The brightest red value in a rectangle: the ink of a line's text.
    int brightestRed(int left, int top, int right, int bottom) {
        int brightest = 0;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (static_cast<int>(pixel(x, y).getRed()) > brightest) brightest = pixel(x, y).getRed();
        return brightest;
    }

    SoftwareDevice engine{300, 200};
    video::IImage* shot = nullptr;
};

TEST_F(MenuPictureTest, LevelListShowsHoneyPerLifeAndGreysTheLineUnderThePointer) {
    menuScreen = 1;
    useSaves({5, 0, 7});
    mouseX = 250;
    mouseY = 75;  // line 3: level 2
    drawFrame();

    // Level 1 (line 2, top 50): five honey pots 20 pixels apart from x = 120,
    // their white frames keyed out to the backdrop.
    for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(pixel(120 + 20 * j + 8, 58), honeyColour);
        EXPECT_EQ(pixel(120 + 20 * j, 58), backdropColour) << "white is transparent";
    }
    EXPECT_EQ(pixel(220 + 8, 58), backdropColour) << "no sixth pot";
    // Level 2 (line 3) has no lives; level 3 (line 4, top 90) shows seven,
    // the last whole one at 240 and the eighth slot left empty.
    EXPECT_EQ(pixel(128, 78), backdropColour);
    EXPECT_EQ(pixel(240 + 8, 98), honeyColour);
    EXPECT_EQ(pixel(260 + 8, 98), backdropColour);

    // Text ink: white on every line but the one under the pointer.
    EXPECT_EQ(brightestRed(30, 50, 110, 70), 255);
    EXPECT_NEAR(brightestRed(30, 70, 110, 90), 175, 2);
    EXPECT_EQ(brightestRed(30, 10, 110, 30), 255);

    // The pointer's top-left corner sits on the pointer position.
    EXPECT_EQ(pixel(250, 75), pointerColour);
    EXPECT_EQ(pixel(257, 82), pointerColour);
    EXPECT_NE(pixel(249, 74), pointerColour);
}

// The title screen's panel need not have sides that are powers of two (the
// game's is taller, so that its lines never scroll); the software renderer
// draws it whole, down to 10 pixels above the bottom of the window.
TEST_F(MenuPictureTest, APanelOfAnySizeIsDrawnWhole) {
    const video::SColor panelColour(255, 90, 30, 120);
    writeImage("textback.bmp", 64, 44, panelColour);
    driver->removeAllTextures();
    preloadQuietly();
    ASSERT_EQ(textureTextBack->getOriginalSize(), core::dimension2d<u32>(64, 44));
    menuScreen = 0;
    drawFrame();
    // Drawn from x = 150 - 32 and y = 200 - 10 - 44.
    EXPECT_EQ(pixel(130, 146), panelColour);
    EXPECT_EQ(pixel(130, 189), panelColour) << "the panel's last row";
    EXPECT_NE(pixel(130, 190), panelColour);
}

TEST_F(MenuPictureTest, CreditLineIsDrawnOverThePointerOnEveryScreen) {
    useSaves({3});
    for (int screen : {0, 1, 2}) {
        SCOPED_TRACE(screen);
        menuScreen = screen;
        // Park the pointer right on the credit line's text.
        mouseX = 280;
        mouseY = 188;
        drawFrame();
        int credit = 0, pointerPixels = 0;
        for (int x = 200; x < 300; ++x)
            for (int y = 180; y < 200; ++y) {
                video::SColor c = pixel(x, y);
                if (c.getRed() > 200 && c.getGreen() > 180 && c.getBlue() > 100) ++credit;
                if (c == pointerColour) ++pointerPixels;
            }
        EXPECT_GT(credit, 20) << "credit ink in the bottom-right corner";
        EXPECT_GT(pointerPixels, 0);
        EXPECT_LT(pointerPixels, 64) << "credit ink covers part of the pointer";
    }
}

}  // namespace
