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

// A one-triangle mesh, its parts open to damage, with room for chunks where
// each of the loader's reading loops meets them.
struct TriangleMesh {
    uint32_t vertexCount = 3;
    int vertexBytes = 36;  // bytes of vertex data written
    std::vector<uint32_t> corners = {0, 1, 2};
    int uvCount = 3;  // -1: no coordinate chunk
    std::string materialFaces = u16(1) + u16(0);
    std::string picture = "";    // a material naming this picture
    uint16_t mapId = 0xA200;     // in this kind of map (the texture)
    std::string topChunks;       // in the editor, before the material and the object
    std::string materialChunks;  // in the material, after its name
    std::string mapChunks;       // in the material's map, after its picture
    std::string trimeshChunks;   // in the triangle's mesh, after its lists
    std::string keyframer;       // the keyframer's contents; the keyframer ends the file
    std::string file() const {
        std::string vertices = u16(vertexCount) + std::string(vertexBytes, '\0');
        std::string faces = u16(1);
        for (uint32_t c : corners) faces += u16(c);
        faces += u16(7) + chunk(0x4130, std::string("m\0", 2) + materialFaces);
        std::string trimesh = chunk(0x4110, vertices) + chunk(0x4120, faces);
        if (uvCount >= 0) trimesh += chunk(0x4140, u16(uvCount) + std::string(8 * uvCount, '\0'));
        // The material the triangle's faces name, so that they make a mesh buffer.
        std::string map = picture.empty() ? "" : chunk(0xA300, picture + std::string(1, '\0'));
        if (!map.empty() || !mapChunks.empty()) map = chunk(mapId, map + mapChunks);
        std::string editor = topChunks + chunk(0xAFFF, chunk(0xA000, std::string("m\0", 2)) + materialChunks + map);
        editor += chunk(0x4000, std::string("o\0", 2) + chunk(0x4100, trimesh + trimeshChunks));
        return chunk(0x4D4D, chunk(0x3D3D, editor) + (keyframer.empty() ? "" : chunk(0xB000, keyframer)));
    }
};

// The keyframer's header (a version word, a name, a word) and a node's header
// (a name, three words).
std::string keyframerHeader(const std::string& name = "o") {
    return chunk(0xB00A, u16(5) + name + std::string(1, '\0') + u32(100));
}
std::string nodeHeader(const std::string& name = "o") {
    return chunk(0xB010, name + std::string(1, '\0') + u16(0) + u16(0) + u16(0xFFFF));
}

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

