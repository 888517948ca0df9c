// StartupGuard.h - the window's start where no display can be opened: one line on
// stderr and a non-zero exit, instead of the toolkit aborting.
#pragma once

#include <string>

namespace qtwin {

// Exit code of a start without a display.
constexpr int EXIT_NO_DISPLAY = 1;

// Whether the environment names a display or a toolkit platform to open the window on;
// otherwise `reason` says what is missing.
bool DisplayNamed(std::string &reason);

// While it lives, the toolkit's messages are held back; a fatal one (no platform could
// be opened) is reported as one line on stderr and ends the program with
// EXIT_NO_DISPLAY. At its end the held-back messages are printed as they came.
class StartupGuard {
 public:
  StartupGuard();
  ~StartupGuard();
  StartupGuard(const StartupGuard &) = delete;
  StartupGuard &operator=(const StartupGuard &) = delete;
};

}  // namespace qtwin
