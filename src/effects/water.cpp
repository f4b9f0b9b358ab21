// The animated water: one flat grid mesh made at start-up, and each level's
// water surface node on it, drawn additively so that dark water shows through.
#include "effects/stuff.h"

#include "shell/engine.h"
#include "shell/errors.h"

using namespace irr;

scene::IAnimatedMesh* animatedWaterMesh = nullptr;

scene::IAnimatedMesh* stuff_initAnimatedWaterMesh1() {
    // 40 x 40 tiles of 20 units: 800 units a side before the level's scale.
    animatedWaterMesh = sceneManager->addHillPlaneMesh("stuff_initAnimatedWaterMesh1", core::dimension2d<f32>(20, 20),
                                                       core::dimension2d<u32>(40, 40), nullptr, 0.0f,
                                                       core::dimension2d<f32>(0, 0), core::dimension2d<f32>(10, 10));
    return animatedWaterMesh;
}

scene::ISceneNode* stuff_createAnimatedWater(video::ITexture* texture, core::vector3df scale, core::vector3df position,
                                             bool lighting, float waveHeight, float waveSpeed, float waveLength) {
    if (!animatedWaterMesh) system_criticalError("stuff_createAnimatedWater : animatedWaterMesh has not been created");
    scene::IMesh* plane = animatedWaterMesh->getMesh(0, 255, -1, -1);
    scene::ISceneNode* node = sceneManager->addWaterSurfaceSceneNode(plane, waveHeight, waveSpeed, waveLength, nullptr,
                                                                     -1, position, core::vector3df(0, 0, 0), scale);
    // Both layers carry the water picture.
    node->setMaterialTexture(0, texture);
    node->setMaterialTexture(1, texture);
    node->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
    node->setMaterialFlag(video::EMF_LIGHTING, lighting);
    return node;
}
