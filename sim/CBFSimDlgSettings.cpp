// CBFSimDlgSettings.cpp - the simulator's own settings in [UserData], the clock set from
// the pickers and the clock's speed.
#include <algorithm>
#include <cstdint>
#include <string>

#include "CBFSimDlg.h"
#include "LocalTime.h"
#include "PanelLayout.h"
#include "SimPaths.h"
#include "fwcore.h"

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void SetRtc(int64_t seconds, int speed) {
  fwcore_RtcInit(static_cast<uint32_t>(seconds), static_cast<int32_t>(seconds >> 32), speed);
}

}  // namespace

LocalDateTime CBFSimDlg::PickerTimeOf(int ymd, int hm) {
  if (ymd == 0) ymd = DEFAULT_YMD;
  if (hm == 0) hm = DEFAULT_HM;
  LocalDateTime t{(ymd >> 12) + 2010, (ymd >> 8) & 0xF, ymd & 0xFF, hm >> 8, hm & 0xFF, 0};
  const bool dateOk = t.year >= 1970 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31;
  const bool timeOk = t.hour >= 0 && t.hour <= 23 && t.minute <= 59;
  if (!dateOk) {
    t.year = (DEFAULT_YMD >> 12) + 2010;
    t.month = (DEFAULT_YMD >> 8) & 0xF;
    t.day = DEFAULT_YMD & 0xFF;
  }
  if (!timeOk) {
    t.hour = DEFAULT_HM >> 8;
    t.minute = DEFAULT_HM & 0xFF;
  }
  if (!NormaliseLocal(t)) {
    t = LocalDateTime{(DEFAULT_YMD >> 12) + 2010, (DEFAULT_YMD >> 8) & 0xF,
                      DEFAULT_YMD & 0xFF,         DEFAULT_HM >> 8,
                      DEFAULT_HM & 0xFF,          0};
    NormaliseLocal(t);
  }
  return t;
}

int CBFSimDlg::PackedYmd(const LocalDateTime &date) {
  return (date.year - 2010) * 4096 + date.month * 256 + date.day;
}

int CBFSimDlg::PackedHm(const LocalDateTime &time) { return time.hour * 256 + time.minute; }

// Read once at the panel's start; the check boxes and the log follow from the fields.
void CBFSimDlg::LoadSettings() {
  running_ = 0;
  heaterLamp_ = 0;
  fanLamp_ = 0;
  sensor1_.store(fwcore_GetConfigInt(KEY_SENSOR1, 0), std::memory_order_relaxed);
  sensor2_.store(fwcore_GetConfigInt(KEY_SENSOR2, 0), std::memory_order_relaxed);
  autoTemp_ = fwcore_GetConfigInt(KEY_AUTO_TEMP, 0);
  w_.SetTrackbarPos(IDC_AQUA_TEMP,
                    Clamp(fwcore_GetConfigInt(KEY_AQUA_TEMP, 250), TEMP_MIN, TEMP_MAX));
  w_.SetTrackbarPos(IDC_AIR_TEMP,
                    Clamp(fwcore_GetConfigInt(KEY_AIR_TEMP, 230), TEMP_MIN, TEMP_MAX));
  waterAnswer_.store(AnswerOf(RawOfTenths(w_.GetTrackbarPos(IDC_AQUA_TEMP))),
                     std::memory_order_relaxed);
  airAnswer_.store(AnswerOf(RawOfTenths(w_.GetTrackbarPos(IDC_AIR_TEMP))),
                   std::memory_order_relaxed);
  const LocalDateTime picked =
      PickerTimeOf(fwcore_GetConfigInt(KEY_RTC_YMD, 0), fwcore_GetConfigInt(KEY_RTC_HM, 0));
  w_.SetDateTime(IDC_DATE, picked);
  w_.SetDateTime(IDC_TIME, picked);
  SetTimeScale(fwcore_GetConfigInt(KEY_TIME_SCALE, 1));
  logMask_ =
      static_cast<uint32_t>(fwcore_GetConfigInt(KEY_LOG_MASK, static_cast<int>(LOG_MASK_ALL)));
}

namespace {

// The [UserData] keys a power off writes, in the order of SavedSettings::values.
constexpr const char *SAVED_KEYS[9] = {
    CBFSimDlg::KEY_AQUA_TEMP, CBFSimDlg::KEY_AIR_TEMP,  CBFSimDlg::KEY_SENSOR1,
    CBFSimDlg::KEY_SENSOR2,   CBFSimDlg::KEY_AUTO_TEMP, CBFSimDlg::KEY_LOG_MASK,
    CBFSimDlg::KEY_RTC_YMD,   CBFSimDlg::KEY_RTC_HM,    CBFSimDlg::KEY_TIME_SCALE,
};

}  // namespace

// Written at every power off: the sliders, boxes, log mask, the pickers (not the clock's
// current time) and the speed.
CBFSimDlg::SavedSettings CBFSimDlg::SettingsToSave() const {
  return {{w_.GetTrackbarPos(IDC_AQUA_TEMP), w_.GetTrackbarPos(IDC_AIR_TEMP), Sensor1(), Sensor2(),
           autoTemp_, static_cast<int>(logMask_), PackedYmd(w_.GetDateTime(IDC_DATE)),
           PackedHm(w_.GetDateTime(IDC_TIME)), timeScale_}};
}

