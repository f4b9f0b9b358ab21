// Which levels data.xml describes: the game asks before it moves on from a
// completed level, so that it never tries to build a level that is not there,
// and asks why when a level it was sent to has no world mesh.
#include "level/level.h"

#include "loaders/loaders.h"

#include <cstdio>
#include <vector>

static const char* const dataFile = "data.xml";
// As the XML check takes it: a bigger file does not read at all.
static const size_t largestDataFile = size_t{64} * 1024 * 1024;

// How data.xml holds a level's element: with an end tag (the only form the
// level reader takes), only as an empty element, or not at all.
enum LevelElement { LEVEL_ELEMENT_NONE, LEVEL_ELEMENT_EMPTY, LEVEL_ELEMENT_WHOLE };

static LevelElement levelElement(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%d", level);
    irr::core::stringw wideName = name;
    irr::io::IXMLReader* reader = loader_createXMLReader(dataFile);
    if (!reader) return LEVEL_ELEMENT_NONE;
    LevelElement found = LEVEL_ELEMENT_NONE;
    while (found != LEVEL_ELEMENT_WHOLE && reader->read()) {
        if (reader->getNodeType() != irr::io::EXN_ELEMENT || wideName != reader->getNodeName()) continue;
        found = reader->isEmptyElement() ? LEVEL_ELEMENT_EMPTY : LEVEL_ELEMENT_WHOLE;
    }
    reader->drop();
    return found;
}

bool data_levelExists(int level) { return levelElement(level) == LEVEL_ELEMENT_WHOLE; }

// Zero bytes in a file without a byte-order mark: text saved as UTF-16
// without its mark, which the engine's reader takes a byte at a time, so
// that no name in it matches.
static bool looksLikeUnmarkedWideText() {
    std::vector<unsigned char> bytes;
    if (!loader_readWholeFile(dataFile, largestDataFile, bytes) || bytes.size() < 2) return false;
    bool marked = (bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF);
    if (marked) return false;
    for (unsigned char byte : bytes)
        if (byte == 0) return true;
    return false;
}

std::string data_whyNoMeshFile(int level) {
    std::string name = "level" + std::to_string(level);
    switch (levelElement(level)) {
        case LEVEL_ELEMENT_WHOLE:
            return name + " in data.xml has no meshFile";
        case LEVEL_ELEMENT_EMPTY:
            return name + " in data.xml is an empty element; a level is read from <" + name + " ...></" + name + ">";
        case LEVEL_ELEMENT_NONE:
            break;
    }
    std::string why = "data.xml describes no " + name;
    if (looksLikeUnmarkedWideText()) why += "; it holds zero bytes, as UTF-16 text without its byte-order mark does";
    return why;
}
