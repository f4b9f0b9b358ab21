// The fairness checks (see fairness.h), made on the level as the game loads
// it: the artifacts' records and nodes, their curves run by the engine's own
// animators, the touch test and the volleys of the artifact module.
#include "fairness.h"

#include "route.h"

#include "artifacts/artifacts.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/engine.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace {

using irr::core::vector3df;

const irr::u32 FRAME_MS = 20;    // the runner's frame
const irr::u32 SAMPLE_MS = 40;   // a curve's positions are looked at this often
const irr::u32 LOOP_MS = 30000;  // the slowest curve of a level comes round within this
const int ZONE_DIRECTIONS = 72;  // directions in which a touch zone's edge is found
const float MARK_HEIGHT = 40;    // a danger mark counts for a floor this close below or above it

const double PI = 3.14159265358979323846;

// A level artifact (not a projectile) with where its curve takes it.
struct Piece {
    int number;  // its place in data.xml, from 1
    Artifact* artifact;
    std::vector<vector3df> path;  // position every SAMPLE_MS over LOOP_MS
    bool moves;
};

std::string format(const char* pattern, double a = 0, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

std::string label(const Piece& piece) { return runner_artifactLabel(piece.number - 1); }

std::string at(const vector3df& p) { return format("(%.0f, %.0f, %.0f)", p.X, p.Y, p.Z); }

bool isHazard(const Artifact* a) { return runner_hurts(*a); }
bool isCollectable(const Artifact* a) {
    return a->consequenceType == 1 || a->consequenceType == 4 || a->consequenceType == 6;
}
bool shoots(const Artifact* a) { return runner_shoots(*a); }

// The floor's height under p, as the player's own downward ray finds it.
bool floorUnder(const vector3df& p, float& height) {
    irr::core::line3df ray(p + vector3df(0, 1, 0), p - vector3df(0, 3000, 0));
    vector3df hit;
    irr::core::triangle3df triangle;
    irr::scene::ISceneNode* node = nullptr;
    if (!sceneManager->getSceneCollisionManager()->getCollisionPoint(ray, worldSelector, hit, triangle, node))
        return false;
    height = hit.Y;
    return true;
}

// Where the player stands to take something at p: on the floor under it.
bool standingAt(const vector3df& p, vector3df& feet) {
    float floor;
    if (!floorUnder(p, floor)) return false;
    feet.set(p.X, floor, p.Z);
    return true;
}

std::vector<Piece> levelPieces() {
    std::vector<Piece> pieces;
    for (int i = 0; i < artifactCount; ++i) {
        Artifact* a = artifactList[i].get();
        if (a->isProjectile || !a->node) continue;
        pieces.push_back(Piece{i + 1, a, {}, false});
    }
    // The curves run on the engine clock from time 0: the same positions
    // whenever the level is looked at.
    irr::u32 start = timer->getTime();
    for (irr::u32 t = start; t < start + LOOP_MS; t += SAMPLE_MS) {
        timer->setTime(t);
        for (Piece& piece : pieces) {
            piece.artifact->node->OnAnimate(t);
            piece.path.push_back(piece.artifact->node->getPosition());
        }
    }
    timer->setTime(start);
    for (Piece& piece : pieces) {
        for (const vector3df& p : piece.path) piece.moves = piece.moves || p.getDistanceFrom(piece.path[0]) > 0.5f;
        if (!piece.moves) piece.path.resize(1);
    }
    return pieces;
}

// Position of a piece at sample k (a resting piece has one).
const vector3df& positionAt(const Piece& piece, size_t k) { return piece.path[piece.moves ? k : 0]; }

// ---------------------------------------------------------------------------
// What is drawn of a hazard: its mesh's box around its position, and the
// world's danger marks.

struct Mark {
    irr::core::vector2df corner[3];
    float height;
};

std::vector<Mark> dangerMarks() {
    std::vector<Mark> marks;
    irr::scene::IMesh* mesh = worldMesh->getMesh(0);
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        irr::video::ITexture* texture = buffer->getMaterial().getTexture(0);
        if (!texture) continue;
        std::string name = texture->getName().getPath().c_str();
        size_t slash = name.find_last_of('/');
        if (name.compare(slash == std::string::npos ? 0 : slash + 1, 5, "zone_") != 0) continue;
        const irr::u16* indices = buffer->getIndices();
        for (irr::u32 i = 0; i + 2 < buffer->getIndexCount(); i += 3) {
            Mark mark;
            float height = 0;
            for (int c = 0; c < 3; ++c) {
                const vector3df& p = buffer->getPosition(indices[i + c]);
                mark.corner[c].set(p.X, p.Z);
                height += p.Y / 3;
            }
            mark.height = height;
            marks.push_back(mark);
        }
    }
    return marks;
}

