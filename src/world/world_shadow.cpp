// The body shadow: a soft dark disc on the ground right below the player,
// the size of the collision body's footprint, so that a player sees where
// they stand, where a jump will come down and how close a hazard's mark is.
// It lies on the level's own floors, following their slopes, and fades
// where a floor ends or drops away; it is not drawn on water.
#include "world/world.h"

#include "player/player.h"
#include "shell/engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

irr::scene::IMeshSceneNode* bodyShadowNode = nullptr;

// A grid of (gridSide x gridSide) points over the footprint; each one finds
// its own floor, so the disc bends over slopes and steps and thins out
// past an edge.
static const int gridSide = 9;
// Its darkness (alpha out of 255): plain on any floor, by day and by night,
// without hiding the floor's own marks.
static const int shadowAlpha = 150;
// Floor found further than this above or below the floor under the middle
// is another floor (a ledge below, a wall's top): the shadow is not there.
static const float floorStep = 30.0f;
// How far below the feet a floor still takes the shadow: a player high in a
// jump sees where it comes down.
static const float lookDown = 1500.0f;
// Lifted off the floor, clear of its own faces.
static const float lift = 1.5f;

// For one level: the shadow's mesh (owned by its node) and the world's
// triangles under the player, fetched each step.
static irr::scene::SMeshBuffer* shadowBuffer = nullptr;
static std::vector<irr::core::triangle3df> trianglesBelow;

// The footprint's radius: half the collision body's larger side across.
static float footprintRadius() {
    irr::core::vector3df extent = playerNodes[0]->getMesh()->getBoundingBox().getExtent();
    return std::max(extent.X, extent.Z) / 2.0f;
}

void world_createBodyShadow() {
    auto* mesh = new irr::scene::SMesh();
    shadowBuffer = new irr::scene::SMeshBuffer();
    for (int row = 0; row < gridSide; ++row)
        for (int column = 0; column < gridSide; ++column)
            shadowBuffer->Vertices.push_back(irr::video::S3DVertex(0, 0, 0, 0, 1, 0, irr::video::SColor(0, 0, 0, 0),
                                                                   static_cast<float>(column) / (gridSide - 1),
                                                                   static_cast<float>(row) / (gridSide - 1)));
    for (int row = 0; row + 1 < gridSide; ++row)
        for (int column = 0; column + 1 < gridSide; ++column) {
            auto corner = static_cast<irr::u16>(row * gridSide + column);
            const irr::u16 quad[6] = {corner,
                                      static_cast<irr::u16>(corner + gridSide),
                                      static_cast<irr::u16>(corner + 1),
                                      static_cast<irr::u16>(corner + 1),
                                      static_cast<irr::u16>(corner + gridSide),
                                      static_cast<irr::u16>(corner + gridSide + 1)};
            for (irr::u16 index : quad) shadowBuffer->Indices.push_back(index);
        }
    shadowBuffer->setHardwareMappingHint(irr::scene::EHM_NEVER);
    irr::video::SMaterial& material = shadowBuffer->Material;
    material.MaterialType = irr::video::EMT_TRANSPARENT_VERTEX_ALPHA;
    material.Lighting = false;
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
    material.FogEnable = false;
    mesh->addMeshBuffer(shadowBuffer);
    shadowBuffer->drop();
    bodyShadowNode = sceneManager->addMeshSceneNode(mesh);
    mesh->drop();
    bodyShadowNode->setAutomaticCulling(irr::scene::EAC_OFF);
    bodyShadowNode->setVisible(false);
    trianglesBelow.assign(static_cast<size_t>(std::max(worldSelector->getTriangleCount(), 1)),
                          irr::core::triangle3df());
    world_placeBodyShadow();
}

// The height of the highest floor below `top` at (x, z) among the triangles
// fetched; false when there is none.
static bool floorBelow(float x, float z, float top, int count, float& height) {
    bool found = false;
    irr::core::line3df down(x, top, z, x, top - lookDown, z);
    irr::core::vector3df hit;
    for (int i = 0; i < count; ++i) {
        const irr::core::triangle3df& t = trianglesBelow[static_cast<size_t>(i)];
        if (!t.getIntersectionWithLimitedLine(down, hit)) continue;
        if (!found || hit.Y > height) height = hit.Y;
        found = true;
    }
    return found;
}

// Fetches the world's triangles in the box that reach over its X-Z area
// (the octree hands back whole cells); returns how many.
static int fetchTriangles(const irr::core::aabbox3df& box) {
    irr::s32 count = 0;
    worldSelector->getTriangles(trianglesBelow.data(), static_cast<irr::s32>(trianglesBelow.size()), count, box,
                                nullptr);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const irr::core::triangle3df& t = trianglesBelow[static_cast<size_t>(i)];
        irr::core::aabbox3df reach(t.pointA);
        reach.addInternalPoint(t.pointB);
        reach.addInternalPoint(t.pointC);
        if (reach.intersectsWithBox(box)) trianglesBelow[static_cast<size_t>(kept++)] = t;
    }
    return kept;
}

void world_placeBodyShadow() {
    if (!bodyShadowNode) return;
    irr::core::vector3df feet = player_getPosition();
    float radius = footprintRadius();
    // Just above the feet: a floor the body stands on, not a roof above it.
    float top = feet.Y + 20.0f;
    // First the floor right below the middle, through a thin column (cheap
    // however high the jump), then the footprint around that floor's height.
    int count =
        fetchTriangles(irr::core::aabbox3df(feet.X - 1, top - lookDown, feet.Z - 1, feet.X + 1, top, feet.Z + 1));
    float middle = 0;
    bool onFloor = floorBelow(feet.X, feet.Z, top, count, middle);
    // The water's surface (y = 0) covers whatever floor lies below it.
    if (waterSize > 0.0001 && middle < 0) onFloor = false;
    bodyShadowNode->setVisible(onFloor);
    if (!onFloor) return;
    top = std::min(top, middle + floorStep + 1);
    count = fetchTriangles(irr::core::aabbox3df(feet.X - radius, middle - floorStep - 1, feet.Z - radius,
                                                feet.X + radius, top, feet.Z + radius));

    irr::video::S3DVertex* vertices = shadowBuffer->Vertices.pointer();
    for (int row = 0; row < gridSide; ++row)
        for (int column = 0; column < gridSide; ++column) {
            float u = 2.0f * static_cast<float>(column) / (gridSide - 1) - 1.0f;
            float v = 2.0f * static_cast<float>(row) / (gridSide - 1) - 1.0f;
            float x = feet.X + u * radius, z = feet.Z + v * radius;
            float height = middle;
            bool here = floorBelow(x, z, top, count, height) && std::fabs(height - middle) <= floorStep;
            // Even over the middle, fading over the outer third to nothing at the rim.
            float fall = std::clamp((1.0f - (u * u + v * v)) * 1.8f, 0.0f, 1.0f);
            irr::video::S3DVertex& vertex = vertices[row * gridSide + column];
            vertex.Pos.set(x, (here ? height : middle) + lift, z);
            vertex.Color = irr::video::SColor(here ? static_cast<irr::u32>(shadowAlpha * fall) : 0, 0, 0, 0);
        }
    shadowBuffer->recalculateBoundingBox();
    shadowBuffer->setDirty(irr::scene::EBT_VERTEX);
}
