// The world mesh: the lighting look with the setting "light" on and off, the
// collision selector and its ray test, and the stops for a missing, absent or
// unloadable mesh file.
#include "fixture_worlds.h"
#include "fixtures.h"

#include "settings/settings.h"
#include "shell/engine.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>

using namespace irr;
using testing::ExitedWithCode;

namespace {

// Loads small generated meshes through world_loadWorldMesh on a null device, then inspects the
// node, the globals worldMesh, worldNode and worldSelector, and the scene's ambient light.
// Settings must exist and hold "light" before a load, since the load chooses the material by it.
// Mesh files are written to a temporary working folder, and the failing loads run in child
// processes because they end the program.
class WorldMeshTest : public testing::Test {
protected:
    void SetUp() override {
        device->getLogger()->setLogLevel(ELL_NONE);
        settings_create(8);
        settings_setIntValue("light", 0);
    }
    // Declared before the engine, so the folder exists when the device starts and is removed only
    // after the device has gone.
    TemporaryWorkingFolder folder;
    NullDevice engine;
};

// The 7 shows that a value other than 1 also counts as on. Colours are alpha, red, green, blue:
// 0xFF323232 is opaque grey 50. With the light off, the expected values are those the mesh file
// brought along.
struct LightCase {
    int light;
    bool lit;
    video::SColor diffuse;
    video::SColor specular;
    f32 shininess;
};

TEST_F(WorldMeshTest, TheLightSettingChoosesBetweenTheGreyLitLookAndTheUnlitWhiteOne) {
    // The fixture mesh comes with a white diffuse colour and a shiny white highlight.
    const LightCase cases[] = {
        {1, true, video::SColor(0xFF323232), video::SColor(0), 0.0f},
        {7, true, video::SColor(0xFF323232), video::SColor(0), 0.0f},
        {0, false, video::SColor(0xFFFFFFFF), video::SColor(0xFFFFFFFF), 20.0f},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.light);
        settings_setIntValue("light", c.light);
        // Each case needs its own file name: Irrlicht caches meshes by name, and clearing the
        // scene does not empty that cache, so a repeated name could bring back a mesh already
        // altered by the previous case.
        std::string name = "world" + std::to_string(c.light) + ".3ds";
        addBoxMesh(name, {floorAt(0.0f), FixtureBox{{0, 0, 0}, {50, 50, 50}}});
        scene::ISceneNode* node = world_loadWorldMesh(name.c_str());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getType(), scene::ESNT_OCTREE);
        EXPECT_EQ(node->getParent(), sceneManager->getRootSceneNode());
        EXPECT_TRUE(node->isVisible());
        // Both boxes share one material, and the checks of material 0 and buffer 0 below cover the
        // whole mesh only while that holds.
        ASSERT_EQ(node->getMaterialCount(), 1u);
        const video::SMaterial& material = node->getMaterial(0);
        EXPECT_EQ(material.Lighting, c.lit);
        EXPECT_TRUE(material.NormalizeNormals);
        EXPECT_EQ(material.AmbientColor, video::SColor(0xFFFFFFFF));
        EXPECT_EQ(material.DiffuseColor, c.diffuse);
        EXPECT_EQ(material.SpecularColor, c.specular);
        EXPECT_EQ(material.Shininess, c.shininess);

        scene::IMeshBuffer* buffer = worldMesh->getMesh(0)->getMeshBuffer(0);
        EXPECT_TRUE(buffer->getMaterial().NormalizeNormals);
        // The cast is unchecked and fits only buffers of Irrlicht's standard vertex type.
        const video::S3DVertex* vertices = static_cast<const video::S3DVertex*>(buffer->getVertices());
        for (u32 i = 0; i < buffer->getVertexCount(); ++i) ASSERT_EQ(vertices[i].Color, video::SColor(0xFFFFFFFF)) << i;

        // The ambient light is the same grey 50 in every case, even with the light off.
        video::SColorf ambient = sceneManager->getAmbientLight();
        EXPECT_FLOAT_EQ(ambient.r, 50.0f / 255.0f);
        EXPECT_FLOAT_EQ(ambient.g, 50.0f / 255.0f);
        EXPECT_FLOAT_EQ(ambient.b, 50.0f / 255.0f);
        EXPECT_FLOAT_EQ(ambient.a, 1.0f);
        sceneManager->clear();
    }
}

TEST_F(WorldMeshTest, TheSelectorBelongsToTheNodeAndAnswersRayTests) {
    loadFixtureWorld("hall.3ds", {floorAt(0.0f, 500.0f), FixtureBox{{-500, 0, 95}, {500, 300, 105}}});
    ASSERT_NE(worldSelector, nullptr);
    EXPECT_EQ(worldNode->getTriangleSelector(), worldSelector);
    // Two boxes of 6 sides with 2 triangles each: 2 x 12 = 24.
    EXPECT_EQ(worldSelector->getTriangleCount(), 24);

    // The floor's top is at height 0; the wall spans z 95 to 105 and reaches up to 300. So a ray
    // ending at 0.5 misses the floor, and one at height 400 passes over the wall.
    struct RayCase {
        core::vector3df start, end;
        bool hits;
    } rays[] = {
        {{0, 10, 0}, {0, -10, 0}, true},      // down through the floor
        {{0, 10, 0}, {0, 0.5f, 0}, false},    // stops short of it
        {{0, 50, 0}, {0, 50, 200}, true},     // into the wall
        {{0, 50, 0}, {0, 50, -200}, false},   // away from it
        {{0, 50, 0}, {0, 50, 0}, false},      // no length, no hit
        {{0, 400, 0}, {0, 400, 200}, false},  // over the wall
    };
    for (const RayCase& ray : rays) {
        // These three numbers are enough to tell the rays apart, as the other coordinates are 0 in
        // all of them.
        SCOPED_TRACE(testing::Message() << ray.start.Y << " " << ray.end.Y << " " << ray.end.Z);
        EXPECT_EQ(world_rayHits(ray.start, ray.end), ray.hits);
    }
}

TEST_F(WorldMeshTest, AMeshFileThatIsMissingAbsentOrUnloadableStopsTheProgramNamingIt) {
    // In this style each child runs the test again from its start, so it also sets up its own
    // folder and writes the two files below before reaching its load.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The two files fail differently: this one has a mesh extension but unreadable contents, the
    // other an extension without a loader. Both exist, so the message must say "load" rather than
    // "find".
    writeFile("broken.3ds", "this is not a mesh");
    writeFile("notes.txt", "no loader reads this");
    EXPECT_EXIT(world_loadWorldMesh("nowhere.3ds"), ExitedWithCode(1),
                testing::Eq(std::string("CRITICAL ERROR : Can't find this file : nowhere.3ds\n")));
    // A null name must still give a readable message, with "(none)" in the place of the file name.
    EXPECT_EXIT(world_loadWorldMesh(nullptr), ExitedWithCode(1),
                testing::Eq(std::string("CRITICAL ERROR : Can't find this file : (none)\n")));
    EXPECT_EXIT(world_loadWorldMesh("broken.3ds"), ExitedWithCode(1),
                testing::Eq(std::string("CRITICAL ERROR : Can't load this file : broken.3ds\n")));
    EXPECT_EXIT(world_loadWorldMesh("notes.txt"), ExitedWithCode(1),
                testing::Eq(std::string("CRITICAL ERROR : Can't load this file : notes.txt\n")));
}

}  // namespace
