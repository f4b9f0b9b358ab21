// Shared pieces of the fuzz targets: a private working folder on which each
// input is written as the file the reader under test opens, an engine
// device in the shell's globals, and critical errors that come back to the
// target as an exception instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fuzz {

// What system_criticalError and system_criticalErrorFormat throw in the
// fuzz targets: the reader refused the input the way the game would.
struct CriticalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes a new folder under /dev/shm (or the temporary folder) the working
// folder, once per process; when dataDir is given, the generated data's
// files appear in it as links, except the files the targets write.
void enterWorkingFolder(const char* dataDir = nullptr);

// An engine device in the shell's globals, made once per process: the null
// driver, or the software renderer whose textures keep their pixels.
void createNullDevice();
void createSoftwareDevice();

// Writes the input as a file of the working folder, replacing it whole.
void writeInput(const char* fileName, const uint8_t* data, size_t size);

}  // namespace fuzz
