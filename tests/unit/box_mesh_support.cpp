// Box meshes through the content generator's own .3ds writer (see box_mesh.h).
#include "box_mesh.h"

#include "meshbuild.h"

namespace mk = contentgen::meshkit;

void writeBoxMesh(const std::string& path, float sizeX, float sizeY, float sizeZ) {
    mk::MeshBuilder builder;
    int material = builder.material("plain", "");
    builder.box(mk::Vec3(-sizeX / 2, 0, -sizeZ / 2), mk::Vec3(sizeX / 2, sizeY, sizeZ / 2),
                mk::Paint::palette(material, 0, 1));
    mk::write3ds(builder.toScene("box"), path);
}
