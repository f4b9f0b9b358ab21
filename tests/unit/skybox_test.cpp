// The skybox: which image lands on which face, the all-faces image winning
// over six faces, the missing-face stop (back face first) and an absent name.
#include "fixtures.h"

#include "effects/stuff.h"
#include "shell/engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace irr;
using testing::ExitedWithCode;

namespace {

// Drives stuff_createSkyBox against a null device, with small JPEG files written into a temporary
// working folder. Each test lays out the face files it wants, calls the function, then reads the
// result back from the returned node's materials, the driver's texture count or the exit message.
// The face names here double as file names, so a box lives at folder/name/face.jpg.
const char* const faceNames[] = {"top", "bottom", "left", "right", "front", "back"};

// The file is first made empty so that its folders exist, then the driver writes the picture over
// it. This needs a live driver, so call it only while the fixture's engine exists.
void writeJpeg(const std::string& path) {
    video::IImage* image = driver->createImage(video::ECF_R8G8B8, core::dimension2d<u32>(8, 8));
    image->fill(video::SColor(255, 90, 140, 220));
    writeFile(path, "");  // makes the folders
    ASSERT_TRUE(driver->writeImageToFile(image, path.c_str())) << path;
    image->drop();
}

void writeSixFaces(const std::string& box) {
    for (const char* face : faceNames) writeJpeg(box + "/" + face + ".jpg");
}

// The file a face material of the node shows, relative to the working folder.
std::string faceFile(scene::ISceneNode* node, u32 material, const std::string& folder) {
    // A face without a texture gives a readable mismatch in the test output instead of a null
    // dereference.
    video::ITexture* texture = node->getMaterial(material).getTexture(0);
    if (!texture) return "(none)";
    std::string path = texture->getName().getPath().c_str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // with folder /tmp/a, the path /tmp/a/skybox/x.jpg becomes skybox/x.jpg, and a path elsewhere
    // stays whole.
    return path.rfind(folder + "/", 0) == 0 ? path.substr(folder.size() + 1) : path;
}

class SkyboxTest : public testing::Test {
protected:
    void SetUp() override {
        device->getLogger()->setLogLevel(ELL_NONE);
        enginesOwnTextures = driver->getTextureCount();  // the GUI's built-in font
    }
    // Declared before the engine, so the device is destroyed first, while its working folder still
    // exists.
    TemporaryWorkingFolder folder;
    u32 enginesOwnTextures = 0;
    NullDevice engine;
};

TEST_F(SkyboxTest, EachFaceImageLandsOnItsOwnSide) {
    writeSixFaces("skybox/day/sunny");
    scene::ISceneNode* node = stuff_createSkyBox("sunny", "skybox/day");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), scene::ESNT_SKY_BOX);
    EXPECT_EQ(node->getParent(), sceneManager->getRootSceneNode());
    ASSERT_EQ(node->getMaterialCount(), 6u);
    // The engine's skybox keeps its materials as front, left, back, right, top, bottom.
    const char* expected[] = {"front", "left", "back", "right", "top", "bottom"};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(faceFile(node, i, folder.path()), std::string("skybox/day/sunny/") + expected[i] + ".jpg");
}

TEST_F(SkyboxTest, TheAllFacesImageWinsAndTheSixFacesAreNotLoaded) {
    writeSixFaces("skybox/night/cloudy");
    writeJpeg("skybox/night/cloudy/all.jpg");
    scene::ISceneNode* node = stuff_createSkyBox("cloudy", "skybox/night");
    ASSERT_NE(node, nullptr);
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(faceFile(node, i, folder.path()), "skybox/night/cloudy/all.jpg");
    // Six materials share one texture, so the count rises by one; loading the faces as well would
    // make it seven.
    EXPECT_EQ(driver->getTextureCount(), enginesOwnTextures + 1);

    // On its own, too: no face image is needed.
    writeJpeg("skybox/day/plain/all.jpg");
    node = stuff_createSkyBox("plain", "skybox/day");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(faceFile(node, 4, folder.path()), "skybox/day/plain/all.jpg");
}

struct MissingFaceCase {
    std::vector<std::string> missing;
    const char* named;
};

TEST_F(SkyboxTest, AMissingFaceStopsTheProgramNamingTheFirstInCheckOrder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first case lists back last yet expects it named, so the order of the list plays no part.
    // The pairs pin right before left, left before bottom and bottom before top, but front only
    // against back and top.
    const MissingFaceCase cases[] = {
        {{"top", "bottom", "left", "right", "front", "back"}, "back"},
        {{"back"}, "back"},
        {{"front", "top"}, "front"},
        {{"right", "left"}, "right"},
        {{"left", "bottom"}, "left"},
        {{"bottom", "top"}, "bottom"},
        {{"top"}, "top"},
    };
    for (const MissingFaceCase& c : cases) {
        SCOPED_TRACE(c.named);
        // All six are written anew each round, which restores what the previous case removed.
        writeSixFaces("skybox/day/sunset");
        for (const std::string& face : c.missing) std::remove(("skybox/day/sunset/" + face + ".jpg").c_str());
        EXPECT_EXIT(stuff_createSkyBox("sunset", "skybox/day"), ExitedWithCode(1),
                    testing::Eq(std::string("CRITICAL ERROR : Can't find this file : skybox/day/sunset/") + c.named +
                                ".jpg\n"));
    }
}

TEST_F(SkyboxTest, AnAbsentNameAddsNothingAndNeedsNoFiles) {
    EXPECT_EQ(stuff_createSkyBox(nullptr, "skybox/day"), nullptr);
    // No node may be left in the scene, even an empty one.
    EXPECT_TRUE(sceneManager->getRootSceneNode()->getChildren().empty());
    EXPECT_EQ(driver->getTextureCount(), enginesOwnTextures);
}

}  // namespace
