// Fixture worlds and box meshes (see fixture_worlds.h).
#include "fixture_worlds.h"

#include "fixtures.h"
#include "shell/engine.h"
#include "world/world.h"

using namespace irr;

namespace {

// One face: four corners in the order whose cross product points out of the
// box, the side the collision animator treats as solid.
void addFace(scene::SMeshBuffer* buffer, const core::vector3df corners[4], core::vector3df normal) {
    // Boxes share one buffer, so a face's indices start at the vertex count before it. Indices are
    // 16 bits wide and a box takes 24 vertices, so one mesh can hold at most 2730 boxes before the
    // indices wrap.
    u16 first = static_cast<u16>(buffer->Vertices.size());
    const f32 uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        buffer->Vertices.push_back(video::S3DVertex(corners[i], normal, video::SColor(255, 128, 128, 128),
                                                    core::vector2df(uv[i][0], uv[i][1])));
    // Both triangles share the diagonal from corner 0 to corner 2 and keep the corner order, so
    // they face the same way. On the top face, the edges from corner 0 are (0, 0, 1) and (1, 0, 1)
    // for a unit box; their cross product is (0, 1, 0), upwards.
    const u16 order[6] = {0, 1, 2, 0, 2, 3};
    for (u16 index : order) buffer->Indices.push_back(static_cast<u16>(first + index));
}

// Needs min below max on each axis: swapped corners would turn faces inwards while the fixed
// normals below still pointed out.
void addBox(scene::SMeshBuffer* buffer, const FixtureBox& box) {
    const core::vector3df& a = box.min;
    const core::vector3df& b = box.max;
    auto at = [&](bool x, bool y, bool z) { return core::vector3df(x ? b.X : a.X, y ? b.Y : a.Y, z ? b.Z : a.Z); };
    const core::vector3df faces[6][4] = {
        {at(0, 1, 0), at(0, 1, 1), at(1, 1, 1), at(1, 1, 0)},  // top
        {at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1)},  // bottom
        {at(0, 0, 0), at(0, 0, 1), at(0, 1, 1), at(0, 1, 0)},  // -X
        {at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1)},  // +X
        {at(0, 0, 0), at(0, 1, 0), at(1, 1, 0), at(1, 0, 0)},  // -Z
        {at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)},  // +Z
    };
    const core::vector3df normals[6] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int i = 0; i < 6; ++i) addFace(buffer, faces[i], normals[i]);
}

}  // namespace

// Needs an engine device, since the mesh goes into sceneManager's cache. The cache holds the last
// reference, so the returned pointer is borrowed and the caller must not drop it.
scene::IAnimatedMesh* addBoxMesh(const std::string& name, const std::vector<FixtureBox>& boxes) {
    scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
    for (const FixtureBox& box : boxes) addBox(buffer, box);
    // The boxes are worked out from the inside out: the mesh takes its box from its buffers, and
    // the animated mesh takes its own from the mesh when constructed. Vertices added later would
    // not be counted.
    buffer->recalculateBoundingBox();
    buffer->Material.SpecularColor = video::SColor(255, 255, 255, 255);
    buffer->Material.Shininess = 20.0f;
    scene::SMesh* mesh = new scene::SMesh();
    mesh->addMeshBuffer(buffer);
    // The mesh took its own reference in addMeshBuffer, so this gives up the one from new. The two
    // drops below follow the same pattern.
    buffer->drop();
    mesh->recalculateBoundingBox();
    scene::SAnimatedMesh* animated = new scene::SAnimatedMesh(mesh);
    mesh->drop();
    sceneManager->getMeshCache()->addMesh(name.c_str(), animated);
    animated->drop();
    writeFile(name, "");
    return animated;
}

void loadFixtureWorld(const std::string& name, const std::vector<FixtureBox>& boxes) {
    // Must come first: the world loader asks for the mesh by name and finds it in the cache, as
    // the file on disk is empty.
    addBoxMesh(name, boxes);
    worldNode = world_loadWorldMesh(name.c_str());
    world_createSelector();
    worldSelector->drop();  // the node keeps it, as after level loading
}

FixtureBox floorAt(float height, float halfSize) {
    return {core::vector3df(-halfSize, height - 10.0f, -halfSize), core::vector3df(halfSize, height, halfSize)};
}
