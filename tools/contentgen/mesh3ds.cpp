// Chunk-by-chunk encoding of .3ds files: every chunk is an id, a length that
// counts its own six header bytes, then its data and sub-chunks.
#include "mesh3ds.h"

#include "contentgen.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace contentgen::meshkit {

namespace {

// The nesting used below: MAIN holds VERSION and EDITOR; EDITOR holds MESH_VERSION, the materials
// and the objects; an OBJECT holds a TRIMESH, which holds VERTICES, UVS and FACES; the
// FACE_MATERIAL and SMOOTHING chunks sit inside FACES, after its face list.
enum : uint16_t {
    CHUNK_MAIN = 0x4D4D,
    CHUNK_VERSION = 0x0002,
    CHUNK_EDITOR = 0x3D3D,
    CHUNK_MESH_VERSION = 0x3D3E,
    CHUNK_MATERIAL = 0xAFFF,
    CHUNK_MATERIAL_NAME = 0xA000,
    CHUNK_DIFFUSE = 0xA020,
    CHUNK_TWO_SIDED = 0xA081,
    CHUNK_TEXTURE_MAP = 0xA200,
    CHUNK_MAP_FILE = 0xA300,
    CHUNK_COLOUR_24 = 0x0011,
    CHUNK_PERCENT_INT = 0x0030,
    CHUNK_OBJECT = 0x4000,
    CHUNK_TRIMESH = 0x4100,
    CHUNK_VERTICES = 0x4110,
    CHUNK_FACES = 0x4120,
    CHUNK_FACE_MATERIAL = 0x4130,
    CHUNK_UVS = 0x4140,
    CHUNK_SMOOTHING = 0x4150,
};

// Little-endian output with chunk nesting: open() leaves room for the
// header, close() fills in the length once the content is known.
class ChunkStream {
public:
    std::vector<uint8_t> bytes;

    // Returns the offset of the header, not a pointer, because the vector may move its storage
    // while the content is appended. The caller hands this offset back to close().
    size_t open(uint16_t id) {
        size_t start = bytes.size();
        u16(id);
        u32(0);
        return start;
    }
    // Must run right after the last byte of the chunk's content, with inner chunks closed before
    // outer ones, since the length is whatever has been written since start. A chunk with a single
    // u32 comes out as 6 + 4 = 10.
    void close(size_t start) {
        uint32_t length = uint32_t(bytes.size() - start);
        // The length field follows the two id bytes, hence start + 2.
        for (int i = 0; i < 4; ++i) bytes[start + 2 + i] = uint8_t(length >> (8 * i));
    }
    void u16(uint16_t value) {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    }
    void u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
    }
    // Copies the bit pattern through an integer, so the bytes come out low first whatever the byte
    // order of the machine running the tool.
    void f32(float value) {
        uint32_t raw;
        std::memcpy(&raw, &value, 4);
        u32(raw);
    }
    // Strings carry no length; the zero byte ends them, so a zero inside the value would cut the
    // name short for a reader.
    void text(const std::string& value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0);
    }
};

void writeMaterial(ChunkStream& out, const Material3ds& material) {
    size_t chunk = out.open(CHUNK_MATERIAL);
    size_t name = out.open(CHUNK_MATERIAL_NAME);
    out.text(material.name);
    out.close(name);
    // The colour is a chunk within the diffuse chunk: 6 + 3 = 9 bytes inside, 15 for the outer
    // length.
    size_t diffuse = out.open(CHUNK_DIFFUSE);
    size_t colour = out.open(CHUNK_COLOUR_24);
    out.bytes.push_back(material.red);
    out.bytes.push_back(material.green);
    out.bytes.push_back(material.blue);
    out.close(colour);
    out.close(diffuse);
    // The chunk's presence is the whole flag, so it is opened and closed with no content and has
    // length 6.
    if (material.twoSided) out.close(out.open(CHUNK_TWO_SIDED));
    if (!material.textureFile.empty()) {
        size_t map = out.open(CHUNK_TEXTURE_MAP);
        size_t strength = out.open(CHUNK_PERCENT_INT);
        out.u16(100);
        out.close(strength);
        size_t file = out.open(CHUNK_MAP_FILE);
        out.text(material.textureFile);
        out.close(file);
        out.close(map);
    }
    out.close(chunk);
}

