// Fuzz target: data.xml as a level start reads it, with the generated
// meshes and pictures at hand so that the artifacts and lights it names
// are built. A file the reader refuses, an artifact without a mesh or with
// a mesh that is not there end in the game's critical errors; nothing may
// fault. The first byte picks the level read (1 to 8).
#include "fuzz_support.h"

#include "artifacts/artifacts.h"
#include "level/level.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/gamestate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterWorkingFolder(AMBERGROVE_DATA_DIR);
    fuzz::createNullDevice();
    settings_create(4);
    settings_setIntValue("isRelease", 1);
    settings_setIntValue("light", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    currentLevel = 1 + data[0] % 8;
    fuzz::writeInput("data.xml", data + 1, size - 1);
    LevelDescription description{};
    try {
        data_levelExists(currentLevel);
        data_readLevel(description);
    } catch (const fuzz::CriticalError&) {
    }
    data_releaseLevel(description);
    artifact_clearList();
    sceneManager->clear();
    return 0;
}
