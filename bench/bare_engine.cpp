// The yardstick: the engine alone drawing what a level of the game shows
// (world mesh, artifact meshes on their curves, skybox, water, lights, the
// player's four meshes) along the benchmark camera path, with no game rules,
// no overlay and no settings store. It also loads the files the game loads
// at start-up and for a level, to time loading against the game, and sizes
// up every level of data.xml so the benchmark can pick the heaviest.
//
//   bare_engine survey                    one line per level: number, triangles, artifacts
//   bare_engine stresslevel N MESH SKYBOX  prints the crowded level's element for data.xml, as level N
//   bare_engine frames DRIVER LEVEL LIGHT  frames per second along the camera path
//   bare_engine pacing DRIVER LEVEL LIGHT FILE  every frame's time over BENCH_PACING_SECONDS (60) on the
//                                         path flown by the clock, into FILE, with median, 99th percentile, longest
//   bare_engine load DRIVER LEVEL LIGHT    seconds to the first menu frame and to the level's first frame
//   bare_engine restartwait DRIVER LEVEL LIGHT  from the last frame of the level to the first frame of
//                                         the same level built again, 20 times
//   bare_engine restarts DRIVER LEVEL LIGHT N  memory two frames into the first restart and into the Nth after it
//
// DRIVER is the game's driverType number (2 OpenGL, 7 Burning's video);
// LIGHT is the game's "light" setting. Runs in the data folder.
#include "bench_common.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace irr;

namespace {

struct ArtifactPlace {
    std::string mesh;
    core::vector3df points[3];
    float speed = 1.0f;
    bool rotating = true;
    bool semiTransparent = false;
};

struct LightPlace {
    core::vector3df position;
    float intensity = 200.0f;
};

struct LevelScene {
    std::string mesh, skybox;
    float playerY = 0.0f;
    float waterSize = 0.0f;
    std::vector<ArtifactPlace> artifacts;
    std::vector<LightPlace> lights;
};

IrrlichtDevice* device = nullptr;
video::IVideoDriver* driver = nullptr;
scene::ISceneManager* scenes = nullptr;

std::string narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text & 0xFF);
    return out;
}

float attributeFloat(io::IXMLReader* reader, const char* name, float fallback) {
    const wchar_t* value = reader->getAttributeValue(core::stringw(name).c_str());
    return value ? static_cast<float>(std::atof(narrow(value).c_str())) : fallback;
}

std::string attributeText(io::IXMLReader* reader, const char* name) {
    return narrow(reader->getAttributeValue(core::stringw(name).c_str()));
}

// Every level element of data.xml, in file order, by level number.
std::vector<std::pair<int, LevelScene>> readLevels() {
    std::vector<std::pair<int, LevelScene>> levels;
    io::IXMLReader* reader = device->getFileSystem()->createXMLReader("data.xml");
    if (!reader) {
        std::fprintf(stderr, "bare_engine : cannot read data.xml\n");
        std::exit(1);
    }
    LevelScene* current = nullptr;
    while (reader->read()) {
        if (reader->getNodeType() != io::EXN_ELEMENT) continue;
        std::string name = narrow(reader->getNodeName());
        if (name.compare(0, 5, "level") == 0 && name.size() > 5 && std::isdigit(static_cast<unsigned char>(name[5]))) {
            levels.emplace_back(std::atoi(name.c_str() + 5), LevelScene());
            current = &levels.back().second;
            current->mesh = attributeText(reader, "meshFile");
            current->skybox = attributeText(reader, "skybox");
            current->playerY = attributeFloat(reader, "playerInitialY", 0.0f);
            current->waterSize = attributeFloat(reader, "waterSize", 0.0f);
        } else if (current && name == "artifact") {
            ArtifactPlace place;
            place.mesh = attributeText(reader, "artifactMeshFile");
            for (int k = 0; k < 3; ++k) {
                std::string n = std::to_string(k + 1);
                place.points[k].set(attributeFloat(reader, ("posX" + n).c_str(), 0.0f),
                                    attributeFloat(reader, ("posY" + n).c_str(), 0.0f),
                                    attributeFloat(reader, ("posZ" + n).c_str(), 0.0f));
            }
            place.speed = attributeFloat(reader, "speed", 1.0f);
            place.rotating = attributeFloat(reader, "isRotating", 1.0f) != 0.0f;
            place.semiTransparent = attributeFloat(reader, "isSemiTransp", 0.0f) != 0.0f;
            current->artifacts.push_back(place);
        } else if (current && name == "light") {
            LightPlace light;
            light.position.set(attributeFloat(reader, "posX", 0.0f), attributeFloat(reader, "posY", 0.0f),
                               attributeFloat(reader, "posZ", 0.0f));
            light.intensity = attributeFloat(reader, "intensity", 200.0f);
            current->lights.push_back(light);
        }
    }
    reader->drop();
    return levels;
}

