// time_split.h - a 64-bit time as the interface takes it: the low 32 bits unsigned and the
// high 32 bits signed.
#pragma once

#include <cstdint>

#include "fwcore.h"

namespace fwtest {

struct SplitTime {
  uint32_t low;
  int32_t high;
};

constexpr SplitTime Split(int64_t t) {
  return {static_cast<uint32_t>(t), static_cast<int32_t>(t >> 32)};
}

// The interface's clock calls with a 64-bit time.
inline void RtcInit(int64_t base, int speed) {
  const SplitTime s = Split(base);
  fwcore_RtcInit(s.low, s.high, speed);
}
inline int UseVirtualClock(int64_t seconds) {
  const SplitTime s = Split(seconds);
  return fwcore_UseVirtualClock(s.low, s.high);
}

}  // namespace fwtest
