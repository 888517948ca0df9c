// main_test.cpp - the main program's own steps: the output initialisation, the power-up
// sequence over a loaded EEPROM image, and the screen events of the keys.
#include "control/control.h"
#include "data/data.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "runtime/fw_testing.h"
#include "runtime_fixture.h"

namespace rttest {
namespace {

class MainTest : public RuntimeTest {};

constexpr uint16_t AlarmBit(int bit) { return static_cast<uint16_t>(1u << bit); }

TEST_F(MainTest, NavigationKeysBecomeScreenEventsAndOtherKeysNone) {
  // Enter 4, Up 3, Down 2, Return 5; channel, Stop and Pause keys reach the screens as 0.
  const int expected[13] = {0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 5, 0, 0};
  for (int key = 0; key <= 12; ++key) {
    SCOPED_TRACE(key);
    EXPECT_EQ(fw_KeyToUiEvent(key), expected[key]);
  }
}

TEST_F(MainTest, InitOutputsDarkensTheBusAndZeroesPwmAndVref) {
  fwcore_SetPortByte(0, 0x20, 0);
  fwcore_SetPortByte(1, 0x55, 0);
  fwcore_SetPortByte(2, 0x10, 0);
  fwcore_SetPwmDuty(0, 100);
  fwcore_SetPwmDuty(1, 7);
  OutputSlots[0] = OutputSlot{5, 0};
  ClearRecords();

  fw_InitOutputs();

  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].port, 1);
  EXPECT_EQ(ports[0].value, 0);
  EXPECT_EQ(ports[0].mask, 0xFF);
  EXPECT_EQ(ports[1].port, 2);
  EXPECT_EQ(ports[1].value, 0);
  EXPECT_EQ(fwcore_GetPortByte(0), 0x20);  // port 0 is the host's to clear
  ASSERT_EQ(pwm.size(), 2u);
  EXPECT_EQ(pwm[0].channel, 0);
  EXPECT_EQ(pwm[0].duty, 0);
  EXPECT_EQ(pwm[1].channel, 1);
  EXPECT_EQ(pwm[1].duty, 0);
  EXPECT_EQ(vref, (std::vector<int>{0}));
  EXPECT_EQ(ResetCause, HAL_RESET_CAUSE);
  EXPECT_EQ(OutputSlots[0].value, 0);
  EXPECT_EQ(OutputSlots[0].confirmed, 1);
}

// With the simulator's reset cause 12 the two reset-cause alarms are cleared in the alarm
// code and in the latched code; other latched alarms stay.
TEST_F(MainTest, PowerUpClearsTheResetCauseAlarmsInBothCodes) {
  Image image = DefaultImage();
  const uint16_t causes = AlarmBit(ALARM_RESET_CAUSE_7) | AlarmBit(ALARM_RESET_CAUSE_0);
  PutParam(image, EE_ID_ALARM_CODE, causes);
  PutParam(image, EE_ID_LATCH_ALARM_CODE, causes | AlarmBit(ALARM_WATER_HOT));
  LoadImage(image);

  fw_InitOutputs();
  fw_PowerUp();

  EXPECT_EQ(ParamMirror[EE_ID_ALARM_CODE] & causes, 0);
  EXPECT_EQ(ParamMirror[EE_ID_LATCH_ALARM_CODE] & causes, 0);
  EXPECT_NE(ParamMirror[EE_ID_LATCH_ALARM_CODE] & AlarmBit(ALARM_WATER_HOT), 0);
  EXPECT_EQ(ParamMirror[EE_ID_ALARM_CODE] & AlarmBit(ALARM_CLOCK_INIT), 0);
}

TEST_F(MainTest, PowerUpLoadsOrResetsTheParametersAndBeeps) {
  struct Case {
    const char *name;
    bool badVersion;
    bool upHeld;
    uint16_t beeperBefore;  // countdown of a beep still running from before the restart
    uint16_t beeperOpt;     // EE_ID_BEEPER_OPT after the power-up
    bool defaultsAlarm;
    uint16_t beep;
  };
  const Case cases[] = {
      {"stored parameters, power-up beep off", false, false, 0, 0x0002, false, 0},
      {"a running beep runs on", false, false, 300, 0x0002, false, 300},
      {"Up held restores the factory values", false, true, 0, 0x0083, true, 500},
      {"unknown image version", true, false, 0, 0x0083, true, 500},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fw_RuntimeResetForTest();
    Image image = DefaultImage();
    PutParam(image, EE_ID_BEEPER_OPT, 0x0002);
    if (c.badVersion) PutParam(image, EE_ID_EE_VERSION, 4);
    LoadImage(image);
    if (c.upHeld) fwcore_SetADCValue(0, fwtest::KeyLevel(KEY_UP));
    Beeper.countdown.store(c.beeperBefore);

    fw_InitOutputs();
    fw_PowerUp();

    EXPECT_EQ(ParamMirror[EE_ID_BEEPER_OPT], c.beeperOpt);
    EXPECT_EQ((ParamMirror[EE_ID_ALARM_CODE] & AlarmBit(ALARM_DEFAULTS)) != 0, c.defaultsAlarm);
    EXPECT_EQ(Beeper.countdown.load(), c.beep);
  }
}

}  // namespace
}  // namespace rttest
