// The reader of data.xml: one level's element, its attributes into the
// level description, its empty artifact and light elements into the scene.
#include "level/level.h"

#include "artifacts/artifacts.h"
#include "loaders/loaders.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "shell/errors.h"
#include "shell/gamestate.h"

#include <cstdio>
#include <string>

// Walks data.xml from start to end and turns the elements of one level into a filled description
// and objects in the scene. data_readLevel opens the file and drives the walk through nextNode,
// which keeps the engine's reader and the separately noted attribute values in step. Each matching
// element first gives its own attributes to the description, then its empty child elements become
// artifacts and lights as they are met. Attributes are handled by offering every index to a reader
// for each known name, so their order in the file does not matter and unknown names are ignored.
static const char* const dataFile = "data.xml";

// The engine's reader and the attribute values as the file spells them,
// walked together: the file's values are noted per element in the order the
// reader delivers the elements, so every element met counts, taken or not.
struct DataScan {
    irr::io::IXMLReader* reader;
    // Indexed by element, then by attribute. It must stay unchanged during the walk, because texts
    // points into it.
    XmlAttributeValues values;
    // Also the index in values of the next element to come.
    size_t elementsRead;                     // elements met so far
    const std::vector<std::wstring>* texts;  // the current element's values, null when not noted
};

// The walk has to advance through here: a direct read() that met an element would leave
// elementsRead behind, and later elements would get the values of earlier ones.
static bool nextNode(DataScan& scan) {
    if (!scan.reader->read()) return false;
    if (scan.reader->getNodeType() == irr::io::EXN_ELEMENT) {
        // The first element takes values[0] and raises the count to 1, the second takes values[1].
        // Past the end of values the pointer is null, and strings then come from the reader
        // itself. End tags and text nodes leave it as it was.
        scan.texts = scan.elementsRead < scan.values.size() ? &scan.values[scan.elementsRead] : nullptr;
        ++scan.elementsRead;
    }
    return true;
}

static const std::wstring* fileValue(const DataScan& scan, int index) {
    size_t i = static_cast<size_t>(index);
    return scan.texts && i < scan.texts->size() ? &(*scan.texts)[i] : nullptr;
}

// Names are compared character by character, case and all.
static bool sameName(const wchar_t* wide, const char* name) {
    if (!wide) return false;
    // A wide name that is shorter stops the loop at its terminator, which differs from the
    // character expected there, so nothing past its end is read.
    for (; *name; ++wide, ++name)
        if (*wide != static_cast<wchar_t>(static_cast<unsigned char>(*name))) return false;
    // The wide name must end here too; otherwise "posX1" would pass for "posX".
    return *wide == 0;
}

static bool isNode(irr::io::IXMLReader* reader, irr::io::EXML_NODE type, const char* name) {
    return reader->getNodeType() == type && sameName(reader->getNodeName(), name);
}

// An artifact or light written with a separate end tag does not pass, even with nothing between
// its tags.
static bool isEmptyElement(irr::io::IXMLReader* reader, const char* name) {
    return isNode(reader, irr::io::EXN_ELEMENT, name) && reader->isEmptyElement();
}

static int attributeCount(irr::io::IXMLReader* reader) { return static_cast<int>(reader->getAttributeCount()); }

// The pointer belongs to the optional's string and holds only until that text is changed or reset.
static const char* shownText(const std::optional<std::string>& text) { return text ? text->c_str() : "(null)"; }

// Null gives an empty string. U+00E9 becomes the byte E9, while U+20AC loses its high byte and
// becomes AC.
std::string data_narrowText(const wchar_t* text) {
    std::string narrow;
    for (; text && *text; ++text) narrow += static_cast<char>(*text & 0xFF);
    return narrow;
}

void data_readIntAttribute(irr::io::IXMLReader* reader, int index, int& out, const char* name) {
    if (sameName(reader->getAttributeName(index), name)) out = reader->getAttributeValueAsInt(index);
}

// The value passes through a float first, so it carries about seven significant digits although
// out is a double.
void data_readDoubleAttribute(irr::io::IXMLReader* reader, int index, double& out, const char* name) {
    if (sameName(reader->getAttributeName(index), name))
        out = static_cast<double>(reader->getAttributeValueAsFloat(index));
}

