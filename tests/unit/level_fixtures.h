// Small levels built in code for the level checker's tests: a world mesh
// made with the content generator's mesh builder, the artifacts of data.xml
// and a route, written into the working folder beside links to the
// generated content.
#pragma once

#include "meshbuild.h"

#include <string>
#include <vector>

struct FixtureLevel {
    contentgen::meshkit::MeshBuilder world;  // written as levelN.3ds
    std::string content;                     // the artifact and light elements
    float startY = 120;
    std::string route;  // routes/levelN.route, none when empty
};

// Writes data.xml with the levels (level1, level2, ...), their meshes and
// routes into the working folder, and links everything else the game needs
// from the generated data folder.
void writeFixtureLevels(const std::vector<FixtureLevel>& levels);

// A square floor of lvl_grass, `half` from its middle (0, 0) to each side,
// its top at `top`.
contentgen::meshkit::MeshBuilder fixtureFloor(float top = 100, float half = 1500);
// A box of the given level texture (a file name such as "lvl_cobble.bmp").
void addFixtureBox(contentgen::meshkit::MeshBuilder& world, const char* texture, float x0, float y0, float z0, float x1,
                   float y1, float z1);
// A danger mark: a thin diamond of a "zone_" texture on the floor.
void addFixtureMark(contentgen::meshkit::MeshBuilder& world, const char* texture, float x, float z, float floor,
                    float reach);

// One artifact element, resting at (x, y, z) unless a curve is given.
struct FixtureArtifact {
    std::string mesh;
    float x = 0, y = 0, z = 0;
    int consequence = 1;
    int projectiles = 0;
    int destroy = 0;
    std::vector<float> curve;  // x2 y2 z2 x3 y3 z3, or empty
    float speed = 1;
};
std::string fixtureArtifact(const FixtureArtifact& a);
