// service.cpp - the nine service reminders: the daily marking window and the service LED.
#include "control/control.h"
#include "data/data.h"
#include "runtime/hal.h"

namespace {

struct ServiceItemDef {
  uint8_t period;  // days between two reminders; 0 switches the item off
  uint8_t due;     // next due date
};

constexpr ServiceItemDef ServiceItems[SERVICE_ITEMS] = {
    {EE_ID_SERVICE_CHECK_WATER_PERIOD, EE_ID_SERVICE_CHECK_WATER_DATE},
    {EE_ID_SERVICE_CHANGE_WATER_PERIOD, EE_ID_SERVICE_CHANGE_WATER_DATE},
    {EE_ID_SERVICE_CHANGE_LAMP_PERIOD, EE_ID_SERVICE_CHANGE_LAMP_DATE},
    {EE_ID_SERVICE_CHANGE_FILTER_PERIOD, EE_ID_SERVICE_CHANGE_FILTER_DATE},
    {EE_ID_SERVICE_FULL_CLEANUP_PERIOD, EE_ID_SERVICE_FULL_CLEANUP_DATE},
    {EE_ID_SERVICE_CHECK_RTC_BATT_PERIOD, EE_ID_SERVICE_CHECK_RTC_BATT_DATE},
    {EE_ID_SERVICE_USER_PERIOD, EE_ID_SERVICE_USER_DATE},
    {EE_ID_SERVICE_CHANGE_FILTER_2_PERIOD, EE_ID_SERVICE_CHANGE_FILTER_2_DATE},
    {EE_ID_SERVICE_CHANGE_FILTER_3_PERIOD, EE_ID_SERVICE_CHANGE_FILTER_3_DATE},
};

constexpr PackedTime WINDOW_LENGTH = 10;  // minutes
constexpr uint16_t BLINK_AFTER_HOURS = 48;

// The end wraps to 00:00 after 23:50, so a notify time of 23:50 never opens the window.
bool InNotifyWindow() {
  const PackedTime start = ParamMirror[EE_ID_SERVICE_NOTIFY_TIME];
  if (ClockTime < start) return false;
  PackedDate scratch = ClockDate;
  PackedTime end = start;
  fw_DateAddDuration(scratch, end, WINDOW_LENGTH);
  return ClockTime < end;
}

}  // namespace

// Marks due items in the daily window; the LED blinks once reminders stood two days.
void fw_ServiceStep() {
  if (InNotifyWindow()) {
    for (uint8_t item = 0; item < SERVICE_ITEMS; ++item) {
      const ServiceItemDef &def = ServiceItems[item];
      if (ParamMirror[def.period] != 0 && ClockDate >= ParamMirror[def.due]) {
        fw_ServiceMark(item, true);
      }
    }
    if (ParamMirror[EE_ID_SERVICE_CODE] != 0) Control.beepRequests |= BEEP_REQ_SERVICE;
  }

  if (ParamMirror[EE_ID_SERVICE_CODE] != 0) {
    if (Control.serviceHours == 0) Control.serviceHours = 1;
    Control.indicators |= IND_SERVICE;
    if (Control.serviceHours >= BLINK_AFTER_HOURS) Control.indicatorBlink |= IND_SERVICE;
  } else {
    Control.indicators &= static_cast<uint8_t>(~IND_SERVICE);
    Control.indicatorBlink &= static_cast<uint8_t>(~IND_SERVICE);
    Control.serviceHours = 0;
  }
}

// Raise or clear, the period restarts today, so each item is marked once per period.
void fw_ServiceMark(uint8_t item, bool raise) {
  if (item >= SERVICE_ITEMS) return;
  const uint16_t mask = static_cast<uint16_t>(1u << item);
  if (raise) {
    fw_ParamSet(EE_ID_SERVICE_CODE, mask, 0xFFFF);
  } else {
    fw_ParamSet(EE_ID_SERVICE_CODE, 0, static_cast<uint16_t>(~mask));
  }
  hal_Inform(INFORM_SERVICE, ParamMirror[EE_ID_SERVICE_CODE]);
  const ServiceItemDef &def = ServiceItems[item];
  PackedDate due = ClockDate;
  fw_DateAddDays(due, ParamMirror[def.period]);
  fw_ParamSet(def.due, due, 0);
}
