// Our own checks in front of the engine's loaders. The engine's readers of
// pictures, meshes and XML trust what they read and hang or crash on a
// damaged file, so every file of the game's content is read through here:
// a file is looked for, checked, then handed to the engine, or the game
// stops with a message naming it. Below every other module; uses only the
// engine handles and the fatal errors.
#pragma once

#include <irrlicht.h>

#include <string>
#include <vector>

// The whole of a file as the engine's file system reads it. False when it
// cannot be opened or read to its end, or reports more than maxSize bytes
// (a folder opened as a file reports a huge size).
bool loader_readWholeFile(const char* fileName, size_t maxSize, std::vector<unsigned char>& bytes);

// Whether the engine's BMP loader can read the file safely: a BMP header
// in a form that loader takes, a picture of a sane size, and pixel data,
// palette and run-length codes that stay inside the file.
bool loader_isLoadableBmp(const char* fileName);
// Whether the engine's JPEG loader can read the file safely: markers that
// lead, inside the file, from the start of the picture through a frame of a
// size the loader can hold and its scans to the end marker (the loader
// runs off the end of a file cut short).
bool loader_isLoadableJpg(const char* fileName);
// The check above that fits the extension of the file the engine would
// open (.bmp, .jpg, .jpeg, in any case, judged on the name made absolute
// with links followed); false for every other kind, which the engine would
// hand to loaders nothing here checks.
bool loader_isLoadablePicture(const char* fileName);
// Ends the program with "Can't load this file : %s" when the engine's .3ds
// loader would crash or never finish on the mesh (chunks, lists or indices
// outside their bounds, chunks holding more or less than the loader reads),
// naming the mesh, or on a picture one of its materials names, where the
// loader would find it, naming that picture.
void loader_requireLoadableMesh(const char* fileName);
// The same check, answered; when refused and asked, the file at fault.
bool loader_isLoadableMesh(const char* fileName, std::string* fileAtFault = nullptr);

// A file the game cannot do without: missing ends the game with
// "Can't find this file : %s" and its name.
void loader_requireFile(const char* fileName);
// Looked for, checked, loaded: the mesh of a .3ds file, or the game stops:
// "Can't find this file : %s" when it is missing, the mesh check's "Can't
// load this file : %s" when it (or a picture it names) is damaged, and
// undecodedFormat with its name when the engine makes no mesh of it.
irr::scene::IAnimatedMesh* loader_requireMesh(const char* fileName, const char* undecodedFormat);
// The same for a picture, as a texture of the driver's: refusedFormat when
// the picture's check refuses it, undecodedFormat (refusedFormat when null)
// when the engine makes no texture of it.
irr::video::ITexture* loader_requireTexture(const char* fileName, const char* refusedFormat,
                                            const char* undecodedFormat = nullptr);

// Opens one of the game's XML files with the engine's reader; null when it
// cannot be opened or is cut off or damaged where that reader would run off
// its text. When asked, also gives every element's attribute values in the
// order the reader delivers the elements, decoded from the file: the
// engine's reader loses the last character of a value when exactly one
// character follows its last entity reference ("a&amp;b" reads as "a&").
// And when asked, for a file that is there but gives no reader, what is
// wrong with it ("cannot be read", "damaged at line 3, offset 57: a comment
// runs off the end of the file"); empty when the file is missing.
typedef std::vector<std::vector<std::wstring>> XmlAttributeValues;
irr::io::IXMLReader* loader_createXMLReader(const char* fileName, XmlAttributeValues* attributeValues = nullptr,
                                            std::string* fault = nullptr);
