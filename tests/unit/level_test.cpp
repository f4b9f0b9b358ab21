// The level description: which element of data.xml is the level, what its
// attributes and its artifact and light elements give, the console lines,
// the fatal messages, and the artifact list with its walk over live records.
#include "box_mesh.h"
#include "fixtures.h"

#include "level/level.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/gamestate.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using testing::ExitedWithCode;

namespace {

// A text as UTF-16 little endian with its byte-order mark.
std::string utf16le(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    // Each character becomes one 16-bit unit, low byte first: U+263A gives 3A 26. Only characters
    // up to U+FFFF fit, as higher bits are dropped.
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::string meshName(const Artifact* artifact) {
    std::string path = sceneManager->getMeshCache()->getMeshName(artifact->mesh).getPath().c_str();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare file name comes
    // back whole.
    return path.substr(path.find_last_of('/') + 1);
}

std::vector<std::string> listedMeshes() {
    std::vector<std::string> names;
    for (int i = 0; i < artifactCount; ++i) names.push_back(meshName(artifactList[i].get()));
    return names;
}

// Turns an absent text into a printable word, so that expected pointers and optional fields
// compare by content, and an absent text differs from an empty one.
std::string textOf(const char* text) { return text ? text : "(absent)"; }
std::string textOf(const std::optional<std::string>& text) { return text ? *text : "(absent)"; }

std::vector<irr::scene::ISceneNode*> sceneNodesOfType(irr::scene::ESCENE_NODE_TYPE type) {
    std::vector<irr::scene::ISceneNode*> found;
    // Looks at the root's direct children only, in the order they were added, which lets a test
    // pair the k-th light with the k-th glow.
    for (irr::scene::ISceneNode* node : sceneManager->getRootSceneNode()->getChildren())
        if (node->getType() == type) found.push_back(node);
    return found;
}

void stepTo(irr::u32 time) {
    timer->setTime(time);
    // Drawing is what runs the animators, so node positions follow the new time only after this
    // call.
    sceneManager->drawAll();
}

class LevelDataTest : public testing::Test {
protected:
    void SetUp() override {
        settings_create(10);
        settings_setIntValue("isRelease", 1);
        // Lights stay off by default, as a level with lights would otherwise need light.bmp in the
        // folder.
        settings_setIntValue("light", 0);
        currentLevel = 1;
        // Set before any level is read, so that the artifacts' curves start at time 0 and the
        // times given to stepTo count from there.
        timer->setTime(0);
        device->getLogger()->setLogLevel(irr::ELL_WARNING);  // the engine's own lines are not ours
        for (const char* name : {"a.3ds", "b.3ds", "c.3ds"}) writeBoxMesh(name, 20, 20, 20);
    }
    void TearDown() override {
        // The list and the scene are global, so both are emptied here, while the engine member
        // still exists; members are destroyed only after TearDown.
        data_releaseLevel(description);
        artifact_clearList();
    }
    // Reads the level quietly and returns what the console got.
    std::string read(const std::string& file) {
        // Replaces any earlier data.xml. Neither the description nor the artifact list is emptied
        // here, so a test that needs a fresh start between two reads does that itself.
        writeFile("data.xml", file);
        testing::internal::CaptureStdout();
        data_readLevel(description);
        return testing::internal::GetCapturedStdout();
    }
    // Declared before the engine, so the folder is entered first and left last, after the engine
    // has shut down.
    TemporaryWorkingFolder folder;
    NullDevice engine;
    LevelDescription description{};
};

TEST_F(LevelDataTest, TakesTheLevelsOwnElementAndItsEmptyArtifactElements) {
    struct Case {
        const char* what;
        int level;
        std::string file;
        const char* meshFile;  // null: absent
        const char* skybox;
        const char* textBook;
        int waterSize;
        double playerInitialY;
        std::vector<std::string> artifacts;
    };
    // The level's own mesh is only a name here, so one.3ds need not exist, while artifact meshes
    // are loaded and must be among those SetUp writes. In the last case U+0141 keeps 0x41, the
    // letter A, and U+263A keeps 0x3A, a colon.
    const std::vector<Case> cases = {
        {"level1 only: not level10, level01, Level1 nor an empty-element level1",
         1,
         "<levels><level10 meshFile=\"ten.3ds\"><artifact artifactMeshFile=\"a.3ds\"/></level10>"
         "<level01 meshFile=\"zero-one.3ds\"><artifact artifactMeshFile=\"a.3ds\"/></level01>"
         "<Level1 meshFile=\"capital.3ds\"><artifact artifactMeshFile=\"a.3ds\"/></Level1>"
         "<level1 meshFile=\"empty.3ds\" skybox=\"x\"/>"
         "<level1 meshFile=\"one.3ds\"><artifact artifactMeshFile=\"b.3ds\"/></level1></levels>",
         "one.3ds",
         nullptr,
         nullptr,
         0,
         0.0,
         {"b.3ds"}},
        {"an empty-element level leaves every default",
         1,
         "<levels><level1 meshFile=\"m.3ds\" skybox=\"sky\" textBook=\"t\" waterSize=\"5\" playerInitialY=\"3\"/>"
         "<artifact artifactMeshFile=\"a.3ds\"/></levels>",
         nullptr,
         nullptr,
         nullptr,
         0,
         0.0,
         {}},
        {"no element for the level at all",
         2,
         "<levels><level1 meshFile=\"m.3ds\"></level1></levels>",
         nullptr,
         nullptr,
         nullptr,
         0,
         0.0,
         {}},
        {"artifacts at any depth, empty elements only, up to the level's end tag",
         1,
         "<levels><level1><artifact artifactMeshFile=\"c.3ds\"></artifact>text"
         "<group><deeper><artifact artifactMeshFile=\"b.3ds\"/></deeper></group>"
         "<!-- <artifact artifactMeshFile=\"c.3ds\"/> --><Artifact artifactMeshFile=\"c.3ds\"/>"
         "<artifact artifactMeshFile=\"a.3ds\"/></level1><artifact artifactMeshFile=\"c.3ds\"/></levels>",
         nullptr,
         nullptr,
         nullptr,
         0,
         0.0,
         {"b.3ds", "a.3ds"}},
        {"without its end tag the level runs to the end of the file",
         1,
         "<levels><level1 meshFile=\"m.3ds\"><artifact artifactMeshFile=\"a.3ds\"/></levels>"
         "<artifact artifactMeshFile=\"b.3ds\"/>",
         "m.3ds",
         nullptr,
         nullptr,
         0,
         0.0,
         {"a.3ds", "b.3ds"}},
        {"attribute names differing only in case are ignored",
         1,
         "<level1 MeshFile=\"wrong.3ds\" meshfile=\"wrong.3ds\" Skybox=\"wrong\" skybox=\"sky\" WaterSize=\"9\" "
         "waterSize=\"4\"><artifact ArtifactMeshFile=\"c.3ds\" artifactMeshFile=\"a.3ds\" artifactmeshfile=\"b.3ds\"/>"
         "</level1>",
         nullptr,
         "sky",
         nullptr,
         4,
         0.0,
         {"a.3ds"}},
        {"a second element of the level adds to the first",
         4,
         "<levels><level4 meshFile=\"first.3ds\" skybox=\"sky\" waterSize=\"3\" playerInitialY=\"7.5\">"
         "<artifact artifactMeshFile=\"a.3ds\"/><artifact artifactMeshFile=\"b.3ds\"/></level4>"
         "<level5><artifact artifactMeshFile=\"c.3ds\"/></level5>"
         "<level4 meshFile=\"second.3ds\" waterSize=\"0\"><artifact artifactMeshFile=\"c.3ds\"/></level4></levels>",
         "second.3ds",
         "sky",
         nullptr,
         0,
         7.5,
         {"a.3ds", "b.3ds", "c.3ds"}},
        {"text values as the file spells them, after skipped elements",
         1,
         "<?xml version=\"1.0\"?><!-- all levels --><levels><other x=\"1\" y=\"&amp;\"/><level2 a=\"b\"/>"
         "<level1 meshFile=\"m.3ds\" textBook=\"Bees &amp; honey: AT&amp;T\" skybox=\"x&amp;y\" "
         "playerInitialY=\"120.25\" waterSize=\"2000\"></level1></levels>",
         "m.3ds",
         "x&y",
         "Bees & honey: AT&T",
         2000,
         120.25,
         {}},
        {"characters above 255 keep their low 8 bits",
         1,
         utf16le(L"<level1 textBook=\"smile \u263A\" meshFile=\"\u0141.3ds\"></level1>"),
         "A.3ds",
         nullptr,
         "smile :",
         0,
         0.0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        currentLevel = c.level;
        read(c.file);
        EXPECT_EQ(textOf(description.meshFile), textOf(c.meshFile));
        EXPECT_EQ(textOf(description.skybox), textOf(c.skybox));
        EXPECT_EQ(textOf(description.textBook), textOf(c.textBook));
        // No case sets the French text or isNight, so both must keep their defaults throughout.
        EXPECT_FALSE(description.textBookFrench);
        EXPECT_EQ(description.waterSize, c.waterSize);
        EXPECT_EQ(description.playerInitialY, c.playerInitialY);
        EXPECT_EQ(description.isNight, 0);
        EXPECT_EQ(listedMeshes(), c.artifacts);
        // Values of one level element carry over to the next, as the second-element case shows, so
        // each case must end with everything released. The check on meshFile confirms that the
        // release makes it absent again.
        data_releaseLevel(description);
        EXPECT_FALSE(description.meshFile);
        artifact_clearList();
        sceneManager->clear();
    }
}

// The first artifact sets every attribute and the second only its mesh and three coordinates, so a
// value leaking from one element into the next would show in the second.
TEST_F(LevelDataTest, EveryArtifactStartsFromTheDefaults) {
    read(
        "<level1 isNight=\"1\" textBookFrench=\"Bonjour\">"
        "<artifact artifactMeshFile=\"a.3ds\" posX1=\"10\" posY1=\"20\" posZ1=\"30\" posX2=\"-10\" posY2=\"0\" "
        "posZ2=\"5\" posX3=\"1.5\" posY3=\"2.5\" posZ3=\"3.5\" speed=\"2\" destroyIfCollision=\"1\" "
        "consequenceType=\"4\" isRotating=\"0\" isSemiTransp=\"1\" projectilesType=\"2\"/>"
        "<artifact artifactMeshFile=\"b.3ds\" posX1=\"100\" posX2=\"200\" posZ3=\"300\"/></level1>");
    EXPECT_EQ(description.isNight, 1);
    EXPECT_EQ(textOf(description.textBookFrench), "Bonjour");
    // An assertion that stops the test, because the records are reached by index below.
    ASSERT_EQ(artifactCount, 2);

    const Artifact* given = artifactList[0].get();
    EXPECT_EQ(given->consequenceType, 4);
    EXPECT_TRUE(given->destroyIfCollision);
    EXPECT_EQ(given->projectilesType, 2);
    EXPECT_FALSE(given->isProjectile);
    EXPECT_EQ(given->node->getMaterial(0).MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
    EXPECT_EQ(given->node->getAnimators().size(), 1u);  // the curve, no turning

    const Artifact* plain = artifactList[1].get();
    EXPECT_EQ(plain->consequenceType, 1);
    EXPECT_FALSE(plain->destroyIfCollision);
    EXPECT_EQ(plain->projectilesType, 0);
    EXPECT_EQ(plain->node->getMaterial(0).MaterialType, irr::video::EMT_SOLID);
    EXPECT_EQ(plain->node->getAnimators().size(), 2u);  // the curve and the turning

    // Both start at P1, then run P3, P2, P1 at their own speed.
    EXPECT_EQ(given->node->getPosition(), irr::core::vector3df(10, 20, 30));
    EXPECT_EQ(plain->node->getPosition(), irr::core::vector3df(100, 0, 0));
    const irr::core::vector3df givenPath[3] = {{1.5f, 2.5f, 3.5f}, {-10, 0, 5}, {10, 20, 30}};
    // Coordinates left out count as 0: with only posZ3, posX2 and posX1 given, the points are P3
    // (0, 0, 300), P2 (200, 0, 0) and P1 (100, 0, 0).
    const irr::core::vector3df plainPath[3] = {{0, 0, 300}, {200, 0, 0}, {100, 0, 0}};
    // Speed 2 passes a point every 500 ms and the default speed one every 1000 ms. The times set
    // are 0, 0, 500, 1000, 1000 and 2000, so the clock never runs backwards although the two paths
    // are checked in turn.
    for (int k = 0; k < 3; ++k) {
        stepTo(500 * k);
        EXPECT_TRUE(given->node->getPosition().equals(givenPath[k], 0.01f)) << k;
        stepTo(1000 * k);
        EXPECT_TRUE(plain->node->getPosition().equals(plainPath[k], 0.01f)) << k;
    }
}

TEST_F(LevelDataTest, LightsAndGlowsOnlyWithTheLightSetting) {
    writeFile("light.bmp", readFile(std::string(AMBERGROVE_DATA_DIR) + "/light.bmp"));
    // The third light has a separate end tag and must be ignored, so two lights are expected from
    // three elements.
    const std::string file =
        "<level1><light posX=\"1\" posY=\"2\" posZ=\"3\"/><light posX=\"-5\" intensity=\"800\"/>"
        "<light intensity=\"50\"></light></level1>";
    // Off comes first: nothing clears the scene between the passes, so lights made earlier would
    // spoil the check that there are none.
    for (int light : {0, 1}) {
        SCOPED_TRACE(light);
        settings_setIntValue("light", light);
        read(file);
        std::vector<irr::scene::ISceneNode*> lights = sceneNodesOfType(irr::scene::ESNT_LIGHT);
        std::vector<irr::scene::ISceneNode*> glows = sceneNodesOfType(irr::scene::ESNT_BILLBOARD);
        if (light == 0) {
            EXPECT_TRUE(lights.empty());
            EXPECT_TRUE(glows.empty());
            continue;
        }
        ASSERT_EQ(lights.size(), 2u);
        ASSERT_EQ(glows.size(), 2u);
        // The radius is a fifth of the intensity: the default 200 gives 40, and 800 gives 160. The
        // glow is a square with that same number as its side.
        const float radius[2] = {40, 160};
        const irr::core::vector3df at[2] = {{1, 2, 3}, {-5, 0, 0}};
        for (int k = 0; k < 2; ++k) {
            // The cast is sound because sceneNodesOfType has already picked the nodes by type.
            auto* lamp = static_cast<irr::scene::ILightSceneNode*>(lights[k]);
            auto* glow = static_cast<irr::scene::IBillboardSceneNode*>(glows[k]);
            EXPECT_EQ(lamp->getPosition(), at[k]);
            EXPECT_FLOAT_EQ(lamp->getRadius(), radius[k]);
            EXPECT_EQ(lamp->getLightData().DiffuseColor.toSColor(), irr::video::SColor(255, 255, 255, 255));
            EXPECT_EQ(glow->getPosition(), at[k]);
            EXPECT_EQ(glow->getSize(), irr::core::dimension2df(radius[k], radius[k]));
            irr::video::SColor top, bottom;
            glow->getColor(top, bottom);
            EXPECT_EQ(top, irr::video::SColor(0xFFFFFFFF));
            EXPECT_EQ(bottom, irr::video::SColor(0xFFFFFFFF));
            const irr::video::SMaterial& material = glow->getMaterial(0);
            // Stops the test on a missing texture, since the next line reads its name through the
            // pointer.
            ASSERT_NE(material.getTexture(0), nullptr);
            std::string texture = material.getTexture(0)->getName().getPath().c_str();
            EXPECT_EQ(texture.substr(texture.find_last_of('/') + 1), "light.bmp");
            EXPECT_FALSE(material.Lighting);
            EXPECT_EQ(material.MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
        }
    }
}

TEST_F(LevelDataTest, ConsoleLinesUnlessRelease) {
    writeFile("light.bmp", readFile(std::string(AMBERGROVE_DATA_DIR) + "/light.bmp"));
    settings_setIntValue("light", 1);
    const std::string file =
        "<levels><level1 meshFile=\"m.3ds\" skybox=\"sky\"><light posX=\"1\" posY=\"2.5\" posZ=\"-3\"/></level1>"
        "<level1 skybox=\"night\"></level1></levels>";
    // SetUp switched the lines off by setting isRelease to 1.
    settings_setIntValue("isRelease", 0);
    // The information lines come at each start tag of the level, before its lights. The second one
    // still shows m.3ds, kept from the first element, beside the new skybox. The light without an
    // intensity reports the default 200.
    EXPECT_EQ(read(file),
              "  Opening xml file...\n"
              "  Found informations in data.xml :\n   m.3ds\n   sky\n"
              "  Adding light 200.000000 at (1.000000,2.500000,-3.000000)...\n"
              "  Found informations in data.xml :\n   m.3ds\n   night\n");
    // Without this release m.3ds and night would carry over, and the bare level below could not
    // show two absent names.
    data_releaseLevel(description);
    EXPECT_EQ(read("<level1></level1>"),
              "  Opening xml file...\n  Found informations in data.xml :\n   (null)\n   (null)\n");
    data_releaseLevel(description);

    settings_setIntValue("isRelease", 1);
    // The same file with its light must now print nothing at all.
    EXPECT_EQ(read(file), "");
}

TEST_F(LevelDataTest, FatalMessages) {
    struct Case {
        const char* what;
        const char* file;  // null: no data.xml at all
        int light;
        const char* message;
    };
    // Offsets count bytes from the start of the file, beginning at 0, while lines begin at 1. In
    // the first damaged file the 8 characters of the levels tag and the 25 of the level1 tag put
    // the artifact at 33. In the four-line file the first three lines take 22, 9 and 26 bytes with
    // their line ends, which gives 57.
    const Case cases[] = {
        {"no data.xml", nullptr, 0, "CRITICAL ERROR : unable to open (readonly) file data.xml\n"},
        // A damaged file says so, and where the part that never ends begins.
        {"a tag cut off by the end of the file", "<levels><level1 meshFile=\"m.3ds\"><artifact artifactMesh", 0,
         "CRITICAL ERROR : unable to open (readonly) file data.xml (damaged at line 1, offset 33: a tag runs off "
         "the end of the file)\n"},
        {"a comment running off the end", "<levels><level1><!-- <light/>", 0,
         "CRITICAL ERROR : unable to open (readonly) file data.xml (damaged at line 1, offset 16: a comment runs off "
         "the end of the file)\n"},
        {"a level file cut off on its fourth line",
         "<?xml version=\"1.0\"?>\n<levels>\n<level1 meshFile=\"m.3ds\">\n<artifact artifactMesh", 0,
         "CRITICAL ERROR : unable to open (readonly) file data.xml (damaged at line 4, offset 57: a tag runs off the "
         "end of the file)\n"},
        {"a light with lights on and no light.bmp", "<level1><light/></level1>", 1,
         "CRITICAL ERROR : Can't find this file : light.bmp\n"},
        {"an artifact without a mesh file", "<level1><artifact posX1=\"3\"/></level1>", 0,
         "CRITICAL ERROR : data_readLevel : an artifact of level1 in data.xml has no artifactMeshFile\n"},
        {"an artifact whose mesh file is missing", "<level1><artifact artifactMeshFile=\"gone.3ds\"/></level1>", 0,
         "CRITICAL ERROR : Can't find this file : gone.3ds\n"},
        {"an artifact whose mesh file does not load", "<level1><artifact artifactMeshFile=\"x.3ds\"/></level1>", 0,
         "CRITICAL ERROR : Can't load this file : x.3ds\n"},
    };
    // A file that is there but holds no mesh, to tell the message for a failed load from the one
    // for a missing file.
    writeFile("x.3ds", std::string(200, '\x5A'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's file, so that the case with a null file really finds none.
        // The result is ignored, as there may be nothing to remove.
        std::remove("data.xml");
        if (c.file) writeFile("data.xml", c.file);
        settings_setIntValue("light", c.light);
        // The read runs in a child process, so its exit leaves this test running and its changes
        // to the description are not seen here. The error output must equal the message exactly,
        // not just contain it.
        EXPECT_EXIT(data_readLevel(description), ExitedWithCode(1), testing::Eq(c.message));
    }

    // With lights off, a light needs no light.bmp.
    settings_setIntValue("light", 0);
    read("<level1><light/></level1>");
    EXPECT_TRUE(sceneNodesOfType(irr::scene::ESNT_BILLBOARD).empty());
}

TEST(LevelTextTest, NarrowTextKeepsTheLowEightBitsAndTheLength) {
    // U+0100 becomes a zero byte in the middle of the text. The expected string is therefore built
    // with its length, 5, as it would otherwise end at that zero.
    EXPECT_EQ(data_narrowText(L"A\u263A\u00E9\u0100z"), std::string("A:\xE9\0z", 5));
    EXPECT_EQ(data_narrowText(L""), "");
}

// --- The artifact list ---

class ArtifactListTest : public testing::Test {
protected:
    // One cube serves all live records, since the list functions tested here only need to see
    // whether a record has a node.
    void SetUp() override { node = sceneManager->addCubeSceneNode(); }
    void TearDown() override { artifact_clearList(); }
    // A record that only needs to be told apart and to say live or gone.
    Artifact* record(int tag, bool live) {
        // Value-initialised, so every field not set here is zero, and isProjectile is false. The
        // list owns the record once it is appended and frees it when cleared.
        Artifact* artifact = new Artifact();
        artifact->consequenceType = tag;
        artifact->node = live ? node : nullptr;
        return artifact;
    }
    std::vector<int> liveWalk() {
        std::vector<int> visited;
        // The loop any user of the list runs: artifact_nextActive gives the first live index at or
        // after its argument, or artifactCount when none is left. Going on from i + 1 matters, as
        // asking again from i would return i forever.
        for (int i = artifact_nextActive(0); i < artifactCount; i = artifact_nextActive(i + 1)) visited.push_back(i);
        return visited;
    }
    NullDevice engine;
    irr::scene::IMeshSceneNode* node = nullptr;
};

TEST_F(ArtifactListTest, AppendsInOrderAndClearsWhole) {
    artifact_clearList();  // nothing to do on an empty list
    EXPECT_TRUE(artifactList.empty());
    EXPECT_EQ(artifactCount, 0);
    // On an empty list the answer 0 equals the count, so a walk ends before its first step.
    EXPECT_EQ(artifact_nextActive(0), 0);

    // The second round shows that clearing leaves nothing behind that would disturb a refilled
    // list.
    for (int round = 0; round < 2; ++round) {
        for (int tag = 0; tag < 1000; ++tag) artifact_append(record(tag, true));
        ASSERT_EQ(artifactCount, 1000);
        for (int i = 0; i < artifactCount; ++i) ASSERT_EQ(artifactList[i]->consequenceType, i);
        artifact_clearList();
        EXPECT_TRUE(artifactList.empty());
        EXPECT_EQ(artifactCount, 0);
    }
}

TEST_F(ArtifactListTest, WalkVisitsOnlyLiveRecordsInOrderAndSeesLaterAppends) {
    for (int i = 0; i < 50; ++i) artifact_append(record(i, i % 7 == 3));
    // Live are the indexes that leave 3 when divided by 7; the next after 45 would be 52, past the
    // end.
    EXPECT_EQ(liveWalk(), (std::vector<int>{3, 10, 17, 24, 31, 38, 45}));
    EXPECT_EQ(artifact_nextActive(46), 50);
    EXPECT_EQ(artifact_nextActive(50), 50);
    // A negative start counts as the beginning of the list.
    EXPECT_EQ(artifact_nextActive(-4), 3);

    // A record vanishes; records appended after the end are found from there.
    artifactList[17]->node = nullptr;
    artifact_append(record(50, false));
    artifact_append(record(51, true));
    // Earlier walks found nothing from 46 on and stopped at 50. That result must not be kept as
    // final, or the live record appended at 51 would be missed.
    EXPECT_EQ(artifact_nextActive(46), 51);
    EXPECT_EQ(liveWalk(), (std::vector<int>{3, 10, 24, 31, 38, 45, 51}));
}

TEST_F(ArtifactListTest, WalkNeverLooksAgainAtRecordsFoundGone) {
    // Ten minutes of two shooters: thousands of spent projectiles around a
    // few live records.
    const int count = 20000;
    for (int i = 0; i < count; ++i) artifact_append(record(i, i % 2500 == 0));
    // This first walk has to come before the swap, as it is where the spent records are found
    // gone. The live ones are 0, 2500 and so on up to 17500, eight in all.
    std::vector<int> expected = liveWalk();
    ASSERT_EQ(expected.size(), 8u);

    // Swap every spent record for one that claims to be live: a walk that
    // still looked at them would now stop there.
    Artifact impostor{};
    impostor.node = node;
    std::vector<Artifact*> spent;
    for (int i = 0; i < count; ++i) {
        if (artifactList[i]->node) continue;
        // Released first, so that the reset on the next line has no record to delete; the vector
        // keeps the spent ones in index order.
        spent.push_back(artifactList[i].release());
        artifactList[i].reset(&impostor);
    }
    for (int frame = 0; frame < 1000; ++frame) ASSERT_EQ(liveWalk(), expected) << frame;

    size_t k = 0;
    for (int i = 0; i < count; ++i)
        if (artifactList[i].get() == &impostor) {
            // Released before the reset, which would otherwise delete the local impostor. Both
            // loops go upwards, so each spent record returns to its old index.
            artifactList[i].release();
            artifactList[i].reset(spent[k++]);
        }
}

TEST_F(ArtifactListTest, SpentProjectilesAreDroppedAndTheListStopsGrowing) {
    // Level artifacts, live or gone, stay; so do projectiles in flight.
    auto projectile = [this](int tag, bool live) {
        Artifact* artifact = record(tag, live);
        artifact->isProjectile = true;
        return artifact;
    };
    artifact_append(record(0, true));
    artifact_append(record(1, false));
    artifact_append(projectile(2, true));
    artifact_dropVanishedProjectiles();  // far below the size that calls for it
    EXPECT_EQ(artifactCount, 3);

    // Ten minutes of shots, one step at a time: each step drops its spent
    // shots from the list and fires a new one, the last three stay in flight.
    int largest = 0;
    for (int tag = 3; tag < 10000; ++tag) {
        // The third record from the end is the oldest shot of the last three; it vanishes and the
        // shot appended below makes three again. The first shots, 2 and 3, never vanish: the count
        // first exceeds 6 at tag 7, when index 4 is taken.
        if (artifactCount > 6 && artifactList[artifactCount - 3]->isProjectile)
            artifactList[artifactCount - 3]->node = nullptr;
        artifact_dropVanishedProjectiles();
        artifact_append(projectile(tag, true));
        largest = std::max(largest, artifactCount);
    }
    // A bound rather than an exact size, since spent shots may wait in the list until it is large
    // enough to be worth compacting. Without dropping it would reach 10000.
    EXPECT_LT(largest, 200);

    // Order kept; the walk agrees with the shorter list.
    EXPECT_EQ(artifactList[0]->consequenceType, 0);
    EXPECT_EQ(artifactList[1]->consequenceType, 1);
    EXPECT_EQ(artifactList[2]->consequenceType, 2);
    // Tags were handed out in rising order, so strictly rising tags prove that dropping neither
    // reordered nor doubled a record.
    for (int i = 3; i < artifactCount; ++i)
        ASSERT_LT(artifactList[i - 1]->consequenceType, artifactList[i]->consequenceType);
    std::vector<int> live = liveWalk();
    for (int i : live) EXPECT_NE(artifactList[i]->node, nullptr);
    EXPECT_EQ(artifactList[artifactCount - 1]->consequenceType, 9999);
    // Dropping moves records to lower indexes, so what the walk remembers must move with them for
    // it still to reach the newest shot at the end.
    EXPECT_EQ(live.back(), artifactCount - 1);
}

}  // namespace