// Chunks holding more or less than the loader reads of them. It goes on
// right after what it read and takes the bytes there for the next chunk:
// zeros make a chunk of length 0, and stepping over that seeks back to the
// same place for ever; a name without its end is read on past the end of
// the file for ever; a node header of length 6 or 11 sizes the buffer for
// its name below zero and the allocation throws. Each beside the same
// chunk in its sound form, which loads.
TEST_F(DamagedFiles, ChunksHoldingOtherThanTheLoaderReadsAreRefusedAndTheirSoundFormsLoad) {
    auto at = [](std::string TriangleMesh::*place, const std::string& chunks) {
        TriangleMesh mesh;
        mesh.*place = chunks;
        return mesh;
    };
    const std::string zeros(6, '\0');
    const std::string header = keyframerHeader();
    struct Case {
        const char* what;
        TriangleMesh damaged;
        TriangleMesh sound;
    } cases[] = {
        {"mesh version longer than its word", at(&TriangleMesh::topChunks, chunk(0x3D3E, u32(3) + zeros)),
         at(&TriangleMesh::topChunks, chunk(0x3D3E, u32(3)))},
        {"chunk 0x0001 longer than its word", at(&TriangleMesh::topChunks, chunk(0x0001, u32(3) + zeros)),
         at(&TriangleMesh::topChunks, chunk(0x0001, u32(3)))},
        {"two-sided flag with a payload", at(&TriangleMesh::materialChunks, chunk(0xA081, zeros)),
         at(&TriangleMesh::materialChunks, chunk(0xA081, ""))},
        {"wire flag with a payload", at(&TriangleMesh::materialChunks, chunk(0xA085, zeros)),
         at(&TriangleMesh::materialChunks, chunk(0xA085, ""))},
        {"shading longer than its word", at(&TriangleMesh::materialChunks, chunk(0xA100, u16(2) + zeros)),
         at(&TriangleMesh::materialChunks, chunk(0xA100, u16(2)))},
        {"colour longer than its three bytes",
         at(&TriangleMesh::materialChunks, chunk(0xA020, chunk(0x11, "abc" + zeros))),
         at(&TriangleMesh::materialChunks, chunk(0xA020, chunk(0x11, "abc")))},
        {"texture tiling longer than its word", at(&TriangleMesh::mapChunks, chunk(0xA351, u16(0) + zeros)),
         at(&TriangleMesh::mapChunks, chunk(0xA351, u16(0)))},
        {"map scale longer than its number", at(&TriangleMesh::mapChunks, chunk(0xA354, u32(0) + zeros)),
         at(&TriangleMesh::mapChunks, chunk(0xA354, u32(0)))},
        {"point flags followed by more", at(&TriangleMesh::trimeshChunks, chunk(0x4111, u16(3) + zeros + zeros)),
         at(&TriangleMesh::trimeshChunks, chunk(0x4111, u16(3) + zeros))},
        {"keyframer header name without its end", at(&TriangleMesh::keyframer, chunk(0xB00A, u16(5) + "abc")),
         at(&TriangleMesh::keyframer, header)},
        {"keyframer segment longer than its two words",
         at(&TriangleMesh::keyframer, header + chunk(0xB008, u32(0) + u32(100) + zeros)),
         at(&TriangleMesh::keyframer, header + chunk(0xB008, u32(0) + u32(100)))},
        {"node header of length 6",
         at(&TriangleMesh::keyframer, header + u16(0xB010) + u32(6) + nodeHeader() + chunk(0xB030, u16(1))),
         at(&TriangleMesh::keyframer, header + nodeHeader() + chunk(0xB030, u16(1)))},
        {"node header of length 11",
         at(&TriangleMesh::keyframer, header + u16(0xB010) + u32(11) + std::string(5, '\0')),
         at(&TriangleMesh::keyframer, header + chunk(0xB002, nodeHeader() + chunk(0xB013, std::string(12, '\0'))))},
        {"position track shorter than its first key",
         at(&TriangleMesh::keyframer, header + chunk(0xB020, std::string(20, '\0'))),
         at(&TriangleMesh::keyframer, header + chunk(0xB020, std::string(32, '\0')))},
    };
    int n = 0;
    for (const Case& c : cases) {
        writeFile("bad.3ds", c.damaged.file());
        EXPECT_EXIT(loader_requireLoadableMesh("bad.3ds"), ExitedWithCode(1),
                    testing::Eq("CRITICAL ERROR : Can't load this file : bad.3ds\n"))
            << c.what;
        std::string sound = "sound" + std::to_string(++n) + ".3ds";
        writeFile(sound, c.sound.file());
        EXPECT_TRUE(loader_isLoadableMesh(sound.c_str())) << c.what;
        irr::scene::IAnimatedMesh* mesh = sceneManager->getMesh(sound.c_str());
        ASSERT_NE(nullptr, mesh) << c.what;
        ASSERT_EQ(1u, mesh->getMesh(0)->getMeshBufferCount()) << c.what;
        EXPECT_EQ(3u, mesh->getMesh(0)->getMeshBuffer(0)->getVertexCount()) << c.what;
    }
}

// The loader counts two bytes of the keyframer's header less than it reads,
// and so reads one chunk header more after the keyframer: only at the end
// of the file does that find nothing, and then the loader repeats the step
// of the last chunk it read, which a node header's is not safe for.
TEST_F(DamagedFiles, AKeyframerMustEndTheFileAndNotWithANodeHeader) {
    TriangleMesh beforeTheObject, endingInANodeHeader, afterTheMainChunk;
    beforeTheObject.topChunks = chunk(0xB000, keyframerHeader());
    endingInANodeHeader.keyframer = keyframerHeader() + nodeHeader();
    for (const TriangleMesh& mesh : {beforeTheObject, endingInANodeHeader}) {
        writeFile("bad.3ds", mesh.file());
        EXPECT_FALSE(loader_isLoadableMesh("bad.3ds"));
    }
    writeFile("after.3ds", TriangleMesh{}.file() + chunk(0xB000, keyframerHeader()));
    EXPECT_TRUE(loader_isLoadableMesh("after.3ds"));  // the loader reads the main chunk only
}

