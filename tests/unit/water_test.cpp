// The animated water: the shared plane mesh, the size of a level's water for
// its scale, its look (texture on both layers, additive, lit or not) and the
// mesh shared by the water of successive levels.
#include "fixtures.h"

#include "effects/stuff.h"
#include "shell/engine.h"

#include <gtest/gtest.h>

#include <string>

using namespace irr;
using testing::ExitedWithCode;

namespace {

// Runs the water functions on a null device, so only the state they leave in the scene graph and
// mesh cache is checked, not drawn pixels. The order matters: the mesh has to be built first,
// because each water node is made from the global animatedWaterMesh. That global is shared by all
// cases, and the teardown resets it.
class WaterTest : public testing::Test {
protected:
    void SetUp() override { texture = driver->addTexture(core::dimension2d<u32>(4, 4), "water picture"); }
    // Runs before the engine member is destroyed, so the global does not carry a pointer to this
    // case's mesh into the next one.
    void TearDown() override { animatedWaterMesh = nullptr; }
    // Call stuff_initAnimatedWaterMesh1 first: without the mesh the creation ends the whole
    // process with code 1.
    scene::ISceneNode* addWater(f32 scale, bool lighting = false) {
        return stuff_createAnimatedWater(texture, core::vector3df(scale, scale, scale), core::vector3df(0, 0, 0),
                                         lighting, 1.5f, 300.0f, 1.0f);
    }
    NullDevice engine;
    video::ITexture* texture = nullptr;
};

TEST_F(WaterTest, TheMeshIsAFlatEightHundredUnitGridInTheMeshCache) {
    scene::IAnimatedMesh* mesh = stuff_initAnimatedWaterMesh1();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(animatedWaterMesh, mesh);
    EXPECT_EQ(sceneManager->getMeshCache()->getMeshByName("stuff_initAnimatedWaterMesh1"), mesh);
    const core::aabbox3df box = mesh->getMesh(0)->getBoundingBox();
    EXPECT_EQ(box.MinEdge, core::vector3df(-400, 0, -400));
    EXPECT_EQ(box.MaxEdge, core::vector3df(400, 0, 400));
    // 41 vertices a side make 40 tiles, each 800 / 40 = 20 units wide.
    EXPECT_EQ(mesh->getMesh(0)->getMeshBuffer(0)->getVertexCount(), 41u * 41u);
}

// The mesh is 800 units wide and the scale is waterSize / 200, so 100 gives 0.5 and 400 units, and
// 1000 gives 5 and 4000.
struct SizeCase {
    int waterSize;    // from the level description
    f32 sideInUnits;  // 4 x waterSize
};

TEST_F(WaterTest, ALevelsWaterCoversFourTimesItsWaterSizeAtTheScaleTheLevelGives) {
    stuff_initAnimatedWaterMesh1();
    const SizeCase cases[] = {{0, 0}, {100, 400}, {200, 800}, {1000, 4000}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.waterSize);
        // The divisor is a double on purpose: in whole numbers 100 / 200 would be 0.
        const f32 scale = static_cast<f32>(c.waterSize / 200.0);
        scene::ISceneNode* node = addWater(scale);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getType(), scene::ESNT_WATER_SURFACE);
        EXPECT_EQ(node->getParent(), sceneManager->getRootSceneNode());
        EXPECT_EQ(node->getScale(), core::vector3df(scale, scale, scale));
        EXPECT_EQ(node->getPosition(), core::vector3df(0, 0, 0));
        EXPECT_EQ(node->getRotation(), core::vector3df(0, 0, 0));
        // The transformed box uses the absolute transformation, which is still without the new
        // scale until it is updated here or by a draw.
        node->updateAbsolutePosition();
        const core::vector3df extent = node->getTransformedBoundingBox().getExtent();
        EXPECT_FLOAT_EQ(extent.X, c.sideInUnits);
        EXPECT_FLOAT_EQ(extent.Z, c.sideInUnits);
        node->remove();
    }
}

TEST_F(WaterTest, EveryMaterialShowsTheWaterOnBothLayersAdditivelyLitAsAsked) {
    stuff_initAnimatedWaterMesh1();
    for (bool lighting : {false, true}) {
        SCOPED_TRACE(lighting);
        scene::ISceneNode* node = addWater(1.0f, lighting);
        ASSERT_GE(node->getMaterialCount(), 1u);
        for (u32 i = 0; i < node->getMaterialCount(); ++i) {
            const video::SMaterial& material = node->getMaterial(i);
            EXPECT_EQ(material.getTexture(0), texture);
            EXPECT_EQ(material.getTexture(1), texture);
            EXPECT_EQ(material.MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
            EXPECT_EQ(material.Lighting, lighting);
        }
    }
}

TEST_F(WaterTest, SuccessiveLevelsBuildTheirWaterOnTheSameMesh) {
    scene::IAnimatedMesh* mesh = stuff_initAnimatedWaterMesh1();
    scene::IMesh* frame = mesh->getMesh(0);
    // A baseline taken before any node exists, so the checks do not depend on how many references
    // the mesh and cache hold themselves.
    const s32 unused = frame->getReferenceCount();
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        scene::ISceneNode* node = addWater(1.0f);
        ASSERT_NE(node, nullptr);
        // The node holds the mesh it animates while it lives.
        EXPECT_GT(frame->getReferenceCount(), unused);
        timer->setTime(1000 * level);
        sceneManager->drawAll();
        // Removes the nodes but leaves the mesh cache alone, so the count must fall back to the
        // baseline while the global stays valid.
        sceneManager->clear();  // the level's teardown
        EXPECT_EQ(frame->getReferenceCount(), unused);
        EXPECT_EQ(animatedWaterMesh, mesh);
    }
    EXPECT_EQ(sceneManager->getMeshCache()->getMeshCount(), 1u);
}

TEST(WaterStopTest, WaterBeforeItsMeshStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NullDevice engine;
    // Set by hand because this case has no fixture to reset it. Testing::Eq compares the whole
    // error output, down to the space before the line break.
    animatedWaterMesh = nullptr;
    EXPECT_EXIT(stuff_createAnimatedWater(nullptr, core::vector3df(1, 1, 1), core::vector3df(0, 0, 0), false, 1.5f,
                                          300.0f, 1.0f),
                ExitedWithCode(1),
                testing::Eq(std::string(
                    "CRITICAL ERROR : stuff_createAnimatedWater : animatedWaterMesh has not been created \n")));
}

}  // namespace
