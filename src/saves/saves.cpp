// Saved progress: saves.dat holds, for each level reached, the lives with
// which it may be started, as little-endian 32-bit integers.
#include "saves/saves.h"

#include "loaders/loaders.h"
#include "platform/platform.h"
#include "shell/engine.h"
#include "shell/folders.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

static const char* const savesFile = "saves.dat";

// A million levels; anything bigger is not a progress file.
static const size_t largestSavesFile = size_t{4} * 1024 * 1024;

// While saves.dat is there but cannot be read, the run keeps its progress
// here instead: the menu offers the levels reached since start-up, and the
// file, which may hold a player's whole progress, is never written over.
// Once the file reads again it is the record, and this list is dropped.
static std::vector<int> progressOfThisRun;

enum SavesFileState { SAVES_ABSENT, SAVES_READ, SAVES_UNREADABLE };

// The whole file's bytes when it reads; why not, for a file that is there
// and does not (empty for a plain read failure, such as a file the player
// has no right to read).
static SavesFileState readSavesFile(std::vector<unsigned char>& bytes, std::string& why) {
    bytes.clear();
    std::string path = system_playerFile(savesFile);
    if (!device->getFileSystem()->existFile(path.c_str())) return SAVES_ABSENT;
    // Checked before the file is opened: a folder reads as an empty file on
    // some file systems, and opening a named pipe would wait for a writer.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        why = "not a file";
        return SAVES_UNREADABLE;
    }
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > largestSavesFile) {
        why = "bigger than 4 MiB";
        return SAVES_UNREADABLE;
    }
    if (!loader_readWholeFile(path.c_str(), largestSavesFile, bytes)) return SAVES_UNREADABLE;
    return SAVES_READ;
}

static int decodeEntry(const unsigned char* bytes) {
    return static_cast<int>(static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8 |
                            static_cast<unsigned>(bytes[2]) << 16 | static_cast<unsigned>(bytes[3]) << 24);
}

static void encodeEntry(int value, unsigned char* bytes) {
    unsigned bits = static_cast<unsigned>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

static std::vector<int> decodeEntries(const std::vector<unsigned char>& bytes) {
    std::vector<int> entries(bytes.size() / 4);  // a trailing partial entry is dropped
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = decodeEntry(&bytes[4 * i]);
    return entries;
}

int* saves_load() {
    std::vector<unsigned char> bytes;
    std::string why;
    std::vector<int> entries;
    if (readSavesFile(bytes, why) == SAVES_UNREADABLE) {
        entries = progressOfThisRun;
    } else {
        progressOfThisRun.clear();
        entries = decodeEntries(bytes);
    }
    int* list = new int[entries.size() + 1];
    for (size_t i = 0; i < entries.size(); ++i) list[i] = entries[i];
    list[entries.size()] = -1;
    return list;
}

void saves_record(int level, int lives) {
    if (level < 1) return;
    size_t index = static_cast<size_t>(level - 1);
    std::vector<unsigned char> bytes;
    std::string why;
    bool readable = readSavesFile(bytes, why) != SAVES_UNREADABLE;
    std::vector<int> entries = readable ? decodeEntries(bytes) : progressOfThisRun;
    size_t count = entries.size();

    if (index >= count) {
        // A level not reached before: the levels skipped on the way get 1 life.
        entries.resize(index + 1, 1);
        entries[index] = lives;
    } else if (lives > entries[index]) {
        // Stored lives never decrease.
        entries[index] = lives;
    }

    if (!readable) {
        progressOfThisRun = entries;
        std::string reason = why.empty() ? "" : " (" + why + ")";
        std::fprintf(stderr, "Warning : cannot read %s%s, it is left as it is and progress is not saved\n", savesFile,
                     reason.c_str());
        return;
    }
    progressOfThisRun.clear();

    std::vector<unsigned char> out(entries.size() * 4);
    for (size_t i = 0; i < entries.size(); ++i) encodeEntry(entries[i], &out[4 * i]);
    // A restart, or a level started again, records what the file holds
    // already: it is left alone rather than written and flushed again.
    if (out == bytes) return;
    std::string path = system_playerFile(savesFile);
    if (!platform_writeFile(path.c_str(), out.data(), out.size()))
        std::fprintf(stderr, "Warning : cannot write %s, progress is not saved\n", savesFile);
}