void data_readStringAttribute(irr::io::IXMLReader* reader, int index, std::optional<std::string>& out, const char* name,
                              const std::wstring* fileValue) {
    if (!sameName(reader->getAttributeName(index), name)) return;
    // A repeated attribute, or one of a second element of the level, wins.
    out = data_narrowText(fileValue ? fileValue->c_str() : reader->getAttributeValue(index));
}

// The numbers are left alone; data_readLevel sets those itself.
void data_releaseLevel(LevelDescription& description) {
    for (std::optional<std::string>* text :
         {&description.meshFile, &description.textBook, &description.textBookFrench, &description.skybox})
        text->reset();
}

static void readLevelAttributes(const DataScan& scan, LevelDescription& description) {
    irr::io::IXMLReader* reader = scan.reader;
    for (int i = 0; i < attributeCount(reader); ++i) {
        data_readStringAttribute(reader, i, description.meshFile, "meshFile", fileValue(scan, i));
        data_readStringAttribute(reader, i, description.textBook, "textBook", fileValue(scan, i));
        data_readStringAttribute(reader, i, description.textBookFrench, "textBookFrench", fileValue(scan, i));
        data_readStringAttribute(reader, i, description.skybox, "skybox", fileValue(scan, i));
        data_readDoubleAttribute(reader, i, description.playerInitialY, "playerInitialY");
        data_readIntAttribute(reader, i, description.waterSize, "waterSize");
        data_readIntAttribute(reader, i, description.isNight, "isNight");
    }
}

static irr::core::vector3df pointOf(const double coordinates[3]) {
    return irr::core::vector3df(static_cast<float>(coordinates[0]), static_cast<float>(coordinates[1]),
                                static_cast<float>(coordinates[2]));
}

