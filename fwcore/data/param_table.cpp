// param_table.cpp - the constant description of the 97 device parameters, in index
// order: name, minimum, maximum, default, editing step, kind. Times are hh:mm packed
// into high and low byte, dates (year - 2010, month, day) into nibble, nibble and byte,
// temperatures in tenths of a degree. The rows themselves are in fwcore_params.h.
#include "data/data.h"
#include "fwcore_params.h"

// The rows come from the device's parameter list, shared with the hosts that decode the
// EEPROM image (fwcore_params.h).
#define FW_PARAM_ROW(index, name, kind, min, max, def, step) \
  {#name, min, max, def, step, KIND_##kind},
constexpr ParamDef ParamTable[PARAM_COUNT] = {FWCORE_PARAMS(FW_PARAM_ROW)};
#undef FW_PARAM_ROW

namespace {

constexpr int NameLength(const char *name) {
  int n = 0;
  while (name[n] != 0) ++n;
  return n;
}

// Only the four service dates of 2013 have defaults below their minimum.
constexpr bool DefaultBelowMinimumAllowed(int index) {
  return index == EE_ID_USER_DATE || index == EE_ID_FAN_DATE || index == EE_ID_AIR_DATE ||
         index == EE_ID_NEW_DATE;
}

// Each row of the list stands at its own index.
#define FW_PARAM_POSITION(index, name, kind, min, max, def, step) index,
constexpr int RowIndex[] = {FWCORE_PARAMS(FW_PARAM_POSITION)};
#undef FW_PARAM_POSITION

// The EEPROM byte names hold at most 40 characters; every other default lies in range.
constexpr bool TableIsConsistent() {
  if (sizeof RowIndex / sizeof RowIndex[0] != PARAM_COUNT) return false;
  for (int i = 0; i < PARAM_COUNT; ++i) {
    if (RowIndex[i] != i) return false;
    const ParamDef &row = ParamTable[i];
    if (NameLength(row.name) > 40 || row.min > row.max) return false;
    const bool inRange = row.max == 0xFFFF || (row.def >= row.min && row.def <= row.max);
    if (inRange == DefaultBelowMinimumAllowed(i)) return false;
  }
  return true;
}
static_assert(TableIsConsistent(), "parameter table row out of shape");

}  // namespace
