// Where the game's files are: the content in the working directory, and the
// player's own files (config.xml, saves.dat, the last working settings,
// screenshots) either beside it or, for an installed game, in a folder of
// the player's own.
#include "shell/folders.h"

#include "platform/platform.h"
#include "shell/errors.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

std::string playerFolder;

// The working directory the program was started in; empty while the game
// has not moved away from it.
static fs::path launchFolder;

std::string system_playerFile(const char* name) { return playerFolder + name; }

std::string system_installedDataFolder() {
    std::string program = platform_executablePath();
    if (program.empty()) return "";
    fs::path folder = platform_installedDataFolder(program);
    std::error_code error;
    return fs::is_regular_file(folder / "data.xml", error) ? folder.lexically_normal().string() : "";
}

#ifdef _WIN32

// %APPDATA%\Ambergrove, where Windows programs keep a user's files.
static fs::path playerFolderForInstalledGame() {
    const char* appData = std::getenv("APPDATA");
    if (!appData || !*appData || !fs::path(appData).is_absolute())
        system_criticalError("system_chooseFolders : APPDATA does not say where to keep config.xml");
    return fs::path(appData) / "Ambergrove";
}

#else

// $XDG_DATA_HOME/ambergrove, else ~/.local/share/ambergrove; like every
// XDG-aware program we ignore a relative XDG_DATA_HOME.
static fs::path playerFolderForInstalledGame() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "ambergrove";
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        system_criticalError("system_chooseFolders : neither XDG_DATA_HOME nor HOME says where to keep config.xml");
    return fs::path(home) / ".local" / "share" / "ambergrove";
}

#endif

static bool hasConfigFile(const fs::path& folder) {
    std::error_code error;
    return fs::exists(fs::symlink_status(folder / "config.xml", error));
}

// A player's first start: the shipped settings become theirs.
static void seedConfigFile(const fs::path& folder, const fs::path& shipped) {
    if (hasConfigFile(folder)) return;
    std::ifstream in(shipped / "config.xml", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string target = (folder / "config.xml").string();
    if (!in.good() && !in.eof()) bytes.clear();
    if (bytes.empty() || !platform_writeFile(target.c_str(), bytes.data(), bytes.size()))
        system_criticalErrorFormat("system_chooseFolders : cannot put the shipped settings in %s", target.c_str());
}

void system_chooseFolders(const std::string& installedDataFolder) {
    if (installedDataFolder.empty()) return;
    std::error_code error;
    fs::path here = fs::current_path(error);
    // A folder holding config.xml is a data folder run by hand (or a copy
    // made for a test): everything stays there. The installed folder itself
    // holds only the shipped settings, never the player's.
    bool inInstalledFolder = fs::equivalent(here, installedDataFolder, error);
    if (hasConfigFile(here) && !inInstalledFolder) return;

    fs::path folder = playerFolderForInstalledGame();
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error))
        system_criticalErrorFormat("system_chooseFolders : cannot make the folder %s for config.xml and saves.dat",
                                   folder.string().c_str());
    seedConfigFile(folder, installedDataFolder);
    fs::current_path(installedDataFolder, error);
    if (error)
        system_criticalErrorFormat("system_chooseFolders : cannot enter the data folder %s",
                                   installedDataFolder.c_str());
    launchFolder = here;
    playerFolder = folder.string() + "/";
    std::printf("Settings and saves in %s\n", folder.string().c_str());
}

std::string system_runnablePath(const std::string& programPath) {
    // A path with a folder in it but not absolute was relative to the folder
    // the program started in, which is no longer the working directory.
    fs::path program = programPath;
    bool searchedOnPath = !program.has_parent_path();
    if (launchFolder.empty() || program.is_absolute()) return programPath;
    if (searchedOnPath) {
        // Windows looked for a bare name in the starting folder before the
        // PATH; elsewhere only the PATH was searched, and still is.
        std::string besideLaunch = platform_programInFolder(launchFolder.string(), programPath);
        return besideLaunch.empty() ? programPath : besideLaunch;
    }
    return (launchFolder / program).lexically_normal().string();
}
