// generateMeshes: writes every .3ds file of the game and the textures that
// the meshes name, all into the top of the data folder, where the engine's
// loader finds a texture by its bare name.
#include "contentgen.h"
#include "mesh3ds.h"
#include "meshcontent.h"

#include <stdexcept>

namespace contentgen {

void generateMeshes(const std::string& dataDir) {
    using namespace meshkit;
    auto image = [&](const std::string& file, const Image& picture) {
        const std::string path = dataDir + "/" + file;
        bool written = false;
        try {
            written = writeImage(picture, path);
        } catch (const std::exception&) {
            written = false;  // a folder that cannot be made: reported below with the file
        }
        if (!written) throw std::runtime_error("cannot write " + path);
    };
    image(PALETTE_TEXTURE, paletteImage());
    image(GLOW_TEXTURE, glowImage());
    image(PAGE_TEXTURE, pageImage());
    for (const LevelTexture& texture : levelTextures()) image(texture.file, texture.image);

    auto meshes = [&](const std::vector<MeshFile>& files) {
        for (const MeshFile& m : files)
            write3ds(m.mesh.toScene(m.file.substr(0, m.file.find('.'))), dataDir + "/" + m.file);
    };
    meshes(characterMeshes());
    meshes(artifactMeshes());
    write3ds(menuScene().toScene("mainmenu"), dataDir + "/mainmenu.3ds");
    meshes(levelMeshes());
}

}  // namespace contentgen
