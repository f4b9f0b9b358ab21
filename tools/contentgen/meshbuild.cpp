// The mesh-building toolkit: primitives, placement and the .3ds conversion.
#include "meshbuild.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace contentgen::meshkit {

namespace {

constexpr float PI = 3.14159265358979f;

// The one light that palette shading and the choice of side textures assume:
// high, a little to the right and behind a camera that looks along -Z, so the
// faces a player mostly sees are the lit ones.
const Vec3 SUN = normalized(Vec3(0.45f, 1.0f, 0.6f));

// The corner order decides the side: (0,0,0), (1,0,0), (0,1,0) gives +Z. A collapsed triangle
// gives a vector near zero instead of a division by zero, see normalized().
Vec3 faceNormal(const Vec3& a, const Vec3& b, const Vec3& c) { return normalized(cross(b - a, c - a)); }

// Texture coordinates of a planar paint, projected along the face's main axis.
void planarUv(const Paint& paint, const Vec3& normal, const Vec3& p, float& u, float& v) {
    // Faces up to roughly 45 degrees from level are projected from above, and anchorY plays no
    // part. Below that limit the normal has a horizontal component, so the cross product further
    // down doesn't vanish.
    if (std::fabs(normal.y) > 0.7f) {
        u = p.x / paint.scale + paint.uOffset;
        v = p.z / paint.scale;
        return;
    }
    // A horizontal direction lying in the face: a +Z face gets +X, a +X face gets -Z. Measuring
    // positions along it lets neighbouring faces in the same plane continue one pattern.
    Vec3 along = normalized(cross(Vec3(0, 1, 0), normal));
    u = dot(p, along) / paint.scale + paint.uOffset;
    // v grows downwards from anchorY: with anchorY 3 and scale 2, a point at height 2 gets v =
    // 0.5.
    v = (paint.anchorY - p.y) / paint.scale;
}

struct Mat3 {
    float m[3][3];
    Vec3 apply(const Vec3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
    // The product applies the right-hand matrix first. The result has to start at zero because the
    // loop adds into it.
    Mat3 operator*(const Mat3& o) const {
        Mat3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
};

// The engine's rotation for Euler angles: the same matrix its scene nodes
// build, so a part turned here looks like a node turned by those angles.
Mat3 eulerMatrix(const Vec3& degrees) {
    const float rx = degrees.x * PI / 180, ry = degrees.y * PI / 180, rz = degrees.z * PI / 180;
    const float cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry);
    const float cz = std::cos(rz), sz = std::sin(rz);
    Mat3 X{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
    Mat3 Y{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
    Mat3 Z{{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
    // Turns about X first, then Y, then Z, all about fixed axes. With 90 degrees about X, +Y moves
    // to +Z. Another order gives a different result as soon as two angles are non-zero.
    return Z * (Y * X);
}

}  // namespace

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
// A vector of almost no length is returned unchanged, so collapsed geometry yields no infinities.
Vec3 normalized(const Vec3& a) {
    float l = length(a);
    return l > 1e-12f ? a * (1.0f / l) : a;
}

// Fixes just the column. The row comes from the vertex normal in toScene(), so texture coordinates
// set by the primitives are replaced for this kind.
Paint Paint::palette(int material, int column, int columns, float shadeBias) {
    Paint p;
    p.kind = Kind::Palette;
    p.material = material;
    p.column = column;
    p.columns = columns;
    p.shadeBias = shadeBias;
    return p;
}
// scale is the length in mesh units that one texture repeat covers, and must not be zero because
// planarUv() divides by it.
Paint Paint::planar(int material, float scale, float anchorY) {
    Paint p;
    p.kind = Kind::Planar;
    p.material = material;
    p.scale = scale;
    p.anchorY = anchorY;
    return p;
}
// Uses the primitive's own 0 to 1 range, multiplied by the repeats. Each quad or triangle starts
// that range afresh.
Paint Paint::param(int material, float uRepeat, float vRepeat) {
    Paint p;
    p.kind = Kind::Param;
    p.material = material;
    p.uRepeat = uRepeat;
    p.vRepeat = vRepeat;
    return p;
}

Skin Skin::uniform(const Paint& paint) {
    Skin s;
    s.top = s.side = s.sideShade = s.bottom = s.lower = s.lowerShade = paint;
    return s;
}

// Expects a unit normal, since 0.7 is compared with its y directly.
const Paint& Skin::pick(const Vec3& normal, bool belowBand) const {
    if (normal.y > 0.7f) return top;
    if (normal.y < -0.7f) return bottom;
    // Compares compass directions only. The sun's horizontal direction is (0.6, 0, 0.8), so +X
    // (0.6) and +Z (0.8) are lit, while -X (-0.6) and -Z (-0.8) take the shade paint. The limit
    // below zero keeps sides turned slightly away on the lit paint.
    const bool lit = dot(normalized(Vec3(normal.x, 0, normal.z)), normalized(Vec3(SUN.x, 0, SUN.z))) > -0.2f;
    if (belowBand) return lit ? lower : lowerShade;
    return lit ? side : sideShade;
}

float paletteShade(const Vec3& normal, float bias) {
    const Vec3 n = normalized(normal);
    // Wrapped diffuse, so faces turned a little away still show their form.
    const float wrap = std::max(0.0f, (dot(n, SUN) + 0.4f) / 1.4f);
    // A face pointing up has dot 0.8, wrap 0.857 and shade 0.30 + 0.53 + 0.08 = 0.91; one pointing
    // down has wrap 0 and shade 0.22.
    return std::clamp(0.30f + 0.62f * wrap + 0.08f * n.y + bias, 0.0f, 1.0f);
}
// Bright is at the top: shade 1 maps to row 0.02 and shade 0 to 0.98, which leaves a margin at
// both image edges. paletteShadeForRow() is the inverse, so the two must change together.
float paletteRowForShade(float shade) { return 0.02f + 0.96f * (1.0f - std::clamp(shade, 0.0f, 1.0f)); }
float paletteShadeForRow(float v) { return std::clamp(1.0f - (v - 0.02f) / 0.96f, 0.0f, 1.0f); }

// Returns the index that paints refer to. The name alone identifies a material: asking again for a
// known name returns the first one and ignores the other arguments.
int MeshBuilder::material(const std::string& name, const std::string& textureFile, uint8_t red, uint8_t green,
                          uint8_t blue, bool twoSided) {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].name == name) return int(i);
    Material3ds m;
    m.name = name;
    m.textureFile = textureFile;
    m.red = red;
    m.green = green;
    m.blue = blue;
    m.twoSided = twoSided;
    materials.push_back(m);
    return int(materials.size() - 1);
}

// The primitives all add their triangles here, so a bad material index is caught while building,
// before append() or toScene() uses it.
void MeshBuilder::addTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const Paint& paint) {
    if (paint.material < 0 || size_t(paint.material) >= materials.size())
        throw std::runtime_error("mesh part uses an unknown material");
    Triangle t;
    t.corner[0] = a;
    t.corner[1] = b;
    t.corner[2] = c;
    t.paint = paint;
    triangles.push_back(t);
}

// outward need not be exact or of unit length; only its side of the face counts. Callers can
// therefore pass corners in either order.
void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, const Vec3& outward, const Paint& paint) {
    Vertex v[3];
    const Vec3 p[3] = {a, b, c};
    const float pu[3] = {0, 1, 1}, pv[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        v[i].pos = p[i];
        v[i].u = pu[i] * paint.uRepeat + paint.uOffset;
        v[i].v = pv[i] * paint.vRepeat;
    }
    // Texture corners stay with their points when the winding is turned.
    if (dot(cross(b - a, c - a), outward) < 0) std::swap(v[1], v[2]);
    // Taken after the possible swap, so that the normal agrees with the final winding.
    const Vec3 n = faceNormal(v[0].pos, v[1].pos, v[2].pos);
    for (Vertex& vx : v) {
        vx.normal = n;
        if (paint.kind == Paint::Kind::Planar) planarUv(paint, n, vx.pos, vx.u, vx.v);
    }
    addTriangle(v[0], v[1], v[2], paint);
}

// The corners must go round the quad, in either direction. The texture runs from a (0,0) through b
// (1,0) and c (1,1) to d (0,1), before the repeats.
void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& outward, const Paint& paint) {
    Vertex v[4];
    const Vec3 p[4] = {a, b, c, d};
    const float pu[4] = {0, 1, 1, 0}, pv[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        v[i].pos = p[i];
        v[i].u = pu[i] * paint.uRepeat + paint.uOffset;
        v[i].v = pv[i] * paint.vRepeat;
    }
    // Corners a, b, c, d go round the quad; reversing keeps them round.
    if (dot(cross(b - a, c - a) + cross(c - a, d - a), outward) < 0) std::swap(v[1], v[3]);
    // Adding both halves' cross products weights them by area, so a quad with one collapsed half
    // or a slight bend still gets a usable normal. All four corners share it.
    const Vec3 n =
        normalized(cross(v[1].pos - v[0].pos, v[2].pos - v[0].pos) + cross(v[2].pos - v[0].pos, v[3].pos - v[0].pos));
    for (Vertex& vx : v) {
        vx.normal = n;
        if (paint.kind == Paint::Kind::Planar) planarUv(paint, n, vx.pos, vx.u, vx.v);
    }
    // Both triangles use the diagonal from corner 0 to corner 2, which the swap of corners 1 and 3
    // leaves in place.
    addTriangle(v[0], v[1], v[2], paint);
    addTriangle(v[0], v[2], v[3], paint);
}