CBFSimDlg::SaveOutcome CBFSimDlg::SaveAndStop(const SavedSettings &settings) {
  SaveOutcome outcome;
  const bool begun = fwcore_BeginConfigSave(settingsSaveWaitMs) == 1;
  for (int i = 0; i < 9; ++i)
    outcome.written += fwcore_SetConfigInt(SAVED_KEYS[i], settings.values[i]);
  fwcore_Stop();
  char cause[256] = "";
  outcome.problem = fwcore_GetConfigProblem(cause, sizeof cause);
  outcome.cause = cause;
  if (begun) fwcore_EndConfigSave();
  return outcome;
}

// A configuration file that takes none of them is shown until a later save succeeds, as
// the settings (and the device's EEPROM, saved to the same file) would otherwise be lost
// without a word; the controls keep them for the next power off. The cause is the
// library's where it knows it (a lock another process holds, a lock file that cannot be
// used), else what the file's place tells.
void CBFSimDlg::ReportSave(const SaveOutcome &outcome) {
  if ((outcome.written == 9 && outcome.problem == FWCORE_CONFIG_OK) || configPath_.empty()) {
    if (settingsSummary_.empty()) return;
    settingsSummary_.clear();
    settingsDetail_.clear();
  } else {
    const std::string why = outcome.cause.empty() ? WhyNotWritable(configPath_) : outcome.cause;
    settingsSummary_ = "settings not saved: " + why;
    settingsDetail_ = "Settings: cannot write the configuration file " + configPath_ +
                      (outcome.cause.empty() ? "" : ": " + outcome.cause);
  }
  ShowProblems(true);
}

// Stored under the window's name; a window of a fixed size stores no width or height.
CBFSimDlg::WindowPlace CBFSimDlg::LoadWindowPlace(const char *window) const {
  constexpr int NONE = INT32_MIN;
  const std::string name(window);
  WindowPlace place;
  place.left = fwcore_GetConfigInt((name + "Left").c_str(), NONE);
  place.top = fwcore_GetConfigInt((name + "Top").c_str(), NONE);
  place.width = std::max(0, fwcore_GetConfigInt((name + "Width").c_str(), 0));
  place.height = std::max(0, fwcore_GetConfigInt((name + "Height").c_str(), 0));
  place.known = !configPath_.empty() && place.left != NONE && place.top != NONE;
  if (!place.known) place = WindowPlace{};
  return place;
}

bool CBFSimDlg::SaveWindowPlace(const char *window, const WindowPlace &place) {
  if (configPath_.empty()) return false;
  const std::string name(window);
  int written = fwcore_SetConfigInt((name + "Left").c_str(), place.left);
  written += fwcore_SetConfigInt((name + "Top").c_str(), place.top);
  if (place.width > 0 && place.height > 0) {
    written += fwcore_SetConfigInt((name + "Width").c_str(), place.width);
    written += fwcore_SetConfigInt((name + "Height").c_str(), place.height);
    return written == 4;
  }
  return written == 2;
}

bool CBFSimDlg::WindowSwitch(const char *key) const {
  return !configPath_.empty() && fwcore_GetConfigInt(key, 0) != 0;
}

bool CBFSimDlg::SaveWindowSwitch(const char *key, bool on) {
  return !configPath_.empty() && fwcore_SetConfigInt(key, on ? 1 : 0) != 0;
}

// The clock is re-based at its current simulated time, so the new rate applies from now
// on and the clock never jumps; the Auto Temp step keeps to one per simulated minute. A
// speed above the control's range (stored, or typed) widens the range to the largest
// speed, so the control shows the speed in force and steps on from there.
void CBFSimDlg::SetTimeScale(int scale) {
  scale = Clamp(scale, 1, SCALE_MAX);
  timeScale_ = scale;
  if (scale > SPEED_CONTROL_MAX) w_.SetUpDownRange(IDC_SPEED, 1, SCALE_MAX);
  w_.SetUpDownPos(IDC_SPEED, scale);
  SetRtc(fwcore_GetRtcTime(), scale);
  w_.StopTimer(TIMER_AUTO_TEMP);
  w_.StartTimer(TIMER_AUTO_TEMP, 60000 / scale);
}

void CBFSimDlg::OnVScroll(int id) {
  if (id != IDC_SPEED) return;
  SetTimeScale(w_.GetUpDownPos(IDC_SPEED));
  if (actions_ != nullptr) actions_->Scrolled(id);
}

// The clock from the date picker's day and the time picker's hour and minute.
void CBFSimDlg::SetClock() {
  const LocalDateTime date = w_.GetDateTime(IDC_DATE);
  const LocalDateTime time = w_.GetDateTime(IDC_TIME);
  const LocalDateTime when{date.year, date.month, date.day, time.hour, time.minute, 0};
  SetRtc(SecondsOfLocal(when), timeScale_);
}
