// Where the files are. Called at start-up before the settings are read:
// started from a folder without config.xml, an installed game (one with
// <prefix>/share/games/ambergrove beside its <prefix>/games) makes that folder the
// working directory and keeps the player's files in XDG_DATA_HOME/ambergrove
// (else ~/.local/share/ambergrove; on Windows, where the data folder is
// "data" beside ambergrove.exe, %APPDATA%\Ambergrove), seeded with the
// shipped config.xml.
#pragma once

#include <string>

extern std::string playerFolder;  // folder of config.xml and saves.dat, ending in '/'; empty: the working directory

std::string system_installedDataFolder();  // the installed data folder of this program, empty when not installed
void system_chooseFolders(const std::string& installedDataFolder);
std::string system_playerFile(const char* name);  // a file of the player's, by its plain name
// The program path to run again from the working directory start-up chose.
std::string system_runnablePath(const std::string& programPath);