// topY is the top of the whole solid, not of this quad, so the band ends at the same height on all
// its sides. Quads that cannot be split are painted whole with the paint above the cut.
void MeshBuilder::quadWithSkin(const Vec3 q[4], const Vec3& outward, const Skin& skin, float topY) {
    const Vec3 n = normalized(outward);
    const bool vertical = std::fabs(n.y) < 0.3f;
    if (!vertical || skin.band <= 0) {
        quad(q[0], q[1], q[2], q[3], outward, skin.pick(n, false));
        return;
    }
    // Split a side into the band under its top edge and the rest below.
    const float lowY = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
    const float highY = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
    // With topY 3, band 0.5 and a foot at 0, the cut is at 2.5: the piece from 2.5 to 3 gets the
    // side paint and the piece below it the lower paint.
    const float cut = topY - skin.band;
    // A side that ends within the band has no lower part, and a side without height would divide
    // by zero in the interpolation.
    if (cut <= lowY + 1e-3f || highY - lowY < 1e-3f) {
        quad(q[0], q[1], q[2], q[3], outward, skin.pick(n, false));
        return;
    }
    // The quad's corners: find the two bottom and two top ones in order.
    Vec3 bottomA, bottomB, topA, topB;
    // The first corner found goes to A and later ones to B. A third would overwrite B, so the
    // counts are tested for exactly two before the corners are used.
    int bi = 0, ti = 0;
    for (int i = 0; i < 4; ++i) {
        if (q[i].y < (lowY + highY) / 2)
            (bi++ ? bottomB : bottomA) = q[i];
        else
            (ti++ ? topB : topA) = q[i];
    }
    // Only sides with a level bottom edge and a level top edge are split.
    if (bi != 2 || ti != 2 || std::fabs(bottomA.y - bottomB.y) > 1e-3f || std::fabs(topA.y - topB.y) > 1e-3f ||
        cut >= topA.y - 1e-3f) {
        quad(q[0], q[1], q[2], q[3], outward, skin.pick(n, false));
        return;
    }
    // Match top corners to bottom corners by horizontal position.
    auto flat = [](const Vec3& p) { return Vec3(p.x, 0, p.z); };
    // The quad's order meets the top corners in reverse, so without this match the side edges
    // could cross.
    if (length(flat(topA) - flat(bottomA)) > length(flat(topB) - flat(bottomA))) std::swap(topA, topB);
    auto at = [&](const Vec3& lo, const Vec3& hi) {
        // Fraction of the way up the edge: from 0 to 3 with the cut at 2.5, t is 0.83.
        // Interpolating the whole point keeps the cut on the edge of a leaning side.
        float t = (cut - lo.y) / (hi.y - lo.y);
        return lo + (hi - lo) * t;
    };
    const Vec3 midA = at(bottomA, topA), midB = at(bottomB, topB);
    quad(midA, midB, topB, topA, outward, skin.pick(n, false));
    quad(bottomA, bottomB, midB, midA, outward, skin.pick(n, true));
}

