// ProgramInfo.h - what the two programs say about themselves: the version of the
// package they come with, their --version line and the window's --help text.
#pragma once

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
