// A small writer for the .3ds mesh format, limited to what the engine's
// loader reads back: named materials (diffuse colour, texture map, two-sided
// flag) and triangle objects with texture coordinates and per-face materials.
// Coordinates here are the file's own (Z up); the mesh builder converts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen::meshkit {

struct Material3ds {
    std::string name;                            // unique within a file; objects refer to it
    uint8_t red = 255, green = 255, blue = 255;  // the loader turns it into the vertex colour
    std::string textureFile;                     // empty: no texture map
    bool twoSided = false;
};

struct Object3ds {
    std::string name;
    std::vector<float> positions;        // x, y, z per vertex (file axes)
    std::vector<float> uvs;              // u, v per vertex (v up, as in the file)
    std::vector<uint16_t> faces;         // three vertex indices per face
    std::vector<uint16_t> faceMaterial;  // index into Scene3ds::materials, one per face
};

struct Scene3ds {
    std::vector<Material3ds> materials;
    std::vector<Object3ds> objects;
};

// The whole file as bytes. Throws std::runtime_error when an object does not
// fit the format's 16-bit counts or refers to a missing material.
std::vector<uint8_t> encode3ds(const Scene3ds& scene);

// Writes the file, creating missing folders; throws std::runtime_error naming
// the file when it cannot be written.
void write3ds(const Scene3ds& scene, const std::string& path);

}  // namespace contentgen::meshkit
