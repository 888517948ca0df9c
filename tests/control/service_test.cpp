// Service reminders: the daily window, marking and rescheduling, the service LED and beep.
#include "control_fixture.h"

namespace controltest {
namespace {

// Drives fw_ServiceStep and fw_ServiceMark with a hand-set clock, parameters and control state,
// then reads back the reminder code, the due dates, the beep request and the recorded inform
// messages. An item's place in this table is also its number and its bit in EE_ID_SERVICE_CODE.
// SetUp puts the clock at 08:00, inside the notify window, so a test that wants no marking must
// move the clock or the dates. State carries over from pass to pass within a test, so loops
// restore what they depend on.
constexpr uint8_t DUE_DATE[SERVICE_ITEMS] = {
    EE_ID_SERVICE_CHECK_WATER_DATE,    EE_ID_SERVICE_CHANGE_WATER_DATE,
    EE_ID_SERVICE_CHANGE_LAMP_DATE,    EE_ID_SERVICE_CHANGE_FILTER_DATE,
    EE_ID_SERVICE_FULL_CLEANUP_DATE,   EE_ID_SERVICE_CHECK_RTC_BATT_DATE,
    EE_ID_SERVICE_USER_DATE,           EE_ID_SERVICE_CHANGE_FILTER_2_DATE,
    EE_ID_SERVICE_CHANGE_FILTER_3_DATE};

class ServiceTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    ClockDate = Date(2013, 3, 1);
    ClockTime = Time(8, 0);
    Control.indicators = 0;
    Control.indicatorBlink = 0;
    // Every item due today or earlier except the user task (period 0).
    for (uint8_t param : DUE_DATE) ParamMirror[param] = Date(2013, 3, 1);
    // A month overdue, so that rescheduling from today (2013-03-08) can be told from rescheduling
    // from the missed date (2013-02-08).
    ParamMirror[EE_ID_SERVICE_CHECK_WATER_DATE] = Date(2013, 2, 1);
  }
};

TEST_F(ServiceTest, ItemsAreMarkedOnlyInTheTenMinutesFromTheNotifyTime) {
  struct Case {
    const char *name;
    PackedTime notify, t;
    bool marks;
  };
  const Case cases[] = {
      {"a minute early", Time(8, 0), Time(7, 59), false},
      {"at the notify time", Time(8, 0), Time(8, 0), true},
      {"last minute", Time(8, 0), Time(8, 9), true},
      {"ten minutes on", Time(8, 0), Time(8, 10), false},
      {"window across the hour", Time(8, 50), Time(8, 59), true},
      {"window across the hour ends on it", Time(8, 50), Time(9, 0), false},
      {"window from 23:40", Time(23, 40), Time(23, 49), true},
      {"23:50 never opens: at 23:50", Time(23, 50), Time(23, 50), false},
      {"23:50 never opens: at 23:59", Time(23, 50), Time(23, 59), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A marking pass sets the bit and moves the date into the future, so both are put back for
    // each case. A bit left standing would also request the beep by itself.
    ParamMirror[EE_ID_SERVICE_CODE] = 0;
    ParamMirror[EE_ID_SERVICE_NOTIFY_TIME] = c.notify;
    ParamMirror[EE_ID_SERVICE_CHECK_WATER_DATE] = Date(2013, 2, 1);
    ClockTime = c.t;
    Control.beepRequests = 0;
    ClearRecords();
    fw_ServiceStep();
    // Only item 0 is made due again for each case. The first marking case also marks other items,
    // hence the mask.
    EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CODE] & 1, c.marks ? 1 : 0);
    EXPECT_EQ(Control.beepRequests, c.marks ? BEEP_REQ_SERVICE : 0);
    EXPECT_EQ(InformValues(INFORM_SERVICE).empty(), !c.marks);
  }
}

TEST_F(ServiceTest, DueItemsWithAPeriodAreMarkedInOrderOnceAndRescheduled) {
  ParamMirror[EE_ID_SERVICE_CHANGE_LAMP_DATE] = Date(2013, 3, 2);  // tomorrow
  fw_ServiceStep();
  // Items 0, 1, 3, 4, 5, 7, 8: the lamp is not due yet and the user task has no period.
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CODE], 0x01BB);
  // One message per marked item, carrying the code built up so far: 0x001, then 0x003 with bit 1,
  // then 0x00B with bit 3.
  EXPECT_EQ(InformValues(INFORM_SERVICE),
            (std::vector<int>{0x001, 0x003, 0x00B, 0x01B, 0x03B, 0x0BB, 0x1BB}));
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CHECK_WATER_DATE], Date(2013, 3, 8));
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CHANGE_WATER_DATE], Date(2013, 3, 15));
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CHANGE_LAMP_DATE], Date(2013, 3, 2));
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_USER_DATE], Date(2013, 3, 1));
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CHANGE_FILTER_3_DATE], Date(2013, 9, 1));

  // Later passes of the same window find the dates in the future but still ask to beep.
  ClearRecords();
  Control.beepRequests = 0;
  ClockTime = Time(8, 5);
  fw_ServiceStep();
  EXPECT_TRUE(InformValues(INFORM_SERVICE).empty());
  EXPECT_EQ(Control.beepRequests, BEEP_REQ_SERVICE);
}