// Corners 0 to 3 go round the bottom and 4 to 7 round the top, with corner i + 4 belonging to
// corner i.
void MeshBuilder::hexahedron(const Vec3 c[8], const Skin& skin, bool withBottom) {
    Vec3 centre;
    for (int i = 0; i < 8; ++i) centre = centre + c[i] * 0.125f;
    const float topY = std::max({c[4].y, c[5].y, c[6].y, c[7].y});
    auto face = [&](int a, int b, int cc, int d, bool isSide) {
        Vec3 q[4] = {c[a], c[b], c[cc], c[d]};
        Vec3 mid = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
        Vec3 n = cross(q[1] - q[0], q[2] - q[0]) + cross(q[2] - q[0], q[3] - q[0]);
        // Turned away from the centre, so the corner rings may run either way round. This needs a
        // solid whose faces all look away from its average point, as a convex one's do.
        if (dot(n, mid - centre) < 0) n = -n;
        // Measured before normalizing, because n is still twice the face's area here. This is what
        // lets ramp() be called with low equal to bottom.
        if (length(n) < 1e-6f) return;  // a side squeezed to nothing (a wedge's thin end)
        if (isSide)
            quadWithSkin(q, n, skin, topY);
        else
            quad(q[0], q[1], q[2], q[3], n, skin.pick(normalized(n), false));
    };
    face(4, 5, 6, 7, false);
    if (withBottom) face(0, 1, 2, 3, false);
    for (int i = 0; i < 4; ++i) {
        // Wraps round, so the last side uses corners 3, 0, 4 and 7.
        int j = (i + 1) % 4;
        face(i, j, j + 4, i + 4, true);
    }
}

