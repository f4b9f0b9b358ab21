// The generated meshes and the level files: the .3ds writer's conventions as
// the engine reads them back, the size and origin of every model, the player
// frames, data.xml and config.xml as the game reads them, and repeatability.
#include "contentgen.h"
#include "mesh3ds.h"
#include "meshcontent.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace irr;
namespace fs = std::filesystem;
namespace mk = contentgen::meshkit;

namespace {

// The path comes from a build-time macro. Checks made with std::filesystem put it in front of each
// file name, while the engine reaches the same folder by taking it as its working directory.
const std::string dataDir = AMBERGROVE_DATA_DIR;

// Binary mode keeps every \r\n pair as it is on disk, which the config layout test relies on. A
// file that cannot be opened gives an empty string, not an error, so the repeatability test
// asserts that a file exists before it compares contents.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id keeps test programs running side by side apart, and the name does the same for
// folders within one process. Leftovers under the same path are deleted first, so the folder is
// always empty on return. The caller removes it afterwards.
std::string freshFolder(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("ambergrove_meshes_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

// A null engine device whose working folder is `folder`, as the game runs
// with the data folder as its working folder.
class Engine {
public:
    explicit Engine(const std::string& folder) {
        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_NULL;
        params.LoggingLevel = ELL_NONE;
        device = createDeviceEx(params);
        // Read before the change below, because the destructor goes back to it. The working
        // directory belongs to the whole process, so without this a later test could start in a
        // folder that has since been deleted.
        previous = device->getFileSystem()->getWorkingDirectory();
        device->getFileSystem()->changeWorkingDirectoryTo(folder.c_str());
        scene = device->getSceneManager();
    }
    ~Engine() {
        // The file system belongs to the device, so the directory has to be restored before the
        // device is dropped.
        device->getFileSystem()->changeWorkingDirectoryTo(previous);
        device->drop();
    }
    // Gives frame 0, or null when the file does not load. The scene manager's mesh cache owns the
    // result: callers must not drop it, nor use it after this Engine is gone.
    scene::IMesh* mesh(const std::string& file) {
        scene::IAnimatedMesh* m = scene->getMesh(file.c_str());
        return m ? m->getMesh(0) : nullptr;
    }
    IrrlichtDevice* device = nullptr;
    scene::ISceneManager* scene = nullptr;

private:
    io::path previous;
};

// Every triangle of a mesh with its stored normal.
struct LoadedTriangle {
    core::vector3df a, b, c, normal;
    core::vector2df uvA;
};
// Flattens all buffers into one list. The stored normal and the texture coordinates are those of
// the first corner only, while the three positions keep the index order, so the winding can still
// be judged from them.
std::vector<LoadedTriangle> trianglesOf(scene::IMesh* mesh) {
    std::vector<LoadedTriangle> out;
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        scene::IMeshBuffer* mb = mesh->getMeshBuffer(i);
        auto* v = static_cast<video::S3DVertex*>(mb->getVertices());
        const u16* idx = mb->getIndices();
        // Testing k + 2 against the count skips an incomplete last triangle and copes with an
        // empty buffer. With 7 indices it takes k = 0 and 3, then stops at 6 because 8 is not
        // below 7.
        for (u32 k = 0; k + 2 < mb->getIndexCount(); k += 3)
            out.push_back({v[idx[k]].Pos, v[idx[k + 1]].Pos, v[idx[k + 2]].Pos, v[idx[k]].Normal, v[idx[k]].TCoords});
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The writer and builder conventions, checked through the engine's loader.

class WriterRoundTrip : public ::testing::Test {
protected:
    // Each test gets a new fixture and so an empty folder. An Engine declared in the test body is
    // destroyed before TearDown runs, so the process has left the folder by the time it is
    // removed.
    void SetUp() override { folder = freshFolder("roundtrip"); }
    void TearDown() override { fs::remove_all(folder); }
    std::string folder;
};

TEST_F(WriterRoundTrip, SolidsLoadWithOutwardFacesAtTheirPlace) {
    // A box and a sphere away from the origin: the engine must see them
    // where they were built (Y up), with every face turned outwards.
    mk::MeshBuilder b;
    mk::PaletteBrush pal(b);
    b.box(mk::Vec3(10, 20, 30), mk::Vec3(50, 80, 90), pal(mk::STONE));
    b.sphere(mk::Vec3(-100, 40, 0), mk::Vec3(25, 25, 25), 12, 8, pal(mk::HONEY));
    mk::write3ds(b.toScene("solids"), folder + "/solids.3ds");
    // Written beside the mesh before the engine loads it, because the texture check at the end of
    // this test needs the image to be there.
    contentgen::writeImage(mk::paletteImage(), folder + "/" + mk::PALETTE_TEXTURE);

    Engine engine(folder);
    scene::IMesh* mesh = engine.mesh("solids.3ds");
    ASSERT_NE(mesh, nullptr);
    core::aabbox3df box = mesh->getBoundingBox();
    // The sphere sets the lower edges: -100 - 25 = -125 in X and 40 - 25 = 15 in Y. Its flat
    // facets need not reach the full radius, hence the tolerance of 0.5. The upper edges are box
    // corners, which must match closely.
    EXPECT_NEAR(box.MinEdge.X, -125, 0.5);
    EXPECT_NEAR(box.MaxEdge.X, 50, 0.01);
    EXPECT_NEAR(box.MinEdge.Y, 15, 0.5);
    EXPECT_NEAR(box.MaxEdge.Y, 80, 0.01);
    EXPECT_NEAR(box.MaxEdge.Z, 90, 0.01);
    int inward = 0;
    for (const LoadedTriangle& t : trianglesOf(mesh)) {
        core::vector3df centroid = (t.a + t.b + t.c) / 3;
        // Decides which solid a triangle belongs to. The box spans X 10 to 50 and the sphere -125
        // to -75, so -20 separates them clearly. The box centre is the middle of its corners, for
        // example (20 + 80) / 2 = 50 in Y.
        core::vector3df centre = centroid.X > -20 ? core::vector3df(30, 50, 60) : core::vector3df(-100, 40, 0);
        // The engine draws the side whose plane normal faces the viewer.
        core::plane3df plane(t.a, t.b, t.c);
        // Both solids are convex, so a face turned outwards has a normal pointing away from the
        // centre. On the top of the box the normal is (0, 1, 0) and the centroid lies 80 - 50 = 30
        // above the centre, giving 30. A zero result counts as inward, which also catches
        // triangles without area.
        if (plane.Normal.dotProduct(centroid - centre) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
    ASSERT_GE(mesh->getMeshBufferCount(), 1u);
    EXPECT_NE(mesh->getMeshBuffer(0)->getMaterial().getTexture(0), nullptr);
}

TEST_F(WriterRoundTrip, MaterialsKeepColourTextureUvAndSides) {
    mk::MeshBuilder b;
    // The three numbers are the colour expected on every vertex below, and the final true makes
    // the material two-sided, which the engine must show as backface culling switched off.
    int cards = b.material("card", "card.bmp", 200, 100, 50, true);
    // A card standing in the XY plane, facing +Z: its top-left corner must
    // show the top-left texel.
    b.quad(mk::Vec3(0, 10, 0), mk::Vec3(10, 10, 0), mk::Vec3(10, 0, 0), mk::Vec3(0, 0, 0), mk::Vec3(0, 0, 1),
           mk::Paint::param(cards));
    mk::write3ds(b.toScene("card"), folder + "/card.3ds");
    contentgen::writeImage(contentgen::Image(4, 4, 0xFFFFFFFFu), folder + "/card.bmp");

    // Loaded by absolute path from elsewhere: the texture is found beside the mesh.
    Engine engine(fs::temp_directory_path().string());
    scene::IMesh* mesh = engine.mesh(folder + "/card.3ds");
    ASSERT_NE(mesh, nullptr);
    // Buffer 0 is the only one looked at below, so the mesh must not be split: with a single
    // buffer, the vertex loop covers the whole card.
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    scene::IMeshBuffer* mb = mesh->getMeshBuffer(0);
    EXPECT_NE(mb->getMaterial().getTexture(0), nullptr);
    EXPECT_FALSE(mb->getMaterial().BackfaceCulling);
    auto* v = static_cast<video::S3DVertex*>(mb->getVertices());
    for (u32 i = 0; i < mb->getVertexCount(); ++i) {
        EXPECT_EQ(v[i].Color, video::SColor(255, 200, 100, 50));
        // U runs with X and V runs against Y, because V grows downwards in the image. The corner
        // (0, 10, 0) must carry (0, 0) and the corner (10, 0, 0) must carry (1, 1).
        EXPECT_NEAR(v[i].TCoords.X, v[i].Pos.X / 10, 1e-4);
        EXPECT_NEAR(v[i].TCoords.Y, 1 - v[i].Pos.Y / 10, 1e-4);
        EXPECT_GT(v[i].Normal.Z, 0.99f);
    }
}

TEST(Writer, RefusesWhatTheFormatCannotHold) {
    mk::Scene3ds scene;
    scene.materials.push_back({"m", 255, 255, 255, "", false});
    mk::Object3ds object;
    object.name = "o";
    // Nine floats make three vertices, so 0 to 2 are the only valid indices in the face list.
    object.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    object.faces = {0, 1, 2};
    object.faceMaterial = {1};  // no such material
    scene.objects.push_back(object);
    EXPECT_THROW(mk::encode3ds(scene), std::runtime_error);
    // The material index is put right before the face is broken, so the second exception can only
    // come from vertex index 3. The repaired scene must then encode, which shows that nothing else
    // in it was being refused.
    scene.objects[0].faceMaterial = {0};
    scene.objects[0].faces = {0, 1, 3};  // no such vertex
    EXPECT_THROW(mk::encode3ds(scene), std::runtime_error);
    scene.objects[0].faces = {0, 1, 2};
    EXPECT_NO_THROW(mk::encode3ds(scene));
    // The kernel lets nobody create folders under /proc, so opening this path fails even when the
    // tests run as root.
    EXPECT_THROW(mk::write3ds(scene, "/proc/no/such/folder/x.3ds"), std::runtime_error);
}

// ---------------------------------------------------------------------------
// The shipped models.

namespace {

// Feet means the base is at Y 0 with the middle near the Y axis, Centre means the middle of the
// bounding box is at the origin, and Any leaves the origin unchecked.
enum class Origin { Feet, Centre, Any };
struct MeshExpectation {
    const char* file;
    Origin origin;
    float minWidth, maxWidth;    // larger of the X and Z extents
    float minHeight, maxHeight;  // Y extent
};

// The hazards that cost lives are kept small: the touch test reaches their
// whole width and the player's from their middle, and the levels draw that
// reach on the ground around them.
const MeshExpectation meshTable[] = {
    {"player1.3ds", Origin::Feet, 55, 80, 140, 170},    {"player_1.3ds", Origin::Feet, 55, 80, 140, 170},
    {"book.3ds", Origin::Feet, 50, 90, 100, 170},       {"projectile.3ds", Origin::Centre, 20, 40, 20, 40},
    {"honeypot.3ds", Origin::Centre, 35, 65, 35, 65},   {"magickey.3ds", Origin::Centre, 35, 65, 15, 65},
    {"exitdoor.3ds", Origin::Feet, 115, 140, 190, 230}, {"guardedexit.3ds", Origin::Feet, 95, 115, 190, 230},
    {"thornbush.3ds", Origin::Feet, 45, 80, 30, 70},    {"spikeball.3ds", Origin::Centre, 45, 80, 45, 80},
    {"firepit.3ds", Origin::Feet, 70, 95, 40, 100},     {"spiketrap.3ds", Origin::Feet, 65, 90, 30, 70},
    {"booksign.3ds", Origin::Feet, 45, 80, 80, 130},    {"puffball.3ds", Origin::Any, 45, 80, 60, 110},
    {"totem.3ds", Origin::Any, 60, 90, 110, 160},       {"mainmenu.3ds", Origin::Any, 1200, 1900, 500, 1500},
};

}  // namespace

TEST(ShippedMeshes, LoadWithTheirSizeOriginAndTextures) {
    Engine engine(dataDir);
    for (const MeshExpectation& e : meshTable) {
        SCOPED_TRACE(e.file);
        scene::IMesh* mesh = engine.mesh(e.file);
        ASSERT_NE(mesh, nullptr);
        core::vector3df size = mesh->getBoundingBox().getExtent();
        core::vector3df mid = mesh->getBoundingBox().getCenter();
        // Taking the larger horizontal extent means a model turned by 90 degrees about Y still
        // passes the same limits.
        float width = std::max(size.X, size.Z);
        EXPECT_GE(width, e.minWidth);
        EXPECT_LE(width, e.maxWidth);
        EXPECT_GE(size.Y, e.minHeight);
        EXPECT_LE(size.Y, e.maxHeight);
        if (e.origin == Origin::Feet) {
            EXPECT_NEAR(mesh->getBoundingBox().MinEdge.Y, 0, 0.5);
            // The two offsets share one allowance: 3 in X and 2 in Z pass with a sum of 5, while 4
            // and 2 reach 6 and fail.
            EXPECT_LT(std::fabs(mid.X) + std::fabs(mid.Z), 6);
        } else if (e.origin == Origin::Centre) {
            EXPECT_LT(mid.getLength(), 1);
        }
        for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
            video::ITexture* texture = mesh->getMeshBuffer(i)->getMaterial().getTexture(0);
            // This has to be an assertion that ends the test, since the next line reads the
            // texture's name through the pointer.
            ASSERT_NE(texture, nullptr) << "buffer " << i;
            // The engine's texture name may carry a folder path, so only its last part is used and
            // looked up in the data folder itself.
            EXPECT_TRUE(fs::exists(fs::path(dataDir) / fs::path(texture->getName().getPath().c_str()).filename()));
        }
    }
}

TEST(ShippedMeshes, PlayerFramesShareOneSizeClassAndFitTheDoorways) {
    Engine engine(dataDir);
    scene::IMesh* first = engine.mesh("player1.3ds");
    ASSERT_NE(first, nullptr);
    const core::vector3df reference = first->getBoundingBox().getExtent();
    // The collision body is the unscaled box: it must pass gates 120 wide and 220 tall.
    EXPECT_LT(std::max(reference.X, reference.Z), 110);
    EXPECT_LT(reference.Y, 210);
    const char* frames[] = {"player1.3ds",  "player2.3ds",  "player3.3ds",  "player4.3ds", "player_1.3ds",
                            "player_2.3ds", "player_3.3ds", "player_4.3ds", "book.3ds"};
    std::set<std::string> shapes;
    for (const char* file : frames) {
        SCOPED_TRACE(file);
        scene::IMesh* mesh = engine.mesh(file);
        ASSERT_NE(mesh, nullptr);
        core::vector3df size = mesh->getBoundingBox().getExtent();
        // The width may differ by 35% of the first frame's X extent, so an extent of 60 allows 21
        // either way. The height may differ by 25%. The book is held to the same limits as the
        // walk frames.
        EXPECT_NEAR(std::max(size.X, size.Z), std::max(reference.X, reference.Z), 0.35 * reference.X);
        EXPECT_NEAR(size.Y, reference.Y, 0.25 * reference.Y);
        EXPECT_NEAR(mesh->getBoundingBox().MinEdge.Y, 0, 0.5);
        // The whole file content is the key, so frames that are byte-for-byte copies count once.
        shapes.insert(readBytes(dataDir + "/" + file));
    }
    // Four walk frames per set, not one pose copied.
    EXPECT_GE(shapes.size(), 1u + 2 + 2);
    // The loop above has already asserted that both files load, so neither pointer is null. The
    // player_ frame must have fewer than half the triangles of its counterpart.
    EXPECT_LT(trianglesOf(engine.mesh("player_2.3ds")).size(), trianglesOf(engine.mesh("player2.3ds")).size() / 2);
}

TEST(ShippedMeshes, PlayerFacesItsWalkingDirection) {
    // At yaw 0 the game walks towards -Z with the camera behind, at +Z: the
    // face (eyes and nose, the palette's ink) must be on the -Z side.
    mk::MeshBuilder bear = mk::playerFrame(0, true);
    const mk::Box box = bear.bounds();
    int front = 0, back = 0;
    for (const mk::Triangle& t : bear.allTriangles())
        if (t.paint.kind == mk::Paint::Kind::Palette && t.paint.column == mk::INK && t.corner[0].pos.y > 100)
            (t.corner[0].pos.z < (box.min.z + box.max.z) / 2 ? front : back)++;
    // Without this check, a model with no ink at that height would pass the one below.
    EXPECT_GT(front, 0);
    EXPECT_EQ(back, 0);
}

// ---------------------------------------------------------------------------
// data.xml, read with the engine's reader as the game reads it.

namespace {

struct ArtifactEntry {
    std::string mesh;
    core::vector3df points[3];
    // The ones are what a missing attribute means, and the reader overwrites them only when the
    // attribute is present. The zeros match what the engine's integer getter returns for a missing
    // attribute, so those fields are read without a check.
    int consequence = 1, rotating = 1, semiTransparent = 0, projectiles = 0, destroy = 0;
    bool emptyElement = false;
};
struct LevelEntry {
    // Looking up a missing name with [] adds it with an empty string, so an attribute absent from
    // the file reads as empty text, or as 0 once converted to a number.
    std::map<std::string, std::string> attributes;
    std::vector<ArtifactEntry> artifacts;
    int lights = 0;
};

// Walks the file once, with `open` pointing at the level whose children are being read. Artifacts
// and lights outside a level are ignored. A missing file gives an empty list, so callers check the
// size before going on.
std::vector<LevelEntry> readLevels(Engine& engine) {
    std::vector<LevelEntry> levels;
    io::IXMLReader* xml = engine.device->getFileSystem()->createXMLReader("data.xml");
    if (!xml) return levels;
    LevelEntry* open = nullptr;
    while (xml->read()) {
        core::stringc name = xml->getNodeName();
        if (xml->getNodeType() == io::EXN_ELEMENT &&
            name == (core::stringc("level") + core::stringc(int(levels.size() + 1)))) {
            levels.emplace_back();
            // Growing the vector can move its entries, so the pointer is taken afresh after each
            // insertion. Nothing is added to the vector while a level is open.
            open = &levels.back();
            // A self-closing level element produces no end event, so `open` would never be cleared
            // by it.
            EXPECT_FALSE(xml->isEmptyElement()) << name.c_str();
            for (u32 i = 0; i < xml->getAttributeCount(); ++i)
                open->attributes[core::stringc(xml->getAttributeName(i)).c_str()] =
                    core::stringc(xml->getAttributeValue(i)).c_str();
        } else if (xml->getNodeType() == io::EXN_ELEMENT_END && name.equalsn("level", 5)) {
            open = nullptr;
        } else if (open && xml->getNodeType() == io::EXN_ELEMENT && name == "artifact") {
            ArtifactEntry a;
            a.emptyElement = xml->isEmptyElement();
            a.mesh = core::stringc(xml->getAttributeValueSafe(L"artifactMeshFile")).c_str();
            for (int p = 0; p < 3; ++p) {
                // Builds the attribute name from the prefix and a number starting at 1, so p = 0
                // reads posX1, posY1 and posZ1, and p = 2 reads posX3, posY3 and posZ3.
                auto axis = [&](const wchar_t* prefix) {
                    core::stringw attribute = prefix;
                    attribute += core::stringw(p + 1);
                    return xml->getAttributeValueAsFloat(attribute.c_str());
                };
                a.points[p].set(axis(L"posX"), axis(L"posY"), axis(L"posZ"));
            }
            // Presence is tested first because the integer getter returns 0 for a missing
            // attribute, which would replace the default of 1.
            if (xml->getAttributeValue(L"consequenceType"))
                a.consequence = xml->getAttributeValueAsInt(L"consequenceType");
            if (xml->getAttributeValue(L"isRotating")) a.rotating = xml->getAttributeValueAsInt(L"isRotating");
            a.semiTransparent = xml->getAttributeValueAsInt(L"isSemiTransp");
            a.projectiles = xml->getAttributeValueAsInt(L"projectilesType");
            a.destroy = xml->getAttributeValueAsInt(L"destroyIfCollision");
            open->artifacts.push_back(a);
        } else if (open && xml->getNodeType() == io::EXN_ELEMENT && name == "light") {
            EXPECT_TRUE(xml->isEmptyElement());
            ++open->lights;
        }
    }
    // The reader came from a create call, so this function holds the reference and has to release
    // it.
    xml->drop();
    return levels;
}

// A skybox is complete with either a single all.jpg or all six face images. One missing face is
// enough to fail when all.jpg is absent.
bool skyboxPresent(const std::string& folder, const std::string& name) {
    fs::path box = fs::path(dataDir) / folder / name;
    if (fs::exists(box / "all.jpg")) return true;
    for (const char* face : {"top", "bottom", "left", "right", "front", "back"})
        if (!fs::exists(box / (std::string(face) + ".jpg"))) return false;
    return true;
}

}  // namespace

TEST(LevelFile, DescribesEightLevelsWithEverythingTheyName) {
    Engine engine(dataDir);
    std::vector<LevelEntry> levels = readLevels(engine);
    ASSERT_GE(levels.size(), 8u);
    // These sets and the counters below gather over all levels and are checked after the loop: a
    // single level need not use every feature, but the levels together must.
    std::set<int> consequences, shooters;
    int moving = 0, resting = 0, rotating = 0, semiTransparent = 0, lights = 0, watery = 0;
    for (size_t n = 0; n < levels.size(); ++n) {
        SCOPED_TRACE("level" + std::to_string(n + 1));
        LevelEntry& level = levels[n];
        EXPECT_TRUE(fs::exists(fs::path(dataDir) / level.attributes["meshFile"]));
        EXPECT_TRUE(skyboxPresent("skybox/day", level.attributes["skybox"]));
        EXPECT_TRUE(skyboxPresent("skybox/night", level.attributes["skybox"]));
        for (const char* text : {"textBook", "textBookFrench"}) {
            const std::string& t = level.attributes[text];
            EXPECT_GT(t.size(), 20u) << text;
            EXPECT_LT(t.size(), 190u) << text;  // the balloon holds about 8 lines of 24
            for (unsigned char c : t) EXPECT_TRUE(c >= 32 && c <= 126) << text;  // the balloon font's range
        }
        if (std::atoi(level.attributes["waterSize"].c_str()) > 0) ++watery;
        int keys = 0, exits = 0;
        for (const ArtifactEntry& a : level.artifacts) {
            EXPECT_TRUE(a.emptyElement) << a.mesh;
            EXPECT_TRUE(fs::exists(fs::path(dataDir) / a.mesh)) << a.mesh;
            EXPECT_GE(a.consequence, 1);
            EXPECT_LE(a.consequence, 7);
            consequences.insert(a.consequence);
            if (a.projectiles) shooters.insert(a.projectiles);
            (a.points[0] == a.points[1] && a.points[1] == a.points[2] ? resting : moving)++;
            rotating += a.rotating != 0;
            semiTransparent += a.semiTransparent != 0;
            keys += a.consequence == 4;
            exits += a.consequence == 5 || a.consequence == 7;
            // A key that stays after a touch could be counted twice and lock the exit for good.
            if (a.consequence == 4) {
                EXPECT_EQ(a.destroy, 1);
            }
        }
        // Counted per level, unlike the totals: each level needs its own key and its own exit.
        EXPECT_GE(keys, 1);
        EXPECT_GE(exits, 1);
        lights += level.lights;
    }
    // Exact equality demands that each of the seven types appears somewhere. The range check in
    // the loop has the separate job of reporting a bad value in the level where it occurs.
    EXPECT_EQ(consequences, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(shooters, (std::set<int>{1, 2}));
    EXPECT_GT(moving, 0);
    EXPECT_GT(resting, 0);
    EXPECT_GT(rotating, 0);
    EXPECT_GT(semiTransparent, 0);
    EXPECT_GT(lights, 0);
    EXPECT_GT(watery, 0);
    // Together with the line above, this demands at least one level with water and at least one
    // without.
    EXPECT_LT(watery, int(levels.size()));
}

TEST(LevelFile, StartAndArtifactsStandOverTheLevelFloor) {
    // The player starts above a floor; what stands on the ground stands
    // exactly on it (its origin that high above its base), and whatever
    // floats has ground within reach under every point of its path.
    const std::map<std::string, float> standingHeight = {
        {"exitdoor.3ds", 0},  {"guardedexit.3ds", 0}, {"thornbush.3ds", 0}, {"firepit.3ds", 0},
        {"spiketrap.3ds", 0}, {"booksign.3ds", 0},    {"totem.3ds", 20},    {"puffball.3ds", 60}};
    Engine engine(dataDir);
    std::vector<LevelEntry> levels = readLevels(engine);
    ASSERT_FALSE(levels.empty());
    for (size_t n = 0; n < levels.size(); ++n) {
        SCOPED_TRACE("level" + std::to_string(n + 1));
        scene::IMesh* world = engine.mesh(levels[n].attributes["meshFile"]);
        ASSERT_NE(world, nullptr);
        // With no scene node given, the triangles stay in the mesh's own coordinates, the same
        // ones in which the artifact points are compared with them.
        scene::ITriangleSelector* selector = engine.scene->createTriangleSelector(world, nullptr);
        auto drop = [&](const core::vector3df& from) {
            // Starting 1 above the point lets a point lying exactly on the floor still hit it,
            // with a drop of 0. A floor slightly above the point gives a negative drop, down to
            // -1.
            core::line3df ray(from + core::vector3df(0, 1, 0), from - core::vector3df(0, 2000, 0));
            core::vector3df hit;
            core::triangle3df tri;
            scene::ISceneNode* node = nullptr;
            bool found = engine.scene->getSceneCollisionManager()->getCollisionPoint(ray, selector, hit, tri, node);
            // When there is no ground within 2000 below, the huge value exceeds every upper limit
            // used here, so a miss fails the test without a separate flag.
            return found ? from.Y - hit.Y : 1e9f;
        };
        float startY = float(std::atof(levels[n].attributes["playerInitialY"].c_str()));
        // The start is tested at X 0 and Z 0, with only the height taken from the level's
        // attributes.
        float startDrop = drop(core::vector3df(0, startY, 0));
        EXPECT_GE(startDrop, -1);
        EXPECT_LE(startDrop, 60);
        for (const ArtifactEntry& a : levels[n].artifacts)
            for (const core::vector3df& p : a.points) {
                float d = drop(p);
                auto standing = standingHeight.find(a.mesh);
                if (standing != standingHeight.end()) {
                    EXPECT_NEAR(d, standing->second, 4) << a.mesh << " at " << p.X << "," << p.Y << "," << p.Z;
                } else {
                    EXPECT_GE(d, 15) << a.mesh << " at " << p.X << "," << p.Y << "," << p.Z;
                    EXPECT_LE(d, 320) << a.mesh << " at " << p.X << "," << p.Y << "," << p.Z;
                }
            }
        // The selector was created for this level alone, so it is released before the next one is
        // built.
        selector->drop();
    }
}

// ---------------------------------------------------------------------------
// config.xml, in the exact layout the game itself writes.

TEST(ConfigFile, HoldsEveryKeyWithItsTypeInTheGamesLayout) {
    const std::string text = readBytes(std::string(CONTENT_SOURCE_DIR) + "/config.xml");
    // Searching backwards from position 0 can match only at the very start, so this tests what the
    // text begins with.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\r\n\t<config>\r\n", 0), 0u);
    EXPECT_NE(text.find("\t\t<int \r\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t/>\r\n\t<double\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t/>\r\n\t<string\r\n"), std::string::npos);
    // Equal counts catch a file saved with bare \n line ends, which an XML reader would accept
    // without complaint.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));

    struct Key {
        const char* name;
        const char* element;
        // Values are compared as text, so the number format matters too: a double written as "1.0"
        // would not match "1.000000".
        const char* value;
    };
    const Key keys[] = {{"applicationTitle", "string", "Ambergrove"},
                        {"driverType", "int", "2"},
                        {"windowSizeX", "int", "800"},
                        {"windowSizeY", "int", "600"},
                        {"displayBits", "int", "32"},
                        {"isFullscreen", "int", "0"},
                        {"shadows", "int", "0"},
                        {"createMipMap", "int", "1"},
                        {"isRelease", "int", "1"},
                        {"light", "int", "0"},
                        {"language", "int", "0"},
                        {"meshPlayerMode", "int", "0"},
                        {"activeCameraCollision", "int", "1"},
                        {"musicVolume", "int", "60"},
                        {"controlLayout", "int", "0"},
                        {"keyForward", "int", "82"},
                        {"keyBack", "int", "70"},
                        {"keyStrafeLeft", "int", "68"},
                        {"keyStrafeRight", "int", "71"},
                        {"keyJump", "int", "32"},
                        {"keyZoomIn", "int", "33"},
                        {"keyZoomOut", "int", "34"},
                        {"keyFirstPerson", "int", "84"},
                        {"keyThirdPerson", "int", "69"},
                        {"keyRestart", "int", "114"},
                        {"keyMenu", "int", "27"},
                        {"padJump", "int", "0"},
                        {"padZoomIn", "int", "4"},
                        {"padZoomOut", "int", "5"},
                        {"padFirstPerson", "int", "-1"},
                        {"padThirdPerson", "int", "-1"},
                        {"padRestart", "int", "-1"},
                        {"padMenu", "int", "7"},
                        {"mouseTurning", "int", "0"},
                        {"mouseSensitivity", "int", "4"},
                        {"invertLook", "int", "0"},
                        {"rotationSpeedX", "double", "1.000000"},
                        {"rotationSpeedY", "double", "1.000000"}};
    Engine engine(CONTENT_SOURCE_DIR);
    io::IXMLReader* xml = engine.device->getFileSystem()->createXMLReader("config.xml");
    ASSERT_NE(xml, nullptr);
    // Maps each attribute name to its element's name and its value. The order in the file plays no
    // part in this comparison.
    std::map<std::string, std::pair<std::string, std::string>> found;
    while (xml->read())
        if (xml->getNodeType() == io::EXN_ELEMENT)
            for (u32 i = 0; i < xml->getAttributeCount(); ++i)
                found[core::stringc(xml->getAttributeName(i)).c_str()] = {
                    core::stringc(xml->getNodeName()).c_str(), core::stringc(xml->getAttributeValue(i)).c_str()};
    xml->drop();
    // With each expected key looked up below, an equal count also rules out extra keys.
    EXPECT_EQ(found.size(), std::size(keys));
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        // Checked before the [] lookups, which would otherwise add an empty entry for a missing
        // key.
        ASSERT_EQ(found.count(k.name), 1u);
        EXPECT_EQ(found[k.name].first, k.element);
        EXPECT_EQ(found[k.name].second, k.value);
    }
}

// ---------------------------------------------------------------------------

TEST(MeshGenerator, TwoRunsWriteTheSameBytes) {
    const std::string a = freshFolder("run_a"), b = freshFolder("run_b");
    contentgen::generateMeshes(a);
    contentgen::generateMeshes(b);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(a)) files.push_back(entry.path().filename().string());
    // Guards against a run that writes little or nothing, where the comparison loop would have
    // almost nothing to compare.
    EXPECT_GE(files.size(), 30u);
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(fs::exists(fs::path(b) / f));
        // Comparing inside EXPECT_TRUE keeps the binary contents of both files out of the failure
        // message. SCOPED_TRACE already gives the file name.
        EXPECT_TRUE(readBytes(a + "/" + f) == readBytes(b + "/" + f));
    }
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(MeshGenerator, NamesTheFileItCannotWrite) {
    const std::string blocker = freshFolder("blocked");
    // A plain file where the data folder should be.
    const std::string target = blocker + "/data";
    // The temporary stream is destroyed at the end of this statement, so the file is closed and on
    // disk before the generator runs. A plain file cannot contain others, so writing below this
    // path must fail.
    std::ofstream(target) << "x";
    try {
        contentgen::generateMeshes(target);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // An exception of the right type is not enough: its message has to contain the path, so
        // that whoever runs the generator can see where it failed.
        EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
    }
    fs::remove_all(blocker);
}
