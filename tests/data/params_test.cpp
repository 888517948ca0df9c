// Parameter store: validation, the masked write-through, the power-up load over any
// EEPROM content, and the EEPROM byte names.
#include <random>
#include <string>

#include "data_fixture.h"
#include "fwcore.h"
#include "runtime/fw_testing.h"

namespace datatest {
namespace {

// The four service dates whose defaults lie below their own minimum.
bool DefaultBelowMinimum(int index) {
  // For these rows the default cannot serve as a repair, because fw_ParamSet refuses it:
  // EE_ID_USER_DATE defaults to 0x3217, while its first valid date is 0x351F.
  return index == EE_ID_USER_DATE || index == EE_ID_FAN_DATE || index == EE_ID_AIR_DATE ||
         index == EE_ID_NEW_DATE;
}

// The tests' own statement of the range rule. A maximum of 0xFFFF accepts every word, whatever the
// minimum says. The index goes straight into the table, so it must be below PARAM_COUNT.
bool InRange(int index, uint16_t value) {
  const ParamDef &row = ParamTable[index];
  return row.max == 0xFFFF || (value >= row.min && value <= row.max);
}

class ParamStore : public DataTest {
 protected:
  // A store loaded from a valid image of defaults, so the mirror holds the defaults
  // (and the four early dates keep their load-time 0).
  void LoadDefaults() {
    Load(DefaultImage());
    // False means the load did not fall back to a full reset.
    ASSERT_FALSE(fw_ParamLoadAll());
    ClearRecords();
  }