void MeshBuilder::box(const Vec3& mn, const Vec3& mx, const Skin& skin, bool withBottom) {
    const Vec3 c[8] = {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}, {mn.x, mn.y, mx.z},
                       {mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}};
    hexahedron(c, skin, withBottom);
}

void MeshBuilder::ramp(float x0, float z0, float x1, float z1, float bottom, float low, float high, int direction,
                       const Skin& skin) {
    // Heights of the four top corners (x0,z0), (x1,z0), (x1,z1), (x0,z1).
    float h[4];
    // Just the low two bits count, so quarter turns can be added freely: direction 5 is the same
    // as 1.
    switch (direction & 3) {
        case 0:
            h[0] = low, h[1] = high, h[2] = high, h[3] = low;
            break;  // rises towards +X
        case 1:
            h[0] = low, h[1] = low, h[2] = high, h[3] = high;
            break;  // rises towards +Z
        case 2:
            h[0] = high, h[1] = low, h[2] = low, h[3] = high;
            break;  // rises towards -X
        default:
            h[0] = high, h[1] = high, h[2] = low, h[3] = low;
            break;  // rises towards -Z
    }
    const Vec3 c[8] = {{x0, bottom, z0}, {x1, bottom, z0}, {x1, bottom, z1}, {x0, bottom, z1},
                       {x0, h[0], z0},   {x1, h[1], z0},   {x1, h[2], z1},   {x0, h[3], z1}};
    hexahedron(c, skin, true);
}

