// Fuzz target: .3ds meshes. What the check in front of the engine's mesh
// loader lets through must load without a fault, or a hang (libFuzzer's
// -timeout), its frame looked at as the game does; the rest ends in the
// game's critical error. The working folder holds pictures for the meshes'
// materials to name, under one-letter names: sound and damaged ones of
// each kind the engine reads, and a damaged one in a folder of its own, so
// that the loader's picture lookups are taken too. The driver forgets
// every picture after each input, so each is read again when named.
#include "fuzz_support.h"

#include "loaders/loaders.h"
#include "shell/engine.h"

#include <sys/stat.h>

#include <string>

namespace {

std::string le(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// A 24-bit BMP of the given size holding `pixels` as its pixel bytes.
std::string bmp(uint32_t width, uint32_t height, const std::string& pixels) {
    return "BM" + le(54 + static_cast<uint32_t>(pixels.size()), 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(width, 4) +
           le(height, 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(static_cast<uint32_t>(pixels.size()), 4) +
           std::string(16, '\0') + pixels;
}

// A baseline JPEG of flat 8 x 8 blocks, `width` pixels wide and 8 high.
std::string flatJpeg(uint32_t width, int components) {
    auto segment = [](int marker, const std::string& body) {
        uint32_t length = static_cast<uint32_t>(body.size()) + 2;
        return std::string{'\xFF', char(marker), char(length >> 8), char(length & 0xFF)} + body;
    };
    std::string frame{8, 0, 8, char(width >> 8), char(width & 0xFF), char(components)};
    std::string scan{char(components)};
    for (int c = 1; c <= components; ++c) {
        frame += std::string{char(c), 0x11, 0};
        scan += std::string{char(c), 0};
    }
    scan += std::string{0, 63, 0};
    std::string oneCode = std::string(1, '\1') + std::string(16, '\0');
    size_t blocks = (width + 7) / 8 * components;
    return std::string("\xFF\xD8", 2) + segment(0xDB, std::string(1, '\0') + std::string(64, '\1')) +
           segment(0xC0, frame) + segment(0xC4, std::string(1, '\x00') + oneCode) +
           segment(0xC4, std::string(1, '\x10') + oneCode) + segment(0xDA, scan) +
           std::string((blocks * 2 + 7) / 8, '\0') + "\xFF\xD9";
}

void write(const char* name, const std::string& bytes) {
    fuzz::writeInput(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterWorkingFolder();
    fuzz::createNullDevice();
    std::string jpeg = flatJpeg(16, 3);
    write("a.bmp", bmp(2, 2, std::string(16, '\x40')));
    write("b.bmp", bmp(0x7FFFFFFF, 1, std::string(64, '\x40')));  // the 24-bit converter runs off its rows
    write("c.jpg", jpeg);
    write("d.jpg", jpeg.substr(0, jpeg.size() / 2));
    // A run of 128 pixels into a picture of one: the TGA loader writes past its buffer.
    write("e.tga", std::string("\0\0\x0A", 3) + std::string(9, '\0') + le(1, 2) + le(1, 2) + "\x20" +
                       std::string("\0\xFF\x11\x22\x33\x44", 6));
    write("f", bmp(2, 2, std::string(16, '\x40')));
    write("g.jpeg", flatJpeg(16384, 4));  // a row the loader counts as no bytes
    mkdir("m", 0755);
    write("m/b.bmp", bmp(0x7FFFFFFF, 1, std::string(64, '\x40')));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeInput("input.3ds", data, size);
    try {
        loader_requireLoadableMesh("input.3ds");
    } catch (const fuzz::CriticalError&) {
        return 0;
    }
    irr::scene::IAnimatedMesh* mesh = sceneManager->getMesh("input.3ds");
    if (mesh) {
        irr::scene::IMesh* frame = mesh->getMesh(0);
        if (frame) sceneManager->getMeshManipulator()->setVertexColors(frame, irr::video::SColor(0xFFFFFFFF));
        sceneManager->getMeshCache()->removeMesh(mesh);
    }
    driver->removeAllTextures();
    return 0;
}