float segmentDistance(const irr::core::vector2df& p, const irr::core::vector2df& a, const irr::core::vector2df& b) {
    irr::core::vector2df ab = b - a;
    float length = ab.getLengthSQ();
    float t = length > 0 ? std::clamp((p - a).dotProduct(ab) / length, 0.0f, 1.0f) : 0.0f;
    return (a + ab * t - p).getLength();
}

float triangleDistance(const irr::core::vector2df& p, const Mark& mark) {
    const irr::core::vector2df* c = mark.corner;
    auto side = [&](int i) {
        const irr::core::vector2df& a = c[i];
        const irr::core::vector2df& b = c[(i + 1) % 3];
        return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
    };
    float s0 = side(0), s1 = side(1), s2 = side(2);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return 0;
    return std::min({segmentDistance(p, c[0], c[1]), segmentDistance(p, c[1], c[2]), segmentDistance(p, c[2], c[0])});
}

float boxDistance(const irr::core::vector2df& p, const irr::core::aabbox3df& box, const vector3df& centre) {
    float dx = std::max({box.MinEdge.X + centre.X - p.X, 0.0f, p.X - box.MaxEdge.X - centre.X});
    float dz = std::max({box.MinEdge.Z + centre.Z - p.Y, 0.0f, p.Y - box.MaxEdge.Z - centre.Z});
    return std::sqrt(dx * dx + dz * dz);
}

// How far the touch zone of the hazard at q reaches past what is drawn,
// beyond the drawn player's half-width, for a player on the floor under q;
// `worst` is where. Negative when it reaches nowhere past it.
double reachPastDrawing(const Piece& hazard, const vector3df& q, const std::vector<Mark>& marks, double playerHalf,
                        vector3df& worst) {
    vector3df feet;
    if (!standingAt(q, feet)) return -1;
    const double width = hazard.artifact->width;
    auto touches = [&](double r, double angle) {
        vector3df p(static_cast<float>(q.X + r * std::cos(angle)), feet.Y,
                    static_cast<float>(q.Z + r * std::sin(angle)));
        return artifact_touches(q, width, p, playerWidth);
    };
    if (!touches(0, 0)) return -1;
    const irr::core::aabbox3df& box = hazard.artifact->node->getBoundingBox();
    double result = -1e9;
    for (int i = 0; i < ZONE_DIRECTIONS; ++i) {
        double angle = 2 * PI * i / ZONE_DIRECTIONS;
        // The zone is convex around q: its edge along a direction by halving.
        double inside = 0, outside = 2 * (width + playerWidth) + 10;
        for (int step = 0; step < 24; ++step) {
            double middle = (inside + outside) / 2;
            (touches(middle, angle) ? inside : outside) = middle;
        }
        irr::core::vector2df edge(static_cast<float>(q.X + inside * std::cos(angle)),
                                  static_cast<float>(q.Z + inside * std::sin(angle)));
        // Only where a player can stand, on the hazard's own floor: past an
        // edge the zone reaches over nothing.
        float floor;
        if (!floorUnder(vector3df(edge.X, feet.Y + MARK_HEIGHT, edge.Y), floor) ||
            std::fabs(floor - feet.Y) > MARK_HEIGHT)
            continue;
        float drawn = boxDistance(edge, box, q);
        for (const Mark& mark : marks)
            if (std::fabs(mark.height - feet.Y) <= MARK_HEIGHT) drawn = std::min(drawn, triangleDistance(edge, mark));
        if (drawn - playerHalf > result) {
            result = drawn - playerHalf;
            worst.set(edge.X, feet.Y, edge.Y);
        }
    }
    return result;
}

