// Fuzz target: config.xml as the settings reader takes it in at start-up.
// A file it refuses ends in the critical error the game prints; anything
// else must read without a fault and leave a store the game can write back.
#include "fuzz_support.h"

#include "settings/settings.h"

#include <cstdlib>

// The store has no release of its own (it lives for the whole run); each
// input starts from an empty one.
static void releaseSettings() {
    for (int i = 0; i < settingsCount; ++i) {
        std::free(settings[i].name);
        if (settings[i].type == SETTING_STRING) std::free(settings[i].value.stringValue);
    }
    std::free(settings);
    settings = nullptr;
    settingsCount = settingsCapacity = 0;
}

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
    releaseSettings();
    return 0;
}
