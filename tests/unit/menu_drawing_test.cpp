// The main menu on screen: the layout each screen records, the background
// scene, the console lines, the missing-file stops, the switch sound, and
// the drawn pixels.
#include "menu_fixture.h"

namespace {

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
        {0, 0, true},
        {0, 1, true},
        {0, 2, true},
        {0, 3, false},
        {1, 0, true},
        {1, 1, false},
        {1, 2, true},
        {1, 3, false},
        {2, 0, true},
        {2, 1, true},
        {2, 2, false},
        {2, 3, true},
        {2, 8, true},
        {2, 10, true},
        {2, 11, true},
        {2, 12, false},
        {2, -1, false},
        // The controls line after the options' own opens the controls screen.
        {3, 0, true},
        {3, 1, false},
        {3, 2, true},
        {3, 14, false},
        {3, 17, true},
        {3, 18, false},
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
