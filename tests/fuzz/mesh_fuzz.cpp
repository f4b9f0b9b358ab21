// Fuzz target: .3ds meshes. What the check in front of the engine's mesh
// loader lets through must load without a fault, its frame looked at as
// the game does; the rest ends in the game's critical error.
#include "fuzz_support.h"

#include "loaders/loaders.h"
#include "shell/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterWorkingFolder();
    fuzz::createNullDevice();
    fuzz::writeInput("input.3ds", data, size);
    try {
        loader_requireLoadableMesh("input.3ds");
    } catch (const fuzz::CriticalError&) {
        return 0;
    }
    irr::scene::IAnimatedMesh* mesh = sceneManager->getMesh("input.3ds");
    if (!mesh) return 0;
    irr::scene::IMesh* frame = mesh->getMesh(0);
    if (frame) sceneManager->getMeshManipulator()->setVertexColors(frame, irr::video::SColor(0xFFFFFFFF));
    sceneManager->getMeshCache()->removeMesh(mesh);
    return 0;
}
