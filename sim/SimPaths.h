// SimPaths.h - the simulator's fixed places: its configuration file under the user's
// configuration folder and its log folder under the user's state folder.
#pragma once

#include <string>

// Name of the simulator's own folder inside the configuration and state folders.
extern const char *const SIM_FOLDER_NAME;   // "RidivaruVov"
extern const char *const CONFIG_FILE_NAME;  // "fwcore_Vovororu.cfg"

// $XDG_CONFIG_HOME/RidivaruVov (default ~/.config/RidivaruVov), created private (0700)
// with any missing parents; "" when no home folder can be found or when the folder is
// refused (FolderRefusal), whose reason then goes to *refusal.
std::string ConfigFolder(std::string *refusal = nullptr);
// The configuration file in ConfigFolder(); "" (no file) when there is no folder.
std::string ConfigFilePath(std::string *refusal = nullptr);
// $XDG_STATE_HOME/RidivaruVov (default ~/.local/state/RidivaruVov), created private
// (0700) with any missing parents; "" as ConfigFolder.
std::string LogFolder(std::string *refusal = nullptr);

// The places the window uses: its configuration file and log folder, each "" when refused,
// and what the window shows about the refused ones ("" when none was).
struct SimPlaces {
  std::string configFile;
  std::string logFolder;
  std::string refusal;         // the refused folders in full, "" when none
  std::string refusalSummary;  // the same in a few words, for a window title
  std::string refusalInFull;   // what follows for the user and the remedy, a line each
};
SimPlaces UserPlaces();

// Creates the folder and its missing parents, each 0700. True when it exists afterwards
// as a folder.
bool MakePrivateFolder(const std::string &path);

// Why an existing folder may not hold the simulator's files, as ssh and gpg judge their
// own: "" when the user running the program owns it and neither its group nor others may
// write to it (or when it does not exist); otherwise the fault first, then the folder
// ("folder owned by user 1001: /home/a/.config/RidivaruVov"). Links are followed.
std::string FolderRefusal(const std::string &folder);

// The path ConfigFilePath() gives, found without creating any folder; "" when no home
// folder can be found.
std::string ConfigFilePathUncreated();

// Why a file cannot be written, in a few words: "folder is missing", "folder is
// read-only", "a folder has its name", "file is read-only" or "disk full or write
// failed".
std::string WhyNotWritable(const std::string &path);

// What the user can do about a cause that WhyNotWritable (or the log) names, in a few
// words ("make the folder writable"); "" for a cause without a remedy of its own.
std::string RemedyFor(const std::string &why);