void checkReach(const std::vector<Piece>& pieces, std::vector<std::string>& out) {
    const std::vector<Mark> marks = dangerMarks();
    const vector3df scale = playerNodes[0]->getScale();
    const double playerHalf = playerWidth * std::max(scale.X, scale.Z) / 2;
    for (const Piece& hazard : pieces) {
        if (!isHazard(hazard.artifact)) continue;
        double worstReach = -1e9;
        vector3df worstPlace, place;
        for (const vector3df& q : hazard.path) {
            double reach = reachPastDrawing(hazard, q, marks, playerHalf, place);
            if (reach > worstReach) worstReach = reach, worstPlace = place;
        }
        if (worstReach > FAIRNESS_REACH_MARGIN)
            out.push_back(label(hazard) + ": hurts " + format("%.0f", worstReach) +
                          " units past what is drawn of it (its mesh or a danger mark on the ground), at " +
                          at(worstPlace));
    }
}

// ---------------------------------------------------------------------------
// Shots: a volley fired at a player standing at `feet`, flown by the game's
// projectiles and tested by the game's touch test.

bool volleyHits(const Artifact* shooter, const vector3df& from, const vector3df& feet) {
    vector3df directions[4];
    int count = artifact_shotDirections(shooter->projectilesType, from, feet, directions);
    const irr::u32 start = timer->getTime();
    bool hit = false;
    for (int d = 0; d < count && !hit; ++d) {
        irr::u32 t = start;
        timer->setTime(t);
        Artifact* projectile = artifact_createProjectile(from, directions[d]);
        // Its first step comes in the frame that fires it, then one a frame.
        hit = artifact_update(projectile, feet, playerWidth);
        for (int frame = 0; !hit && !projectile->isDying && frame < 500; ++frame) {
            t += FRAME_MS;
            timer->setTime(t);
            projectile->node->OnAnimate(t);
            hit = artifact_update(projectile, feet, playerWidth);
        }
        if (projectile->node) projectile->node->remove();
        delete projectile;
    }
    timer->setTime(start);
    return hit;
}

// The shooter among `pieces` whose volley hits a player standing at feet
// at sample k, or null.
const Piece* shotBy(const std::vector<Piece>& pieces, size_t k, const vector3df& feet) {
    for (const Piece& shooter : pieces)
        if (shoots(shooter.artifact) && volleyHits(shooter.artifact, positionAt(shooter, k), feet)) return &shooter;
    return nullptr;
}

void checkCollectables(const std::vector<Piece>& pieces, std::vector<std::string>& out) {
    const size_t samples = LOOP_MS / SAMPLE_MS;
    bool anyMoves = false;
    for (const Piece& piece : pieces) anyMoves = anyMoves || piece.moves;
    for (const Piece& thing : pieces) {
        if (!isCollectable(thing.artifact)) continue;
        std::set<int> inZoneOf, shotAt;
        for (size_t k = 0; k < (anyMoves ? samples : 1); ++k) {
            vector3df feet;
            if (!standingAt(positionAt(thing, k), feet)) continue;
            for (const Piece& hazard : pieces)
                if (isHazard(hazard.artifact) && !inZoneOf.count(hazard.number) &&
                    artifact_touches(positionAt(hazard, k), hazard.artifact->width, feet, playerWidth)) {
                    inZoneOf.insert(hazard.number);
                    out.push_back(label(thing) + ": lies in the touch zone of " + label(hazard) + " at " +
                                  at(positionAt(thing, k)));
                }
            // Volleys are tried every half second of the curves' loop.
            if (k % (500 / SAMPLE_MS) != 0) continue;
            if (const Piece* shooter = shotBy(pieces, k, feet))
                if (!shotAt.count(shooter->number)) {
                    shotAt.insert(shooter->number);
                    out.push_back(label(thing) + ": a player taking it at " + at(positionAt(thing, k)) +
                                  " stands in the line of fire of " + label(*shooter));
                }
        }
    }
}

