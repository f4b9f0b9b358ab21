// The level description: the data.xml reader with the record it fills, and
// the artifact record with the level's list of artifacts and projectiles.
#pragma once

#include <irrlicht.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One level's own data, filled by data_readLevel.
struct LevelDescription {
    std::optional<std::string> meshFile;        // world mesh file, none when absent
    std::optional<std::string> textBook;        // English book text, none when absent
    std::optional<std::string> textBookFrench;  // French book text, none when absent
    std::optional<std::string> skybox;          // skybox set name, none when absent
    double playerInitialY;                      // start height
    int waterSize;                              // 0: no water
    int isNight;                                // kept, unused
};

// What touching an artifact does: consequenceType in data.xml. The file
// may hold any number; one outside these ends the game when touched.
enum ConsequenceType {
    CONSEQUENCE_EXTRA_LIFE = 1,      // a life more
    CONSEQUENCE_LOSE_LIFE = 2,       // a life less; every projectile carries it
    CONSEQUENCE_LOSE_TWO_LIVES = 3,  // two lives less
    CONSEQUENCE_MAGIC_KEY = 4,       // one of the keys that open the exits
    CONSEQUENCE_EXIT_DOOR = 5,       // ends the level with every key, else says keys are missing
    CONSEQUENCE_BOOK = 6,            // shows the level's text in a balloon
    CONSEQUENCE_GUARDED_EXIT = 7,    // ends the level with every key, else two lives less
};

// What an artifact shoots: projectilesType in data.xml.
enum ProjectilesType {
    PROJECTILES_NONE = 0,       // it does not shoot
    PROJECTILES_AIMED = 1,      // one shot at the player's feet
    PROJECTILES_FOUR_WAYS = 2,  // four shots along the horizontal axes
};

// One artifact of the level or one projectile in flight.
struct Artifact {
    int consequenceType;               // what a touch does (a ConsequenceType, as the file gives it)
    irr::scene::IAnimatedMesh* mesh;   // the mesh of the artifact's file
    irr::scene::IMeshSceneNode* node;  // the artifact in the scene, null once it has vanished
    double width;                      // larger X/Z extent of the mesh box
    bool destroyIfCollision;           // vanishes when touched
    bool isDying;                      // shrinking away (or gone): neither shoots nor reacts
    bool isTouching;                   // a touch was reported and the player has not yet stepped clear of the range
    int dieTime;                       // end of the shrinking, or of a projectile's full-size flight (ms)
    int projectilesType;               // a ProjectilesType, as the file gives it
    int nextShotTime;                  // fires at the first step after this time (ms)
    bool isProjectile;                 // made by a shot rather than read from data.xml
};

// The list lives for one level: filled by data_readLevel, grown by shots
// during play, released whole by the level teardown.
extern std::vector<std::unique_ptr<Artifact>>
    artifactList;          // the level's artifacts then projectiles, in creation order
extern int artifactCount;  // entries in artifactList, its size

// Reads the element of currentLevel from data.xml, builds its artifacts and
// lights, and returns the record it was given.
LevelDescription& data_readLevel(LevelDescription& description);
void data_releaseLevel(LevelDescription& description);  // empties the four texts
// Whether data.xml holds an element for that level (one with an end tag).
bool data_levelExists(int level);
// Why data_readLevel found no meshFile for the level, for the message that
// ends the game: data.xml describes no such level (a level past the last, a
// misspelt element), has only an empty element for it, or has the element
// without the attribute.
std::string data_whyNoMeshFile(int level);

// Attribute number index of the reader's current element, when its name is
// exactly name: its value converted into out (out unchanged otherwise). A
// text replaces the one already in out; fileValue, when given, is the value
// as the file spells it, which the engine's reader may have cut short.
void data_readIntAttribute(irr::io::IXMLReader* reader, int index, int& out, const char* name);
void data_readDoubleAttribute(irr::io::IXMLReader* reader, int index, double& out, const char* name);
void data_readStringAttribute(irr::io::IXMLReader* reader, int index, std::optional<std::string>& out, const char* name,
                              const std::wstring* fileValue = nullptr);
std::string data_narrowText(const wchar_t* text);  // an 8-bit copy: the low 8 bits of each character

// The list: records are owned by it from their append on.
void artifact_append(Artifact* artifact);
void artifact_clearList();
// The first index >= from whose record still has a node, or artifactCount.
// Records whose vanishing has ended are passed over without being looked at
// again, so a long level's walk costs what its live records cost.
int artifact_nextActive(int from);
// Deletes the records of projectiles whose vanishing has ended, keeping the
// order of the others; does so only once the list has doubled since the last
// time, so calling it every step costs little. Indices change: call it
// between walks over the list.
void artifact_dropVanishedProjectiles();
