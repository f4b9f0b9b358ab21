// contentgen SOURCE_CONTENT_DIR DATA_DIR: writes the game's complete data
// folder. Hand-written text content (config.xml, data.xml) is copied from
// the source tree; everything else is generated.
#include "contentgen.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE_CONTENT_DIR DATA_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string dataDir = argv[2];
    fs::create_directories(dataDir);
    std::error_code error;
    fs::copy(argv[1], dataDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "contentgen: cannot copy %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    try {
        contentgen::generateFonts(dataDir);
        contentgen::generateImages(dataDir);
        contentgen::generateSkyboxes(dataDir);
        contentgen::generateSounds(dataDir);
        contentgen::generateMusic(dataDir);
        contentgen::generateMeshes(dataDir);
        contentgen::generateDesktopIcons(dataDir);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "contentgen: %s\n", failure.what());
        return 1;
    }
    return 0;
}
