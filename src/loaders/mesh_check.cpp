// The check a .3ds file passes before the engine's mesh loader sees it. That
// loader takes the chunk lengths, the counts and the face indices on trust
// and crashes, or loops for ever, on a damaged file; it also loads the
// pictures the materials name with the engine's own image loaders, which
// crash on damaged pictures. This walks the chunks the way the loader does:
// each of its reading loops (the file's top, a material, an object, the
// keyframer) takes its own set of chunks and passes over the others by
// their lengths. A chunk the loader reads field by field must hold exactly
// those fields: the loader goes on right after the last one it read, not at
// the chunk's end, and takes whatever follows for the next chunk (a length
// below six there seeks back and reads the same bytes for ever). The
// chunks in the editor, in a keyframer node, and after the value in a
// colour, a percentage or a map, the loader reads in the loop that met
// their holder, as if they followed it; here they must fill their holder
// exactly, so both readings take the same chunks. Every
// picture a material names is then looked for where the loader looks, and
// each one found must be one whose loader is checked and passes its check.
#include "loaders/loaders.h"
#include "shell/engine.h"
#include "shell/errors.h"

#include <cstdint>
#include <string>

namespace {

const size_t largestMeshFile = size_t{256} * 1024 * 1024;
const int deepestNesting = 16;

enum : uint16_t {
    MAIN = 0x4D4D,
    // What the file's top holds (the editor's chunks are read there too).
    VERSION = 0x0002,
    EDITOR = 0x3D3D,
    MESH_VERSION = 0x3D3E,
    VERSION_WORD = 0x0001,  // read like the mesh version
    MATERIAL = 0xAFFF,
    OBJECT = 0x4000,
    KEYFRAMER = 0xB000,
    // What a material holds.
    MATERIAL_NAME = 0xA000,
    AMBIENT = 0xA010,
    DIFFUSE = 0xA020,
    SPECULAR = 0xA030,
    SHININESS = 0xA040,
    TRANSPARENCY = 0xA050,
    TWO_SIDED = 0xA081,
    WIRE = 0xA085,
    SHADING = 0xA100,
    TEXTURE_MAP = 0xA200,
    SPECULAR_MAP = 0xA204,
    OPACITY_MAP = 0xA210,
    REFLECTION_MAP = 0xA220,
    BUMP_MAP = 0xA230,
    MAP_FILE = 0xA300,
    MAP_TILING = 0xA351,
    MAP_U_SCALE = 0xA354,
    MAP_V_SCALE = 0xA356,
    MAP_U_OFFSET = 0xA358,
    MAP_V_OFFSET = 0xA35A,
    COLOUR_FLOAT = 0x0010,
    COLOUR_24 = 0x0011,
    LINEAR_COLOUR_24 = 0x0012,
    LINEAR_COLOUR_FLOAT = 0x0013,
    PERCENT_INT = 0x0030,
    PERCENT_FLOAT = 0x0031,
    // What an object holds.
    TRIMESH = 0x4100,
    VERTICES = 0x4110,
    POINT_FLAGS = 0x4111,
    FACES = 0x4120,
    FACE_MATERIAL = 0x4130,
    UVS = 0x4140,
    SMOOTHING = 0x4150,
    LOCAL_MATRIX = 0x4160,
    MESH_COLOUR = 0x4165,
    // What the keyframer holds.
    KEYFRAMER_HEADER = 0xB00A,
    OBJECT_NODE = 0xB002,
    SEGMENT = 0xB008,
    CURRENT_TIME = 0xB009,
    NODE_HEADER = 0xB010,
    PIVOT = 0xB013,
    BOUNDING_BOX = 0xB014,
    MORPH_SMOOTH = 0xB015,
    POSITION_TRACK = 0xB020,
    ROTATION_TRACK = 0xB021,
    SCALE_TRACK = 0xB022,
    NODE_ID = 0xB030,
};

// The loader's reading loops, each taking its own set of chunks.
enum class Reader { Top, Material, Object, Keyframer };

struct Walk {
    explicit Walk(const std::vector<unsigned char>& file) : bytes(file) {}
    const std::vector<unsigned char>& bytes;

    // The loader's state for the object being read; it clears it once the
    // object is built. A second list of a kind would replace the first
    // without freeing it.
    bool vertexList = false, faceList = false, uvList = false, smoothingList = false;
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    // The map chunk last met in the material being read: the map file
    // names that follow fill its slot.
    uint16_t mapSection = 0;
    // The chunk the keyframer loop read last (see keyframer).
    uint16_t lastKeyframerChunk = 0;
    // The names in the slots whose pictures the loader loads.
    std::vector<std::string> pictures;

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

