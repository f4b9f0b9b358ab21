// The few calls that differ between Linux and Windows.
#include "shell/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

// Gives the console pause, process replacement and file replacement one signature each, with the
// Windows or POSIX body picked at compile time.
void platform_pause() {
#ifdef _WIN32
    std::system("PAUSE");
#else
    // The terminal keeps the message, and standard input may be closed:
    // never wait here.
#endif
}

void platform_exec(const char* file, char* const* arguments) {
#ifdef _WIN32
    _execvp(file, arguments);
#else
    execvp(file, arguments);
#endif
}

bool platform_writeFileAtomically(const char* path, const void* bytes, size_t size) {
    std::string temporary = std::string(path) + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    // The flush has to precede the sync below, which only covers bytes that have already left the
    // stdio buffer.
    bool written = std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0;
#ifdef _WIN32
    written = written && _commit(_fileno(file)) == 0;
#else
    written = written && fsync(fileno(file)) == 0;
#endif
    // fclose stands first so the file is closed even after an earlier failure, when && would skip
    // it.
    written = std::fclose(file) == 0 && written;
    if (written) {
#ifdef _WIN32
        written = MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
        written = std::rename(temporary.c_str(), path) == 0;
#endif
    }
    // A failed rename ends up here too, with the old file still at path.
    if (!written) std::remove(temporary.c_str());
    return written;
}