// Samples position over u and v from 0 to 1 and joins the grid with triangles. The cross product
// of the u and v derivatives gives the normals, so the function's direction of travel decides
// which side is outside; flip reverses it.
void MeshBuilder::surface(int uSegments, int vSegments, const std::function<Vec3(float, float)>& position,
                          const Paint& paint, bool flip) {
    const float e = 1e-3f;
    auto normalAt = [&](float u, float v) {
        // Derivatives taken just inside the range, so poles and seams still
        // get the normal of their neighbourhood.
        float uc = std::clamp(u, e, 1 - e), vc = std::clamp(v, e, 1 - e);
        // At v = 0 the samples lie at 0 and 0.002. Taken at the pole itself, the u derivative
        // would be zero and leave no normal.
        Vec3 du = position(uc + e, vc) - position(uc - e, vc);
        Vec3 dv = position(uc, vc + e) - position(uc, vc - e);
        Vec3 n = normalized(cross(du, dv));
        return flip ? -n : n;
    };
    // One more column and row than segments. On a closed shape the first and last columns coincide
    // in space but keep u = 0 and u = 1, so the texture doesn't run backwards across the seam.
    std::vector<Vertex> grid(size_t(uSegments + 1) * (vSegments + 1));
    for (int j = 0; j <= vSegments; ++j)
        for (int i = 0; i <= uSegments; ++i) {
            float u = float(i) / uSegments, v = float(j) / vSegments;
            Vertex& vx = grid[size_t(j) * (uSegments + 1) + i];
            vx.pos = position(u, v);
            vx.normal = normalAt(u, v);
            vx.u = u * paint.uRepeat + paint.uOffset;
            vx.v = v * paint.vRepeat;
        }
    // Takes copies, since swapping corners and planar coordinates must not alter grid vertices
    // that neighbouring triangles use too.
    auto emit = [&](Vertex a, Vertex b, Vertex c) {
        Vec3 geometric = cross(b.pos - a.pos, c.pos - a.pos);
        if (length(geometric) < 1e-6f) return;  // collapsed at a pole
        // The winding follows the smooth normals, so flip reaches the triangles through them as
        // well.
        if (dot(geometric, a.normal + b.normal + c.normal) < 0) std::swap(b, c);
        if (paint.kind == Paint::Kind::Planar) {
            Vec3 n = normalized(cross(b.pos - a.pos, c.pos - a.pos));
            planarUv(paint, n, a.pos, a.u, a.v);
            planarUv(paint, n, b.pos, b.u, b.v);
            planarUv(paint, n, c.pos, c.u, c.v);
        }
        addTriangle(a, b, c, paint);
    };
    for (int j = 0; j < vSegments; ++j)
        for (int i = 0; i < uSegments; ++i) {
            const Vertex& a = grid[size_t(j) * (uSegments + 1) + i];
            const Vertex& b = grid[size_t(j) * (uSegments + 1) + i + 1];
            const Vertex& c = grid[size_t(j + 1) * (uSegments + 1) + i + 1];
            const Vertex& d = grid[size_t(j + 1) * (uSegments + 1) + i];
            emit(a, b, c);
            emit(a, c, d);
        }
}

// Profile points are (radius, height) pairs and should run upwards for the normals to point out.
// Normals are smoothed across profile corners, so a sharp edge needs separate parts, as in
// cylinder().
void MeshBuilder::lathe(const Vec3& base, const std::vector<std::pair<float, float>>& profile, int segments,
                        const Paint& paint) {
    if (profile.size() < 2) return;
    const int rows = int(profile.size()) - 1;
    surface(
        segments, rows,
        [&](float u, float v) {
            float t = std::clamp(v, 0.0f, 1.0f) * rows;
            // At v = 1, t equals rows; the limit keeps k + 1 inside the profile and f becomes 1,
            // the last point.
            int k = std::min(int(t), rows - 1);
            float f = t - k;
            float r = profile[k].first + (profile[k + 1].first - profile[k].first) * f;
            float y = profile[k].second + (profile[k + 1].second - profile[k].second) * f;
            float a = u * 2 * PI;
            // The minus sign on z makes the u direction cross the upward profile direction give an
            // outward normal, with no flip needed.
            return base + Vec3(r * std::cos(a), y, -r * std::sin(a));
        },
        paint);
}

void MeshBuilder::cylinder(const Vec3& base, float radiusBottom, float radiusTop, float height, int segments,
                           const Paint& side, bool capped) {
    // Side as a lathe of two rows; caps as flat fans so their rims stay sharp.
    lathe(base, {{radiusBottom, 0}, {radiusTop, height}}, segments, side);
    if (!capped) return;
    // The caps go round the opposite way to the lathe but meet the same rim points, because a full
    // circle is symmetric in z. triangle() settles their winding. A radius of 0 makes a cone tip,
    // which gets no cap.
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * PI * i / segments, a1 = 2 * PI * (i + 1) / segments;
        if (radiusTop > 0)
            triangle(base + Vec3(0, height, 0), base + Vec3(radiusTop * std::cos(a0), height, radiusTop * std::sin(a0)),
                     base + Vec3(radiusTop * std::cos(a1), height, radiusTop * std::sin(a1)), Vec3(0, 1, 0), side);
        if (radiusBottom > 0)
            triangle(base, base + Vec3(radiusBottom * std::cos(a0), 0, radiusBottom * std::sin(a0)),
                     base + Vec3(radiusBottom * std::cos(a1), 0, radiusBottom * std::sin(a1)), Vec3(0, -1, 0), side);
    }
}

