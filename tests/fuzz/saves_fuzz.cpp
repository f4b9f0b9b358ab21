// Fuzz target: saves.dat as the menu reads it and as a level start rewrites
// it. The first four bytes choose the level recorded and its lives; the
// rest is the file.
#include "fuzz_support.h"

#include "saves/saves.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterWorkingFolder();
    fuzz::createNullDevice();
    if (size < 4) return 0;
    int level = data[0] | data[1] << 8;
    int lives = static_cast<int8_t>(data[2]) * 256 + data[3];
    fuzz::writeInput("saves.dat", data + 4, size - 4);

    int* before = saves_load();
    size_t count = 0;
    while (before[count] != -1) ++count;
    saves_record(level, lives);
    int* after = saves_load();
    // A level already reached keeps at least its lives; a new one is added.
    if (level >= 1 && static_cast<size_t>(level) <= count && after[level - 1] < before[level - 1]) __builtin_trap();
    // A new level holds its lives (the list may end earlier, at a -1 the
    // file already held, but its entries are all there).
    size_t stored = (size - 4) / 4;
    if (level >= 1 && static_cast<size_t>(level) > stored && after[level - 1] != lives) __builtin_trap();
    delete[] before;
    delete[] after;
    return 0;
}