LevelScene levelNumbered(int number) {
    for (auto& level : readLevels())
        if (level.first == number) return level.second;
    std::fprintf(stderr, "bare_engine : no level%d in data.xml\n", number);
    std::exit(1);
}

long triangles(scene::IMesh* mesh) {
    long count = 0;
    for (u32 i = 0; mesh && i < mesh->getMeshBufferCount(); ++i) count += mesh->getMeshBuffer(i)->getIndexCount() / 3;
    return count;
}

void survey() {
    for (auto& level : readLevels()) {
        scene::IAnimatedMesh* world = scenes->getMesh(level.second.mesh.c_str());
        long count = world ? triangles(world->getMesh(0)) : 0;
        for (const ArtifactPlace& place : level.second.artifacts) {
            scene::IAnimatedMesh* mesh = scenes->getMesh(place.mesh.c_str());
            count += mesh ? triangles(mesh->getMesh(0)) : 0;
        }
        std::printf("%d %ld %zu\n", level.first, count, level.second.artifacts.size());
    }
}

void createDevice(int driverType) {
    video::E_DRIVER_TYPE type = driverType == 7 ? video::EDT_BURNINGSVIDEO : video::EDT_OPENGL;
    device = irr::createDevice(type, core::dimension2d<u32>(800, 600), 32, false, false, false, nullptr);
    if (!device) {
        std::fprintf(stderr, "bare_engine : no device\n");
        std::exit(1);
    }
    device->getLogger()->setLogLevel(ELL_WARNING);
    driver = device->getVideoDriver();
    scenes = device->getSceneManager();
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
}

video::ITexture* colourKeyed(const char* file) {
    video::ITexture* texture = driver->getTexture(file);
    if (texture) driver->makeColorKeyTexture(texture, video::SColor(0, 255, 255, 255));
    return texture;
}

