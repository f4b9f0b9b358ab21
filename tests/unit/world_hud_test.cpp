// The in-game overlay as the software renderer draws it: one honey per life
// up to the window's edge, one key per key still to find, the under-water
// tint only in a level with water, and the frame-rate text.
#include "fixtures.h"

#include "player/player.h"
#include "shell/engine.h"
#include "shell/gamestate.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using irr::video::SColor;

const SColor honeyColour(255, 230, 160, 20);
const SColor keyColour(255, 40, 200, 90);

// A one-colour picture of the given size written as a 24-bit BMP.
void writeIcon(const std::string& name, int width, int height, SColor colour) {
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(width, height));
    image->fill(colour);
    driver->writeImageToFile(image, name.c_str());
    image->drop();
}

class HudTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(device, nullptr);
        writeIcon("honey.bmp", 64, 32, honeyColour);
        writeIcon("key.bmp", 32, 16, keyColour);
        textureHoney = driver->getTexture("honey.bmp");
        textureMagicKey = driver->getTexture("key.bmp");
        cameraNode = sceneManager->addCameraSceneNode(nullptr, irr::core::vector3df(0, 50, 0));
        hudFont = guiEnvironment->getFont(AMBERGROVE_DATA_DIR "/fontcourier.bmp");
        currentLives = 3;
        magicKeysInLevel = 0;
        magicKeysCollected = 0;
        waterSize = 0;
        fps = 70;
    }
    void TearDown() override {
        if (shot) shot->drop();
        hudFont = nullptr;
        cameraNode = nullptr;
    }
    void draw() {
        driver->beginScene(true, true, SColor(255, 0, 0, 0));
        world_drawHud();
        driver->endScene();
        if (shot) shot->drop();
        shot = driver->createScreenShot();
    }
    SColor at(int x, int y) { return shot->getPixel(x, y); }
    // Icons of this colour whose left part shows along a row.
    int iconsInRow(int width, int middleY, SColor colour) {
        int count = 0;
        for (int x = 4; x < screenWidth; x += width) count += at(x, middleY) == colour;
        return count;
    }

    TemporaryWorkingFolder folder;
    SoftwareDevice engine{800, 600};
    irr::video::IImage* shot = nullptr;
};

struct RowCase {
    int lives;
    int keysInLevel;
    int keysCollected;
    int honeys;
    int keys;
};

class HudRowsTest : public HudTest, public testing::WithParamInterface<RowCase> {};

TEST_P(HudRowsTest, ShowsOneHoneyPerLifeAndOneKeyPerKeyStillToFind) {
    const RowCase& c = GetParam();
    currentLives = c.lives;
    magicKeysInLevel = c.keysInLevel;
    magicKeysCollected = c.keysCollected;
    draw();
    EXPECT_EQ(c.honeys, iconsInRow(64, 16, honeyColour));
    // The key row starts just under the honey row, even with no honey shown.
    EXPECT_EQ(c.keys, iconsInRow(32, 32 + 8, keyColour));
    EXPECT_NE(at(20, 32 + 20), keyColour) << "nothing below the key row";
}

INSTANTIATE_TEST_SUITE_P(Rows, HudRowsTest,
                         testing::Values(RowCase{3, 0, 0, 3, 0},
                                         // The 14th honey would start at 832, past the edge.
                                         RowCase{25, 0, 0, 13, 0}, RowCase{0, 2, 0, 0, 2}, RowCase{-4, 3, 1, 0, 2},
                                         // More keys collected than the level holds: no key icon.
                                         RowCase{1, 1, 2, 1, 0}));

TEST_F(HudTest, TintsTheScreenBlueOnlyWhenTheCameraIsUnderTheWaterOfALevelWithWater) {
    struct {
        double water;
        float cameraY;
        bool tinted;
    } cases[] = {{1000, -10, true}, {1000, 10, false}, {0, -10, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.water);
        SCOPED_TRACE(c.cameraY);
        waterSize = c.water;
        cameraNode->setPosition(irr::core::vector3df(0, c.cameraY, 0));
        draw();
        SColor middle = at(400, 300);
        EXPECT_EQ(c.tinted, middle.getBlue() > 80 && middle.getRed() < 20) << middle.color;
    }
}

TEST_F(HudTest, FrameRateTextReadsOneWhenNoRateWasMeasured) {
    auto textPixels = [&] {
        std::string pixels;
        for (int y = screenHeight - 20; y < screenHeight; ++y)
            for (int x = 10; x < 100; ++x) pixels += static_cast<char>(at(x, y).getRed());
        return pixels;
    };
    ASSERT_NE(hudFont, nullptr);
    fps = 1;
    draw();
    std::string one = textPixels();
    fps = 0;
    draw();
    EXPECT_EQ(one, textPixels());
    fps = 70;
    draw();
    EXPECT_NE(one, textPixels());
    EXPECT_NE(std::string::npos, one.find(static_cast<char>(255))) << "white ink is drawn";
}

}  // namespace
