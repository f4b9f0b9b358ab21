// Writes generated images through the engine's own BMP and JPEG writers, so
// every picture is in a form the game's loaders read.
#include "contentgen.h"

#include <irrlicht.h>

#include <filesystem>

namespace contentgen {

void makeParentFolders(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
}

static irr::video::IVideoDriver* nullDriver() {
    // One null device for the whole run: it needs no display.
    static irr::IrrlichtDevice* device = [] {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(params);
    }();
    return device ? device->getVideoDriver() : nullptr;
}

bool writeImage(const Image& image, const std::string& path, int jpegQuality) {
    irr::video::IVideoDriver* driver = nullDriver();
    if (!driver || image.width <= 0 || image.height <= 0) return false;
    makeParentFolders(path);
    irr::video::IImage* out =
        driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(image.width, image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) out->setPixel(x, y, irr::video::SColor(image.at(x, y) | 0xFF000000u));
    bool ok = driver->writeImageToFile(out, path.c_str(), jpegQuality);
    out->drop();
    return ok;
}

}  // namespace contentgen
