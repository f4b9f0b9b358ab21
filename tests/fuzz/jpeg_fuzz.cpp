// Fuzz target: .jpg pictures (the intro picture, the skies). What the check
// in front of the engine's JPEG loader lets through must decode without a
// fault.
#include "fuzz_support.h"

#include "loaders/loaders.h"
#include "shell/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterWorkingFolder();
    fuzz::createNullDevice();
    fuzz::writeInput("input.jpg", data, size);
    if (!loader_isLoadableJpg("input.jpg")) return 0;
    irr::video::IImage* image = driver->createImageFromFile("input.jpg");
    if (image) image->drop();
    return 0;
}