// v runs from the top pole to the bottom one, and with this order of angles the normals point
// outwards unaided.
void MeshBuilder::sphere(const Vec3& centre, const Vec3& radii, int segments, int rings, const Paint& paint) {
    surface(
        segments, rings,
        [&](float u, float v) {
            float a = u * 2 * PI, b = v * PI;
            return centre + Vec3(radii.x * std::sin(b) * std::cos(a), radii.y * std::cos(b),
                                 radii.z * std::sin(b) * std::sin(a));
        },
        paint);
}

void MeshBuilder::torus(const Vec3& centre, float ringRadius, float tubeRadius, int segments, int sides,
                        const Paint& paint) {
    // Here u and v run so that their cross product points into the tube, hence the flip. The ring
    // lies flat in the XZ plane.
    surface(
        segments, sides,
        [&](float u, float v) {
            float a = u * 2 * PI, b = v * 2 * PI;
            float r = ringRadius + tubeRadius * std::cos(b);
            return centre + Vec3(r * std::cos(a), tubeRadius * std::sin(b), r * std::sin(a));
        },
        paint, true);
}

// The outline is in X and Y, extruded along Z; z0 and z1 may come in either order. The end caps
// are fans from point 0, so the outline should be convex.
void MeshBuilder::prism(const std::vector<std::pair<float, float>>& outline, float z0, float z1, const Skin& skin) {
    const size_t n = outline.size();
    if (n < 3) return;
    const float lo = std::min(z0, z1), hi = std::max(z0, z1);
    Vec3 centre;
    for (auto& p : outline) centre = centre + Vec3(p.first, p.second, (lo + hi) / 2) * (1.0f / n);
    for (size_t i = 1; i + 1 < n; ++i) {
        Vec3 a(outline[0].first, outline[0].second, 0), b(outline[i].first, outline[i].second, 0),
            c(outline[i + 1].first, outline[i + 1].second, 0);
        triangle(a + Vec3(0, 0, hi), b + Vec3(0, 0, hi), c + Vec3(0, 0, hi), Vec3(0, 0, 1),
                 skin.pick({0, 0, 1}, false));
        triangle(a + Vec3(0, 0, lo), b + Vec3(0, 0, lo), c + Vec3(0, 0, lo), Vec3(0, 0, -1),
                 skin.pick({0, 0, -1}, false));
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& p = outline[i];
        const auto& q = outline[(i + 1) % n];
        Vec3 a(p.first, p.second, lo), b(q.first, q.second, lo), c(q.first, q.second, hi), d(p.first, p.second, hi);
        Vec3 mid = (a + c) * 0.5f;
        // Perpendicular to the edge within the XY plane, then turned away from the centre, so the
        // outline may run clockwise or not. An edge facing up receives the skin's top paint.
        Vec3 out = cross(b - a, Vec3(0, 0, 1));
        if (dot(out, mid - centre) < 0) out = -out;
        quad(a, b, c, d, out, skin.pick(normalized(out), false));
    }
}

// No factor may be zero, because the normals are divided by them. Texture coordinates keep the
// values they had.
void MeshBuilder::scale(const Vec3& f, const Vec3& about) {
    const bool mirrored = f.x * f.y * f.z < 0;
    for (Triangle& t : triangles) {
        for (Vertex& v : t.corner) {
            Vec3 d = v.pos - about;
            v.pos = about + Vec3(d.x * f.x, d.y * f.y, d.z * f.z);
            // Normals scale inversely to stay perpendicular: with factors (2,1,1), (0.71, 0.71, 0)
            // becomes (0.45, 0.89, 0).
            v.normal = normalized(Vec3(v.normal.x / f.x, v.normal.y / f.y, v.normal.z / f.z));
        }
        // An odd number of negative factors mirrors the mesh and reverses the winding; exchanging
        // two corners restores it.
        if (mirrored) std::swap(t.corner[1], t.corner[2]);
    }
}

