// The check a .3ds file passes before the engine's mesh loader sees it. That
// loader takes the chunk lengths, the vertex, face and texture-coordinate
// counts and the face indices on trust and crashes on a damaged file; it
// also loads the pictures the materials name with the engine's own image
// loaders, which crash on damaged pictures. This walks the chunk tree with
// bounds: every chunk inside its parent, every list inside its chunk, every
// index inside its list, every name ended inside its chunk, and every
// picture named that exists loadable. A chunk the loader reads field by
// field must hold exactly those fields: the loader goes on right after the
// last one it read, not at the chunk's end, and takes whatever follows for
// the next chunk (a length below six there loops it for ever).
#include "loaders/loaders.h"
#include "shell/engine.h"
#include "shell/errors.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace {

const size_t largestMeshFile = 256 * 1024 * 1024;

// Chunks the walk looks into: those whose contents are chunks, and those
// holding data the loader reads.
enum : uint16_t {
    MAIN = 0x4D4D,
    EDITOR = 0x3D3D,
    MATERIAL = 0xAFFF,
    MATERIAL_NAME = 0xA000,
    MAP_FILE = 0xA300,
    OBJECT = 0x4000,
    TRIMESH = 0x4100,
    VERTICES = 0x4110,
    FACES = 0x4120,
    FACE_MATERIAL = 0x4130,
    UVS = 0x4140,
    SMOOTHING = 0x4150,
    LOCAL_MATRIX = 0x4160,
    MESH_COLOUR = 0x4165,
    COLOUR_FLOAT = 0x0010,
    COLOUR_24 = 0x0011,
    LINEAR_COLOUR_24 = 0x0012,
    LINEAR_COLOUR_FLOAT = 0x0013,
    PERCENT_INT = 0x0030,
    PERCENT_FLOAT = 0x0031,
    KEYFRAMER = 0xB000,
};

// Material chunks that hold colour, percentage or map chunks.
bool isMaterialContainer(uint16_t id) {
    return (id >= 0xA010 && id <= 0xA05F) || (id >= 0xA200 && id <= 0xA3FF && id != MAP_FILE);
}

struct Walk {
    explicit Walk(const std::vector<unsigned char>& file) : bytes(file) {}
    const std::vector<unsigned char>& bytes;
    uint32_t vertexCount = 0;  // of the trimesh being walked
    uint32_t faceCount = 0;
    bool picturesLoadable = true;
    std::string damagedPicture;