void addSkyBox(const std::string& name, bool light) {
    std::string folder = std::string(light ? "skybox/night/" : "skybox/day/") + name + "/";
    video::ITexture* faces[6];
    if (device->getFileSystem()->existFile((folder + "all.jpg").c_str())) {
        for (video::ITexture*& face : faces) face = driver->getTexture((folder + "all.jpg").c_str());
    } else {
        const char* names[6] = {"top", "bottom", "left", "right", "front", "back"};
        for (int i = 0; i < 6; ++i) faces[i] = driver->getTexture((folder + names[i] + ".jpg").c_str());
    }
    scenes->addSkyBoxSceneNode(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
}

// A sound or music file read whole, as the sound library reads it.
void readBytes(const char* file) {
    io::IReadFile* sound = device->getFileSystem()->createAndOpenFile(file);
    if (!sound) return;
    std::vector<char> bytes(static_cast<size_t>(sound->getSize()));
    sound->read(bytes.data(), static_cast<u32>(bytes.size()));
    sound->drop();
}

// Everything start-up loads that stays for the whole run: fonts, pictures,
// the water mesh, and the sound files' bytes.
void loadSharedFiles() {
    device->getGUIEnvironment()->getSkin()->setFont(device->getGUIEnvironment()->getFont("fontcourier.bmp"));
    for (const char* file : {"title.bmp", "textback.bmp", "textback2.bmp", "honeysmall.bmp", "mouse.bmp",
                             "magickey_rendered.bmp", "honey_rendered.bmp"})
        colourKeyed(file);
    for (const char* file : {"light.bmp", "fonthaettenschweiler.bmp", "balloon.bmp", "water.bmp"})
        driver->getTexture(file);
    scenes->addHillPlaneMesh("bench_water", core::dimension2d<f32>(20, 20), core::dimension2d<u32>(40, 40), nullptr,
                             0.0f, core::dimension2d<f32>(0, 0), core::dimension2d<f32>(10, 10));
    for (const char* file : {"sounds/jump.wav", "sounds/walk.wav", "sounds/water.wav", "sounds/alarm.wav",
                             "sounds/pop.wav", "sounds/switch.wav"})
        readBytes(file);
}

void buildMenuScene(bool light) {
    scene::IAnimatedMesh* mesh = scenes->getMesh("mainmenu.3ds");
    scene::IMeshSceneNode* node = scenes->addOctreeSceneNode(mesh->getMesh(0), nullptr, -1, 256);
    node->setMaterialFlag(video::EMF_LIGHTING, light);
    scenes->addLightSceneNode(nullptr, core::vector3df(0, 100, 200), video::SColorf(1, 1, 1, 1), 100.0f);
    addSkyBox("sunny", light);
    scene::ICameraSceneNode* camera = scenes->addCameraSceneNode(nullptr, core::vector3df(0, 0, -1500));
    scene::ISceneNodeAnimator* circle =
        scenes->createFlyCircleAnimator(core::vector3df(0, 0, 0), 1500.0f, 0.0004f, core::vector3df(0, 1, 0));
    camera->addAnimator(circle);
    circle->drop();
}

void attach(scene::ISceneNode* node, scene::ISceneNodeAnimator* animator) {
    node->addAnimator(animator);
    animator->drop();
}

// The level as the game shows it; returns the world mesh's box.
core::aabbox3df buildLevelScene(const LevelScene& level, bool light) {
    scenes->setAmbientLight(video::SColorf(0.19607845f, 0.19607845f, 0.19607845f, 1.0f));
    scene::IMesh* world = scenes->getMesh(level.mesh.c_str())->getMesh(0);
    scene::ISceneNode* worldNode = scenes->addOctreeSceneNode(world, nullptr, -1, 256);
    worldNode->setMaterialFlag(video::EMF_NORMALIZE_NORMALS, true);
    worldNode->setMaterialFlag(video::EMF_LIGHTING, light);

    float scale = level.waterSize / 200.0f;
    scene::ISceneNode* water = scenes->addWaterSurfaceSceneNode(
        scenes->getMesh("bench_water")->getMesh(0), 1.5f, 300.0f, 1.0f, nullptr, -1, core::vector3df(0, 0, 0),
        core::vector3df(0, 0, 0), core::vector3df(scale, scale, scale));
    water->setMaterialTexture(0, driver->getTexture("water.bmp"));
    water->setMaterialTexture(1, driver->getTexture("water.bmp"));
    water->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
    water->setMaterialFlag(video::EMF_LIGHTING, light);

    addSkyBox(level.skybox, light);

    for (const ArtifactPlace& place : level.artifacts) {
        scene::IMeshSceneNode* node = scenes->addMeshSceneNode(scenes->getMesh(place.mesh.c_str())->getMesh(0));
        node->setMaterialFlag(video::EMF_LIGHTING, light);
        node->setMaterialType(place.semiTransparent ? video::EMT_TRANSPARENT_ADD_COLOR : video::EMT_SOLID);
        core::array<core::vector3df> curve;
        for (const core::vector3df& point : place.points) curve.push_front(point);
        attach(node, scenes->createFollowSplineAnimator(0, curve, place.speed, 0.5f));
        if (place.rotating) attach(node, scenes->createRotationAnimator(core::vector3df(1, 0, 1)));
        node->setPosition(place.points[0]);
    }

    if (light)
        for (const LightPlace& lamp : level.lights) {
            scenes->addLightSceneNode(nullptr, lamp.position, video::SColorf(1, 1, 1, 1), lamp.intensity * 0.2f);
            float size = lamp.intensity / 5.0f;
            scene::IBillboardSceneNode* glow =
                scenes->addBillboardSceneNode(nullptr, core::dimension2df(size, size), lamp.position);
            glow->setMaterialTexture(0, driver->getTexture("light.bmp"));
            glow->setMaterialFlag(video::EMF_LIGHTING, false);
            glow->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
        }

    const char* playerFiles[4] = {"player1.3ds", "player2.3ds", "player3.3ds", "player4.3ds"};
    for (int i = 0; i < 4; ++i) {
        scene::IAnimatedMeshSceneNode* node = scenes->addAnimatedMeshSceneNode(scenes->getMesh(playerFiles[i]));
        node->setMaterialFlag(video::EMF_NORMALIZE_NORMALS, true);
        node->setMaterialFlag(video::EMF_LIGHTING, light);
        float size = i == 0 ? 0.5f : 0.5f * 0.0002f;
        node->setScale(core::vector3df(size, size, size));
        node->setPosition(core::vector3df(0, level.playerY, 0));
    }

    scene::ICameraSceneNode* camera = scenes->addCameraSceneNode();
    camera->setFarValue(10000.0f);
    camera->setFOV(1.5707963705062866f);
    return worldNode->getBoundingBox();
}

void drawFrame() {
    if (!device->run()) std::exit(1);
    driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
    scenes->drawAll();
    device->getGUIEnvironment()->drawAll();
    driver->endScene();
}

void frames(int driverType, int levelNumber, bool light) {
    createDevice(driverType);
    loadSharedFiles();
    LevelScene level = levelNumbered(levelNumber);
    core::aabbox3df box = buildLevelScene(level, light);
    const int total = bench::warmUpFrames + bench::timedFrames;
    auto* path = new bench::CameraPathAnimator(box, level.playerY, total);
    scenes->getActiveCamera()->addAnimator(path);
    path->drop();
    for (int i = 0; i < bench::warmUpFrames; ++i) drawFrame();
    bench::FrameTiming timing;
    timing.start(driver);
    for (int i = 0; i < bench::timedFrames; ++i) drawFrame();
    timing.print(driver, bench::timedFrames);
}

// As the game's probe does: each frame is marked in the GUI pass.
bench::FramePacing pacing;
bool pacingDone = false;

void onPacingFrame(bench::FrameProbe&) { pacingDone = pacing.mark(bench::pacingSeconds(), driver); }

void pacingRun(int driverType, int levelNumber, bool light, const char* fileName) {
    createDevice(driverType);
    loadSharedFiles();
    LevelScene level = levelNumbered(levelNumber);
    core::aabbox3df box = buildLevelScene(level, light);
    auto* path = new bench::TimedCameraPathAnimator(box, level.playerY, bench::pacingLapSeconds, pacing);
    scenes->getActiveCamera()->addAnimator(path);
    path->drop();
    auto* probe = new bench::FrameProbe(device->getGUIEnvironment(), onPacingFrame);
    probe->drop();
    while (!pacingDone) drawFrame();
    pacing.report(fileName);
}

// Times are taken where the game's probe takes them: in the GUI pass of
// the first frame of the menu and of the level.
std::chrono::steady_clock::time_point programStart;
double menuSeconds = -1.0, levelSeconds = -1.0;
std::chrono::steady_clock::time_point levelChosen;

// As in the game's probe, the level is chosen while a menu frame is drawn,
// once the menu has been on screen for the warm-up frames, and that frame
// then ends as usual.
int menuFrames = 0;
bool inLevel = false;

void onLoadFrame(bench::FrameProbe&) {
    if (inLevel) {
        if (levelSeconds < 0) levelSeconds = bench::secondsSince(levelChosen);
        return;
    }
    if (++menuFrames == 1) menuSeconds = bench::secondsSince(programStart);
    if (menuFrames == bench::warmUpFrames) levelChosen = std::chrono::steady_clock::now();
}

void load(int driverType, int levelNumber, bool light) {
    createDevice(driverType);
    auto* probe = new bench::FrameProbe(device->getGUIEnvironment(), onLoadFrame);
    probe->drop();
    loadSharedFiles();
    buildMenuScene(light);
    readBytes("music/menu.wav");
    while (menuFrames < bench::warmUpFrames) drawFrame();

    inLevel = true;
    scenes->clear();
    LevelScene level = levelNumbered(levelNumber);
    if (levelNumber == 1) driver->getTexture("intro.jpg");
    // The theme the game plays in this level: the meadow's for levels 1-3,
    // 7-9 and so on, the hollow's for the others.
    readBytes((levelNumber - 1) / 3 % 2 == 0 ? "music/meadow.wav" : "music/hollow.wav");
    buildLevelScene(level, light);
    drawFrame();
    std::printf("menu %.4f level %.4f\n", menuSeconds, levelSeconds);
}

// A level built, drawn for two frames and taken down again, N times over,
// the way the game restarts a level: the scene cleared, the world and player
// meshes dropped from the cache and the driver's hardware buffers released.
// As in the game, the first level follows the menu's warm-up frames, and the
// memory is read at the second frame of the first restart and of the last.
void restarts(int driverType, int levelNumber, bool light, int count) {
    createDevice(driverType);
    loadSharedFiles();
    buildMenuScene(light);
    for (int i = 0; i < bench::warmUpFrames; ++i) drawFrame();
    scenes->clear();
    LevelScene level = levelNumbered(levelNumber);
    long residentBefore = 0, heapBefore = 0;
    for (int round = 0; round <= count + 1; ++round) {
        buildLevelScene(level, light);
        drawFrame();
        drawFrame();
        if (round == 1) {
            residentBefore = bench::residentKiB();
            heapBefore = bench::heapInUseKiB();
        }
        if (round == count + 1) break;
        scenes->clear();
        for (const char* file : {level.mesh.c_str(), "player1.3ds", "player2.3ds", "player3.3ds", "player4.3ds"})
            if (scene::IAnimatedMesh* mesh = scenes->getMeshCache()->getMeshByName(file))
                scenes->getMeshCache()->removeMesh(mesh);
        driver->removeAllHardwareBuffers();
    }
    std::printf("restarts %d rss_kib %ld %ld heap_kib %ld %ld\n", count, residentBefore, bench::residentKiB(),
                heapBefore, bench::heapInUseKiB());
}

// The level taken down as `restarts` does it and built again, timed from
// the GUI pass of its last frame to that of the new level's first, where
// the game's probe times it.
std::chrono::steady_clock::time_point lastFrameMark;

void onWaitFrame(bench::FrameProbe&) { lastFrameMark = std::chrono::steady_clock::now(); }

void restartWait(int driverType, int levelNumber, bool light) {
    createDevice(driverType);
    loadSharedFiles();
    buildMenuScene(light);
    for (int i = 0; i < bench::warmUpFrames; ++i) drawFrame();
    scenes->clear();
    auto* probe = new bench::FrameProbe(device->getGUIEnvironment(), onWaitFrame);
    probe->drop();
    LevelScene level = levelNumbered(levelNumber);
    std::vector<double> waits;
    for (int round = 0; round <= bench::restartWaits; ++round) {
        if (round > 0) {
            std::chrono::steady_clock::time_point decided = lastFrameMark;
            scenes->clear();
            for (const char* file : {level.mesh.c_str(), "player1.3ds", "player2.3ds", "player3.3ds", "player4.3ds"})
                if (scene::IAnimatedMesh* mesh = scenes->getMeshCache()->getMeshByName(file))
                    scenes->getMeshCache()->removeMesh(mesh);
            driver->removeAllHardwareBuffers();
            buildLevelScene(level, light);
            drawFrame();
            waits.push_back(std::chrono::duration<double>(lastFrameMark - decided).count());
        } else {
            buildLevelScene(level, light);
            drawFrame();
        }
        for (int i = 1; i < bench::framesBeforeRestart; ++i) drawFrame();
    }
    bench::printWaits(waits);
}

}  // namespace

