// The program's icon for desktops and menus: a honey jar on a rounded tile
// of leaf green, drawn at the sizes the freedesktop icon theme looks for and
// written as PNG with its transparent corners.
#include "images_art.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace contentgen {

namespace {

// The canvas as straight (not premultiplied) ARGB, keeping its alpha.
Image unpremultiplied(const Canvas& canvas) {
    Image image(canvas.width, canvas.height);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Colour& c = canvas.pixels[i];
        auto channel = [&](float v) {
            float straight = c.a > 0 ? v / c.a : 0.0f;
            return uint32_t(std::lround(std::min(1.0f, std::max(0.0f, straight)) * 255.0f));
        };
        uint32_t alpha = uint32_t(std::lround(std::min(1.0f, std::max(0.0f, c.a)) * 255.0f));
        image.pixels[i] = alpha << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
    }
    return image;
}

Image paintDesktopIcon(int size) {
    Canvas canvas(size, size);
    const float half = size / 2.0f;
    const float corner = size * 0.2f;
    const Shape tile = shape::box(half, half, half - 0.5f, half - 0.5f, corner);
    fill(canvas, tile, paint::linear(0, 0, palette::leafLight, 0, float(size), palette::leafDark));
    fill(canvas, shape::outline(tile, size / 64.0f), palette::outline);
    paintHoneyJar(canvas, size * 0.1f, size * 0.1f, size * 0.8f);
    return unpremultiplied(canvas);
}

void writeIconPng(const Image& image, const std::string& path) {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.LoggingLevel = irr::ELL_NONE;
    static irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) throw std::runtime_error("cannot write " + path + ": no engine device");
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    makeParentFolders(path);
    irr::video::IImage* out =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(image.width, image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) out->setPixel(x, y, irr::video::SColor(image.at(x, y)));
    bool written = driver->writeImageToFile(out, path.c_str());
    out->drop();
    if (!written) throw std::runtime_error("cannot write " + path);
}

}  // namespace

const int desktopIconSizes[desktopIconSizeCount] = {16, 32, 48, 64, 128, 256};

void generateDesktopIcons(const std::string& dataDir) {
    for (int size : desktopIconSizes)
        writeIconPng(paintDesktopIcon(size), dataDir + "/icons/ambergrove-" + std::to_string(size) + ".png");
}

}  // namespace contentgen
