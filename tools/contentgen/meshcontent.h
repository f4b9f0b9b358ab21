// The game's models and levels as mesh builders, by file name. Shared by the
// generator and by the preview tool and tests.
#pragma once

#include "meshbuild.h"
#include "meshtextures.h"

#include <string>
#include <vector>

namespace contentgen::meshkit {

struct MeshFile {
    std::string file;  // bare name in the data folder, e.g. "player1.3ds"
    MeshBuilder mesh;
};

// A palette paint for a builder, registering the palette material on first use.
class PaletteBrush {
public:
    explicit PaletteBrush(MeshBuilder& builder);
    Paint operator()(PaletteColour colour, float shadeBias = 0) const;

private:
    int material;
};

// The player's walk frames (0..3); `detailed` picks the high-quality set.
MeshBuilder playerFrame(int frame, bool detailed);
std::vector<MeshFile> characterMeshes();  // player frames, book, projectile
std::vector<MeshFile> artifactMeshes();   // everything a level places
MeshBuilder menuScene();
// Widths as the game's touch test takes them: the larger of a mesh's X and Z
// extents, of a builder or of a character or artifact file (0 for none).
float meshWidth(const MeshBuilder& mesh);
float contentWidth(const std::string& file);
std::vector<MeshFile> levelMeshes();  // level1.3ds ... level8.3ds

}  // namespace contentgen::meshkit