int main(int argc, char** argv) {
    programStart = std::chrono::steady_clock::now();
    if (argc == 2 && bench::argumentIs(argv[1], "survey")) {
        device = irr::createDevice(video::EDT_NULL);
        device->getLogger()->setLogLevel(ELL_NONE);
        driver = device->getVideoDriver();
        scenes = device->getSceneManager();
        survey();
    } else if (argc == 5 && bench::argumentIs(argv[1], "stresslevel")) {
        std::fputs(bench::stressLevelElement(std::atoi(argv[2]), argv[3], argv[4]).c_str(), stdout);
        return 0;
    } else if (argc == 5 && bench::argumentIs(argv[1], "frames")) {
        frames(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0);
    } else if (argc == 6 && bench::argumentIs(argv[1], "pacing")) {
        pacingRun(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0, argv[5]);
    } else if (argc == 5 && bench::argumentIs(argv[1], "load")) {
        load(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0);
    } else if (argc == 5 && bench::argumentIs(argv[1], "restartwait")) {
        restartWait(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0);
    } else if (argc == 6 && bench::argumentIs(argv[1], "restarts")) {
        restarts(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0, std::atoi(argv[5]));
    } else {
        std::fprintf(stderr,
                     "usage: bare_engine survey | stresslevel N MESH SKYBOX | frames DRIVER LEVEL LIGHT | pacing "
                     "DRIVER LEVEL LIGHT FILE | load DRIVER LEVEL "
                     "LIGHT | restartwait DRIVER LEVEL LIGHT | restarts DRIVER LEVEL LIGHT N\n");
        return 2;
    }
    device->drop();
    return 0;
}