// Skin choices and planar coordinates were settled when the part was built and turn with it.
// Palette shading follows the new normals, as toScene() works it out later.
void MeshBuilder::rotate(const Vec3& degrees, const Vec3& about) {
    const Mat3 r = eulerMatrix(degrees);
    for (Triangle& t : triangles)
        for (Vertex& v : t.corner) {
            v.pos = about + r.apply(v.pos - about);
            v.normal = r.apply(v.normal);
        }
}

void MeshBuilder::translate(const Vec3& offset) {
    for (Triangle& t : triangles)
        for (Vertex& v : t.corner) v.pos = v.pos + offset;
}

// Indices into the part's material table mean nothing here, so each is mapped by name. Where both
// builders know a name, this builder's definition stays.
void MeshBuilder::append(const MeshBuilder& part) {
    std::vector<int> remap;
    for (const Material3ds& m : part.materials)
        remap.push_back(material(m.name, m.textureFile, m.red, m.green, m.blue, m.twoSided));
    for (Triangle t : part.triangles) {
        t.paint.material = remap[size_t(t.paint.material)];
        triangles.push_back(t);
    }
}

Box MeshBuilder::bounds() const {
    Box b;
    bool first = true;
    for (const Triangle& t : triangles)
        for (const Vertex& v : t.corner) {
            // Starts from a real vertex, so the box doesn't take in the origin by accident.
            // Without triangles the default Box is returned.
            if (first) {
                b.min = b.max = v.pos;
                first = false;
            }
            b.min = Vec3(std::min(b.min.x, v.pos.x), std::min(b.min.y, v.pos.y), std::min(b.min.z, v.pos.z));
            b.max = Vec3(std::max(b.max.x, v.pos.x), std::max(b.max.y, v.pos.y), std::max(b.max.z, v.pos.z));
        }
    return b;
}

Scene3ds MeshBuilder::toScene(const std::string& objectName) const {
    Scene3ds scene;
    // Copied in order and in full, so paint.material serves directly as the face's material index.
    scene.materials = materials;
    // Each object stays well under the 16-bit vertex and face counts.
    const size_t maxFaces = 16000;
    std::map<std::tuple<float, float, float, float, float>, uint16_t> shared;
    Object3ds* object = nullptr;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (i % maxFaces == 0) {
            scene.objects.emplace_back();
            // Fetched anew for each object, since growing the list may move the earlier ones.
            object = &scene.objects.back();
            // The first object has the plain name; triangle 16000 starts the one with "1"
            // appended.
            object->name = objectName + (i ? std::to_string(i / maxFaces) : std::string());
            // Vertex indices count from zero in each object, so entries from the previous one
            // would point at the wrong vertices.
            shared.clear();
        }
        const Triangle& t = triangles[i];
        uint16_t index[3];
        for (int k = 0; k < 3; ++k) {
            const Vertex& v = t.corner[k];
            float u = v.u, tv = v.v;
            if (t.paint.kind == Paint::Kind::Palette) {
                // The middle of the column, away from its neighbours' colours: column 2 of 8 gives
                // 2.5 / 8 = 0.3125.
                u = (t.paint.column + 0.5f) / float(t.paint.columns);
                tv = paletteRowForShade(paletteShade(v.normal, t.paint.shadeBias));
            }
            // File axes: Y and Z swapped; V counted from the bottom of the image.
            auto key = std::make_tuple(v.pos.x, v.pos.z, v.pos.y, u, 1.0f - tv);
            // Corners merge only if position and texture coordinates are exactly equal. Normals
            // aren't part of the key because the file doesn't store them.
            auto found = shared.find(key);
            if (found == shared.end()) {
                uint16_t next = uint16_t(object->positions.size() / 3);
                found = shared.emplace(key, next).first;
                object->positions.insert(object->positions.end(), {v.pos.x, v.pos.z, v.pos.y});
                object->uvs.insert(object->uvs.end(), {u, 1.0f - tv});
            }
            index[k] = found->second;
        }
        // Swapping two axes mirrors the mesh; the loader reverses each face
        // again, so a face is stored as a, c, b.
        object->faces.insert(object->faces.end(), {index[0], index[2], index[1]});
        object->faceMaterial.push_back(uint16_t(t.paint.material));
    }
    return scene;
}

}  // namespace contentgen::meshkit