    bool file();
    bool chunks(Reader reader, size_t begin, size_t end, int depth);
    bool topChunk(uint16_t id, size_t begin, size_t end, int depth);
    bool materialChunk(uint16_t id, size_t begin, size_t end, int depth);
    bool objectChunk(uint16_t id, size_t begin, size_t end, int depth);
    bool keyframerChunk(uint16_t id, size_t begin, size_t end, int depth);
    bool map(uint16_t id, size_t begin, size_t end, int depth);
    bool valueThenMaterial(size_t begin, size_t end, bool colour, int depth);
    bool keyframer(size_t begin, size_t end, int depth);
};

// The loader reads the main chunk only; what follows it must still be whole
// chunks.
bool Walk::file() {
    if (bytes.size() < 6 || u16(0) != MAIN) return false;
    size_t mainEnd = u32(2);
    if (mainEnd < 6 || mainEnd > bytes.size() || !chunks(Reader::Top, 6, mainEnd, 1)) return false;
    for (size_t p = mainEnd; p < bytes.size(); p += u32(p + 2))
        if (bytes.size() - p < 6 || u32(p + 2) < 6 || u32(p + 2) > bytes.size() - p) return false;
    return true;
}

// A sequence of chunks filling [begin, end) exactly, as one of the loader's
// loops reads them.
bool Walk::chunks(Reader reader, size_t begin, size_t end, int depth) {
    if (depth > deepestNesting) return false;
    size_t p = begin;
    while (p < end) {
        if (end - p < 6) return false;
        uint16_t id = static_cast<uint16_t>(u16(p));
        uint32_t length = u32(p + 2);
        if (length < 6 || length > end - p) return false;
        size_t data = p + 6;
        p += length;
        bool whole = false;
        switch (reader) {
            case Reader::Top:
                whole = topChunk(id, data, p, depth);
                break;
            case Reader::Material:
                whole = materialChunk(id, data, p, depth);
                break;
            case Reader::Object:
                whole = objectChunk(id, data, p, depth);
                break;
            case Reader::Keyframer:
                whole = keyframerChunk(id, data, p, depth);
                break;
        }
        if (!whole) return false;
    }
    return true;
}

bool Walk::topChunk(uint16_t id, size_t begin, size_t end, int depth) {
    size_t size = end - begin;
    switch (id) {
        case VERSION:
            return size >= 2;  // a word read, then a seek to the chunk's end
        case MESH_VERSION:
        case VERSION_WORD:
            return size == 4;
        case EDITOR:
            return chunks(Reader::Top, begin, end, depth + 1);
        case MATERIAL:
            mapSection = 0;
            return chunks(Reader::Material, begin, end, depth + 1);
        case KEYFRAMER:
            return keyframer(begin, end, depth + 1);
        case OBJECT: {
            size_t after = nameEnd(begin, end);
            if (after == 0 || !chunks(Reader::Object, after, end, depth + 1)) return false;
            vertexList = faceList = uvList = smoothingList = false;
            vertexCount = faceCount = 0;
            return true;
        }
        default:
            return true;
    }
}

bool Walk::materialChunk(uint16_t id, size_t begin, size_t end, int depth) {
    size_t size = end - begin;
    switch (id) {
        case MATERIAL_NAME:
            return nameEnd(begin, end) != 0;
        case AMBIENT:
        case DIFFUSE:
        case SPECULAR:
            return valueThenMaterial(begin, end, true, depth);
        case SHININESS:
        case TRANSPARENCY:
            return valueThenMaterial(begin, end, false, depth);
        case TWO_SIDED:
        case WIRE:
            return size == 0;  // a flag: the loader reads nothing
        case SHADING:
        case MAP_TILING:
            return size == 2;
        case MAP_U_SCALE:
        case MAP_V_SCALE:
        case MAP_U_OFFSET:
        case MAP_V_OFFSET:
            return size == 4;
        case TEXTURE_MAP:
        case SPECULAR_MAP:
        case OPACITY_MAP:
        case REFLECTION_MAP:
        case BUMP_MAP:
            return map(id, begin, end, depth);
        case MAP_FILE: {
            size_t after = nameEnd(begin, end);
            if (after == 0) return false;
            // The specular map's picture is kept but never loaded.
            if (mapSection != 0 && mapSection != SPECULAR_MAP)
                pictures.emplace_back(reinterpret_cast<const char*>(&bytes[begin]), after - begin - 1);
            return true;
        }
        default:
            return true;
    }
}

// A map chunk. The loader looks at its first word: when that is a
// percentage chunk's id it reads the map's strength there (never for a
// reflection map), and goes on with the rest in the material's loop.
bool Walk::map(uint16_t id, size_t begin, size_t end, int depth) {
    mapSection = id;
    if (bytes.size() - begin < 2) return false;
    uint32_t first = u16(begin);
    if (id != REFLECTION_MAP && (first == PERCENT_INT || first == PERCENT_FLOAT))
        return valueThenMaterial(begin, end, false, depth);
    return chunks(Reader::Material, begin, end, depth + 1);
}

// A material's colour or percentage (shininess, transparency, a map's
// strength): the loader reads one chunk there as the value, the kinds it
// knows field by field and any other by its length, and the rest in the
// material's loop.
bool Walk::valueThenMaterial(size_t begin, size_t end, bool colour, int depth) {
    if (end - begin < 6) return false;
    uint32_t length = u32(begin + 2);
    if (length < 6 || length > end - begin) return false;
    size_t size = length - 6;
    bool whole = true;
    switch (u16(begin)) {
        case COLOUR_24:
        case LINEAR_COLOUR_24:
            whole = !colour || size == 3;
            break;
        case COLOUR_FLOAT:
        case LINEAR_COLOUR_FLOAT:
            whole = !colour || size == 12;
            break;
        case PERCENT_INT:
            whole = colour || size == 2;
            break;
        case PERCENT_FLOAT:
            whole = colour || size == 4;
            break;
    }
    return whole && chunks(Reader::Material, begin + length, end, depth + 1);
}

bool Walk::objectChunk(uint16_t id, size_t begin, size_t end, int depth) {
    size_t size = end - begin;
    switch (id) {
        case TRIMESH:
            return chunks(Reader::Object, begin, end, depth + 1);
        case VERTICES:
            if (size < 2 || vertexList) return false;
            vertexList = true;
            vertexCount = u16(begin);
            return size == 2 + 12ull * vertexCount;
        case POINT_FLAGS:
            return size >= 2 && size == 2 + 2ull * u16(begin);
        case FACES: {
            // The face list, then chunks the loader reads in an object's loop.
            if (size < 2 || faceList) return false;
            faceList = true;
            faceCount = u16(begin);
            size_t data = begin + 2 + 8ull * faceCount;
            if (data > end) return false;
            for (size_t f = begin + 2; f < data; f += 8)
                for (int corner = 0; corner < 3; ++corner)
                    if (u16(f + size_t{2} * corner) >= vertexCount) return false;
            return chunks(Reader::Object, data, end, depth + 1);
        }
        case FACE_MATERIAL: {
            size_t after = nameEnd(begin, end);
            if (after == 0 || end - after < 2) return false;
            uint32_t count = u16(after);
            if (end - after - 2 != 2ull * count) return false;
            for (uint32_t i = 0; i < count; ++i)
                if (u16(after + 2 + size_t{2} * i) >= faceCount) return false;
            return true;
        }
        case UVS:
            // One coordinate pair for each vertex, as the loader reads them.
            if (uvList) return false;
            uvList = true;
            return size >= 2 && u16(begin) == vertexCount && size == 2 + 8ull * vertexCount;
        case SMOOTHING:
            if (smoothingList) return false;
            smoothingList = true;
            return size == 4ull * faceCount;
        case LOCAL_MATRIX:
            return size == 48;
        case MESH_COLOUR:
            return size == 1;
        default:
            return true;
    }
}

// The keyframer. Its header must come first, and the loader counts two
// bytes fewer of it than it reads (the version word), so once it has read
// the whole keyframer it still expects a chunk and reads one more header
// after the keyframer's end. Only at the end of the file does that read
// find nothing and leave the loader at the file's end: the header it holds
// is still the last one read, and the loader repeats that chunk's step
// with nothing left to read, which ends its loops. So the keyframer must
// end the file, and its last chunk must be one whose step is harmless with
// nothing read; a node header's is not (it compares a name it never read).
bool Walk::keyframer(size_t begin, size_t end, int depth) {
    if (end != bytes.size() || end - begin < 6 || u16(begin) != KEYFRAMER_HEADER) return false;
    uint32_t length = u32(begin + 2);
    if (length < 8 || length > end - begin) return false;
    size_t headerEnd = begin + length;
    size_t after = nameEnd(begin + 8, headerEnd);
    if (after == 0 || headerEnd - after != 4) return false;
    lastKeyframerChunk = KEYFRAMER_HEADER;
    return chunks(Reader::Keyframer, headerEnd, end, depth) && lastKeyframerChunk != NODE_HEADER;
}

bool Walk::keyframerChunk(uint16_t id, size_t begin, size_t end, int depth) {
    size_t size = end - begin;
    lastKeyframerChunk = id;
    switch (id) {
        case OBJECT_NODE:
            return chunks(Reader::Keyframer, begin, end, depth + 1);
        case SEGMENT:
            return size == 8;
        case CURRENT_TIME:
        case MORPH_SMOOTH:
            return size == 4;
        case NODE_ID:
            return size == 2;
        case PIVOT:
            return size == 12;
        case BOUNDING_BOX:
            return size == 24;
        case NODE_HEADER:
            // A name, then three words the loader reads after it.
            return size > 6 && nameEnd(begin, end - 6) != 0;
        case POSITION_TRACK:
        case SCALE_TRACK:
            return size >= 32;  // flags, counts and the first key; the rest is passed over
        case ROTATION_TRACK:
            return size >= 36;  // the same with the first key's angle
        default:
            return true;
    }
}

// A picture a material names, looked for where the loader looks: the name
// as it stands, then the file of that name (what follows its last slash or
// backslash) in the folder of the file the engine opened for the mesh (the
// mesh's path made absolute, links followed). The loader goes to the second
// place only when the first gives no picture; both are asked about here.
// Not there, it leaves the surface untextured; there, it must be loadable.
bool picturesLoad(const char* meshName, const std::string& name, std::string& failing) {
    if (name.empty()) return true;  // the loader loads nothing for it
    irr::io::IFileSystem* files = device->getFileSystem();
    const irr::io::path places[2] = {
        name.c_str(), files->getFileDir(files->getAbsolutePath(meshName)) + "/" + files->getFileBasename(name.c_str())};
    for (const irr::io::path& place : places)
        if (files->existFile(place) && !loader_isLoadablePicture(place.c_str())) {
            failing = place.c_str();
            return false;
        }
    return true;
}

}  // namespace

