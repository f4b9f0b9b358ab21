// The one sequence every content file of the game goes through: looked
// for, checked, handed to the engine, or the game stops naming it.
#include "loaders/loaders.h"

#include "shell/engine.h"
#include "shell/errors.h"

void loader_requireFile(const char* fileName) {
    if (!device->getFileSystem()->existFile(fileName))
        system_criticalErrorFormat("Can't find this file : %s", fileName);
}

irr::scene::IAnimatedMesh* loader_requireMesh(const char* fileName, const char* undecodedFormat) {
    loader_requireFile(fileName);
    loader_requireLoadableMesh(fileName);
    irr::scene::IAnimatedMesh* mesh = sceneManager->getMesh(fileName);
    if (!mesh) system_criticalErrorFormat(undecodedFormat, fileName);
    return mesh;
}

irr::video::ITexture* loader_requireTexture(const char* fileName, const char* refusedFormat,
                                            const char* undecodedFormat) {
    loader_requireFile(fileName);
    if (!loader_isLoadablePicture(fileName)) system_criticalErrorFormat(refusedFormat, fileName);
    irr::video::ITexture* texture = driver->getTexture(fileName);
    if (!texture) system_criticalErrorFormat(undecodedFormat ? undecodedFormat : refusedFormat, fileName);
    return texture;
}
