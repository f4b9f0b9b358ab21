// meshpreview: pictures of the generated content, drawn by the engine's
// Burning's video renderer on the console device (no display needed), in the
// game's day look: unlit, world vertex colours white.
//
//   meshpreview DATA_DIR OUT.bmp model FILE [YAW [PITCH]]
//       one mesh, framed by its bounding box, seen from YAW/PITCH degrees
//   meshpreview DATA_DIR OUT.bmp level N [X Z YAW [PITCH]]
//       level N of data.xml with its artifacts and skybox, seen by the
//       game's third-person camera from the player at (X, Z) (default: the
//       start) facing YAW degrees
//   meshpreview DATA_DIR OUT.bmp overview N
//       level N from high above
//   meshpreview DATA_DIR OUT.bmp menu ANGLE
//       the title-screen scene, the camera at ANGLE degrees on its circle
#include <irrlicht.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace irr;

namespace {

// Set once in main before any helper runs, so the helpers use all three without a null check. The
// driver and the scene manager belong to the device and go away with its final drop.
IrrlichtDevice* device = nullptr;
video::IVideoDriver* driver = nullptr;
scene::ISceneManager* smgr = nullptr;

// With lighting off, a surface shows its texture times its vertex colour, so no light node is
// needed. Specular is cleared per material because it is a colour, not a flag.
void unlit(scene::ISceneNode* node) {
    if (!node) return;
    node->setMaterialFlag(video::EMF_LIGHTING, false);
    for (u32 i = 0; i < node->getMaterialCount(); ++i) node->getMaterial(i).SpecularColor.set(0, 0, 0, 0);
}

// Exits the program when the mesh can't be loaded, so callers use the result unchecked. Only frame
// 0 is taken, which makes even an animated model a still. The scene manager owns the node, so
// callers must not drop it.
scene::IMeshSceneNode* addMesh(const char* file) {
    scene::IAnimatedMesh* mesh = smgr->getMesh(file);
    if (!mesh) {
        std::fprintf(stderr, "cannot load %s\n", file);
        std::exit(1);
    }
    scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh->getMesh(0));
    unlit(node);
    return node;
}

