// control.h - the firmware's control logic: once per main-loop pass it decides the six
// output channels, the moon light, the indicator LEDs, alarms, service reminders and
// beeps, and runs the operating modes.
#pragma once

#include <cstdint>

#include "runtime/fw_types.h"
#include "runtime/record_atomic.h"

// ---- Channels (bit layout of outputs, demand, masks, indicator group A) ----
enum Channel : ChannelSet {
  CH_LIGHT = 0x01,
  CH_USER = 0x02,
  CH_HEATER = 0x04,
  CH_FAN = 0x08,
  CH_FILTER = 0x10,
  CH_AIR = 0x20,
  CH_SENSOR1 = 0x40,
  CH_SENSOR2 = 0x80,
};
constexpr int RELAY_CHANNELS = 6;

enum OperatingMode : uint8_t { MODE_STARTUP = 0, MODE_AUTO = 1, MODE_STOP = 2, MODE_PAUSE = 3 };

enum DayPhase : uint8_t { PHASE_NIGHT = 0, PHASE_MORNING = 1, PHASE_DAY = 2, PHASE_EVENING = 3 };

enum ControlAction : uint8_t {
  ACT_NONE = 0,
  ACT_STOP_KEY = 1,
  ACT_PAUSE_KEY = 2,
  ACT_LIGHT_KEY = 3,
  ACT_USER_KEY = 4,
  ACT_HEATER_KEY = 5,
  ACT_FAN_KEY = 6,
  ACT_FILTER_KEY = 7,
  ACT_AIR_KEY = 8,
  ACT_MODE_TIMER = 9,
  ACT_DEMAND_CHANGED = 10,
};

// Informer codes sent to the host.
enum InformCode : uint16_t { INFORM_MODE = 0, INFORM_SERVICE = 1, INFORM_ALARM = 2 };

// Indicator group B bits.
enum IndicatorB : uint8_t {
  IND_NIGHT = 0x01,
  IND_MORNING = 0x02,
  IND_DAY = 0x04,
  IND_EVENING = 0x08,
  IND_PAUSE = 0x10,
  IND_STOP = 0x20,
  IND_ALARM = 0x40,
  IND_SERVICE = 0x80,
};

// Alarm bits of EE_ID_ALARM_CODE and EE_ID_LATCH_ALARM_CODE.
enum AlarmBit : uint8_t {
  ALARM_WATER_COLD = 0,
  ALARM_WATER_HOT = 1,
  ALARM_CLOCK_STOPPED = 2,
  ALARM_OUTPUT_LINK = 3,
  ALARM_UNUSED_4 = 4,
  ALARM_INPUT1 = 5,
  ALARM_INPUT2 = 6,
  ALARM_WATER_SENSOR = 7,
  ALARM_CLOCK_RESET = 8,
  ALARM_RESET_CAUSE_7 = 9,
  ALARM_RESET_CAUSE_0 = 10,
  ALARM_CLOCK_INIT = 11,
  ALARM_DEFAULTS = 12,
  ALARM_RESET_ALL = 14,
};

// How fw_AlarmSet treats a bit.
enum AlarmHow : uint8_t { ALARM_CLEAR = 0, ALARM_RAISE_LATCH = 1, ALARM_RAISE_AUTO_LATCH = 2 };

// Beep requests collected during one pass.
enum BeepRequest : uint8_t {
  BEEP_REQ_OUTPUTS = 0x04,
  BEEP_REQ_ALARM = 0x08,
  BEEP_REQ_SERVICE = 0x10,
  BEEP_REQ_INPUT1 = 0x20,
  BEEP_REQ_INPUT2 = 0x40,
  BEEP_REQ_STOP = 0x80,
};

enum AdaptationMode : uint8_t {
  ADAPT_OFF = 0,
  ADAPT_ILL_FISH = 1,
  ADAPT_NEW_FISH = 2,
  ADAPT_NEW_WATER = 3,
};

enum UserMode : uint8_t {
  USER_MANUAL = 0,
  USER_TIMED = 1,
  USER_WATER_TEMP = 2,
  USER_AIR_TEMP = 3,
  USER_PERIODIC = 4,
  USER_TIME_WINDOW = 5,
  USER_INPUT1 = 6,
  USER_INPUT2 = 7,
  USER_MORNING = 8,
  USER_DAY = 9,
  USER_EVENING = 10,
  USER_NIGHT = 11,
};

constexpr int SERVICE_ITEMS = 9;

// The one control record, set to its power-up values by fw_ControlInit.
// The startup mode lasts this many device seconds after a power-up.
constexpr uint16_t STARTUP_SECONDS = 5;
// Pause and Stop blink together through the startup mode.
constexpr uint8_t INDICATORS_AT_POWER_UP = IND_PAUSE | IND_STOP;

