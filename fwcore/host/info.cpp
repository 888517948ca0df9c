// info.cpp - what the library says about itself: its version and the parameter table of
// fwcore_params.h, for hosts that cannot read a C header (scripting languages).
#include <cstdio>

#include "fwcore.h"
#include "fwcore_params.h"

#ifndef FWCORE_VERSION
#error "FWCORE_VERSION is given by the build"
#endif

namespace {

struct ParamRow {
  const char *name;
  const char *kind;
  int min, max, def, step;
};

// NOLINTNEXTLINE(bugprone-macro-parentheses): each row is one initializer
#define FWCORE_INFO_ROW(index, name, kind, min, max, def, step) {#name, #kind, min, max, def, step},
constexpr ParamRow PARAM_ROWS[] = {FWCORE_PARAMS(FWCORE_INFO_ROW)};
#undef FWCORE_INFO_ROW
static_assert(sizeof PARAM_ROWS / sizeof PARAM_ROWS[0] == FWCORE_PARAM_COUNT);

// MAJOR.MINOR.PATCH read once from the version text.
int VersionNumber() {
  int major = 0, minor = 0, patch = 0;
  if (std::sscanf(FWCORE_VERSION, "%d.%d.%d", &major, &minor, &patch) < 1) return 0;
  return major * 10000 + minor * 100 + patch;
}

}  // namespace

const char *fwcore_GetVersion() { return FWCORE_VERSION; }

int fwcore_GetVersionNumber() {
  static const int number = VersionNumber();
  return number;
}

int fwcore_GetParamCount() { return FWCORE_PARAM_COUNT; }

// Only the pointers given are written; nothing at all for an index out of range.
int fwcore_GetParamInfo(int index, const char **name, const char **kind, int *min, int *max,
                        int *def, int *step) {
  if (index < 0 || index >= FWCORE_PARAM_COUNT) return 0;
  const ParamRow &row = PARAM_ROWS[index];
  if (name != nullptr) *name = row.name;
  if (kind != nullptr) *kind = row.kind;
  if (min != nullptr) *min = row.min;
  if (max != nullptr) *max = row.max;
  if (def != nullptr) *def = row.def;
  if (step != nullptr) *step = row.step;
  return 1;
}

// Parameter i is the little-endian word at bytes 2i and 2i + 1 of the image.
int fwcore_GetParamValue(int index) {
  if (index < 0 || index >= FWCORE_PARAM_COUNT) return -1;
  return fwcore_GetEeByte(2 * index) | fwcore_GetEeByte(2 * index + 1) << 8;
}