// Adds the box only when all six faces are found; otherwise the scene keeps the plain background
// colour.
void skybox(const std::string& name) {
    std::string dir = "skybox/day/" + name + "/";
    auto tex = [&](const char* face) -> video::ITexture* {
        // A single all.jpg takes precedence and serves for all six sides; the per-face files are
        // tried only without it.
        std::string all = dir + "all.jpg";
        if (device->getFileSystem()->existFile(all.c_str())) return driver->getTexture(all.c_str());
        std::string path = dir + face + ".jpg";
        return device->getFileSystem()->existFile(path.c_str()) ? driver->getTexture(path.c_str()) : nullptr;
    };
    video::ITexture* faces[6] = {tex("top"), tex("bottom"), tex("left"), tex("right"), tex("front"), tex("back")};
    for (auto* f : faces)
        if (!f) return;
    smgr->addSkyBoxSceneNode(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
}

// What main and addWorld need from a level's attributes; artifacts go straight into the scene
// instead.
struct LevelInfo {
    std::string mesh, sky;
    float startY = 0;
    int water = 0;
};

// Reads level N's attributes and adds its artifacts at their first point.
LevelInfo loadLevel(int number) {
    LevelInfo info;
    io::IXMLReader* xml = device->getFileSystem()->createXMLReader("data.xml");
    if (!xml) {
        std::fprintf(stderr, "no data.xml\n");
        std::exit(1);
    }
    core::stringw name = L"level";
    // Appends decimal digits, so 3 gives "level3". The whole element name is compared, so level 1
    // doesn't also match "level10".
    name += number;
    // True between the wanted level's start and end tags, so that other levels' artifacts are
    // skipped.
    bool inside = false;
    while (xml->read()) {
        if (xml->getNodeType() == io::EXN_ELEMENT && name == xml->getNodeName()) {
            inside = true;
            info.mesh = core::stringc(xml->getAttributeValueSafe(L"meshFile")).c_str();
            info.sky = core::stringc(xml->getAttributeValueSafe(L"skybox")).c_str();
            info.startY = xml->getAttributeValueAsFloat(L"playerInitialY");
            info.water = xml->getAttributeValueAsInt(L"waterSize");
        } else if (xml->getNodeType() == io::EXN_ELEMENT_END && name == xml->getNodeName()) {
            inside = false;
        } else if (inside && xml->getNodeType() == io::EXN_ELEMENT &&
                   core::stringw(L"artifact") == xml->getNodeName()) {
            core::stringc file = xml->getAttributeValueSafe(L"artifactMeshFile");
            scene::IMeshSceneNode* node = addMesh(file.c_str());
            node->setPosition(core::vector3df(xml->getAttributeValueAsFloat(L"posX1"),
                                              xml->getAttributeValueAsFloat(L"posY1"),
                                              xml->getAttributeValueAsFloat(L"posZ1")));
            if (xml->getAttributeValueAsInt(L"isSemiTransp")) node->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
        }
    }
    xml->drop();
    return info;
}

// Builds the static world, its optional water and its sky. The selector handed back through the
// pointer carries a reference that the caller must drop.
scene::IMeshSceneNode* addWorld(const LevelInfo& info, scene::ITriangleSelector** selector) {
    scene::IAnimatedMesh* mesh = smgr->getMesh(info.mesh.c_str());
    if (!mesh) {
        std::fprintf(stderr, "cannot load %s\n", info.mesh.c_str());
        std::exit(1);
    }
    // This must come before the octree node is created, because that node builds its tree from the
    // vertices as they are at that moment.
    smgr->getMeshManipulator()->setVertexColors(mesh->getMesh(0), video::SColor(255, 255, 255, 255));
    scene::IMeshSceneNode* node = smgr->addOctreeSceneNode(mesh->getMesh(0), nullptr, -1, 256);
    unlit(node);
    *selector = smgr->createOctreeTriangleSelector(mesh->getMesh(0), node, 128);
    if (info.water > 0) {
        // A flat grid, as the hill height is 0: 40 tiles of 20 units make it 800 wide. The many
        // tiles give the wave animation vertices to move.
        scene::IAnimatedMesh* plane =
            smgr->addHillPlaneMesh("water", core::dimension2d<f32>(20, 20), core::dimension2d<u32>(40, 40), nullptr, 0,
                                   core::dimension2d<f32>(0, 0), core::dimension2d<f32>(10, 10));
        scene::ISceneNode* water = smgr->addWaterSurfaceSceneNode(plane->getMesh(0), 1.5f, 300, 1);
        // The factor scales all three axes, wave height included. A waterSize of 400 gives 2, so
        // the plane is 1600 units wide.
        float s = info.water / 200.0f;
        water->setScale(core::vector3df(s, s, s));
        if (device->getFileSystem()->existFile("water.bmp"))
            water->setMaterialTexture(0, driver->getTexture("water.bmp"));
        water->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
        water->setMaterialFlag(video::EMF_LIGHTING, false);
    }
    skybox(info.sky);
    return node;
}

// Returns the height of the first surface hit on the way down, or the given y when nothing is hit.
// The ray starts 10 units higher so that a point lying exactly on the ground still finds it.
float groundBelow(scene::ITriangleSelector* selector, float x, float y, float z) {
    core::line3df ray(x, y + 10, z, x, y - 3000, z);
    core::vector3df hit;
    core::triangle3df tri;
    scene::ISceneNode* hitNode = nullptr;
    if (smgr->getSceneCollisionManager()->getCollisionPoint(ray, selector, hit, tri, hitNode)) return hit.Y;
    return y;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s DATA_DIR OUT.bmp model|level|overview|menu ARG...\n", argv[0]);
        return 2;
    }
    // Made absolute before the chdir below; otherwise a relative name would land in DATA_DIR.
    // Started in /tmp, "a.bmp" becomes "/tmp/a.bmp".
    const std::string out = argv[2][0] == '/' ? argv[2] : std::string(getcwd(nullptr, 0)) + "/" + argv[2];
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    // The console device prints its frames as text to the FILE passed as WindowId. Sending them to
    // /dev/null keeps stdout for the printf lines below.
    FILE* sink = std::fopen("/dev/null", "w");
    SIrrlichtCreationParameters params;
    params.DeviceType = EIDT_CONSOLE;
    params.DriverType = video::EDT_BURNINGSVIDEO;
    params.WindowSize = core::dimension2d<u32>(800, 600);
    params.WindowId = sink;
    params.LoggingLevel = ELL_WARNING;
    device = createDeviceEx(params);
    if (!device) return 1;
    driver = device->getVideoDriver();
    smgr = device->getSceneManager();
    // A frozen clock gives time-driven nodes such as the water the same phase on every run, so
    // pictures can be compared.
    device->getTimer()->stop();
    device->getTimer()->setTime(1000);

    const std::string mode = argv[3];
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode();
    // The engine's default far plane of 3000 would cut off much of the overview, whose camera is
    // 3500 units up.
    camera->setFarValue(20000);
    video::SColor background(255, 90, 120, 160);

    if (mode == "model") {
        scene::IMeshSceneNode* node = addMesh(argv[4]);
        core::aabbox3df box = node->getBoundingBox();
        core::vector3df centre = box.getCenter();
        // Half the box diagonal, the radius of a sphere around the whole model, so the framing
        // holds from every angle. A 6 x 6 x 7 box has diagonal 11, radius 5.5 and camera distance
        // 12.65.
        float radius = box.getExtent().getLength() * 0.5f;
        float yaw = (argc > 5 ? std::atof(argv[5]) : 200) * core::DEGTORAD;
        float pitch = (argc > 6 ? std::atof(argv[6]) : 15) * core::DEGTORAD;
        float dist = radius * 2.3f;
        camera->setPosition(
            centre +
            core::vector3df(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)) * dist);
        camera->setTarget(centre);
        std::printf("%s box (%.1f %.1f %.1f)-(%.1f %.1f %.1f) extent %.1f x %.1f x %.1f, %u buffers\n", argv[4],
                    box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z, box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z,
                    box.getExtent().X, box.getExtent().Y, box.getExtent().Z, node->getMesh()->getMeshBufferCount());
    } else if (mode == "menu") {
        addMesh("mainmenu.3ds");
        skybox("sunny");
        float a = std::atof(argv[4]) * core::DEGTORAD;
        // Angle 0 puts the camera at (0, 0, -1500) and 90 at (1500, 0, 0). The circle is centred
        // on the origin, while the target lies 100 units along Z.
        camera->setPosition(core::vector3df(std::sin(a) * 1500, 0, -std::cos(a) * 1500));
        camera->setTarget(core::vector3df(0, 0, 100));
    } else {
        LevelInfo info = loadLevel(std::atoi(argv[4]));
        scene::ITriangleSelector* selector = nullptr;
        addWorld(info, &selector);
        if (mode == "overview") {
            camera->setPosition(core::vector3df(0, 3500, 1800));
            camera->setTarget(core::vector3df(0, 0, -1200));
        } else {
            // X and Z count only as a pair; with X alone the player stays at 0, 0.
            float x = argc > 6 ? std::atof(argv[5]) : 0, z = argc > 6 ? std::atof(argv[6]) : 0;
            float yawDeg = argc > 7 ? std::atof(argv[7]) : 0;
            float pitch = argc > 8 ? std::atof(argv[8]) : 0;
            // A chosen spot may lie higher than the start, so its search begins 2000 units further
            // up and finds the topmost surface there. With startY 50 the ray runs from 2060 down
            // to -950.
            float y = groundBelow(selector, x, info.startY + (argc > 6 ? 2000 : 0), z);
            core::vector3df player(x, y, z);
            const char* frame = "player1.3ds";
            scene::IMeshSceneNode* bear = addMesh(frame);
            bear->setScale(core::vector3df(0.5f, 0.5f, 0.5f));
            bear->setPosition(player);
            bear->setRotation(core::vector3df(0, yawDeg, 0));
            // The game's third-person camera with camera collision on.
            float a = (-yawDeg - 90) * core::DEGTORAD;
            core::vector3df dir(std::cos(a), -std::tan(pitch), std::sin(a));
            dir.normalize();
            float d = 200;
            core::vector3df head = player + core::vector3df(0, 45, 0);
            // With yaw and pitch 0 this is the player's position plus (0, 245, 200): behind and
            // above, looking down at the feet.
            camera->setPosition(head - dir * d + core::vector3df(0, d, 0));
            camera->setTarget(player);
            camera->setFOV(core::PI / 2);
            std::printf("player at (%.1f %.1f %.1f)\n", x, y, z);
        }
        // Releases the reference from addWorld; the selector was needed only for the ground
        // search.
        selector->drop();
    }

    driver->beginScene(true, true, background);
    smgr->drawAll();
    driver->endScene();
    // Taken after endScene, when the frame is complete. The image is the caller's to drop.
    video::IImage* shot = driver->createScreenShot();
    if (!shot || !driver->writeImageToFile(shot, out.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    shot->drop();
    device->drop();
    return 0;
}
