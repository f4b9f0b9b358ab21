// The program's icon for desktops and menus: a honey jar on a rounded tile
// of leaf green, drawn at the sizes the freedesktop icon theme looks for and
// written as PNG with its transparent corners, and gathered into one
// Windows icon file for the Windows program.
#include "images_art.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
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

std::string windowsIconFile(const std::vector<std::pair<int, std::string>>& pngs) {
    // Little-endian: a six-byte header, a sixteen-byte entry per picture,
    // then the pictures' bytes in the same order.
    std::string out;
    auto put16 = [&](uint32_t v) { out += char(v & 0xff), out += char(v >> 8 & 0xff); };
    auto put32 = [&](uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
    put16(0);  // reserved
    put16(1);  // an icon, not a cursor
    put16(uint32_t(pngs.size()));
    uint32_t offset = uint32_t(6 + 16 * pngs.size());
    for (const auto& [size, bytes] : pngs) {
        if (size < 1 || size > 256) throw std::runtime_error("a Windows icon is 1 to 256 pixels wide");
        out += char(size == 256 ? 0 : size);  // 0 stands for 256
        out += char(size == 256 ? 0 : size);
        out += char(0);  // no palette
        out += char(0);
        put16(1);   // colour planes
        put16(32);  // bits per pixel
        put32(uint32_t(bytes.size()));
        put32(offset);
        offset += uint32_t(bytes.size());
    }
    for (const auto& picture : pngs) out += picture.second;
    return out;
}

void generateDesktopIcons(const std::string& dataDir) {
    std::vector<std::pair<int, std::string>> pngs;
    for (int size : desktopIconSizes) {
        std::string path = dataDir + "/icons/ambergrove-" + std::to_string(size) + ".png";
        writeIconPng(paintDesktopIcon(size), path);
        std::ifstream in(path, std::ios::binary);
        pngs.emplace_back(size, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::string path = dataDir + "/icons/ambergrove.ico";
    std::ofstream out(path, std::ios::binary);
    std::string bytes = windowsIconFile(pngs);
    if (!out.write(bytes.data(), std::streamsize(bytes.size()))) throw std::runtime_error("cannot write " + path);
}

}  // namespace contentgen
