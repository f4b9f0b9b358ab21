// Damaged meshes and pictures: the checks in front of the engine's .3ds and
// JPEG loaders refuse what those loaders crash on (files cut short, lists
// and indices outside their bounds, a damaged picture named by a material)
// and let every file the generator makes through. The game's loaders then
// end with a critical error that names the file.
#include "fixtures.h"

#include "loaders/loaders.h"
#include "shell/engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using testing::ExitedWithCode;

namespace {

const std::string dataDir = AMBERGROVE_DATA_DIR;

std::string u16(uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
std::string chunk(uint16_t id, const std::string& body) { return u16(id) + u32(6 + uint32_t(body.size())) + body; }

// A one-triangle mesh, its parts open to damage.
struct TriangleMesh {
    uint32_t vertexCount = 3;
    int vertexBytes = 36;                 // bytes of vertex data written
    std::vector<uint32_t> corners = {0, 1, 2};
    int uvCount = 3;                      // -1: no coordinate chunk
    std::string materialFaces = u16(1) + u16(0);
    std::string picture = "";             // a material naming this picture
    std::string file() const {
        std::string vertices = u16(vertexCount) + std::string(vertexBytes, '\0');
        std::string faces = u16(1);
        for (uint32_t c : corners) faces += u16(c);
        faces += u16(7) + chunk(0x4130, std::string("m\0", 2) + materialFaces);
        std::string trimesh = chunk(0x4110, vertices) + chunk(0x4120, faces);
        if (uvCount >= 0) trimesh += chunk(0x4140, u16(uvCount) + std::string(8 * uvCount, '\0'));
        std::string editor = chunk(0x4000, std::string("o\0", 2) + chunk(0x4100, trimesh));
        if (!picture.empty())
            editor = chunk(0xAFFF, chunk(0xA000, std::string("m\0", 2)) +
                                       chunk(0xA200, chunk(0xA300, picture + std::string(1, '\0')))) +
                     editor;
        return chunk(0x4D4D, chunk(0x3D3D, editor));
    }
};

class DamagedFiles : public testing::Test {
protected:
    TemporaryWorkingFolder folder;
    NullDevice engine;
};

TEST_F(DamagedFiles, TheCheckedTriangleLoads) {
    writeFile("good.3ds", TriangleMesh{}.file());
    loader_requireLoadableMesh("good.3ds");
    irr::scene::IAnimatedMesh* mesh = sceneManager->getMesh("good.3ds");
    ASSERT_NE(nullptr, mesh);
    EXPECT_NE(nullptr, mesh->getMesh(0));
}

TEST_F(DamagedFiles, MeshesOutsideTheirBoundsAreRefusedNamingTheFile) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    TriangleMesh fewVertexBytes, cornerOutside, fewCoordinates, materialFaceOutside, hugeCount, spareVertexBytes,
        spareGroupBytes;
    fewVertexBytes.vertexBytes = 24;
    spareVertexBytes.vertexBytes = 40;
    // The loader reads the group's fields and takes the zeros after them for
    // a chunk of length 0, which it steps over for ever.
    spareGroupBytes.materialFaces = u16(1) + u16(0) + std::string(6, '\0');
    cornerOutside.corners = {0, 1, 3};
    fewCoordinates.uvCount = 2;
    materialFaceOutside.materialFaces = u16(1) + u16(1);
    hugeCount.vertexCount = 0xFFFF;
    std::string good = TriangleMesh{}.file();
    std::string longChunk = good;
    longChunk[2] = '\xFF';  // the main chunk claims more than the file holds
    const Case cases[] = {
        {"empty", ""},
        {"cut in the header", good.substr(0, 4)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"chunk longer than its file", longChunk},
        {"not a 3ds file", "BM" + std::string(60, '\x01')},
        {"vertex list longer than its chunk", fewVertexBytes.file()},
        {"vertex count far beyond the chunk", hugeCount.file()},
        {"corner beyond the vertices", cornerOutside.file()},
        {"fewer coordinates than vertices", fewCoordinates.file()},
        {"material face beyond the faces", materialFaceOutside.file()},
        {"vertex chunk longer than its vertices", spareVertexBytes.file()},
        {"material group longer than its faces", spareGroupBytes.file()},
    };
    for (const Case& c : cases) {
        writeFile("bad.3ds", c.bytes);
        EXPECT_EXIT(loader_requireLoadableMesh("bad.3ds"), ExitedWithCode(1),
                    testing::Eq("CRITICAL ERROR : Can't load this file : bad.3ds\n"))
            << c.name;
    }
}

TEST_F(DamagedFiles, AMeshNamingADamagedPictureIsRefusedNamingThePicture) {
    TriangleMesh textured;
    textured.picture = "skin.bmp";
    writeFile("textured.3ds", textured.file());
    loader_requireLoadableMesh("textured.3ds");  // a picture that is not there leaves it untextured
    writeFile("skin.bmp", crashingBmps().front().second);
    EXPECT_EXIT(loader_requireLoadableMesh("textured.3ds"), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't load this file : skin.bmp\n"));
    textured.picture = "skin.jpg";
    writeFile("textured.3ds", textured.file());
    writeFile("skin.jpg", readFile(dataDir + "/intro.jpg").substr(0, 4000));
    EXPECT_EXIT(loader_requireLoadableMesh("textured.3ds"), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't load this file : skin.jpg\n"));
}

// The generated meshes and pictures, with the damage the engine's loaders
// were seen to crash on: cut short, bytes overwritten.
TEST_F(DamagedFiles, EveryGeneratedFileIsTakenAndItsDamagedCopiesRefused) {
    int meshes = 0, pictures = 0;
    std::filesystem::current_path(dataDir);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
        std::string path = std::filesystem::relative(entry.path(), dataDir).string();
        std::string extension = entry.path().extension().string();
        if (extension == ".3ds") {
            EXPECT_EXIT((loader_requireLoadableMesh(path.c_str()), std::exit(0)), ExitedWithCode(0), testing::Eq(""))
                << path;
            ++meshes;
        } else if (extension == ".jpg" || extension == ".bmp") {
            EXPECT_TRUE(loader_isLoadablePicture(path.c_str())) << path;
            ++pictures;
        }
    }
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(30, meshes);  // 22 models and 8 levels
    EXPECT_GT(pictures, 40);

    std::string mesh = readFile(dataDir + "/magickey.3ds");
    std::string jpeg = readFile(dataDir + "/intro.jpg");
    for (double fraction : {0.0, 0.01, 0.25, 0.5, 0.9, 0.999}) {
        writeFile("cut.3ds", mesh.substr(0, static_cast<size_t>(mesh.size() * fraction)));
        EXPECT_EXIT(loader_requireLoadableMesh("cut.3ds"), ExitedWithCode(1),
                    testing::Eq("CRITICAL ERROR : Can't load this file : cut.3ds\n"))
            << fraction;
        writeFile("cut.jpg", jpeg.substr(0, static_cast<size_t>(jpeg.size() * fraction)));
        EXPECT_FALSE(loader_isLoadableJpg("cut.jpg")) << fraction;
    }
}

// The JPEG library reads what follows a one-scan picture only after the
// engine's loader holds the decoded rows, and the loader loses them when that
// read fails: such a picture must end right after its scan.
TEST_F(DamagedFiles, AOneScanPictureMustEndAfterItsScan) {
    std::string jpeg = readFile(dataDir + "/intro.jpg");
    ASSERT_EQ("\xFF\xD9", jpeg.substr(jpeg.size() - 2));
    size_t scanHeader = jpeg.find("\xFF\xDA");
    ASSERT_NE(std::string::npos, scanHeader);
    size_t scanLength = static_cast<unsigned char>(jpeg[scanHeader + 2]) << 8 | static_cast<unsigned char>(jpeg[scanHeader + 3]);
    std::string body = jpeg.substr(0, jpeg.size() - 2);
    struct Case {
        const char* what;
        std::string bytes;
        bool loadable;
    } cases[] = {
        {"as made", jpeg, true},
        {"fill bytes before the end", body + "\xFF\xFF\xFF\xD9", true},
        {"a second scan", body + jpeg.substr(scanHeader, 2 + scanLength) + "\x12\x34\xFF\xD9", false},
        {"a second frame", body + jpeg.substr(jpeg.find("\xFF\xC0"), 19) + "\xFF\xD9", false},
    };
    for (const Case& c : cases) {
        writeFile("scan.jpg", c.bytes);
        EXPECT_EQ(c.loadable, loader_isLoadableJpg("scan.jpg")) << c.what;
    }
}

}  // namespace