void checkStart(const std::vector<Piece>& pieces, std::vector<std::string>& out) {
    vector3df feet;
    if (!standingAt(player_getPosition(), feet)) return;
    if (const Piece* shooter = shotBy(pieces, 0, feet))
        out.push_back("start " + at(feet) + ": a player standing there is hit by the first volley of " +
                      label(*shooter));

    // The view at the start: the player standing, the camera placed by the
    // game. Where it would stand with nothing in the way is found with the
    // player lifted far above the level; a camera pulled in from there at
    // the start met the world on its way to the player.
    const vector3df sky(0, 100000, 0);
    for (irr::scene::IAnimatedMeshSceneNode* node : playerNodes) node->setPosition(feet + sky);
    world_placeCamera();
    const vector3df freeEye = cameraNode->getPosition() - sky, freeTarget = cameraNode->getTarget() - sky;
    for (irr::scene::IAnimatedMeshSceneNode* node : playerNodes) node->setPosition(feet);
    world_placeCamera();
    const vector3df placedEye = cameraNode->getPosition();
    const bool pulledIn = placedEye.getDistanceFrom(freeEye) > 1.0f;
    // Nothing of the world may come nearer than the player in the middle of
    // the free view, above the player's feet.
    cameraNode->setPosition(freeEye);
    cameraNode->setTarget(freeTarget);
    sceneManager->drawAll();
    const vector3df& eye = freeEye;
    const vector3df body = feet + vector3df(0, 40, 0);
    const float playerDistance = eye.getDistanceFrom(body);
    irr::scene::ISceneCollisionManager* collision = sceneManager->getSceneCollisionManager();
    int blocked = 0;
    vector3df example;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            irr::core::position2di pixel(screenWidth * (30 + 5 * i) / 100, screenHeight * (20 + 5 * j) / 100);
            irr::core::line3df ray = collision->getRayFromScreenCoordinates(pixel, cameraNode);
            ray.end = ray.start + ray.getVector().normalize() * playerDistance * 0.9f;
            vector3df hit;
            irr::core::triangle3df triangle;
            irr::scene::ISceneNode* node = nullptr;
            if (collision->getCollisionPoint(ray, worldSelector, hit, triangle, node) && hit.Y > feet.Y + 20) {
                if (!blocked++) example = hit;
            }
        }
    if (blocked)
        out.push_back("start " + at(feet) + ": the world stands between the camera and the player (at " + at(example) +
                      ", " + std::to_string(blocked) + " of 81 rays through the middle of the view)");
    else if (pulledIn)
        out.push_back("start " + at(feet) +
                      ": the world stands between the camera and the player (the camera is "
                      "pulled in to " +
                      at(placedEye) + ")");
    for (const Piece& piece : pieces) {
        irr::core::aabbox3df box = piece.artifact->node->getTransformedBoundingBox();
        irr::core::line3df sight(eye, body);
        if (box.intersectsWithLine(sight))
            out.push_back(label(piece) + ": stands between the camera and the player at the start");
    }
}

// ---------------------------------------------------------------------------
// Cracks: a gap between two floors narrower than the player. The collision
// body cannot pass it, so a player who lands in it rests on both edges,
// cannot walk out, and sinks a little each frame for most of a minute
// before falling out of the level: it must be closed or made wide enough
// to fall through. Under half the player's width the body dips into it
// less than a step's height and walks on.

void checkCracks(std::vector<std::string>& out) {
    const float step = 10;
    const float deep = 100;  // edges further apart in height are a ledge, not a crack
    const irr::core::aabbox3df box = worldNode->getTransformedBoundingBox();
    auto height = [&](float x, float z) {
        float y;
        return floorUnder(vector3df(x, box.MaxEdge.Y + 10, z), y) ? y : -1e9f;
    };
    struct Gap {
        float middle, width;
        vector3df place;
    };
    std::set<std::pair<int, int>> reported;
    // Along each line of samples, first across X, then across Z: the gaps
    // between floors (anything under the water line is no floor).
    for (int across = 0; across < 2; ++across) {
        const float lineStart = across == 0 ? box.MinEdge.Z : box.MinEdge.X;
        const float lineEnd = across == 0 ? box.MaxEdge.Z : box.MaxEdge.X;
        const float alongStart = across == 0 ? box.MinEdge.X : box.MinEdge.Z;
        const float alongEnd = across == 0 ? box.MaxEdge.X : box.MaxEdge.Z;
        std::vector<std::vector<Gap>> lines;
        for (float line = lineStart + step / 2; line < lineEnd; line += step) {
            lines.emplace_back();
            float lastFloor = -1e9f, lastAlong = 0;
            for (float along = alongStart + step / 2; along < alongEnd; along += step) {
                const float y = across == 0 ? height(along, line) : height(line, along);
                if (y < 0) continue;
                const float width = along - lastAlong - step;
                if (lastFloor > 0 && width >= playerWidth / 2 && width < playerWidth &&
                    std::fabs(lastFloor - y) <= deep) {
                    const float middle = (lastAlong + along) / 2;
                    const float top = std::min(lastFloor, y);
                    lines.back().push_back(
                        {middle, width, across == 0 ? vector3df(middle, top, line) : vector3df(line, top, middle)});
                }
                lastFloor = y;
                lastAlong = along;
            }
        }
        // A crack holds the player where its sides run side by side: the
        // same gap on the lines before and after. Where two round floors
        // meet, the notch at their sides widens at every line and lets
        // the player slip through.
        auto sameGapOn = [&](size_t line, const Gap& gap) {
            for (const Gap& other : lines[line])
                if (std::fabs(other.middle - gap.middle) <= step && std::fabs(other.width - gap.width) <= step)
                    return true;
            return false;
        };
        for (size_t line = 1; line + 1 < lines.size(); ++line)
            for (const Gap& gap : lines[line]) {
                if (!sameGapOn(line - 1, gap) || !sameGapOn(line + 1, gap)) continue;
                if (!reported
                         .insert({static_cast<int>(std::floor(gap.place.X / 200)),
                                  static_cast<int>(std::floor(gap.place.Z / 200))})
                         .second)
                    continue;
                out.push_back("world: a crack " + format("%.0f", gap.width) + " wide between floors at " +
                              at(gap.place) + ", narrower than the player (" + format("%.0f", playerWidth) +
                              "): a player who lands in it is held there");
            }
    }
}