// The control record. Every initializer is the field's power-up value, written only here:
// fw_ControlInit starts from a fresh record and then takes what the parameters decide.
struct ControlState {
  // Shared frame
  ChannelSet outputs = 0;
  ChannelSet demand = 0;
  ChannelSet autoMask = 0;
  ChannelSet holdMask = 0;
  ChannelSet outputBlink = 0;
  uint8_t indicators = INDICATORS_AT_POWER_UP;
  uint8_t indicatorBlink = INDICATORS_AT_POWER_UP;
  uint8_t mode = MODE_STARTUP;
  uint16_t modeTimer = STARTUP_SECONDS;
  RecordAtomic<uint8_t> secondElapsed{0};  // set by the tick once per device second
  uint16_t hourSeconds = 0;
  uint8_t beepRequests = 0;
  uint8_t relayMask[RELAY_CHANNELS] = {};
  // Operating modes
  bool userRestore = false;
  // Day phases and lights
  uint8_t phase = PHASE_NIGHT;
  bool summer = false;
  uint16_t moonTarget = 0;
  uint16_t moonDuty = 0;
  // Heater and adaptation
  bool heaterOn = false;
  uint16_t heaterLock = 0;
  uint8_t adaptation = ADAPT_OFF;
  // Fan, air pump
  uint16_t fanRunLeft = 0;
  uint16_t airRunLeft = 0;
  bool fanRequest = false;
  bool airRequest = false;
  bool fanThermo = false;
  bool airAlarmRun = false;
  // User channel
  uint8_t userMode = USER_MANUAL;
  bool userOn = false;
  uint16_t userRunLeft = 0;
  // Service reminders
  uint16_t serviceHours = 0;
  // Alarms, sensor inputs, beeps, output link
  bool input1State = false;
  bool input2State = false;
  uint8_t input1Lock = 0;
  uint8_t input2Lock = 0;
  bool midnightDone = false;
  uint16_t beepHoldoff = 0;
  uint16_t linkRetryLeft = 0;
};
extern ControlState Control;

// Relay output slots: slot 0 carries the relay image.
struct OutputSlot {
  uint8_t value = 0;
  uint8_t confirmed = 0;
};
constexpr int OUTPUT_SLOTS = 8;
extern OutputSlot OutputSlots[OUTPUT_SLOTS];

// ---- Frame ----
void fw_ControlInit();
void fw_ControlPass(int key);
ControlAction fw_ControlSecond();
ControlAction fw_KeyToAction(int key);
void fw_SetOutputs(ChannelSet channels, bool save);
void fw_ToggleOutputs(ChannelSet mask);
void fw_ComposeOutputs();
void fw_SetMode(uint8_t mode);
void fw_OutputSlotStore(uint8_t index, uint8_t value);
void fw_OutputSlotSend(uint8_t index, uint8_t value);
bool fw_OutputSlotConfirmed(uint8_t index);
uint8_t fw_RelayImage();
bool fw_IsDue(uint8_t dateParam, uint8_t timeParam);
void fw_ScheduleNext(uint8_t dateParam, uint8_t timeParam, uint16_t period, uint16_t extraMinutes);

// ---- Operating modes ----
void fw_ModeAction(ControlAction action);
void fw_StartupAction(ControlAction action);
void fw_AutoAction(ControlAction action);
void fw_StopAction(ControlAction action);
void fw_PauseAction(ControlAction action);
void fw_EnterAuto();
void fw_EnterStop(bool restore);
void fw_EnterPause(ChannelSet mask, uint16_t seconds);
void fw_UserKeyAuto();
bool fw_FanKeyAuto();
bool fw_AirKeyAuto();

// ---- Day phases, main light, moon light ----
void fw_DayPhaseStep();
void fw_MoonRampStep();
void fw_UpdateSummer();

// ---- Heater, water alarms, adaptation ----
uint8_t fw_WaterSlot();
TempTenths fw_WaterTemp();
TempTenths fw_AirTemp();
void fw_HeaterStep();
void fw_AdaptationStep();
void fw_SetAdaptationEnd(uint16_t hours);

// ---- Fan, air pump, filter ----
void fw_FanStep();
void fw_AirStep();
void fw_FilterStep();

// ---- User channel ----
void fw_UserChannelStep();

// ---- Service reminders ----
void fw_ServiceStep();
void fw_ServiceMark(uint8_t item, bool raise);

// ---- Alarms, sensor inputs, beeps, output link ----
void fw_AlarmSet(uint8_t bit, uint8_t how);
void fw_AlarmReset(uint8_t bit);
void fw_AlarmIndicatorStep();
void fw_SensorInputStep();
void fw_BeepStep();
void fw_OutputLinkStep();