static void buildArtifact(const DataScan& scan, const char* levelName) {
    static const char* const pointNames[9] = {"posX1", "posY1", "posZ1", "posX2", "posY2",
                                              "posZ2", "posX3", "posY3", "posZ3"};
    std::optional<std::string> meshFile;
    // Three points of x, y, z in the order of pointNames: posY2 is entry 4, the middle of the
    // second triple. A coordinate not given stays 0.
    double points[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double speed = 1.0;
    // These hold for attributes the element leaves out: such an artifact grants an extra life,
    // rotates, is opaque, stays when touched and does not shoot.
    int destroyIfCollision = 0, consequenceType = 1, isRotating = 1, isSemiTransp = 0, projectilesType = 0;
    irr::io::IXMLReader* reader = scan.reader;
    for (int i = 0; i < attributeCount(reader); ++i) {
        data_readStringAttribute(reader, i, meshFile, "artifactMeshFile", fileValue(scan, i));
        for (int k = 0; k < 9; ++k) data_readDoubleAttribute(reader, i, points[k], pointNames[k]);
        data_readDoubleAttribute(reader, i, speed, "speed");
        data_readIntAttribute(reader, i, destroyIfCollision, "destroyIfCollision");
        data_readIntAttribute(reader, i, consequenceType, "consequenceType");
        data_readIntAttribute(reader, i, isRotating, "isRotating");
        data_readIntAttribute(reader, i, isSemiTransp, "isSemiTransp");
        data_readIntAttribute(reader, i, projectilesType, "projectilesType");
    }
    // Without a file there is nothing to show, and no name to look for.
    if (!meshFile)
        system_criticalErrorFormat("data_readLevel : an artifact of %s in data.xml has no artifactMeshFile", levelName);

    // The parentheses zero every field before artifact_create sees the record. The list owns it
    // only from artifact_append on.
    Artifact* artifact = new Artifact();
    artifact_create(meshFile->c_str(), artifact, pointOf(&points[0]), false, irr::core::vector3df(0, 0, 0),
                    pointOf(&points[3]), pointOf(&points[6]), destroyIfCollision != 0, consequenceType, isRotating != 0,
                    isSemiTransp != 0, projectilesType, speed);
    artifact_append(artifact);
}

static void buildLight(const DataScan& scan, bool verbose) {
    double position[3] = {0.0, 0.0, 0.0};
    double intensity = 200.0;
    irr::io::IXMLReader* reader = scan.reader;
    for (int i = 0; i < attributeCount(reader); ++i) {
        data_readDoubleAttribute(reader, i, position[0], "posX");
        data_readDoubleAttribute(reader, i, position[1], "posY");
        data_readDoubleAttribute(reader, i, position[2], "posZ");
        data_readDoubleAttribute(reader, i, intensity, "intensity");
    }
    // With the setting off neither the light nor its glow is made.
    if (!settings_isOn(SETTING_LIGHT)) return;

    if (verbose)
        std::printf("  Adding light %lf at (%lf,%lf,%lf)...\n", intensity, position[0], position[1], position[2]);
    irr::core::vector3df at = pointOf(position);
    // The radius is a fifth of the intensity, the same as the glow's side: the default 200 gives
    // 40 for both.
    sceneManager->addLightSceneNode(nullptr, at, irr::video::SColorf(1.0f, 1.0f, 1.0f, 1.0f),
                                    static_cast<float>(intensity * 0.2), -1);
    float glowSize = static_cast<float>(intensity / 5);
    irr::scene::IBillboardSceneNode* glow = sceneManager->addBillboardSceneNode(
        nullptr, irr::core::dimension2df(glowSize, glowSize), at, -1, 0xFFFFFFFF, 0xFFFFFFFF);
    loader_requireFile("light.bmp");
    glow->setMaterialTexture(0, driver->getTexture("light.bmp"));
    glow->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    // Additive drawing makes the black parts of the picture invisible, so the square's edge does
    // not show.
    glow->setMaterialType(irr::video::EMT_TRANSPARENT_ADD_COLOR);
}

LevelDescription& data_readLevel(LevelDescription& description) {
    bool verbose = !settings_isQuiet();
    if (verbose) std::printf("  Opening xml file...\n");
    char levelName[32];
    // The longest int takes 11 characters, so with "level" and the terminator 17 of the 32 bytes
    // are used at most.
    std::snprintf(levelName, sizeof levelName, "level%d", currentLevel);
    DataScan scan{nullptr, {}, 0, nullptr};
    std::string fault;
    scan.reader = loader_createXMLReader(dataFile, &scan.values, &fault);
    // A file that is there says what is wrong with it, and where.
    if (!scan.reader) {
        std::string shown = fault.empty() ? dataFile : std::string(dataFile) + " (" + fault + ")";
        system_criticalErrorFormat("unable to open (readonly) file %s", shown.c_str());
    }

    // The record may still hold another level's data, and an attribute missing from the file
    // leaves its field untouched, so everything is reset before the walk.
    data_releaseLevel(description);
    description.playerInitialY = 0.0;
    description.waterSize = 0;
    description.isNight = 0;

    // A second element of the same level adds to the first: its attributes
    // win where given, its artifacts and lights come after the first's.
    while (nextNode(scan)) {
        // Skipped elements have already been counted by nextNode, so the noted values stay
        // aligned.
        if (!isNode(scan.reader, irr::io::EXN_ELEMENT, levelName) || scan.reader->isEmptyElement()) continue;
        readLevelAttributes(scan, description);
        if (verbose)
            std::printf("  Found informations in data.xml :\n   %s\n   %s\n", shownText(description.meshFile),
                        shownText(description.skybox));
        // Runs to the level's end tag or the end of the file. Only the element's own name is
        // tested, not its depth, so an artifact wrapped in another element is built as well.
        while (nextNode(scan) && !isNode(scan.reader, irr::io::EXN_ELEMENT_END, levelName)) {
            if (isEmptyElement(scan.reader, "artifact"))
                buildArtifact(scan, levelName);
            else if (isEmptyElement(scan.reader, "light"))
                buildLight(scan, verbose);
        }
    }
    // Gives up the reader made above; the description holds its own copies of the texts and
    // outlives it.
    scan.reader->drop();
    return description;
}
