// The few calls that differ between Linux and Windows.
#pragma once

#include <cstddef>

// Keeps a fatal message readable before the process ends (the console's
// pause on Windows; nothing elsewhere, where the terminal keeps it).
void platform_pause();

// Replaces the process by the program file (searched on the PATH like the
// shell does) with the given argument vector; returns only on failure.
void platform_exec(const char* file, char* const* arguments);

// Writes a whole file under a temporary name in the same folder and renames
// it over the old one, so a crash never leaves a half-written file.
// Returns false, leaving the old file alone, when it cannot be written.
bool platform_writeFileAtomically(const char* path, const void* bytes, size_t size);