// ---------------------------------------------------------------------------
// Faces of different materials in one plane on top of each other.

struct Face {
    vector3df corner[3];
    vector3df normal;
    float offset;  // normal . corner
    int material;
};

// Area of the overlap of two triangles in one plane, seen along its normal.
float overlapArea(const Face& a, const Face& b) {
    // The two axes across the normal's largest component.
    int drop = std::fabs(a.normal.X) > std::fabs(a.normal.Y) ? (std::fabs(a.normal.X) > std::fabs(a.normal.Z) ? 0 : 2)
                                                             : (std::fabs(a.normal.Y) > std::fabs(a.normal.Z) ? 1 : 2);
    auto flat = [drop](const vector3df& p) {
        return drop == 0   ? irr::core::vector2df(p.Y, p.Z)
               : drop == 1 ? irr::core::vector2df(p.X, p.Z)
                           : irr::core::vector2df(p.X, p.Y);
    };
    auto cross = [](const irr::core::vector2df& o, const irr::core::vector2df& p, const irr::core::vector2df& q) {
        return (p.X - o.X) * (q.Y - o.Y) - (p.Y - o.Y) * (q.X - o.X);
    };
    std::vector<irr::core::vector2df> polygon = {flat(a.corner[0]), flat(a.corner[1]), flat(a.corner[2])};
    irr::core::vector2df clip[3] = {flat(b.corner[0]), flat(b.corner[1]), flat(b.corner[2])};
    if (cross(clip[0], clip[1], clip[2]) < 0) std::swap(clip[1], clip[2]);
    // Sutherland-Hodgman: keep what lies left of each edge of b.
    for (int e = 0; e < 3 && !polygon.empty(); ++e) {
        const irr::core::vector2df& p = clip[e];
        const irr::core::vector2df& q = clip[(e + 1) % 3];
        std::vector<irr::core::vector2df> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const irr::core::vector2df& s = polygon[i];
            const irr::core::vector2df& t = polygon[(i + 1) % polygon.size()];
            float ds = cross(p, q, s), dt = cross(p, q, t);
            if (ds >= 0) kept.push_back(s);
            if ((ds >= 0) != (dt >= 0)) kept.push_back(s + (t - s) * (ds / (ds - dt)));
        }
        polygon = kept;
    }
    float area = 0;
    for (size_t i = 1; i + 1 < polygon.size(); ++i) area += cross(polygon[0], polygon[i], polygon[i + 1]) / 2;
    return std::fabs(area);
}

