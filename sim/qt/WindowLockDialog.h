// WindowLockDialog.h - the window's one-per-folder rule at start-up: the configuration
// folder's lock is taken before the panel touches the configuration file or the log
// folder; a second window on the folder says so in one dialog and goes.
#pragma once

#include <string>

#include "WindowLock.h"

namespace qtwin {

// Exit code of a start refused because another window runs on the folder, or because
// no lock can be had for it.
constexpr int EXIT_ALREADY_RUNNING = 1;

// How long a new start waits for a window that is still closing: the firmware's stop
// takes up to the rest of its start-up animation, and its wait is bounded by 15 s.
constexpr int CLOSING_WAIT_MS = 20000;

// The message of that dialog.
std::string AlreadyRunningText(const std::string &folder, long pid);
// The message of the dialog when no lock can be had: `problem` is WindowLock::Problem().
std::string UnguardedText(const std::string &folder, const std::string &problem);

// Takes `lock` on `folder` ("" means no configuration folder: nothing to guard). When
// another process holds it, or no lock can be had for the folder (a lock file that is a
// link or another user's, a read-only folder without $XDG_RUNTIME_DIR), shows one dialog
// saying so, the first line also on stderr, and returns false: two windows on one
// configuration would lose each other's changes.
// A holder that has said it is closing is waited for (CLOSING_WAIT_MS) and says so.
bool TakeWindowLock(WindowLock &lock, const std::string &folder);

}  // namespace qtwin
