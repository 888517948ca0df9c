// RunFolders.h - the private folders of runs in $TMPDIR (vovsim-XXXXXX for the runner,
// RidivaruVov-play-XXXXXX for the window playing a scenario). Each records the process
// that owns it; a run ended by SIGKILL, which nothing can clean up after, leaves its
// folder behind, and the next start of the same program removes such folders, as the
// system's temporary-file cleaning would.
#pragma once

#include <cstddef>
#include <string>

namespace vovsim {

// $TMPDIR, or /tmp when it is unset or empty.
std::string TempFolder();

// Makes TempFolder()/PREFIX-XXXXXX, mode 0700, with this process recorded in it as its
// owner. False with "cannot create a temporary folder in DIR: why".
bool MakeRunFolder(const std::string &prefix, std::string *path, std::string *error);

// Removes the folders PREFIX-XXXXXX of TempFolder() that belong to this user, have mode
// 0700, are no links, and record an owner process that has ended (the process id is
// gone, or is now another process, started at another time). A folder whose owner
// cannot be told is left alone. Returns how many were removed.
size_t RemoveStaleRunFolders(const std::string &prefix);

}  // namespace vovsim
