// ProgramInfo.cpp - the programs' version line and the window's usage text.
#include "ProgramInfo.h"

#include <cstdio>
#include <cstring>

#ifndef RIDIVARU_VERSION
#define RIDIVARU_VERSION "unknown"
#endif

namespace {
const char PACKAGE_NAME[] = "RidivaruVov";
}

const char *PackageVersion() { return RIDIVARU_VERSION; }

void PrintVersion(const char *program) {
  if (std::strcmp(program, PACKAGE_NAME) == 0)
    std::printf("%s %s\n", program, PackageVersion());
  else
    std::printf("%s (%s) %s\n", program, PACKAGE_NAME, PackageVersion());
}

const char *const WINDOW_USAGE =
    "usage: RidivaruVov [--help] [--version] [--play SCENARIO [--quit] [--stay]]\n"
    "                   [-platform NAME] [Qt options]\n"
    "\n"
    "Opens the front panel of the Vovororu aquarium controller, which runs the device's own\n"
    "firmware: the display, the lamps and keys, the water and air temperatures and a\n"
    "simulated clock.\n"
    "\n"
    "  --help, -h      print this help and exit\n"
    "  --version       print the version and exit\n"
    "  --play SCENARIO play a scenario of the headless runner on the window, in real time,\n"
    "                  on a private configuration; the result as the runner prints it\n"
    "                  and its exit status (0 passed, 1 failed, 2 unreadable)\n"
    "  --quit          with --play: end when the scenario ends\n"
    "  --stay          with --play: leave the device on when the scenario ends (it is\n"
    "                  powered off otherwise)\n"
    "  -platform NAME  the window system to use on the display: xcb or wayland\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY  the display to open; without one the program says so and\n"
    "                            exits with status 1\n"
    "  QT_QPA_PLATFORM           like -platform; offscreen runs the window without any\n"
    "                            display\n"
    "  QT_SCALE_FACTOR           draws the panel larger, like 2\n"
    "  XDG_CONFIG_HOME           holds RidivaruVov/fwcore_Vovororu.cfg, the device's EEPROM\n"
    "                            and the panel's settings (default ~/.config)\n"
    "  XDG_STATE_HOME            holds RidivaruVov/, one event log per power-on\n"
    "                            (default ~/.local/state)\n";

int AnswerInfoOptions(int argc, char **argv, const char *program, const char *usage) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      PrintVersion(program);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
  }
  return -1;
}
