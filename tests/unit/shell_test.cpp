// The shell: input recording, the driver-type table, the frame-rate
// measurement, the exact output of the fatal paths, and the restart.
#include "fixtures.h"

#include "shell/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using testing::ExitedWithCode;

namespace {

irr::SEvent keyEvent(irr::EKEY_CODE key, bool pressed) {
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = pressed;
    return event;
}

irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT kind, int x = 0, int y = 0, float wheel = 0.0f) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.Wheel = wheel;
    return event;
}

TEST(EventReceiver, RecordsKeysButtonsPointerAndWheelAndPassesEverythingOn) {
    MyEventReceiver receiver;
    mouseX = mouseY = 0;
    mouseWheel = 0.0f;

    EXPECT_FALSE(receiver.OnEvent(keyEvent(irr::KEY_KEY_O, true)));
    EXPECT_TRUE(keysDown[irr::KEY_KEY_O]);
    EXPECT_FALSE(receiver.OnEvent(keyEvent(irr::KEY_KEY_O, true)));  // a repeat keeps it held
    EXPECT_TRUE(keysDown[irr::KEY_KEY_O]);
    receiver.OnEvent(keyEvent(irr::KEY_KEY_O, false));
    EXPECT_FALSE(keysDown[irr::KEY_KEY_O]);

    EXPECT_FALSE(receiver.OnEvent(mouseEvent(irr::EMIE_MOUSE_MOVED, 120, 45)));
    receiver.OnEvent(mouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 300, 300));
    receiver.OnEvent(mouseEvent(irr::EMIE_RMOUSE_PRESSED_DOWN, 300, 300));
    EXPECT_TRUE(mouseLeftDown);
    EXPECT_TRUE(mouseRightDown);
    // Only moves change the pointer position.
    EXPECT_EQ(mouseX, 120);
    EXPECT_EQ(mouseY, 45);
    receiver.OnEvent(mouseEvent(irr::EMIE_MMOUSE_PRESSED_DOWN));
    receiver.OnEvent(mouseEvent(irr::EMIE_LMOUSE_LEFT_UP));
    EXPECT_FALSE(mouseLeftDown);
    EXPECT_TRUE(mouseRightDown);
    receiver.OnEvent(mouseEvent(irr::EMIE_RMOUSE_LEFT_UP));
    EXPECT_FALSE(mouseRightDown);

    // The wheel counts steps whatever their size; zero counts as a step back.
    receiver.OnEvent(mouseEvent(irr::EMIE_MOUSE_WHEEL, 0, 0, 3.0f));
    receiver.OnEvent(mouseEvent(irr::EMIE_MOUSE_WHEEL, 0, 0, 0.5f));
    EXPECT_EQ(mouseWheel, 2.0f);
    receiver.OnEvent(mouseEvent(irr::EMIE_MOUSE_WHEEL, 0, 0, 0.0f));
    EXPECT_EQ(mouseWheel, 1.0f);

    irr::SEvent other{};
    other.EventType = irr::EET_USER_EVENT;
    EXPECT_FALSE(receiver.OnEvent(other));
}

TEST(DriverType, MapsTheSettingOntoTheEngineDrivers) {
    const irr::video::E_DRIVER_TYPE expected[] = {
        irr::video::EDT_NULL,        irr::video::EDT_SOFTWARE,    irr::video::EDT_OPENGL,
        irr::video::EDT_DIRECT3D8,   irr::video::EDT_DIRECT3D9,   irr::video::EDT_DIRECT3D8,
        irr::video::EDT_DIRECT3D9,   irr::video::EDT_BURNINGSVIDEO,
    };
    for (int value = 0; value < 8; ++value) EXPECT_EQ(system_GetDriverType(value), expected[value]) << value;
    for (int value : {8, -1, 1000})
        EXPECT_EXIT(system_GetDriverType(value), ExitedWithCode(1),
                    testing::Eq("CRITICAL ERROR : system_GetDriverType : unknown value \n"))
            << value;
}

TEST(FatalPaths, PrintTheirExactLinesAndStatus) {
    EXPECT_EXIT(system_criticalError("Could not create VideoDriver."), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Could not create VideoDriver. \n"));
    EXPECT_EXIT(system_criticalErrorFormat("Can't find this file : %s", "title.bmp"), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't find this file : title.bmp\n"));
    // A file name is never taken as a format.
    EXPECT_EXIT(system_criticalErrorFormat("Can't find this file : %s", "100%s.bmp"), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't find this file : 100%s.bmp\n"));
    EXPECT_EXIT(system_quit(), ExitedWithCode(0), testing::Eq(""));
}

TEST(FrameRate, CountsFramesOverWindowsOfAtLeastAHundredMilliseconds) {
    NullDevice engine;
    // The first frame closes the window opened when the device was made.
    irr::u32 start = timer->getTime() + 1000;
    timer->setTime(start);
    system_renderFrame([] {});
    EXPECT_EQ(fps, 10);

    static int callbacks;
    callbacks = 0;
    for (int frame = 1; frame <= 7; ++frame) {
        timer->setTime(start + (frame == 7 ? 105 : 15 * frame));
        system_renderFrame([] { ++callbacks; });
        if (frame < 7) {
            EXPECT_EQ(fps, 10) << "no new measurement before 100 ms";
        }
    }
    EXPECT_EQ(fps, 70);
    EXPECT_EQ(callbacks, 7);
}

class Restart : public testing::Test {
protected:
    TemporaryWorkingFolder folder;
    // A program that reports how many arguments followed its own name.
    std::string makeProgram(const std::string& name) {
        std::string path = folder.path() + "/" + name;
        writeFile(path, "#!/bin/sh\necho \"restarted with $# arguments\" >&2\nexit 0\n");
        chmod(path.c_str(), 0755);
        return path;
    }
};

TEST_F(Restart, RunsTheProgramAgainWithItsQuotedPathAsOnlyArgument) {
    std::string path = makeProgram("amber grove");
    EXPECT_EXIT(system_restart(path.c_str()), ExitedWithCode(0), testing::Eq("restarted with 0 arguments\n"));
    // A run that was itself restarted sees its path in quotes.
    std::string quoted = "\"" + path + "\"";
    EXPECT_EXIT(system_restart(quoted.c_str()), ExitedWithCode(0), testing::Eq("restarted with 0 arguments\n"));
}

TEST_F(Restart, ReturnsWhenTheProgramCannotBeStarted) {
    system_restart((folder.path() + "/missing").c_str());
    SUCCEED();
}

}  // namespace

namespace {

class GuiFont : public testing::Test {
protected:
    TemporaryWorkingFolder folder;
    NullDevice engine;
    std::string generatedFont = readFile(std::string(AMBERGROVE_DATA_DIR) + "/fontcourier.bmp");
    void TearDown() override { font = nullptr; }
};

TEST_F(GuiFont, TheGeneratedFontBecomesTheSkinsFont) {
    writeFile("fontcourier.bmp", generatedFont);
    system_loadGuiFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getType(), irr::gui::EGFT_BITMAP);
    EXPECT_EQ(guiEnvironment->getSkin()->getFont(), font);
}

TEST_F(GuiFont, AMissingFileIsFatal) {
    EXPECT_EXIT(system_loadGuiFont(), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't find this file : fontcourier.bmp\n"));
}

}  // namespace
