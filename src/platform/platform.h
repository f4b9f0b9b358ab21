// The few calls that differ between Linux and Windows.
#pragma once

#include <cstddef>
#include <string>

// Keeps a fatal message readable before the process ends (the console's
// pause on Windows; nothing elsewhere, where the terminal keeps it).
void platform_pause();

// Makes every line on standard output appear as soon as it ends, also when
// the output goes to a file or a pipe.
void platform_lineBufferStandardOutput();

// Replaces the process by the program file (searched on the PATH like the
// shell does) with the given argument vector; returns only on failure.
void platform_exec(const char* file, char* const* arguments);

// Writes a whole file with the same rights as writing it in place: a file
// the user may not write is left alone, and a symbolic link keeps pointing
// at its file, which gets the bytes. Where the folder allows a new file, the
// bytes go to one beside the old file that then replaces it in one step, so
// a crash never leaves a half-written file; otherwise the file is rewritten
// where it stands. Returns false, leaving the old file alone, when it cannot
// be written.
bool platform_writeFile(const char* path, const void* bytes, size_t size);

// The running program's own file, absolute; empty when the system does not say.
std::string platform_executablePath();

// Where an installed copy of the program keeps its data, from the
// program's file: <prefix>/share/games/ambergrove for
// <prefix>/games/ambergrove (the install layout, set in CMakeLists.txt);
// on Windows the folder "data" beside ambergrove.exe, as the release
// archive lays it out. The folder need not exist.
std::string platform_installedDataFolder(const std::string& program);

// The file that a program named without a folder was started from when
// the command was given in `folder`: on Windows, which looks in the current
// folder before the PATH, the name (or the name with ".exe") there when it
// exists; elsewhere, and when there is none, "" (the PATH is what counts).
std::string platform_programInFolder(const std::string& folder, const std::string& name);

// Closes the windows that the engine's device leaves behind once it is
// released. The Windows device never destroys its own window: it would stay
// on the screen, with the process's hold on the display, until the process
// is gone, and a restarted run would come up beside it. Elsewhere releasing
// the device closes its window, and this does nothing.
void platform_closeLeftOverWindows();

// Sets a variable in the environment that a restarted run inherits; an
// empty value removes it.
void platform_setEnvironment(const char* name, const char* value);

// Makes the calling thread's floating-point unit treat denormal numbers as
// zero, in and out. The engine's software renderer reads vector lanes it
// never wrote; on memory the program used before, those can hold denormals,
// and each one costs the processor a slow assist (about a tenth of a frame).
void platform_flushDenormals();

// From here on, a block of half a mebibyte or more (a mesh file's vertex
// arrays as the engine's loader grows them, a decoded picture) gets memory
// of its own that goes back to the system when it is freed, and free memory
// beyond that size at the heap's end goes back too. The C library otherwise
// raises both limits as the first big blocks are freed, and every level's
// loading then leaves a few mebibytes of free heap the process keeps.
void platform_returnFreedMemory();

// Until the next platform_returnFreedMemory, free memory at the heap's end
// stays with the process, for frames: the software OpenGL driver takes and
// frees a few mebibytes of blocks every frame, and each page handed back
// and taken again is a page fault (most of the game's long frames on wide
// views). After platform_returnFreedMemory, the next big block freed hands
// the heap's free end back, once the loading that follows has reused some.
void platform_keepFreedMemory();