  // After loading `loaded`: a full reset holds the defaults; otherwise a valid stored
  // value is taken, an invalid one gives way to the default (written through unless the
  // mirror held it already), and the four early dates, whose defaults are refused, keep
  // what the mirror held before. No parameter but those four is ever out of range.
  void ExpectLoaded(const Image &loaded, const uint16_t (&before)[PARAM_COUNT], bool reset) {
    // Two images are compared: `loaded` is what the EEPROM held before the load, `ee` what it
    // holds after it.
    const Image ee = EeImage();
    for (int i = 0; i < PARAM_COUNT; ++i) {
      SCOPED_TRACE(ParamTable[i].name);
      const uint16_t v = ParamMirror[i];
      const uint16_t stored = ImageParam(loaded, i);
      const uint16_t def = ParamTable[i].def;
      // The four early dates are left out because they may rightly hold an invalid value, such as
      // the 0 of a fresh mirror.
      if (!DefaultBelowMinimum(i)) {
        EXPECT_TRUE(InRange(i, v)) << std::hex << v;
      }
      // A full reset puts the defaults in place without the range check, so here even the four
      // early dates hold theirs.
      if (reset) {
        EXPECT_EQ(v, def);
        EXPECT_EQ(ImageParam(ee, i), def);
      } else if (InRange(i, stored)) {
        EXPECT_EQ(v, stored);
        EXPECT_EQ(ImageParam(ee, i), stored);
      } else if (!DefaultBelowMinimum(i)) {
        EXPECT_EQ(v, def);
        // The repair goes through the rule that an unchanged mirror value is not written. With the
        // morning time stored as 0xFFFF, a mirror of 0x0600 leads to a write of 0x071E, but a
        // mirror already at 0x071E leaves 0xFFFF in the EEPROM.
        EXPECT_EQ(ImageParam(ee, i), before[i] == def ? stored : def);
      } else {
        EXPECT_EQ(v, before[i]);
        EXPECT_EQ(ImageParam(ee, i), stored);
      }
    }
  }
};

TEST(ParamTableRows, AnchorRowsCarryTheDeviceNames) {
  // The name must match the index constant at several places in the table, so a row inserted or
  // dropped between them shows up as a shift.
  EXPECT_STREQ(ParamTable[EE_ID_EE_VERSION].name, "EE_ID_EE_VERSION");
  EXPECT_STREQ(ParamTable[EE_ID_LAUNCH_TIME].name, "EE_ID_LAUNCH_TIME");
  EXPECT_STREQ(ParamTable[EE_ID_TEMP_SENSOR_2_ADDR_3].name, "EE_ID_TEMP_SENSOR_2_ADDR_3");
  EXPECT_STREQ(ParamTable[EE_ID_SERVICE_CHANGE_FILTER_3_DATE].name,
               "EE_ID_SERVICE_CHANGE_FILTER_3_DATE");
  const ParamDef &morning = ParamTable[EE_ID_MORNING_TIME];
  // Times carry the hour in the high byte and the minute in the low one: the range is 5:00 to 9:50
  // and the default 7:30.
  EXPECT_EQ(morning.min, 0x0500);
  EXPECT_EQ(morning.max, 0x0932);
  EXPECT_EQ(morning.def, 0x071E);
  EXPECT_EQ(morning.step, 0x010A);
  EXPECT_EQ(morning.kind, KIND_TIME);
}

TEST_F(ParamStore, CheckFollowsTheRowRangeAndAddressWordsAcceptEverything) {
  struct Case {
    const char *name;
    uint8_t index;
    uint16_t value;
    bool valid;
  };
  // The values sit on both sides of each limit. 0xFC1F is 2025-12-31, the largest date that fits
  // the four-bit year; whether 0 is accepted as "no date" depends on the row.
  const Case cases[] = {
      {"version stamp 5", EE_ID_EE_VERSION, 5, true},
      {"version stamp 4", EE_ID_EE_VERSION, 4, false},
      {"target at minimum", EE_ID_TARGET_AQUA_TEMP, 230, true},
      {"target at maximum", EE_ID_TARGET_AQUA_TEMP, 320, true},
      {"target below minimum", EE_ID_TARGET_AQUA_TEMP, 229, false},
      {"target above maximum", EE_ID_TARGET_AQUA_TEMP, 321, false},
      {"erased cells", EE_ID_OPTIONS, 0xFFFF, false},
      {"flags bit 15", EE_ID_OPTIONS, 0x8000, false},
      {"8-bit flags at 0x100", EE_ID_DEVICE_STATE, 0x0100, false},
      {"address word 0xFFFF", EE_ID_TEMP_SENSOR_1_ADDR, 0xFFFF, true},
      {"address word 0", EE_ID_TEMP_SENSOR_2_ADDR_3, 0, true},
      {"default below minimum", EE_ID_USER_DATE, 0x3217, false},
      {"no date where a date is needed", EE_ID_NEW_DATE, 0, false},
      {"no date where allowed", EE_ID_END_ADAPTATION_DATE, 0, true},
      {"last date", EE_ID_SERVICE_USER_DATE, 0xFC1F, true},
      {"beyond the last date", EE_ID_SERVICE_USER_DATE, 0xFC20, false},
      {"index beyond the table", PARAM_COUNT, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fw_ParamCheck(c.index, c.value), c.valid);
  }
}

TEST_F(ParamStore, SetIsMaskedValidatedAndWritesOnlyChangedValues) {
  struct Case {
    const char *name;
    uint8_t index;
    uint16_t before;
    uint16_t value;
    uint16_t keep;
    bool accepted;
    uint16_t after;
  };
  // The new word is (mirror & keep) | value, and the check applies to that result, not to the
  // argument. In "keep part, add part" 0x00F0 & 0x0030 leaves 0x0030, and adding 0x0001 gives
  // 0x0031. Setting bit 8 on 0x0012 gives 0x0112, which is over the 8-bit maximum, so the whole
  // set is refused and the old word stays.
  const Case cases[] = {
      // The three forms the callers use.
      {"set a bit", EE_ID_OPTIONS, 0x73D2, 0x0004, 0xFFFF, true, 0x73D6},
      {"clear a bit", EE_ID_OPTIONS, 0x73D6, 0, 0xFFFB, true, 0x73D2},
      {"replace", EE_ID_OPTIONS, 0x73D2, 0x0001, 0, true, 0x0001},
      {"keep part, add part", EE_ID_OPTIONS, 0x00F0, 0x0001, 0x0030, true, 0x0031},
      // Range edges and refusals.
      {"above maximum refused", EE_ID_TARGET_AQUA_TEMP, 260, 321, 0, false, 260},
      {"below minimum refused", EE_ID_TARGET_AQUA_TEMP, 260, 229, 0, false, 260},
      {"maximum accepted", EE_ID_TARGET_AQUA_TEMP, 260, 320, 0, true, 320},
      {"setting bit 8 of 8-bit flags refused", EE_ID_DEVICE_STATE, 0x0012, 0x0100, 0xFFFF, false,
       0x0012},
      {"setting bit 15 refused", EE_ID_ALARM_CODE, 0x0004, 0x8000, 0xFFFF, false, 0x0004},
      {"address word 0xFFFF", EE_ID_TEMP_SENSOR_1_ADDR, 0, 0xFFFF, 0, true, 0xFFFF},
      {"early default refused", EE_ID_USER_DATE, 0, 0x3217, 0, false, 0},
      {"first valid date", EE_ID_USER_DATE, 0, 0x351F, 0, true, 0x351F},
      {"version stamp cannot change", EE_ID_EE_VERSION, 5, 6, 0, false, 5},
      // An unchanged value is accepted without validation and without a write, also
      // where the mirror holds a value outside the range.
      {"unchanged value", EE_ID_TARGET_AQUA_TEMP, 260, 260, 0, true, 260},
      {"unchanged invalid value", EE_ID_FAN_DATE, 0, 0, 0, true, 0},
      {"bits already set", EE_ID_OPTIONS, 0x73D2, 0x0002, 0xFFFF, true, 0x73D2},
  };
  LoadDefaults();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Only the mirror is changed, so the EEPROM may hold something else. That is intended: whether
    // a set writes is decided against the mirror alone, as with EE_ID_FAN_DATE, where the mirror
    // has 0 and the EEPROM the default.
    ParamMirror[c.index] = c.before;
    ClearRecords();
    const Image eeBefore = EeImage();

    EXPECT_EQ(fw_ParamSet(c.index, c.value, c.keep), c.accepted);

    EXPECT_EQ(ParamMirror[c.index], c.after);
    // Covers both refused sets and accepted ones that change nothing; neither may touch the
    // EEPROM.
    if (c.after == c.before) {
      EXPECT_TRUE(writes.empty());
      EXPECT_EQ(EeImage(), eeBefore);
    } else {
      // Both bytes are written even if one is the same, as in 0x73D2 to 0x73D6, where the high
      // byte stays 0x73.
      EXPECT_EQ(WriteAddresses(), (std::vector<int>{2 * c.index, 2 * c.index + 1}));
      EXPECT_EQ(ImageParam(EeImage(), c.index), c.after);
    }
  }
}

TEST_F(ParamStore, SetBeyondTheTableIsRefusedWithoutAWrite) {
  LoadDefaults();
  EXPECT_FALSE(fw_ParamSet(PARAM_COUNT, 1, 0));
  // 255 is the largest index a uint8_t can carry.
  EXPECT_FALSE(fw_ParamSet(255, 1, 0));
  EXPECT_EQ(fw_ParamGet(PARAM_COUNT), 0);
  EXPECT_TRUE(writes.empty());
}

TEST_F(ParamStore, StoreWritesLowByteFirstEvenWhenOnlyOneByteChanged) {
  LoadDefaults();
  ParamMirror[EE_ID_OPTIONS] = 0x73D3;
  // Stores the mirror word as it stands, which is why the test can change the mirror directly
  // first. The options are parameter 1, hence bytes 2 and 3.
  fw_ParamStore(EE_ID_OPTIONS);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].address, 2);
  EXPECT_EQ(writes[0].value, 0xD3);
  EXPECT_EQ(writes[1].address, 3);
  EXPECT_EQ(writes[1].value, 0x73);
}

