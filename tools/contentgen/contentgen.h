// Shared pieces of the content generator: the in-memory image, the image
// writer (through the engine on a null device), a seeded random source and
// the entry points of each content group.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace contentgen {

// An ARGB image, rows from the top; pixel (x, y) at index y * width + x.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, uint32_t fill = 0xFF000000u) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The speech balloon's picture: the game stretches it over a square
// billboard, so each of its pixels shows four times as tall as it is wide,
// and its font is drawn four times as wide as usual to look right there.
const int kBalloonPictureWidth = 256;
const int kBalloonPictureHeight = 64;

// Writes a .bmp (24-bit) or .jpg (by the file's extension) through the
// engine's image writers. Creates missing parent folders. Returns false on failure.
bool writeImage(const Image& image, const std::string& path, int jpegQuality = 90);

// Creates every missing folder of a path's parent.
void makeParentFolders(const std::string& path);

// A small deterministic random source, so that two runs write the same bytes.
class Rng {
public:
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in [0, 1).
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }

private:
    uint32_t state;
};

// Content groups, each writing its files below the data folder; each throws
// std::runtime_error naming the file it could not make.
void generateFonts(const std::string& dataDir);     // fontcourier.bmp, fonthaettenschweiler.bmp
void generateImages(const std::string& dataDir);    // menu images, HUD icons, intro, water, balloon, light
void generateSkyboxes(const std::string& dataDir);  // skybox/day and skybox/night
void generateSounds(const std::string& dataDir);    // sounds/*.wav
void generateMusic(const std::string& dataDir);     // music/menu.wav, music/meadow.wav, music/hollow.wav
void generateMeshes(const std::string& dataDir);    // every .3ds file and the textures the meshes use
// icons/ambergrove-N.png for each size below: the program's icon for desktop
// menus, installed into the icon theme rather than read by the game.
const int desktopIconSizeCount = 6;
extern const int desktopIconSizes[desktopIconSizeCount];
// ...and icons/ambergrove.ico, the same pictures in one Windows icon file
// that the Windows program carries as its resource.
void generateDesktopIcons(const std::string& dataDir);
// A Windows icon file (.ico) of PNG pictures, given with their square sizes
// (1 to 256); Windows reads PNG entries since Vista.
std::string windowsIconFile(const std::vector<std::pair<int, std::string>>& pngs);

}  // namespace contentgen
