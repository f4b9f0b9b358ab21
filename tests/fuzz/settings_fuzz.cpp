// Fuzz target: config.xml as the settings reader takes it in at start-up.
// A file it refuses ends in the critical error the game prints; anything
// else must read without a fault and leave a store the game can write back.
#include "fuzz_support.h"

#include "settings/settings.h"

#include <cstdlib>

// Each input starts from an empty store.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enterWorkingFolder();
    fuzz::createNullDevice();
    fuzz::writeInput("config.xml", data, size);
    settings_create(4);
    try {
        settings_readFile();
        // What was read goes back out whole, as the options screen does.
        settings_writeFile();
        settings_readFile();
    } catch (const fuzz::CriticalError&) {
    }
    settings_release();
    return 0;
}
