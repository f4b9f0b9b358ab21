// Saved progress: saves.dat holds, for each level reached, the lives with
// which it may be started, as little-endian 32-bit integers.
#include "saves/saves.h"

#include "shell/platform.h"
#include "shell/system.h"

#include <cstdio>
#include <string>
#include <vector>

static const char* const savesFile = "saves.dat";

// A million levels; anything bigger is not a progress file.
static const size_t largestSavesFile = 4 * 1024 * 1024;

// The whole file's bytes; empty when it does not exist or cannot be read
// (a folder of that name among them), as for a fresh installation.
static std::vector<unsigned char> readSavesFile() {
    std::vector<unsigned char> bytes;
    std::string path = system_playerFile(savesFile);
    if (device->getFileSystem()->existFile(path.c_str())) system_readWholeFile(path.c_str(), largestSavesFile, bytes);
    return bytes;
}

static int decodeEntry(const unsigned char* bytes) {
    return static_cast<int>(static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8 |
                            static_cast<unsigned>(bytes[2]) << 16 | static_cast<unsigned>(bytes[3]) << 24);
}

static void encodeEntry(int value, unsigned char* bytes) {
    unsigned bits = static_cast<unsigned>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

int* saves_load() {
    std::vector<unsigned char> bytes = readSavesFile();
    size_t count = bytes.size() / 4;  // a trailing partial entry is dropped
    int* list = new int[count + 1];
    for (size_t i = 0; i < count; ++i) list[i] = decodeEntry(&bytes[4 * i]);
    list[count] = -1;
    return list;
}

void saves_record(int level, int lives) {
    if (level < 1) return;
    size_t index = static_cast<size_t>(level - 1);
    std::vector<unsigned char> bytes = readSavesFile();
    size_t count = bytes.size() / 4;
    std::vector<int> entries(count);
    for (size_t i = 0; i < count; ++i) entries[i] = decodeEntry(&bytes[4 * i]);

    if (index >= count) {
        // A level not reached before: the levels skipped on the way get 1 life.
        entries.resize(index + 1, 1);
        entries[index] = lives;
    } else if (lives > entries[index]) {
        // Stored lives never decrease.
        entries[index] = lives;
    }

    std::vector<unsigned char> out(entries.size() * 4);
    for (size_t i = 0; i < entries.size(); ++i) encodeEntry(entries[i], &out[4 * i]);
    // A restart, or a level started again, records what the file holds
    // already: it is left alone rather than written and flushed again.
    if (out == bytes) return;
    std::string path = system_playerFile(savesFile);
    if (!platform_writeFile(path.c_str(), out.data(), out.size()))
        std::fprintf(stderr, "Warning : cannot write %s, progress is not saved\n", savesFile);
}
