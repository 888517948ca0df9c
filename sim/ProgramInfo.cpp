// ProgramInfo.cpp - the programs' version line and the window's usage text.
#include "ProgramInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef RIDIVARU_VERSION
// Answers the questions a program can settle before it starts: its version and its usage. The
// build may define RIDIVARU_VERSION as a quoted string; otherwise the text "unknown" takes its
// place here. AnswerInfoOptions scans the arguments and either prints through PrintVersion or
// writes the usage text it was handed, so several programs can share it.
#define RIDIVARU_VERSION "unknown"
#endif

namespace {
const char PACKAGE_NAME[] = "RidivaruVov";
}

// Points to a string literal, so the caller must not free or change it.
const char *PackageVersion() { return RIDIVARU_VERSION; }

void PrintVersion(const char *program) {
  // The comparison is exact, including case. With version 1.0.0, a program named "runner" gives
  // "runner (RidivaruVov) 1.0.0", while the package's own name is not repeated.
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
    "                  and its exit status (0 passed, 1 failed, 2 unreadable, 130 or\n"
    "                  143 when SIGINT or SIGTERM stopped it)\n"
    "  --quit          with --play: end when the scenario ends\n"
    "  --stay          with --play: leave the device on when the scenario ends (it is\n"
    "                  powered off otherwise)\n"
    "  -platform NAME  the window system to use on the display: xcb or wayland\n"
    "  Qt options      -style NAME, -stylesheet FILE, -reverse, -display NAME, -geometry\n"
    "                  GEOMETRY, -qwindowgeometry GEOMETRY, -qwindowtitle TITLE, ...\n"
    "\n"
    "Any other option or argument is refused with this usage and exit status 2.\n"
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
  // Starts at 1 because argv[0] is the program's own name. The first matching argument decides, so
  // "--help --version" prints only the usage.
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
  // Distinct from the status 0 returned above, so the caller can tell "carry on" from "exit now".
  return -1;
}

namespace {

// The toolkit's own options (QGuiApplication, QApplication and the X11 platform), which
// it takes out of the arguments itself; each also spelt with two dashes.
const char *const QT_VALUE_OPTIONS[] = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",        "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-display",       "-geometry",
    "-style",       "-stylesheet",         "-name",          "-qmljsdebugger",
};
const char *const QT_FLAG_OPTIONS[] = {"-reverse", "-widgetcount", "-nograb",
                                       "-dograb",  "-sync",        "-testability"};

// The option with one dash, and its value when given as -option=value.
std::string QtSpelling(const std::string &arg, std::string *value, bool *hasValue) {
  std::string name = arg.size() > 2 && arg[0] == '-' && arg[1] == '-' ? arg.substr(1) : arg;
  const size_t eq = name.find('=');
  *hasValue = eq != std::string::npos;
  if (*hasValue) {
    *value = name.substr(eq + 1);
    name = name.substr(0, eq);
  }
  return name;
}

}  // namespace

bool ParseWindowArguments(int argc, char **argv, WindowArguments *args, std::string *problem) {
  bool play = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--play" || arg.rfind("--play=", 0) == 0) {
      const bool inline_ = arg.size() > 6;
      if (!inline_ && i + 1 >= argc) {
        *problem = "--play needs a scenario file";
        return false;
      }
      args->play = inline_ ? arg.substr(7) : argv[++i];
      if (args->play.empty()) {
        *problem = "--play needs a scenario file, not an empty name";
        return false;
      }
      play = true;
      continue;
    }
    if (arg == "--quit") {
      args->quit = true;
      continue;
    }
    if (arg == "--stay") {
      args->stay = true;
      continue;
    }
    if (arg.empty() || arg[0] != '-' || arg == "-" || arg == "--") {
      *problem = "unexpected argument `" + arg + "`";
      return false;
    }
    std::string value;
    bool hasValue = false;
    const std::string name = QtSpelling(arg, &value, &hasValue);
    bool known = false;
    for (const char *o : QT_FLAG_OPTIONS) known = known || (name == o && !hasValue);
    for (const char *o : QT_VALUE_OPTIONS) {
      if (name != o) continue;
      known = true;
      if (!hasValue && (i + 1 >= argc || argv[i + 1][0] == '\0')) {
        *problem = name + " needs a value";
        return false;
      }
      if (!hasValue) ++i;
    }
    if (!known) {
      *problem = "unknown option " + arg.substr(0, arg.find('='));
      return false;
    }
  }
  if ((args->quit || args->stay) && !play) {
    *problem = std::string(args->quit ? "--quit" : "--stay") + " goes with --play SCENARIO";
    return false;
  }
  return true;
}
