// The fuzz targets' working folder, device and critical errors. This file
// stands in for the game's own ends of the process (src/shell/errors.cpp),
// which the linker then leaves out of the target.
#include "fuzz_support.h"

#include "shell/engine.h"
#include "shell/errors.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Replaces the game's process-ending calls with exceptions and prepares what a fuzz target runs
// on. A target enters the working folder first, because later file names are relative to it, then
// makes a device and writes each input. Folder and device are set up once and shared by all later
// inputs, while setup failures abort the process instead of throwing.
void system_criticalError(const char* message) { throw fuzz::CriticalError(message); }

// The text is cut to 511 characters plus the terminator, so a long argument shortens the message
// but cannot overrun the buffer.
void system_criticalErrorFormat(const char* format, const char* argument) {
    char message[512];
    std::snprintf(message, sizeof message, format, argument);
    throw fuzz::CriticalError(message);
}

void system_quit() { throw fuzz::CriticalError("system_quit"); }
void system_restart(const char*) { throw fuzz::CriticalError("system_restart"); }
void system_releaseDevice() { throw fuzz::CriticalError("system_releaseDevice"); }

namespace fuzz {

// Files the targets write themselves; never links into the data folder.
static bool isWrittenByTargets(const std::string& name) {
    return name == "config.xml" || name == "data.xml" || name == "saves.dat";
}

// The folder is changed before dataDir is opened and linked, so dataDir must be an absolute path.
void enterWorkingFolder(const char* dataDir) {
    static bool entered = false;
    if (entered) return;
    entered = true;
    // mkdtemp replaces the six X's in place, hence a writable string and not a literal.
    std::string pattern =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm/ambergrove-fuzz-XXXXXX" : "/tmp/ambergrove-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0]) || chdir(pattern.c_str()) != 0) {
        std::perror("fuzz: working folder");
        std::abort();
    }
    if (!dataDir) return;
    DIR* folder = opendir(dataDir);
    if (!folder) {
        std::perror(dataDir);
        std::abort();
    }
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || isWrittenByTargets(name)) continue;
        if (symlink((std::string(dataDir) + "/" + name).c_str(), name.c_str()) != 0) std::perror(name.c_str());
    }
    closedir(folder);
}

static void takeDevice(irr::IrrlichtDevice* made, int width, int height) {
    if (!made) {
        std::fprintf(stderr, "fuzz: no engine device\n");
        std::abort();
    }
    device = made;
    driver = device->getVideoDriver();
    sceneManager = device->getSceneManager();
    guiEnvironment = device->getGUIEnvironment();
    timer = device->getTimer();
    screenWidth = width;
    screenHeight = height;
    device->getLogger()->setLogLevel(irr::ELL_NONE);
}

void createNullDevice() {
    if (device) return;
    takeDevice(irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(64, 64)), 64, 64);
}

// Whichever device is made first stays: after createNullDevice this returns without switching to
// the software renderer.
void createSoftwareDevice() {
    if (device) return;
    irr::SIrrlichtCreationParameters parameters;
    parameters.DeviceType = irr::EIDT_CONSOLE;
    parameters.DriverType = irr::video::EDT_BURNINGSVIDEO;
    parameters.WindowSize = irr::core::dimension2d<irr::u32>(64, 64);
    // The console device draws its text output to this stream, which is discarded here.
    parameters.WindowId = std::fopen("/dev/null", "w");
    parameters.LoggingLevel = irr::ELL_NONE;
    takeDevice(irr::createDeviceEx(parameters), 64, 64);
}

void writeInput(const char* fileName, const uint8_t* data, size_t size) {
    // Removing the name first means a link there is replaced, not written through to its target.
    unlink(fileName);
    std::FILE* file = std::fopen(fileName, "wb");
    // An empty input passes, as 0 bytes written equals size 0. fclose is checked because buffered
    // bytes may only fail when flushed.
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(fileName);
        std::abort();
    }
}

}  // namespace fuzz
