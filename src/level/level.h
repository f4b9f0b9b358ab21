// The level description: the data.xml reader with the record it fills, and
// the artifact record with the level's list of artifacts and projectiles.
#pragma once

#include <irrlicht.h>

#include <string>

// One level's own data, filled by data_readLevel; the caller owns the texts.
struct LevelDescription {
    char* meshFile;         // world mesh file, null when absent
    char* textBook;         // English book text, null when absent
    char* textBookFrench;   // French book text, null when absent
    char* skybox;           // skybox set name, null when absent
    double playerInitialY;  // start height
    int waterSize;          // 0: no water
    int isNight;            // kept, unused
};

// One artifact of the level or one projectile in flight.
struct Artifact {
    int consequenceType;               // what a touch does (projectiles: 2)
    irr::scene::IAnimatedMesh* mesh;   // the mesh of the artifact's file
    irr::scene::IMeshSceneNode* node;  // the artifact in the scene, null once it has vanished
    double width;                      // larger X/Z extent of the mesh box
    bool destroyIfCollision;           // vanishes when touched
    bool isDying;                      // shrinking away (or gone): neither shoots nor reacts
    bool isTouching;                   // the player was in range at the last step
    int dieTime;                       // end of the shrinking, or of a projectile's full-size flight (ms)
    int projectilesType;               // 0 none, 1 aimed shots, 2 four shots along the axes
    int nextShotTime;                  // fires at the first step after this time (ms)
    bool isProjectile;                 // made by a shot rather than read from data.xml
};

// The list lives for one level: filled by data_readLevel, grown by shots
// during play, released whole by the level teardown.
extern Artifact** artifactList;  // the level's artifacts then projectiles, in creation order; null between levels
extern int artifactCount;        // entries in artifactList

// Reads the element of currentLevel from data.xml, builds its artifacts and
// lights, and returns the record it was given.
LevelDescription& data_readLevel(LevelDescription& description);
void data_releaseLevel(LevelDescription& description);  // delete[]s the four texts, nulls them
// Whether data.xml holds an element for that level (one with an end tag).
bool data_levelExists(int level);
// Why data_readLevel found no meshFile for the level, for the message that
// ends the game: data.xml describes no such level (a level past the last, a
// misspelt element), has only an empty element for it, or has the element
// without the attribute.
std::string data_whyNoMeshFile(int level);

// Attribute number index of the reader's current element, when its name is
// exactly name: its value converted into out (out unchanged otherwise). A
// text replaces (and delete[]s) the one already in out; fileValue, when
// given, is the value as the file spells it, which the engine's reader may
// have cut short.
void data_readIntAttribute(irr::io::IXMLReader* reader, int index, int& out, const char* name);
void data_readDoubleAttribute(irr::io::IXMLReader* reader, int index, double& out, const char* name);
void data_readStringAttribute(irr::io::IXMLReader* reader, int index, char*& out, const char* name,
                              const std::wstring* fileValue = nullptr);
char* data_narrowText(const wchar_t* text);  // new[]'d 8-bit copy (low 8 bits)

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
