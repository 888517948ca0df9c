// WindowLockDialog.h - the window's one-per-folder rule at start-up: the configuration
// folder's lock is taken before the panel touches the configuration file or the log
// folder; a second window on the folder says so in one dialog and goes.
#pragma once

#include <string>

#include "WindowLock.h"

namespace qtwin {

// Exit code of a start refused because another window runs on the folder.
constexpr int EXIT_ALREADY_RUNNING = 1;

// The message of that dialog.
std::string AlreadyRunningText(const std::string &folder, long pid);

// Takes `lock` on `folder` ("" means no configuration folder: nothing to guard). When
// another process holds it, shows one dialog naming that process and returns false. A
// lock file that cannot be opened is reported on stderr and the window runs unguarded.
bool TakeWindowLock(WindowLock &lock, const std::string &folder);

}  // namespace qtwin
