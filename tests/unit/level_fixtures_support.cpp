// Small levels for the level checker's tests (see level_fixtures.h).
#include "level_fixtures.h"

#include "fixtures.h"
#include "mesh3ds.h"

#include <cstdio>
#include <filesystem>

namespace mk = contentgen::meshkit;

// Writes into the current folder, so a caller enters a temporary one first, as checkLevel does.
// Levels are numbered by position from 1: levels[0] gives level1.3ds, the element level1 and, if
// it has a route, routes/level1.route.
void writeFixtureLevels(const std::vector<FixtureLevel>& levels) {
    std::vector<std::string> own = {"data.xml", "routes"};
    for (size_t i = 0; i < levels.size(); ++i) own.push_back("level" + std::to_string(i + 1) + ".3ds");
    // The shipped levels' meshes stay out, so that only these levels exist.
    for (int i = 1; i <= 20; ++i) own.push_back("level" + std::to_string(i) + ".3ds");
    linkGeneratedContent(own);
    std::filesystem::create_directory("routes");
    std::string xml = "<?xml version=\"1.0\"?>\n<levels>\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string n = std::to_string(i + 1);
        mk::write3ds(levels[i].world.toScene("level" + n), "level" + n + ".3ds");
        char start[32];
        std::snprintf(start, sizeof start, "%g", levels[i].startY);
        // The content goes in unescaped, as ready XML. A separate end tag follows even when it is
        // empty, because the reader skips a level written as an empty element.
        xml += "\t<level" + n + " meshFile=\"level" + n + ".3ds\" skybox=\"sunny\" textBook=\"A fixture.\" " +
               "textBookFrench=\"Un essai.\" playerInitialY=\"" + start + "\" waterSize=\"0\">\n" + levels[i].content +
               "\t</level" + n + ">\n";
        if (!levels[i].route.empty()) writeFile("routes/level" + n + ".route", levels[i].route);
    }
    writeFile("data.xml", xml + "</levels>\n");
}

mk::MeshBuilder fixtureFloor(float top, float half) {
    mk::MeshBuilder world;
    // The box is 100 thick below its top face: top 100 and half 500 span y from 0 to 100, and x
    // and z from -500 to 500.
    addFixtureBox(world, "lvl_grass.bmp", -half, top - 100, -half, half, top, half);
    return world;
}

void addFixtureBox(mk::MeshBuilder& world, const char* texture, float x0, float y0, float z0, float x1, float y1,
                   float z1) {
    std::string name(texture);
    // The material is named by the text before the first dot, lvl_grass for lvl_grass.bmp; a name
    // without a dot is taken whole.
    int material = world.material(name.substr(0, name.find('.')), name);
    world.box(mk::Vec3(x0, y0, z0), mk::Vec3(x1, y1, z1), mk::Skin::uniform(mk::Paint::planar(material, 200)));
}

void addFixtureMark(mk::MeshBuilder& world, const char* texture, float x, float z, float floor, float reach) {
    std::string name(texture);
    int material = world.material(name.substr(0, name.find('.')), name);
    const float top = floor + 3;
    // Four bottom corners, then the four above them in the same turn. They lie on the axes, so the
    // mark is a diamond: it reaches 160 along x or z, but only about 113 on the diagonals.
    const mk::Vec3 corners[8] = {{x + reach, floor, z}, {x, floor, z + reach}, {x - reach, floor, z},
                                 {x, floor, z - reach}, {x + reach, top, z},   {x, top, z + reach},
                                 {x - reach, top, z},   {x, top, z - reach}};
    world.hexahedron(corners, mk::Skin::uniform(mk::Paint::planar(material, 120)), false);
}

std::string fixtureArtifact(const FixtureArtifact& a) {
    std::vector<float> p = {a.x, a.y, a.z, a.x, a.y, a.z, a.x, a.y, a.z};
    // Points 2 and 3 start as copies of point 1, so without a curve the artifact stays in place. A
    // short curve replaces only the leading values, and values past the sixth are ignored.
    for (size_t i = 0; i < a.curve.size() && i < 6; ++i) p[3 + i] = a.curve[i];
    char text[512];
    std::snprintf(text, sizeof text,
                  "\t\t<artifact artifactMeshFile=\"%s\" posX1=\"%g\" posY1=\"%g\" posZ1=\"%g\" posX2=\"%g\" "
                  "posY2=\"%g\" posZ2=\"%g\" posX3=\"%g\" posY3=\"%g\" posZ3=\"%g\" speed=\"%g\" "
                  "destroyIfCollision=\"%d\" consequenceType=\"%d\" isRotating=\"0\" projectilesType=\"%d\" />\n",
                  a.mesh.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], a.speed, a.destroy,
                  a.consequence, a.projectiles);
    return text;
}