void checkFlicker(const std::string& meshFile, std::vector<std::string>& out) {
    std::vector<Face> faces;
    std::vector<std::string> materials;
    irr::scene::IMesh* mesh = worldMesh->getMesh(0);
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        irr::video::ITexture* texture = buffer->getMaterial().getTexture(0);
        std::string name = texture ? texture->getName().getPath().c_str() : "no texture";
        name = name.substr(name.find_last_of('/') + 1);
        int material = static_cast<int>(std::find(materials.begin(), materials.end(), name) - materials.begin());
        if (material == static_cast<int>(materials.size())) materials.push_back(name);
        const irr::u16* indices = buffer->getIndices();
        for (irr::u32 i = 0; i + 2 < buffer->getIndexCount(); i += 3) {
            Face face;
            for (int c = 0; c < 3; ++c) face.corner[c] = buffer->getPosition(indices[i + c]);
            face.normal = (face.corner[1] - face.corner[0]).crossProduct(face.corner[2] - face.corner[0]);
            if (face.normal.getLength() < 0.02f) continue;
            face.normal.normalize();
            face.offset = face.normal.dotProduct(face.corner[0]);
            face.material = material;
            faces.push_back(face);
        }
    }
    // Faces meet only within one plane: group them by normal and offset.
    std::map<std::tuple<int, int, int, int>, std::vector<size_t>> planes;
    auto key = [](const Face& f, int shift) {
        return std::make_tuple(
            static_cast<int>(std::lround(f.normal.X * 64)), static_cast<int>(std::lround(f.normal.Y * 64)),
            static_cast<int>(std::lround(f.normal.Z * 64)), static_cast<int>(std::floor(f.offset)) + shift);
    };
    for (size_t i = 0; i < faces.size(); ++i) planes[key(faces[i], 0)].push_back(i);
    std::map<std::tuple<int, int, int>, std::pair<int, vector3df>> found;  // materials, plane -> count, place
    for (size_t i = 0; i < faces.size(); ++i)
        for (int shift = 0; shift <= 1; ++shift) {
            auto group = planes.find(key(faces[i], shift));
            if (group == planes.end()) continue;
            for (size_t j : group->second) {
                const Face& a = faces[i];
                const Face& b = faces[j];
                if (j <= i && shift == 0) continue;
                if (a.normal.dotProduct(b.normal) < 0.9995f || std::fabs(a.offset - b.offset) > 0.1f ||
                    overlapArea(a, b) < 1.0f)
                    continue;
                auto where = std::make_tuple(std::min(a.material, b.material), std::max(a.material, b.material),
                                             static_cast<int>(std::floor(a.offset)));
                auto& entry = found[where];
                if (!entry.first++) entry.second = (a.corner[0] + a.corner[1] + a.corner[2]) / 3;
            }
        }
    for (const auto& [where, entry] : found) {
        int first = std::get<0>(where), second = std::get<1>(where);
        std::string which = first == second ? materials[first] + " (lit differently by night)"
                                            : materials[first] + " and " + materials[second];
        out.push_back("world mesh " + meshFile + ": faces of " + which + " lie on one another in one plane near " +
                      at(entry.second) + " (" + std::to_string(entry.first) + " pairs)");
    }
}

}  // namespace

std::string fairness_shotMap(int level, float cell) {
    runner_loadLevel(level);
    std::vector<Piece> pieces = levelPieces();
    const irr::core::aabbox3df box = worldNode->getTransformedBoundingBox();
    auto symbolAt = [&](float x, float z) {
        for (const Piece& piece : pieces) {
            const vector3df& p = positionAt(piece, 0);
            if (std::fabs(p.X - x) > cell / 2 || std::fabs(p.Z - z) > cell / 2) continue;
            if (shoots(piece.artifact)) return '*';
            if (piece.artifact->consequenceType == 4) return 'K';
            if (piece.artifact->consequenceType == 1) return 'H';
            if (isHazard(piece.artifact)) return 'X';
        }
        return '\0';
    };
    std::string map;
    // Rows run from the far end of the level to the near one and columns
    // from +X to -X: the level as seen from behind the player at the start,
    // who faces -Z.
    for (float z = box.MinEdge.Z + cell / 2; z < box.MaxEdge.Z; z += cell) {
        for (float x = box.MaxEdge.X - cell / 2; x > box.MinEdge.X; x -= cell) {
            vector3df feet;
            char symbol = symbolAt(x, z);
            if (symbol) {
                map += symbol;
            } else if (!standingAt(vector3df(x, box.MaxEdge.Y + 10, z), feet)) {
                map += ' ';
            } else {
                map += shotBy(pieces, 0, feet) ? '#' : '.';
            }
        }
        map += format("  z %.0f\n", z);
    }
    runner_clearLevel();
    return map;
}

std::vector<std::string> fairness_check(int level) {
    std::vector<std::string> out;
    runner_loadLevel(level);
    std::vector<Piece> pieces = levelPieces();
    checkReach(pieces, out);
    checkCollectables(pieces, out);
    checkStart(pieces, out);
    checkCracks(out);
    std::string meshFile = sceneManager->getMeshCache()->getMeshName(worldMesh).getPath().c_str();
    checkFlicker(meshFile.substr(meshFile.find_last_of('/') + 1), out);
    runner_clearLevel();
    return out;
}
