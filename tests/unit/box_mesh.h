// Small box meshes written as .3ds files, for tests that need an artifact of
// a known size.
#pragma once

#include <string>

// A box sizeX x sizeY x sizeZ standing on its origin (Y up), centred in X
// and Z, written to path.
void writeBoxMesh(const std::string& path, float sizeX, float sizeY, float sizeZ);