TEST_F(ServiceTest, ReminderFromAnEarlierDayStillRequestsTheBeepInTheWindow) {
  for (uint8_t param : DUE_DATE) ParamMirror[param] = Date(2013, 4, 1);
  // Bit 2 already stands while every date is a month ahead, so the beep can come only from the
  // standing code, not from a new marking.
  ParamMirror[EE_ID_SERVICE_CODE] = 0x0004;
  fw_ServiceStep();
  EXPECT_EQ(Control.beepRequests, BEEP_REQ_SERVICE);
  ClockTime = Time(8, 10);
  Control.beepRequests = 0;
  fw_ServiceStep();
  EXPECT_EQ(Control.beepRequests, 0);
}

TEST_F(ServiceTest, MarkAndClearInformTheWholeCodeAndRestartThePeriodFromToday) {
  ParamMirror[EE_ID_SERVICE_CODE] = 0x0011;
  fw_ServiceMark(2, false);  // not standing: cleared all the same
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CODE], 0x0011);
  // Ten blocks of 30 days move month 3 to 13, which is January of the next year; the day stays 1.
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CHANGE_LAMP_DATE], Date(2014, 1, 1));  // + 300 days
  fw_ServiceMark(4, false);
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CODE], 0x0001);
  fw_ServiceMark(8, true);
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CODE], 0x0101);
  EXPECT_EQ(InformValues(INFORM_SERVICE), (std::vector<int>{0x0011, 0x0001, 0x0101}));
}

TEST_F(ServiceTest, ClearingBeforeTheClockIsReadSchedulesIntoTheFirstYears) {
  ClockDate = 0;
  fw_ServiceMark(0, false);
  fw_ServiceMark(2, false);
  // Packed as year since 2010 in the top four bits, then month, then day in the low byte: 0x1407
  // is year 1, month 4, day 7.
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CHECK_WATER_DATE], 0x1407);  // 2011-04-07
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CHANGE_LAMP_DATE], 0x0B10);  // 2010-11-16
}

TEST_F(ServiceTest, ItemNumbersBeyondTheNineItemsAreIgnored) {
  fw_ServiceMark(9, true);
  fw_ServiceMark(255, false);
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CODE], 0);
  EXPECT_EQ(EeWrites(), 0);
  EXPECT_TRUE(InformValues(INFORM_SERVICE).empty());
}

TEST_F(ServiceTest, ServiceLedLightsWhileRemindersStandAndBlinksFrom48Hours) {
  // SetUp leaves items due, so a pass inside the window would mark them and change the code set by
  // each step.
  ClockTime = Time(12, 0);  // outside the window
  struct Step {
    const char *name;
    uint16_t code;
    uint16_t hoursBefore;
    bool lit, blinking;
    uint16_t hoursAfter;
  };
  const Step steps[] = {
      {"no reminder", 0, 0, false, false, 0},
      {"a reminder stands: counting starts", 0x0004, 0, true, false, 1},
      {"47 hours", 0x0004, 47, true, false, 47},
      {"48 hours", 0x0004, 48, true, true, 48},
      {"stays blinking", 0x0004, 49, true, true, 49},
      {"all cleared", 0, 49, false, false, 0},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    ParamMirror[EE_ID_SERVICE_CODE] = s.code;
    // The pass only starts the count at 1 and resets it to 0 when no reminder stands; values such
    // as 47 come back unchanged, so the test supplies the hours.
    Control.serviceHours = s.hoursBefore;
    fw_ServiceStep();
    EXPECT_EQ((Control.indicators & IND_SERVICE) != 0, s.lit);
    EXPECT_EQ((Control.indicatorBlink & IND_SERVICE) != 0, s.blinking);
    EXPECT_EQ(Control.serviceHours, s.hoursAfter);
  }
}

}  // namespace
}  // namespace controltest
