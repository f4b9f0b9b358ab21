// The level checker's static checks (see level_scan.h), read from data.xml
// the way the game reads it: only empty artifact and light elements count,
// and a level element must have an end tag. Meshes and pictures are asked
// about with the game's own checks before the engine loads them, as the
// game does; a level whose files load is then loaded by the game's own
// code to look at its start.
#include "level_scan.h"

#include "route.h"

#include "artifacts/artifacts.h"
#include "loaders/loaders.h"
#include "player/player.h"
#include "shell/engine.h"
#include "world/rules.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace {

struct ArtifactEntry {
    std::string mesh;
    irr::core::vector3df points[3];
    int consequence = 1, projectiles = 0, destroy = 0;
    bool hasMesh = false;
};

struct LevelEntry {
    std::map<std::string, std::string> attributes;
    std::vector<ArtifactEntry> artifacts;
};

std::string narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text & 0xFF);
    return out;
}

// The level number of an element named level<digits>, or 0.
int levelNumber(const std::string& name) {
    if (name.compare(0, 5, "level") != 0 || name.size() == 5 || name[5] == '0') return 0;
    for (size_t i = 5; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return 0;
    return name.size() > 14 ? 0 : std::atoi(name.c_str() + 5);
}

std::map<int, LevelEntry> readLevels(std::vector<std::string>& fileProblems) {
    std::map<int, LevelEntry> levels;
    irr::io::IXMLReader* xml = loader_createXMLReader("data.xml");
    if (!xml) {
        fileProblems.push_back("data.xml: missing or damaged");
        return levels;
    }
    LevelEntry* open = nullptr;
    std::string openName;
    while (xml->read()) {
        std::string name = narrow(xml->getNodeName());
        if (xml->getNodeType() == irr::io::EXN_ELEMENT_END && open && name == openName) {
            open = nullptr;
            continue;
        }
        if (xml->getNodeType() != irr::io::EXN_ELEMENT) continue;
        if (!open && levelNumber(name) && !xml->isEmptyElement()) {
            int number = levelNumber(name);
            if (levels.count(number)) fileProblems.push_back(name + ": described twice");
            open = &levels[number];
            openName = name;
            for (irr::u32 i = 0; i < xml->getAttributeCount(); ++i)
                open->attributes[narrow(xml->getAttributeName(i))] = narrow(xml->getAttributeValue(i));
        } else if (open && name == "artifact" && xml->isEmptyElement()) {
            ArtifactEntry a;
            a.hasMesh = xml->getAttributeValue(L"artifactMeshFile") != nullptr;
            a.mesh = narrow(xml->getAttributeValueSafe(L"artifactMeshFile"));
            const wchar_t* axes[3][3] = {
                {L"posX1", L"posY1", L"posZ1"}, {L"posX2", L"posY2", L"posZ2"}, {L"posX3", L"posY3", L"posZ3"}};
            for (int p = 0; p < 3; ++p)
                a.points[p].set(xml->getAttributeValueAsFloat(axes[p][0]), xml->getAttributeValueAsFloat(axes[p][1]),
                                xml->getAttributeValueAsFloat(axes[p][2]));
            if (xml->getAttributeValue(L"consequenceType"))
                a.consequence = xml->getAttributeValueAsInt(L"consequenceType");
            a.projectiles = xml->getAttributeValueAsInt(L"projectilesType");
            a.destroy = xml->getAttributeValueAsInt(L"destroyIfCollision");
            open->artifacts.push_back(a);
        }
    }
    xml->drop();
    return levels;
}

bool fileExists(const std::string& name) { return device->getFileSystem()->existFile(name.c_str()); }

// What the game says when its check refuses a file.
std::string refusal(const std::string& fileAtFault) {
    return "does not load (the game stops with \"Can't load this file : " + fileAtFault + "\")";
}

// "not named", "missing", "does not load ..." or empty for a mesh file.
std::string meshProblem(const std::string& name) {
    if (name.empty()) return "not named";
    if (!fileExists(name)) return "missing";
    std::string fileAtFault;
    if (!loader_isLoadableMesh(name.c_str(), &fileAtFault)) return refusal(fileAtFault);
    if (!sceneManager->getMesh(name.c_str())) return "does not load";
    return "";
}

// The first fault of a sky's pictures, looked for in the order the game
// loads them, or empty.
std::string skyboxProblem(const std::string& folder, const std::string& name) {
    std::string base = folder + "/" + name + "/";
    auto pictureProblem = [](const std::string& path) -> std::string {
        if (!fileExists(path)) return path + " missing";
        if (!loader_isLoadablePicture(path.c_str())) return path + " " + refusal(path);
        if (!driver->getTexture(path.c_str())) return path + " does not load";
        return "";
    };
    if (fileExists(base + "all.jpg")) return pictureProblem(base + "all.jpg");
    for (const char* face : {"top", "bottom", "left", "right", "front", "back"}) {
        std::string problem = pictureProblem(base + face + ".jpg");
        if (!problem.empty()) return problem;
    }
    return "";
}

std::string at(const irr::core::vector3df& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", p.X, p.Y, p.Z);
    return text;
}

// Floor under a point: the world mesh within 2000 units below it.
bool floorUnder(irr::scene::ITriangleSelector* selector, const irr::core::vector3df& p) {
    irr::core::line3df ray(p + irr::core::vector3df(0, 1, 0), p - irr::core::vector3df(0, 2000, 0));
    irr::core::vector3df hit;
    irr::core::triangle3df triangle;
    irr::scene::ISceneNode* node = nullptr;
    return sceneManager->getSceneCollisionManager()->getCollisionPoint(ray, selector, hit, triangle, node);
}

// The level's own checks; true when every mesh and picture it names loads,
// so that the game can build it.
bool checkLevel(const LevelEntry& level, std::vector<std::string>& out) {
    auto attribute = [&](const char* name) {
        auto found = level.attributes.find(name);
        return found == level.attributes.end() ? std::string() : found->second;
    };
    std::string worldFile = attribute("meshFile");
    std::string worldProblem = meshProblem(worldFile);
    if (!worldProblem.empty()) out.push_back("meshFile " + worldFile + ": " + worldProblem);
    bool filesLoad = worldProblem.empty();
    std::string sky = attribute("skybox");
    if (!sky.empty())
        for (const char* folder : {"skybox/day", "skybox/night"}) {
            std::string problem = skyboxProblem(folder, sky);
            if (!problem.empty()) out.push_back("skybox " + sky + ": " + problem);
            filesLoad = filesLoad && problem.empty();
        }

    irr::scene::ITriangleSelector* selector = nullptr;
    irr::scene::IAnimatedMesh* world = worldProblem.empty() ? sceneManager->getMesh(worldFile.c_str()) : nullptr;
    if (world) selector = sceneManager->createTriangleSelector(world->getMesh(0), nullptr);
    if (selector) {
        irr::core::vector3df start(0, static_cast<float>(std::atof(attribute("playerInitialY").c_str())), 0);
        if (!floorUnder(selector, start)) out.push_back("start " + at(start) + ": no floor under it");
    }

    int keys = 0, collectableKeys = 0, exits = 0;
    bool shoots = false;
    for (size_t i = 0; i < level.artifacts.size(); ++i) {
        const ArtifactEntry& a = level.artifacts[i];
        std::string label = "artifact " + std::to_string(i + 1) + " (" + (a.hasMesh ? a.mesh : "no mesh") + ")";
        std::string problem = meshProblem(a.mesh);
        if (!problem.empty()) out.push_back(label + ": artifactMeshFile " + problem);
        filesLoad = filesLoad && problem.empty();
        if (a.consequence < 1 || a.consequence > 7)
            out.push_back(label + ": unknown consequenceType " + std::to_string(a.consequence));
        if (a.projectiles < 0 || a.projectiles > 2)
            out.push_back(label + ": unknown projectilesType " + std::to_string(a.projectiles));
        shoots = shoots || a.projectiles == 1 || a.projectiles == 2;
        bool grounded = true;
        if (selector)
            for (int p = 0; p < 3; ++p) {
                if (p > 0 && a.points[p] == a.points[p - 1]) continue;
                if (!floorUnder(selector, a.points[p])) {
                    out.push_back(label + ": no floor under " + at(a.points[p]));
                    grounded = false;
                }
            }
        if (a.consequence == 4) {
            ++keys;
            // A key that stays after a touch counts again at the next touch,
            // and the exits open only on the exact count.
            if (!a.destroy)
                out.push_back(label + ": a key that does not vanish can be counted twice");
            else if (grounded)
                ++collectableKeys;
        }
        if (a.consequence == 5 || a.consequence == 7) ++exits;
    }
    if (shoots) {
        std::string problem = meshProblem("projectile.3ds");
        if (!problem.empty()) out.push_back("projectile.3ds: " + problem);
        filesLoad = filesLoad && problem.empty();
    }
    if (exits == 0)
        out.push_back("no exit (consequenceType 5 or 7)");
    else if (collectableKeys < keys)
        out.push_back("exit needs " + std::to_string(keys) + " keys but the level holds only " +
                      std::to_string(collectableKeys) + " that can be collected");
    if (selector) selector->drop();
    if (world) sceneManager->getMeshCache()->removeMesh(world);
    return filesLoad;
}

// The level as the game builds it, before its first step: a start the step
// takes for a fall restarts the level at once, and one within an
// artifact's touch range (its node at its first point) touches it at once.
void checkStart(int number, const LevelEntry& level, std::vector<std::string>& out) {
    runner_loadLevel(number);
    irr::core::vector3df start = player_getPosition();
    if (start.Y <= fallHeight)
        out.push_back("start " + at(start) + ": at or below the fall height, the level restarts at its first step");
    for (int i = 0; i < artifactCount; ++i) {
        const Artifact& artifact = *artifactList[i];
        if (!artifact_touches(artifact.node->getPosition(), artifact.width, start, playerWidth)) continue;
        const ArtifactEntry* a = static_cast<size_t>(i) < level.artifacts.size() ? &level.artifacts[i] : nullptr;
        out.push_back("artifact " + std::to_string(i + 1) + " (" + (a ? a->mesh : "?") + "): the start " + at(start) +
                      " is within its touch range, touched at the first step");
    }
    runner_clearLevel();
}

}  // namespace

std::vector<LevelProblems> levelscan_check() {
    std::vector<LevelProblems> result;
    std::vector<std::string> fileProblems;
    std::map<int, LevelEntry> levels = readLevels(fileProblems);
    if (levels.empty() && fileProblems.empty()) fileProblems.push_back("data.xml: no level described");
    int expected = 1;
    for (const auto& [number, level] : levels) {
        for (; expected < number; ++expected)
            fileProblems.push_back("level" + std::to_string(expected) + ": missing (a gap in the level numbers)");
        expected = number + 1;
        LevelProblems problems{number, {}};
        if (checkLevel(level, problems.problems)) checkStart(number, level, problems.problems);
        result.push_back(problems);
    }
    if (!fileProblems.empty()) result.insert(result.begin(), LevelProblems{0, fileProblems});
    return result;
}
