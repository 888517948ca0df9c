// SimPaths.h - the simulator's fixed places: its configuration file under the user's
// configuration folder and its log folder under the user's state folder.
#pragma once

#include <string>

// Name of the simulator's own folder inside the configuration and state folders.
extern const char *const SIM_FOLDER_NAME;   // "RidivaruVov"
extern const char *const CONFIG_FILE_NAME;  // "fwcore_Vovororu.cfg"

// $XDG_CONFIG_HOME/RidivaruVov (default ~/.config/RidivaruVov), created private (0700)
// with any missing parents; "" when no home folder can be found.
std::string ConfigFolder();
// The configuration file in ConfigFolder(); "" (no file) when there is no folder.
std::string ConfigFilePath();
// $XDG_STATE_HOME/RidivaruVov (default ~/.local/state/RidivaruVov), created private
// (0700) with any missing parents; "" when no home folder can be found.
std::string LogFolder();

// Creates the folder and its missing parents, each 0700. True when it exists afterwards
// as a folder.
bool MakePrivateFolder(const std::string &path);

// Why a file cannot be written, in a few words: "folder is missing", "folder is
// read-only", "a folder has its name", "file is read-only" or "disk full or write
// failed".
std::string WhyNotWritable(const std::string &path);