TEST_F(ParamStore, FetchReadsHighByteFirst) {
  Image image = DefaultImage();
  PutParam(image, EE_ID_FAN_PIN, 0x1234);
  Load(image);
  // The whole load is not run in this test, so the two recorded reads belong to this one fetch.
  EXPECT_EQ(fw_ParamFetch(EE_ID_FAN_PIN), 0x1234);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].address, 2 * EE_ID_FAN_PIN + 1);
  EXPECT_EQ(reads[0].value, 0x12);
  EXPECT_EQ(reads[1].address, 2 * EE_ID_FAN_PIN);
}

// How a load treats the EEPROM it finds. reset: the whole store went to defaults;
// touched: the parameters whose bytes were rewritten.
struct LoadCase {
  const char *name;
  void (*prepare)(Image &);
  bool reset;
  // Must follow the table order, because the writes are compared as a sequence. Not used for a
  // full reset, where the expected writes are built from the table size.
  std::vector<int> touched;
};

// The store is reset as a whole only when the version stamp is not 5, which is why erased and
// zeroed images end up there. With a good stamp each bad value is repaired alone.
const LoadCase LoadCases[] = {
    {"all bytes erased", [](Image &im) { im.fill(0xFF); }, true, {}},
    {"all bytes zero", [](Image &im) { im.fill(0x00); }, true, {}},
    {"version stamp of another table",
     [](Image &im) { PutParam(im, EE_ID_EE_VERSION, 4); },
     true,
     {}},
    {"valid defaults", [](Image &) {}, false, {}},
    {"erased moon mode",
     [](Image &im) { PutParam(im, EE_ID_MOON_MODE, 0xFFFF); },
     false,
     {EE_ID_MOON_MODE}},
    {"target temperature below range",
     [](Image &im) { PutParam(im, EE_ID_TARGET_AQUA_TEMP, 0); },
     false,
     {EE_ID_TARGET_AQUA_TEMP}},
    {"two bad values",
     [](Image &im) {
       PutParam(im, EE_ID_LIGHT_PIN, 8);
       PutParam(im, EE_ID_OPTIONS_2, 0x8000);
     },
     false,
     {EE_ID_LIGHT_PIN, EE_ID_OPTIONS_2}},
    {"erased early date keeps its mirror entry",
     [](Image &im) { PutParam(im, EE_ID_FAN_DATE, 0xFFFF); },
     false,
     {}},
    {"valid values at the range edges",
     [](Image &im) {
       PutParam(im, EE_ID_MORNING_TIME, 0x0932);
       PutParam(im, EE_ID_USER_DATE, 0xFC1F);
       PutParam(im, EE_ID_TEMP_SENSOR_1_ADDR, 0xFFFF);
     },
     false,
     {}},
};