// Where the loader looks for a material's picture: the name as it stands,
// then the file of that name (after the last slash or backslash) in the
// folder of the file the engine opened for the mesh (the real one behind a
// link). Only BMP and JPEG pictures are checked, so another kind that is
// there, or a file whose extension claims no loader, is refused; one that
// is in neither place leaves the surface untextured.
TEST_F(DamagedFiles, PicturesAreCheckedWhereverTheLoaderWouldFindThem) {
    const std::string damagedBmp = crashingBmps().front().second;
    const std::string soundBmp = bmpFile(BmpFields{}, 0, std::string(16, '\x40'));
    // A run of 128 pixels into a picture of one: the TGA loader writes past its buffer.
    const std::string tga = std::string("\0\0\x0A", 3) + std::string(9, '\0') + u16(1) + u16(1) +
                            std::string("\x20\0\xFF\x11\x22\x33\x44", 7);
    struct Case {
        const char* what;
        std::string mesh;                                        // where the mesh is written
        std::string picture;                                     // the name its material gives
        std::vector<std::pair<std::string, std::string>> files;  // written beside it
        std::string fault;  // the file named, from the working folder made absolute when it starts with '/'; empty when
                            // it loads
        uint16_t mapId = 0xA200;
    } cases[] = {
        {"a path from another machine, a damaged picture beside the mesh",
         "textured.3ds",
         "C:\\art\\evil.bmp",
         {{"evil.bmp", damagedBmp}},
         "/evil.bmp"},
        {"a folder that is not there, a damaged picture in the mesh's folder",
         "models/textured.3ds",
         "art/evil.bmp",
         {{"models/evil.bmp", damagedBmp}},
         "/models/evil.bmp"},
        {"a TGA picture", "textured.3ds", "evil.tga", {{"evil.tga", tga}}, "evil.tga"},
        {"an upper-case JPEG extension", "textured.3ds", "evil.JPEG", {{"evil.JPEG", "\xFF\xD8\xFF\xE0"}}, "evil.JPEG"},
        {"no extension", "textured.3ds", "evil", {{"evil", soundBmp}}, "evil"},
        {"the mesh's folder holding a TGA under the name",
         "textured.3ds",
         "C:\\art\\evil.tga",
         {{"evil.tga", tga}},
         "/evil.tga"},
        {"a path from another machine, a sound picture beside the mesh",
         "textured.3ds",
         "C:\\art\\skin.bmp",
         {{"skin.bmp", soundBmp}},
         ""},
        {"a TGA picture that is not there", "textured.3ds", "gone.tga", {}, ""},
        {"a damaged specular map, which is never loaded",
         "textured.3ds",
         "evil.bmp",
         {{"evil.bmp", damagedBmp}},
         "",
         0xA204},
    };
    for (const Case& c : cases) {
        TemporaryWorkingFolder own;
        std::string fault = c.fault;
        if (!fault.empty() && fault[0] == '/') fault = std::filesystem::canonical(own.path()).string() + fault;
        TriangleMesh mesh;
        mesh.picture = c.picture;
        mesh.mapId = c.mapId;
        writeFile(c.mesh, mesh.file());
        for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
        if (!fault.empty()) {
            EXPECT_EXIT(loader_requireLoadableMesh(c.mesh.c_str()), ExitedWithCode(1),
                        testing::Eq("CRITICAL ERROR : Can't load this file : " + fault + "\n"))
                << c.what;
            continue;
        }
        loader_requireLoadableMesh(c.mesh.c_str());
        irr::scene::IAnimatedMesh* loaded = sceneManager->getMesh(c.mesh.c_str());
        ASSERT_NE(nullptr, loaded) << c.what;
        ASSERT_EQ(1u, loaded->getMesh(0)->getMeshBufferCount()) << c.what;
        bool textured = loaded->getMesh(0)->getMeshBuffer(0)->getMaterial().getTexture(0) != nullptr;
        EXPECT_EQ(!c.files.empty() && c.mapId == 0xA200, textured) << c.what;
        sceneManager->getMeshCache()->removeMesh(loaded);
    }
}

