// The mesh-building toolkit behind every model and level: triangles with
// per-face materials and texture coordinates, the usual solids (boxes, ramps,
// cylinders, cones, spheres, lathes, tori, parametric surfaces, prisms),
// placement (scale, rotate, move) and the conversion to a .3ds scene.
//
// Axes are the engine's: Y up, a front face is seen when its corners run
// clockwise, and texture V grows downwards. Unlit models get their shading
// from the palette texture: every colour is a column whose rows run from lit
// to shadowed, and each vertex picks its row from its normal, so smooth
// solids look smooth without any light in the scene.
#pragma once

#include "mesh3ds.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace contentgen::meshkit {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
};
float dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
float length(const Vec3& a);
Vec3 normalized(const Vec3& a);  // a zero vector stays zero

// How a face gets its texture coordinates.
struct Paint {
    enum class Kind { Palette, Planar, Param };
    Kind kind = Kind::Palette;
    int material = 0;
    int column = 0;                  // Palette: colour column
    int columns = 1;                 // Palette: columns in the palette texture
    float shadeBias = 0;             // Palette: brighter (+) or darker (-) than the normal says
    float scale = 100;               // Planar: world units per texture repeat
    float anchorY = 0;               // Planar: height where side faces start the texture's top row
    float uOffset = 0;               // Planar and Param: shifts the texture along U
    float uRepeat = 1, vRepeat = 1;  // Param: repeats over the surface's parameter range

    static Paint palette(int material, int column, int columns, float shadeBias = 0);
    static Paint planar(int material, float scale, float anchorY = 0);
    static Paint param(int material, float uRepeat = 1, float vRepeat = 1);
};

// A paint per face orientation: tops, sides facing the light, sides in
// shadow, undersides. Level blocks use different textures for each; a
// palette colour simply goes in all four.
struct Skin {
    Paint top, side, sideShade, bottom;
    // Sides taller than band get `lower` below the band (e.g. plain rock
    // under a grassy edge), so an edge pattern does not repeat down a cliff.
    float band = 0;
    Paint lower, lowerShade;
    static Skin uniform(const Paint& paint);
    const Paint& pick(const Vec3& normal, bool belowBand) const;
};

struct Vertex {
    Vec3 pos;
    Vec3 normal;
    float u = 0, v = 0;
};

struct Triangle {
    Vertex corner[3];
    Paint paint;  // palette coordinates are filled in by toScene
};

struct Box {
    Vec3 min, max;
    Vec3 size() const { return max - min; }
};

// Shade (0 dark .. 1 lit) that a palette vertex with this normal receives.
float paletteShade(const Vec3& normal, float bias = 0);
// Row position (texture V, 0 = top row) in the palette for a shade, and back.
float paletteRowForShade(float shade);
float paletteShadeForRow(float v);

class MeshBuilder {
public:
    // Registers a material (or returns the one of that name).
    int material(const std::string& name, const std::string& textureFile, uint8_t red = 255, uint8_t green = 255,
                 uint8_t blue = 255, bool twoSided = false);

    // A flat triangle or quad; the corners are reordered if needed so that the
    // front side faces along `outward`.
    void triangle(Vec3 a, Vec3 b, Vec3 c, const Vec3& outward, const Paint& paint);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& outward, const Paint& paint);

    // A solid from its eight corners: bottom four then top four, each four in
    // order around the solid. Boxes, ramps and slanted blocks are all this.
    void hexahedron(const Vec3 corners[8], const Skin& skin, bool withBottom = true);
    void box(const Vec3& min, const Vec3& max, const Skin& skin, bool withBottom = true);
    void box(const Vec3& min, const Vec3& max, const Paint& paint) { box(min, max, Skin::uniform(paint)); }
    // A wedge rising from `low` height to `high` height along +X, +Z, -X or -Z
    // (direction 0..3) over the rectangle min..max (x, z).
    void ramp(float x0, float z0, float x1, float z1, float bottom, float low, float high, int direction,
              const Skin& skin);

    // A smooth surface P(u, v) with u, v in [0, 1]; vertex normals follow
    // dP/du x dP/dv (flip turns them round), faces are wound to match.
    void surface(int uSegments, int vSegments, const std::function<Vec3(float, float)>& position, const Paint& paint,
                 bool flip = false);
    // Solids of revolution about the Y axis through `base`: a profile of
    // (radius, height) points from bottom to top.
    void lathe(const Vec3& base, const std::vector<std::pair<float, float>>& profile, int segments, const Paint& paint);
    void cylinder(const Vec3& base, float radiusBottom, float radiusTop, float height, int segments, const Paint& side,
                  bool capped = true);
    void cylinder(const Vec3& base, float radius, float height, int segments, const Paint& paint) {
        cylinder(base, radius, radius, height, segments, paint, true);
    }
    void sphere(const Vec3& centre, const Vec3& radii, int segments, int rings, const Paint& paint);
    // A ring lying in the XZ plane around `centre`.
    void torus(const Vec3& centre, float ringRadius, float tubeRadius, int segments, int sides, const Paint& paint);
    // A convex outline in the XY plane (counter-clockwise seen from +Z)
    // pushed from z0 to z1.
    void prism(const std::vector<std::pair<float, float>>& outline, float z0, float z1, const Skin& skin);

    // Placement of everything built so far (or of a part before appending).
    void scale(const Vec3& factors, const Vec3& about = {});
    // Euler angles in degrees, applied X, then Y, then Z (the engine's order).
    void rotate(const Vec3& degrees, const Vec3& about = {});
    void translate(const Vec3& offset);
    // Adds a part's triangles; its materials are matched to ours by name.
    void append(const MeshBuilder& part);

    Box bounds() const;
    size_t triangleCount() const { return triangles.size(); }
    const std::vector<Triangle>& allTriangles() const { return triangles; }

    // The .3ds scene in file axes, split into objects small enough for the
    // format's 16-bit counts.
    Scene3ds toScene(const std::string& objectName) const;

private:
    void addTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const Paint& paint);
    void quadWithSkin(const Vec3 q[4], const Vec3& outward, const Skin& skin, float topY);
    std::vector<Material3ds> materials;
    std::vector<Triangle> triangles;
};

}  // namespace contentgen::meshkit
