// The level's world mesh: loading it with the game's fixed lighting look, its
// collision selector, and the ray test the player and the camera share.
#include "world/world.h"

#include "loaders/loaders.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/errors.h"

irr::scene::IAnimatedMesh* worldMesh = nullptr;
irr::scene::ISceneNode* worldNode = nullptr;
irr::scene::ITriangleSelector* worldSelector = nullptr;

static bool lightSettingOn() { return settings_isOn(SETTING_LIGHT); }

irr::scene::ISceneNode* world_loadWorldMesh(const char* fileName) {
    // A level without a mesh file cannot be built; say so the way a missing file is reported.
    if (!fileName) system_criticalErrorFormat("Can't find this file : %s", "(none)");
    static const char* const undecoded = "world_loadWorldMesh : can't load this file : %s";
    worldMesh = loader_requireMesh(fileName, undecoded);
    irr::scene::IMesh* frame = worldMesh->getMesh(0);
    if (!frame) system_criticalErrorFormat(undecoded, fileName);

    sceneManager->getMeshManipulator()->setVertexColors(frame, irr::video::SColor(0xFFFFFFFF));
    frame->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);

    irr::scene::ISceneNode* node = sceneManager->addOctreeSceneNode(frame, nullptr, -1, 256);
    if (!node) system_criticalErrorFormat(undecoded, fileName);
    node->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);

    // The same dim grey ambient whether the level is lit or not.
    sceneManager->setAmbientLight(irr::video::SColorf(0.19607845f, 0.19607845f, 0.19607845f, 1.0f));
    node->setMaterialFlag(irr::video::EMF_LIGHTING, lightSettingOn());
    bool lit = lightSettingOn();
    for (irr::u32 i = 0; i < node->getMaterialCount(); ++i) {
        irr::video::SMaterial& material = node->getMaterial(i);
        material.AmbientColor = irr::video::SColor(0xFFFFFFFF);
        if (lit) {
            material.DiffuseColor = irr::video::SColor(0xFF323232);
            material.SpecularColor = irr::video::SColor(0);
            material.Shininess = 0.0f;
        }
    }

    node->setVisible(true);
    node->setMaterialFlag(irr::video::EMF_LIGHTING, lightSettingOn());
    return node;
}

void world_createSelector() {
    irr::scene::IMesh* frame = worldMesh->getMesh(0);
    worldSelector = sceneManager->createOctreeTriangleSelector(frame, worldNode, 128);
    worldNode->setTriangleSelector(worldSelector);
}

bool world_rayHits(irr::core::vector3df start, irr::core::vector3df end) {
    irr::core::vector3df point;
    irr::core::triangle3df triangle;
    irr::scene::ISceneNode* hitNode = nullptr;
    return sceneManager->getSceneCollisionManager()->getCollisionPoint(irr::core::line3d<irr::f32>(start, end),
                                                                       worldSelector, point, triangle, hitNode);
}