bool loader_isLoadablePicture(const char* fileName) {
    irr::io::path opened = device->getFileSystem()->getAbsolutePath(fileName);
    // A picture the driver holds already passed when it was loaded, and the
    // driver hands out what it holds without reading the file again.
    if (driver && driver->findTexture(opened)) return true;
    // The driver chooses its image loader by the extension of the file it
    // opens, the name made absolute with links followed.
    if (irr::core::hasFileExtension(opened, "bmp")) return loader_isLoadableBmp(fileName);
    if (irr::core::hasFileExtension(opened, "jpg", "jpeg")) return loader_isLoadableJpg(fileName);
    // Any other kind goes to a loader nothing here follows, or, without an
    // extension one claims, to every loader that recognises its contents.
    return false;
}

// Whether the mesh loads; when it does not, `failing` names the file at
// fault, the mesh or a picture it names.
static bool meshLoads(const char* fileName, std::string& failing) {
    failing = fileName;
    // A mesh in the engine's cache was checked when it was first loaded.
    if (sceneManager->getMeshCache()->getMeshByName(fileName)) return true;
    // The engine picks its mesh loader by the name's extension alone.
    if (!irr::core::hasFileExtension(fileName, "3ds")) return false;
    std::vector<unsigned char> bytes;
    Walk walk(bytes);
    if (!loader_readWholeFile(fileName, largestMeshFile, bytes) || !walk.file()) return false;
    for (const std::string& picture : walk.pictures)
        if (!picturesLoad(fileName, picture, failing)) return false;
    return true;
}

bool loader_isLoadableMesh(const char* fileName, std::string* fileAtFault) {
    std::string failing;
    bool loads = meshLoads(fileName, failing);
    if (!loads && fileAtFault) *fileAtFault = failing;
    return loads;
}

void loader_requireLoadableMesh(const char* fileName) {
    std::string failing;
    if (!meshLoads(fileName, failing)) system_criticalErrorFormat("Can't load this file : %s", failing.c_str());
}