TEST_F(ParamStore, LoadTakesValidValuesAndRepairsOnlyWhatIsBroken) {
  for (const LoadCase &c : LoadCases) {
    SCOPED_TRACE(c.name);
    // Zeroes the mirror. Otherwise the defaults left by the previous case would already match, the
    // repair would skip its write, and the expected addresses would be missing.
    fw_DataResetForTest();
    Image image = DefaultImage();
    c.prepare(image);
    Load(image);
    uint16_t before[PARAM_COUNT];
    // Has to be taken between Load, which leaves the mirror alone, and fw_ParamLoadAll, which
    // changes it.
    std::copy(std::begin(ParamMirror), std::end(ParamMirror), before);

    EXPECT_EQ(fw_ParamLoadAll(), c.reset);

    ExpectLoaded(image, before, c.reset);
    std::vector<int> expected;
    if (c.reset) {
      // The version stamp's own repair, then all 97 parameters in order.
      expected = {0, 1};
      // With 97 parameters this adds bytes 0 to 193, so 0 and 1 appear a second time and the list
      // has 196 entries.
      for (int a = 0; a < 2 * PARAM_COUNT; ++a) expected.push_back(a);
    } else {
      for (int i : c.touched) {
        expected.push_back(2 * i);
        expected.push_back(2 * i + 1);
        EXPECT_EQ(ParamMirror[i], ParamTable[i].def);
      }
    }
    EXPECT_EQ(WriteAddresses(), expected);
  }
}

TEST_F(ParamStore, LoadOfAResetImageLeavesTheEarlyDatesAtZeroAndTheirDefaultsStored) {
  Load(nullptr);
  ASSERT_TRUE(fw_ParamLoadAll());
  for (int i : {EE_ID_USER_DATE, EE_ID_FAN_DATE, EE_ID_AIR_DATE, EE_ID_NEW_DATE}) {
    // The reset gives the mirror even those defaults that fw_ParamSet would refuse.
    EXPECT_EQ(ParamMirror[i], ParamTable[i].def);
  }
  const Image saved = EeImage();

  // A fresh library load of that EEPROM.
  fw_DataResetForTest();
  Load(saved);
  EXPECT_FALSE(fw_ParamLoadAll());
  // The stored early dates are invalid and so are their defaults, so the load has nothing it may
  // write.
  EXPECT_TRUE(writes.empty());
  const Image ee = EeImage();
  for (int i : {EE_ID_USER_DATE, EE_ID_FAN_DATE, EE_ID_AIR_DATE, EE_ID_NEW_DATE}) {
    SCOPED_TRACE(ParamTable[i].name);
    // Mirror and EEPROM differ from here on: the new date, for one, is 0 in the mirror and 0x330F,
    // 2013-03-15, in the EEPROM.
    EXPECT_EQ(ParamMirror[i], 0);
    EXPECT_EQ(ImageParam(ee, i), ParamTable[i].def);
  }
  EXPECT_EQ(ImageParam(ee, EE_ID_NEW_DATE), 0x330F);
  // A date from the valid range makes the parameter valid again.
  EXPECT_TRUE(fw_ParamSet(EE_ID_USER_DATE, 0x351F, 0));
  EXPECT_EQ(ImageParam(EeImage(), EE_ID_USER_DATE), 0x351F);
}