// Runs before any byte of the object is written. writeObject() relies on it: the 16-bit casts
// there lose nothing, and the indexing into faces and faceMaterial stays in range.
void checkObject(const Scene3ds& scene, const Object3ds& object) {
    const size_t vertexCount = object.positions.size() / 3;
    const size_t faceCount = object.faces.size() / 3;
    auto fail = [&](const char* why) { throw std::runtime_error("3ds object " + object.name + ": " + why); };
    // Comes first because the counts above are rounded down: 10 floats would otherwise pass as 3
    // vertices with one value left over.
    if (object.positions.size() % 3 || object.faces.size() % 3) fail("incomplete vertex or face");
    if (vertexCount > 0xFFFF || faceCount > 0xFFFF) fail("too many vertices or faces");
    // An object may have no texture coordinates at all; if it has some, each vertex needs a pair,
    // because the UV chunk repeats the vertex count.
    if (!object.uvs.empty() && object.uvs.size() != vertexCount * 2) fail("texture coordinates do not match vertices");
    if (object.faceMaterial.size() != faceCount) fail("one material per face needed");
    for (uint16_t index : object.faces)
        if (index >= vertexCount) fail("face refers to a missing vertex");
    for (uint16_t material : object.faceMaterial)
        if (material >= scene.materials.size()) fail("face refers to a missing material");
}

void writeObject(ChunkStream& out, const Scene3ds& scene, const Object3ds& object) {
    checkObject(scene, object);
    const uint16_t vertexCount = uint16_t(object.positions.size() / 3);
    const uint16_t faceCount = uint16_t(object.faces.size() / 3);

    size_t chunk = out.open(CHUNK_OBJECT);
    // The name is the object chunk's own data and has to precede the sub-chunk.
    out.text(object.name);
    size_t trimesh = out.open(CHUNK_TRIMESH);

    size_t vertices = out.open(CHUNK_VERTICES);
    out.u16(vertexCount);
    for (float value : object.positions) out.f32(value);
    out.close(vertices);

    if (!object.uvs.empty()) {
        size_t uvs = out.open(CHUNK_UVS);
        out.u16(vertexCount);
        for (float value : object.uvs) out.f32(value);
        out.close(uvs);
    }

    // This chunk stays open past the face list, because the material groups and the smoothing data
    // belong inside it. The count tells a reader where the list ends and the sub-chunks begin.
    size_t faces = out.open(CHUNK_FACES);
    out.u16(faceCount);
    for (size_t f = 0; f < faceCount; ++f) {
        out.u16(object.faces[f * 3]);
        out.u16(object.faces[f * 3 + 1]);
        out.u16(object.faces[f * 3 + 2]);
        out.u16(0x0007);  // all three edges visible
    }
    // One face list per material that this object uses, in material order.
    for (size_t m = 0; m < scene.materials.size(); ++m) {
        // Groups face numbers by material: faceMaterial {1, 0, 1} gives material 0 the list {1}
        // and material 1 the list {0, 2}.
        std::vector<uint16_t> members;
        for (size_t f = 0; f < faceCount; ++f)
            if (object.faceMaterial[f] == m) members.push_back(uint16_t(f));
        // A material that this object doesn't use gets no group, so objects can share one material
        // table.
        if (members.empty()) continue;
        size_t group = out.open(CHUNK_FACE_MATERIAL);
        // The link is by name, not by index, which is why names must be unique within the scene.
        out.text(scene.materials[m].name);
        out.u16(uint16_t(members.size()));
        for (uint16_t f : members) out.u16(f);
        out.close(group);
    }
    // Every face in group 1: the loader computes flat normals anyway.
    size_t smoothing = out.open(CHUNK_SMOOTHING);
    for (size_t f = 0; f < faceCount; ++f) out.u32(1);
    out.close(smoothing);
    out.close(faces);

    out.close(trimesh);
    out.close(chunk);
}

}  // namespace

// Builds the file in memory. An exception from checkObject() passes through and the partly built
// stream is dropped, so a caller gets either all the bytes or none.
std::vector<uint8_t> encode3ds(const Scene3ds& scene) {
    ChunkStream out;
    size_t main = out.open(CHUNK_MAIN);
    size_t version = out.open(CHUNK_VERSION);
    out.u32(3);
    out.close(version);
    size_t editor = out.open(CHUNK_EDITOR);
    size_t meshVersion = out.open(CHUNK_MESH_VERSION);
    out.u32(3);
    out.close(meshVersion);
    // The loader makes its mesh buffers when it meets the first object, so
    // every material has to come before the objects.
    for (const Material3ds& material : scene.materials) writeMaterial(out, material);
    for (const Object3ds& object : scene.objects) writeObject(out, scene, object);
    out.close(editor);
    out.close(main);
    return out.bytes;
}

void write3ds(const Scene3ds& scene, const std::string& path) {
    std::vector<uint8_t> bytes;
    // Encoding finishes before the path is touched, so a mesh that cannot be encoded leaves an
    // existing file as it was.
    try {
        bytes = encode3ds(scene);
    } catch (const std::exception& failure) {
        throw std::runtime_error("cannot encode " + path + ": " + failure.what());
    }
    try {
        makeParentFolders(path);
    } catch (const std::exception&) {
        throw std::runtime_error("cannot create the folder of " + path);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // A failed open leaves the stream in its failed state, so the write is skipped and the next
    // test reports both cases.
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace contentgen::meshkit