    uint32_t u16(size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    uint32_t u32(size_t at) const {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
    // The end of a name starting at begin, ended by a zero before end; 0 when none.
    size_t nameEnd(size_t begin, size_t end) const {
        for (size_t p = begin; p < end; ++p)
            if (bytes[p] == 0) return p + 1;
        return 0;
    }

    bool chunks(size_t begin, size_t end, int depth);
    bool chunk(uint16_t id, size_t begin, size_t end, int depth);
    bool picture(size_t begin, size_t end);
};

// A sequence of chunks filling [begin, end) exactly.
bool Walk::chunks(size_t begin, size_t end, int depth) {
    if (depth > 16) return false;
    size_t p = begin;
    while (p < end) {
        if (end - p < 6) return false;
        uint16_t id = static_cast<uint16_t>(u16(p));
        uint32_t length = u32(p + 2);
        if (length < 6 || length > end - p) return false;
        if (!chunk(id, p + 6, p + length, depth)) return false;
        p += length;
    }
    return true;
}

bool Walk::chunk(uint16_t id, size_t begin, size_t end, int depth) {
    size_t size = end - begin;
    switch (id) {
        case MAIN:
        case EDITOR:
        case MATERIAL:
        case KEYFRAMER:
            return chunks(begin, end, depth + 1);
        case OBJECT: {
            size_t after = nameEnd(begin, end);
            return after != 0 && chunks(after, end, depth + 1);
        }
        case TRIMESH:
            vertexCount = faceCount = 0;
            return chunks(begin, end, depth + 1);
        case VERTICES:
            if (size < 2 || vertexCount != 0) return false;
            vertexCount = u16(begin);
            return size == 2 + 12ull * vertexCount;
        case FACES: {
            if (size < 2 || faceCount != 0) return false;
            faceCount = u16(begin);
            size_t data = begin + 2 + 8ull * faceCount;
            if (data > end) return false;
            for (size_t f = begin + 2; f < data; f += 8)
                for (int corner = 0; corner < 3; ++corner)
                    if (u16(f + 2 * corner) >= vertexCount) return false;
            return chunks(data, end, depth + 1);
        }
        case FACE_MATERIAL: {
            size_t after = nameEnd(begin, end);
            if (after == 0 || end - after < 2) return false;
            uint32_t count = u16(after);
            if (end - after - 2 != 2ull * count) return false;
            for (uint32_t i = 0; i < count; ++i)
                if (u16(after + 2 + 2 * i) >= faceCount) return false;
            return true;
        }
        case UVS:
            // One coordinate pair for each vertex, as the loader reads them.
            return size >= 2 && u16(begin) == vertexCount && size == 2 + 8ull * vertexCount;
        case SMOOTHING:
            return size == 4ull * faceCount;
        case LOCAL_MATRIX:
            return size == 48;
        case MESH_COLOUR:
            return size == 1;
        case COLOUR_FLOAT:
        case LINEAR_COLOUR_FLOAT:
            return size == 12;
        case COLOUR_24:
        case LINEAR_COLOUR_24:
            return size == 3;
        case PERCENT_INT:
            return size == 2;
        case PERCENT_FLOAT:
            return size == 4;
        case MATERIAL_NAME:
            return nameEnd(begin, end) != 0;
        case MAP_FILE:
            return nameEnd(begin, end) != 0 && picture(begin, end);
        default:
            if (isMaterialContainer(id)) return chunks(begin, end, depth + 1);
            return true;  // passed over by its length, as the loader does
    }
}

// A picture a material names: one that is not there leaves the surface
// untextured; one that is there must be loadable.
bool Walk::picture(size_t begin, size_t end) {
    std::string name(reinterpret_cast<const char*>(&bytes[begin]), nameEnd(begin, end) - begin - 1);
    if (name.empty() || !device->getFileSystem()->existFile(name.c_str())) return true;
    if (loader_isLoadablePicture(name.c_str())) return true;
    if (picturesLoadable) damagedPicture = name;
    picturesLoadable = false;
    return true;
}

}  // namespace

bool loader_isLoadablePicture(const char* fileName) {
    // A picture the driver holds already passed when it was loaded, and the
    // driver hands out what it holds without reading the file again.
    if (driver && device && driver->findTexture(device->getFileSystem()->getAbsolutePath(fileName))) return true;
    std::string name = fileName;
    std::string extension = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".bmp") return loader_isLoadableBmp(fileName);
    if (extension == ".jpg" || (name.size() >= 5 && name.substr(name.size() - 5) == ".jpeg"))
        return loader_isLoadableJpg(fileName);
    return true;
}

// Whether the mesh loads; when it does not, `failing` names the file at
// fault, the mesh or a damaged picture it names.
static bool meshLoads(const char* fileName, std::string& failing) {
    // A mesh in the engine's cache was checked when it was first loaded.
    if (sceneManager->getMeshCache()->getMeshByName(fileName)) return true;
    std::vector<unsigned char> bytes;
    Walk walk(bytes);
    bool whole = loader_readWholeFile(fileName, largestMeshFile, bytes) && bytes.size() >= 6 &&
                 walk.u16(0) == MAIN && walk.chunks(0, bytes.size(), 0);
    failing = whole ? walk.damagedPicture : fileName;
    return whole && walk.picturesLoadable;
}

bool loader_isLoadableMesh(const char* fileName) {
    std::string failing;
    return meshLoads(fileName, failing);
}

void loader_requireLoadableMesh(const char* fileName) {
    std::string failing;
    if (!meshLoads(fileName, failing)) system_criticalErrorFormat("Can't load this file : %s", failing.c_str());
}