TEST_F(ParamStore, RestartWithAnInvalidEarlyDateKeepsThePreviousMirrorValue) {
  Image image = DefaultImage();
  PutParam(image, EE_ID_AIR_DATE, 0x3A0C);
  Load(image);
  ASSERT_FALSE(fw_ParamLoadAll());
  EXPECT_EQ(ParamMirror[EE_ID_AIR_DATE], 0x3A0C);

  PutParam(image, EE_ID_AIR_DATE, 0x0000);
  // No fw_DataResetForTest before this second load: the mirror must still hold 0x3A0C from the
  // first one, as after a restart.
  Load(image);
  EXPECT_FALSE(fw_ParamLoadAll());
  EXPECT_EQ(ParamMirror[EE_ID_AIR_DATE], 0x3A0C);
  EXPECT_EQ(ImageParam(EeImage(), EE_ID_AIR_DATE), 0x0000);
}

TEST_F(ParamStore, RandomImagesNeverLeaveAParameterOutOfRange) {
  // A fixed seed gives the same images in every run, so the round number in a failure message is
  // enough to find the image again.
  std::mt19937 rng(20130225);
  auto randomWord = [&] { return static_cast<uint16_t>(rng()); };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("image " + std::to_string(round));
    // The mirror carries over from image to image as across restarts, with a fresh
    // library load now and then.
    if (round % 10 == 0) fw_DataResetForTest();
    Image image;
    for (uint8_t &b : image) b = static_cast<uint8_t>(rng());
    // Most images carry the right stamp, so the per-parameter repair is what is tried.
    if (round % 4 != 0) {
      PutParam(image, EE_ID_EE_VERSION, 5);
      for (int i = 1; i < PARAM_COUNT; ++i) {
        const ParamDef &row = ParamTable[i];
        switch (rng() % 5) {
          case 0:
            // The divisor is the number of valid values, from 1 when minimum and maximum are equal
            // to 65536 for a full range, so it is not zero as long as the minimum is not above the
            // maximum.
            PutParam(image, i, static_cast<uint16_t>(row.min + rng() % (row.max - row.min + 1u)));
            break;
          // The casts let the edges wrap: a maximum of 0xFFFF gives 0 here, and a minimum of 0
          // gives 0xFFFF in the next case. For rows that accept every word these are still valid,
          // which ExpectLoaded allows for through InRange.
          case 1: PutParam(image, i, static_cast<uint16_t>(row.max + 1)); break;
          case 2: PutParam(image, i, static_cast<uint16_t>(row.min - 1)); break;
          default: PutParam(image, i, randomWord()); break;
        }
      }
    }
    // Read back from the finished image, so the expected result is right even if random bytes
    // happen to form a stamp of 5.
    const uint16_t stamp = ImageParam(image, EE_ID_EE_VERSION);
    Load(image);
    uint16_t before[PARAM_COUNT];
    std::copy(std::begin(ParamMirror), std::end(ParamMirror), before);

    EXPECT_EQ(fw_ParamLoadAll(), stamp != 5);

    ExpectLoaded(image, before, stamp != 5);
  }
}

TEST_F(ParamStore, LoadNamesEachParameterBytePairAndLeavesTheRest) {
  Load(nullptr);
  fw_ParamLoadAll();
  // Bytes 6 and 7 belong to parameter 3, as the name of byte a is that of parameter a / 2.
  EXPECT_STREQ(fwcore_GetEeName(6), "EE_ID_MORNING_TIME");
  EXPECT_STREQ(fwcore_GetEeName(7), "EE_ID_MORNING_TIME");
  for (int i = 0; i < PARAM_COUNT; ++i) {
    EXPECT_STREQ(fwcore_GetEeName(2 * i), ParamTable[i].name);
    EXPECT_STREQ(fwcore_GetEeName(2 * i + 1), ParamTable[i].name);
  }
  // The 97 parameters end at byte 193, so 194 is the first byte that keeps its plain address name.
  EXPECT_STREQ(fwcore_GetEeName(194), "Addr194");
  EXPECT_STREQ(fwcore_GetEeName(200), "Addr200");
}

}  // namespace
}  // namespace datatest
