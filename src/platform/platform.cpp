// The few calls that differ between Linux and Windows.
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <pmmintrin.h>
#define HAVE_SSE_CONTROL 1
#endif

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

void platform_pause() {
#ifdef _WIN32
    std::system("PAUSE");
#else
    // The terminal keeps the message, and standard input may be closed:
    // never wait here.
#endif
}

void platform_lineBufferStandardOutput() {
#ifdef _WIN32
    // Windows' C library takes line buffering for full buffering: only no
    // buffering shows each line as it is printed.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#endif
}

void platform_flushDenormals() {
#ifdef HAVE_SSE_CONTROL
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
}

void platform_returnFreedMemory() {
#ifdef __GLIBC__
    // Setting either limit also stops the library from raising them again.
    const int bigBlock = 512 * 1024;
    mallopt(M_MMAP_THRESHOLD, bigBlock);
    mallopt(M_TRIM_THRESHOLD, bigBlock);
#endif
}

// Above the most any frame takes and frees: several mebibytes with the
// whole crowd of a big level in view.
static const size_t keptFreeEnd = size_t{64} * 1024 * 1024;

void platform_keepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptFreeEnd));
#endif
}

void platform_exec(const char* file, char* const* arguments) {
#ifdef _WIN32
    _execvp(file, arguments);
#else
    execvp(file, arguments);
#endif
}

std::string platform_executablePath() {
#ifdef _WIN32
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
#else
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
#endif
}

std::string platform_installedDataFolder(const std::string& program) {
    std::filesystem::path bin = std::filesystem::path(program).parent_path();
#ifdef _WIN32
    return (bin / "data").string();
#else
    // Set by the build from the install layout (games/ and
    // share/games/ambergrove, as Debian places games).
    return (bin / AMBERGROVE_DATA_FROM_PROGRAM).lexically_normal().string();
#endif
}

std::string platform_programInFolder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    std::error_code error;
    for (const char* extension : {"", ".exe"}) {
        std::filesystem::path file = std::filesystem::path(folder) / (name + extension);
        if (std::filesystem::is_regular_file(file, error)) return file.lexically_normal().string();
    }
#else
    (void)folder;
    (void)name;
#endif
    return "";
}

#ifdef _WIN32
// Only the engine's own windows: the system may keep hidden windows of its
// own on the same thread (input methods, COM), which must stay.
static BOOL CALLBACK closeEngineWindow(HWND window, LPARAM) {
    char className[32];
    if (GetClassNameA(window, className, sizeof className) > 0 && std::strcmp(className, "CIrrDeviceWin32") == 0)
        DestroyWindow(window);
    return TRUE;
}
#endif

void platform_closeLeftOverWindows() {
#ifdef _WIN32
    EnumThreadWindows(GetCurrentThreadId(), closeEngineWindow, 0);
#endif
}

void platform_setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    if (*value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// The file a path stands for: the path itself, or the file its symbolic
// links lead to (which need not exist yet).
static std::filesystem::path fileBehindLinks(const char* path) {
    namespace fs = std::filesystem;
    fs::path file = path;
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(file, error); ++hops) {
        fs::path next = fs::read_symlink(file, error);
        if (error) break;
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file;
}

static bool flushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

static bool writeAndClose(std::FILE* file, const void* bytes, size_t size) {
    bool written = std::fwrite(bytes, 1, size, file) == size && flushToDisk(file);
    return std::fclose(file) == 0 && written;
}

static bool writeInPlace(const std::string& path, const void* bytes, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    return file && writeAndClose(file, bytes, size);
}

#ifdef _WIN32

bool platform_writeFile(const char* path, const void* bytes, size_t size) {
    std::string file = fileBehindLinks(path).string();
    if (_access(file.c_str(), 0) == 0 && _access(file.c_str(), 2) != 0) return false;  // read-only
    std::string temporary = file + ".new";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return errno == EACCES && writeInPlace(file, bytes, size);
    bool written =
        writeAndClose(out, bytes, size) &&
        MoveFileExA(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!written) std::remove(temporary.c_str());
    return written;
}

#else

static bool folderRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

bool platform_writeFile(const char* path, const void* bytes, size_t size) {
    std::string file = fileBehindLinks(path).string();
    struct stat old;
    bool exists = stat(file.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || access(file.c_str(), W_OK) != 0)) return false;

    std::string temporary = file + ".new";
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor < 0) {
        // A folder that takes no new file still lets a writable file change.
        return folderRefused(errno) && exists && writeInPlace(file, bytes, size);
    }
    // The new file must take the old one's owner and rights, as if the old
    // one had been written; where it cannot, the old one is written instead.
    bool replaceable =
        !exists || (fchown(descriptor, old.st_uid, old.st_gid) == 0 && fchmod(descriptor, old.st_mode & 07777) == 0);
    std::FILE* out = fdopen(descriptor, "wb");
    if (!out) close(descriptor);
    bool written = out && writeAndClose(out, bytes, size);
    if (written && replaceable && std::rename(temporary.c_str(), file.c_str()) == 0) return true;
    bool renameRefused = written && replaceable && folderRefused(errno);
    std::remove(temporary.c_str());
    return written && exists && (!replaceable || renameRefused) && writeInPlace(file, bytes, size);
}

#endif
