// ProgramInfo.h - what the two programs say about themselves: the version of the
// package they come with, their --version line, the window's --help text and its
// command line.
#pragma once

#include <string>

// The version of the package, like "1.0.0".
const char *PackageVersion();

// Prints "PROGRAM (RidivaruVov) VERSION" on stdout ("RidivaruVov VERSION" for the window).
void PrintVersion(const char *program);

// Usage of the window program RidivaruVov.
extern const char *const WINDOW_USAGE;

// Answers --version or --help (-h) given anywhere among the arguments, before anything
// else starts (no display is needed): prints the version or the usage on stdout and
// returns exit status 0. -1 when the arguments ask for neither.
int AnswerInfoOptions(int argc, char **argv, const char *program, const char *usage);

// Exit status of a window started with arguments it does not take, as vovsim's.
constexpr int EXIT_USAGE = 2;

// What the window's command line asks for.
struct WindowArguments {
  std::string play;   // --play SCENARIO: the scenario to play ("" for the interactive window)
  bool quit = false;  // --quit: end when the scenario ends
  bool stay = false;  // --stay: the device stays on when the scenario ends
};

// Reads the window's arguments (after --help and --version were answered): --play FILE
// (or --play=FILE), --quit and --stay, and the toolkit's own options, which are left for it
// (-platform NAME, -style NAME, -reverse, ...; WINDOW_USAGE). False with the problem
// ("unknown option --bogus", "--play needs a scenario file", "unexpected argument x").
bool ParseWindowArguments(int argc, char **argv, WindowArguments *args, std::string *problem);
