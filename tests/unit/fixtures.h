// Shared unit-test fixtures: a fresh temporary working folder, an engine
// device on the null driver with a stopped timer, and file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Makes a new empty folder, makes it the working folder, and on destruction
// goes back and removes it.
class TemporaryWorkingFolder {
public:
    TemporaryWorkingFolder();
    ~TemporaryWorkingFolder();
    const std::string& path() const { return folder; }

private:
    std::string folder;
    std::string previous;
};

// An EDT_NULL device stored in the shell's globals (device, driver,
// sceneManager, guiEnvironment, timer), with its timer stopped where it
// stood; tests move it with timer->setTime.
// Released on destruction.
class NullDevice {
public:
    explicit NullDevice(int width = 800, int height = 600);
    ~NullDevice();
};

// Drops the engine device held in the shell's globals and clears them.
void releaseEngineDevice();

// Links every generated content file into the working folder except those
// named, which the test writes itself (saves.dat and config.xml never come).
void linkGeneratedContent(const std::vector<std::string>& ownFiles = {});

// A fresh settings store holding what loading and playing a level read, as
// shipped (day, English, the bear, no shadows, camera collision, unit
// turning speeds) with a quiet console; no keys or buttons held, 50 fps.
void useLevelPlaySettings();

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// The engine's software renderer on the console device: it needs no
// display, keeps every texture's size (the null driver's textures have
// none) and takes screenshots. Its handles go into the shell's globals.
class SoftwareDevice {
public:
    SoftwareDevice(int width, int height);
    ~SoftwareDevice();

private:
    void* sink = nullptr;  // FILE* where the console device would print frames
};

// Gives up root's rights in a death test's child (to the user nobody), so
// that file permissions apply to it as to a player; a no-op for other users.
void becomeUnprivilegedUser();

// A BMP file with the header fields given: the 54-byte header, the palette
// (entries of 4 bytes) and the pixel bytes as they are. dataOffset and
// dataSize left at their defaults take the real values.
struct BmpFields {
    uint32_t width = 2;
    uint32_t height = 2;
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0;
    int64_t dataOffset = -1;
    int64_t dataSize = -1;
};
std::string bmpFile(const BmpFields& fields, int paletteEntries, const std::string& pixels);

// Pictures the engine's BMP loader crashes on, each with a name: huge
// sides, and run-length coding followed by random bytes.
std::vector<std::pair<std::string, std::string>> crashingBmps();