// The engine picks the image loader by the extension of the file it opens,
// the name made absolute with links followed: a .bmp link to a TGA picture
// goes to the TGA loader, and the mesh naming it is refused; so is a mesh
// whose link leads to a folder holding a damaged picture of the name.
TEST_F(DamagedFiles, LinksAreFollowedAsTheEngineFollowsThem) {
    TriangleMesh mesh;
    mesh.picture = "skin.bmp";
    writeFile("textured.3ds", mesh.file());
    writeFile("real.tga", std::string("\0\0\2", 3) + std::string(15, '\0'));
    std::filesystem::create_symlink("real.tga", "skin.bmp");
    EXPECT_EXIT(loader_requireLoadableMesh("textured.3ds"), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't load this file : skin.bmp\n"));
    EXPECT_FALSE(loader_isLoadablePicture("skin.bmp"));

    mesh.picture = "C:\\art\\skin.bmp";
    writeFile("elsewhere/textured.3ds", mesh.file());
    writeFile("elsewhere/skin.bmp", crashingBmps().front().second);
    std::filesystem::create_symlink("elsewhere/textured.3ds", "linked.3ds");
    std::string real = std::filesystem::canonical("elsewhere").string() + "/skin.bmp";
    EXPECT_EXIT(loader_requireLoadableMesh("linked.3ds"), ExitedWithCode(1),
                testing::Eq("CRITICAL ERROR : Can't load this file : " + real + "\n"));
}

// The engine loads only .3ds meshes with the loader this check follows; it
// picks a mesh loader by the name's extension alone.
TEST_F(DamagedFiles, AMeshWithAnotherExtensionIsRefused) {
    writeFile("triangle.obj", TriangleMesh{}.file());
    EXPECT_FALSE(loader_isLoadableMesh("triangle.obj"));
    writeFile("triangle.3DS", TriangleMesh{}.file());
    EXPECT_TRUE(loader_isLoadableMesh("triangle.3DS"));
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
    size_t scanLength =
        static_cast<unsigned char>(jpeg[scanHeader + 2]) << 8 | static_cast<unsigned char>(jpeg[scanHeader + 3]);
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

// A baseline JPEG of flat 8 x 8 blocks, `width` pixels wide and 8 high: one
// quantisation table, Huffman tables of a single one-bit code each (a zero
// difference, the end of the block), every component sampled once per
// block, and two bits per block.
std::string flatJpeg(uint32_t width, int components) {
    auto segment = [](int marker, const std::string& body) {
        uint32_t length = static_cast<uint32_t>(body.size()) + 2;
        return std::string{'\xFF', char(marker), char(length >> 8), char(length & 0xFF)} + body;
    };
    std::string frame{8, 0, 8, char(width >> 8), char(width & 0xFF), char(components)};
    std::string scan{char(components)};
    for (int c = 1; c <= components; ++c) {
        frame += std::string{char(c), 0x11, 0};
        scan += std::string{char(c), 0};
    }
    scan += std::string{0, 63, 0};
    std::string oneCode = std::string(1, '\1') + std::string(15, '\0') + std::string(1, '\0');
    size_t blocks = (width + 7) / 8 * components;
    return std::string("\xFF\xD8", 2) + segment(0xDB, std::string(1, '\0') + std::string(64, '\1')) +
           segment(0xC0, frame) + segment(0xC4, std::string(1, '\x00') + oneCode) +
           segment(0xC4, std::string(1, '\x10') + oneCode) + segment(0xDA, scan) +
           std::string((blocks * 2 + 7) / 8, '\0') + "\xFF\xD9";
}

// The engine's JPEG loader counts a row's bytes in 16 bits: a four-component
// (CMYK) picture 16384 pixels wide makes it 0, and the library writes its
// rows into a buffer of no bytes. A narrower one, or one of three
// components, is read whole.
TEST_F(DamagedFiles, AJpegWhoseRowTheLoaderCannotCountIsRefused) {
    struct Case {
        uint32_t width;
        int components;
        bool loadable;
    } cases[] = {{16384, 4, false}, {16383, 4, true}, {16384, 3, true}};
    for (const Case& c : cases) {
        writeFile("wide.jpg", flatJpeg(c.width, c.components));
        EXPECT_EQ(c.loadable, loader_isLoadableJpg("wide.jpg")) << c.width << " x " << c.components;
        if (!c.loadable) continue;
        irr::video::IImage* image = driver->createImageFromFile("wide.jpg");
        ASSERT_NE(nullptr, image) << c.width;
        EXPECT_EQ(c.width, image->getDimension().Width);
        image->drop();
    }
}

}  // namespace
