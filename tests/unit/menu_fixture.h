// What the menu's tests share: small files they write themselves (menu
// pictures, a one-triangle mesh, sky faces, a progress file), the shipped
// settings, the menu and input state of a fresh run, and the fixtures that
// preload the menu on a null device or on the software renderer.
#pragma once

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

inline std::string littleEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string int32List(const std::vector<int>& values) {
    std::string out;
    for (int value : values) out += littleEndian(static_cast<uint32_t>(value), 4);
    return out;
}

// A one-triangle .3ds file: main, editor, object, triangle mesh, vertices, faces.
inline std::string oneTriangle3ds() {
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
inline void writeImage(const std::string& path, int width, int height, video::SColor fill, bool whiteBorder = false) {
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
inline const int titleWidth = 512, titleHeight = 128;
inline const int textBackWidth = 256, textBackHeight = 128;
inline const video::SColor backdropColour(255, 40, 60, 90);
inline const video::SColor honeyColour(255, 240, 170, 30);
inline const video::SColor pointerColour(255, 200, 30, 30);

inline void writeMenuImages() {
    writeImage("title.bmp", titleWidth, titleHeight, video::SColor(255, 150, 90, 20));
    writeImage("textback.bmp", textBackWidth, textBackHeight, video::SColor(255, 60, 40, 20));
    writeImage("textback2.bmp", 512, 256, backdropColour);  // covers the 300 x 200 pictures
    writeImage("honeysmall.bmp", 16, 16, honeyColour, true);
    writeImage("mouse.bmp", 8, 8, pointerColour);
}

inline void writeSkyFaces(const std::string& folder) {
    for (const char* face : {"top", "bottom", "left", "right", "front", "back"})
        writeImage(folder + "/" + face + ".jpg", 8, 8, video::SColor(255, 90, 140, 220));
}

// Values for every key the menu reads, as the shipped config.xml holds them.
inline void setShippedSettings() {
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

inline const char* const optionKeys[] = {"windowSizeX", "windowSizeY", "isFullscreen", "displayBits",   "light",
                                         "language",    "driverType",  "createMipMap", "meshPlayerMode"};

inline std::map<std::string, int> optionValues() {
    std::map<std::string, int> values;
    for (const char* key : optionKeys) values[key] = settings_getIntValue(key);
    return values;
}

// The menu's own state and the input state as a fresh run has them.
inline void resetMenuAndInput() {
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

inline std::string preloadQuietly() {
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
