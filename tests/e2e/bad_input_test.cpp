// Bad input: a random week at each end of every range keeps parameters in range, running.
#include <cstdint>
#include <random>

#include "e2e.h"

namespace e2e {
namespace {

using fwtest::LocalSeconds;

bool DefaultBelowMinimum(int index) {
  return index == EE_ID_USER_DATE || index == EE_ID_FAN_DATE || index == EE_ID_AIR_DATE ||
         index == EE_ID_NEW_DATE;
}

// Empty when every value fits its parameter's range; otherwise the first that does not.
std::string OutOfRange(const char *where, int index, uint16_t value, bool mirror) {
  const ParamDef &def = ParamTable[index];
  if (def.max == 0xFFFF || (value >= def.min && value <= def.max)) return "";
  if (DefaultBelowMinimum(index) && (value == def.def || (mirror && value == 0))) return "";
  return std::string(where) + " " + def.name + " = " + std::to_string(value);
}

std::string FirstOutOfRange(const fwtest::FwHarness &h) {
  for (int i = 0; i < PARAM_COUNT; ++i) {
    std::string bad = OutOfRange("EEPROM", i, static_cast<uint16_t>(h.EeParam(i)), false);
    if (bad.empty()) bad = OutOfRange("mirror", i, ParamMirror[i], true);
    if (!bad.empty()) return bad;
  }
  return "";
}

struct Traffic {
  int64_t passes = 0;  // one sensor-input request per main-loop pass
  int64_t badCodes = 0;
  int water = 25 * 256, air = 22 * 256, inputs = 3;
};

void OnInform(intptr_t ctx, int code, int /*value*/) {
  if (code < 0 || code > 2) ++reinterpret_cast<Traffic *>(ctx)->badCodes;
}

TEST(BadInputE2E, RandomWeekAtEachEndOfEveryRangeKeepsParametersInRange) {
  struct Case {
    const char *name;
    bool max;
  };
  const Case cases[] = {{"every parameter at its minimum", false},
                        {"every parameter at its maximum", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamChanges ends;
    for (int i = 1; i < PARAM_COUNT; ++i) {
      ends.push_back({i, c.max ? ParamTable[i].max : ParamTable[i].min});
    }
    Traffic t;  // outlives the device, whose callbacks point to it
    Device d(ends);
    d.h.getter = [&t](int request, int /*argument*/) {
      if (request == 10) {
        ++t.passes;
        return t.inputs;
      }
      return request == 1 ? t.water : t.air;
    };
    d.Boot(LocalSeconds(2013, 6, 10, 6, 0, 0));
    for (const auto &e : d.h.informs) EXPECT_LE(static_cast<unsigned>(e.code), 2u);
    d.h.recordEvents = false;
    d.h.ClearRecords();
    fwcore_SetupInformerNotify(&OnInform, reinterpret_cast<intptr_t>(&t));
    d.SetClock(LocalSeconds(2013, 6, 10, 6, 0, 0), 1000);

    std::mt19937 rng(20130610u + (c.max ? 1 : 0));
    auto pick = [&rng](uint32_t n) { return static_cast<int>(rng() % n); };
    const int64_t week = 7 * 24 * 3600;  // ms at speed 1000: one device second each
    const int64_t end = d.h.Now() + week;
    int64_t nextCheck = d.h.Now() + 3600;
    int64_t passesAtCheck = t.passes;
    while (d.h.Now() < end) {
      switch (pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3: d.h.Press(1 + pick(12), 5 + pick(400)); break;
        case 4:
        case 5:
          // Mostly plausible water, sometimes any 16-bit answer.
          t.water = pick(8) == 0 ? pick(65536) : (10 + pick(30)) * 256 + pick(256);
          break;
        case 6:
        case 7: t.air = pick(8) == 0 ? pick(65536) : (pick(45) - 5) * 256 + pick(256); break;
        default: t.inputs = pick(4); break;
      }
      d.h.Advance(1 + pick(300));
      if (d.h.Now() >= nextCheck) {
        const std::string bad = FirstOutOfRange(d.h);
        ASSERT_EQ(bad, "") << "after " << d.h.Now() << " ms";
        // The main loop ran at least one pass in every other millisecond of the hour.
        ASSERT_GT(t.passes - passesAtCheck, (d.h.Now() - nextCheck + 3600) / 2);
        passesAtCheck = t.passes;
        nextCheck = d.h.Now() + 3600;
      }
    }
    d.h.SetKey(0);
    d.h.Advance(1000);
    EXPECT_EQ(FirstOutOfRange(d.h), "");
    EXPECT_EQ(t.badCodes, 0);
    fwcore_SetupInformerNotify(nullptr, 0);
  }
}

}  // namespace
}  // namespace e2e
