// CBFSimDlg.cpp - the panel's life: construction, initialisation, the power, reset and
// close commands, the four timers, the status texts and the log callbacks.
#include "CBFSimDlg.h"

#include <ctime>

#include "CVovororuLogSelectDlg.h"
#include "DecimalText.h"
#include "IDrawSurface.h"
#include "PanelLayout.h"
#include "SimPaths.h"
#include "fwcore.h"

namespace {

// The display as the panel shows it: scale 6, four digits, green on light grey.
constexpr int DISPLAY_INSET = 8;
constexpr int DISPLAY_SCALE = 6;
constexpr int DISPLAY_DIGITS = 4;
constexpr uint32_t DISPLAY_LIT = Rgb(0, 128, 0);
constexpr uint32_t DISPLAY_UNLIT = Rgb(208, 208, 208);
constexpr int DISPLAY_PEN_WIDTH = 5;

// "+%d.%dC" of tenths of a degree.
void PutTemperature(char *out, int tenths) {
  *out++ = '+';
  out = PutDecimal(out, tenths / 10);
  *out++ = '.';
  out = PutDecimal(out, tenths % 10);
  *out++ = 'C';
  *out = '\0';
}

// "%02d<separator>%02d<separator>%0<lastWidth>d".
void PutTriple(char *out, int a, int b, int c, char separator, int lastWidth) {
  out = PutDecimal(out, a, 2);
  *out++ = separator;
  out = PutDecimal(out, b, 2);
  *out++ = separator;
  PutDecimal(out, c, lastWidth);
}

}  // namespace

CBFSimDlg::CBFSimDlg(IPanelWidgets &widgets) : CBFSimDlg(widgets, UserPlaces()) {}

CBFSimDlg::CBFSimDlg(IPanelWidgets &widgets, const SimPlaces &places)
    : CBFSimDlg(widgets, places.configFile, places.logFolder) {
  folderSummary_ = places.refusalSummary;
  folderDetail_ = places.refusal;
  folderInFull_ = places.refusalInFull;
}

CBFSimDlg::CBFSimDlg(IPanelWidgets &widgets, const std::string &configPath,
                     const std::string &logFolder)
    : w_(widgets), configPath_(configPath), history_(logFolder) {
  fwcore_Open(configPath_.c_str());
}

CBFSimDlg::~CBFSimDlg() {
  if (running_) fwcore_Stop();
  // An "Off" still waiting for the firmware ends as it would have, with its "LogOFF".
  if (stopper_.joinable()) FinishPowerOff(false);
  if (callbacksRegistered_) RegisterCallbacks(false);
}

void CBFSimDlg::RegisterCallbacks(bool on) {
  const intptr_t ctx = on ? reinterpret_cast<intptr_t>(this) : 0;
  fwcore_SetupIoPortNotify(on ? &OnIoPort : nullptr, ctx);
  fwcore_SetupPwmNotify(on ? &OnPwm : nullptr, ctx);
  fwcore_SetupGetter(on ? &OnGetter : nullptr, ctx);
  fwcore_SetupEeWriteNotify(on ? &OnEeWrite : nullptr, ctx);
  fwcore_SetupEeReadNotify(on ? &OnEeRead : nullptr, ctx);
  fwcore_SetupInformerNotify(on ? &OnInformer : nullptr, ctx);
  callbacksRegistered_ = on;
}

// The thirteen steps of the panel's start, in the device's order.
void CBFSimDlg::OnInitDialog() {
  w_.AddSystemMenuItem(IDM_ABOUTBOX, layout::ABOUT_MENU_TEXT);
  placeholder_ = w_.GetControlRect(IDC_DISPLAY);
  w_.SetWindowIcon(PIC_ICON);
  w_.SetTrackbarRange(IDC_AQUA_TEMP, TEMP_MIN, TEMP_MAX);
  w_.SetTrackbarRange(IDC_AIR_TEMP, TEMP_MIN, TEMP_MAX);
  w_.SetUpDownRange(IDC_SPEED, 1, SPEED_CONTROL_MAX);
  w_.SetUpDownBuddy(IDC_SPEED, IDC_SPEED_TEXT);
  w_.SetUpDownPos(IDC_SPEED, 1);
  LoadSettings();
  w_.SetCheck(IDC_SENSOR1, Sensor1() != 0);
  w_.SetCheck(IDC_SENSOR2, Sensor2() != 0);
  w_.SetCheck(IDC_AUTO_TEMP, autoTemp_ != 0);
  history_.SetMask(logMask_);
  display_.Setup(placeholder_.left + DISPLAY_INSET, placeholder_.top + DISPLAY_INSET, DISPLAY_SCALE,
                 DISPLAY_DIGITS, DISPLAY_LIT, DISPLAY_UNLIT, DISPLAY_PEN_WIDTH);
  fwcore_Init(1);
  // The clock runs at the speed the Speed control shows, from the start on.
  fwcore_RtcInit(0, 0, timeScale_);
  RegisterCallbacks(true);
  UpdatePowerControls();
  w_.StartTimer(TIMER_STATUS, TIMER_STATUS_PERIOD_MS);
  if (!folderSummary_.empty()) ShowProblems(false);
}

// "Off" while running, "On" otherwise, and no power command while the firmware is still
// ending; Reset only while running; the water slider only while Auto Temp does not move it.
void CBFSimDlg::UpdatePowerControls() {
  w_.SetText(IDOK, running_ ? "Off" : "On");
  w_.Enable(IDOK, !stopping_);
  w_.Enable(IDC_RESET, running_ != 0);
  w_.Enable(IDC_AQUA_TEMP, autoTemp_ == 0);
}

int CBFSimDlg::KeyOfButton(int id) {
  for (int k = 0; k < 12; ++k)
    if (KEY_BUTTONS[k] == id) return k + 1;
  return 0;
}

bool CBFSimDlg::OnCommand(int id) {
  const bool handled = Command(id);
  if (handled && actions_ != nullptr) actions_->Commanded(id);
  return handled;
}

bool CBFSimDlg::Command(int id) {
  if (const int key = KeyOfButton(id); key != 0) {
    heldKey_ = 0;
    PressKey(key);
    return true;
  }
  switch (id) {
    case IDOK:
      // The button is disabled until the firmware has ended.
      if (!stopping_) PowerCommand();
      return true;
    case IDCANCEL: w_.EndDialog(IDCANCEL); return true;
    case IDC_RESET:
      // The button is enabled only while the firmware runs.
      if (running_) fwcore_ResetCPU();
      return true;
    case IDC_SET_CLOCK: SetClock(); return true;
    case IDC_SET_LOG: SelectLog(); return true;
    case IDC_SENSOR1:
      sensor1_.store(w_.GetCheck(IDC_SENSOR1) ? 1 : 0, std::memory_order_relaxed);
      return true;
    case IDC_SENSOR2:
      sensor2_.store(w_.GetCheck(IDC_SENSOR2) ? 1 : 0, std::memory_order_relaxed);
      return true;
    case IDC_AUTO_TEMP:
      autoTemp_ = w_.GetCheck(IDC_AUTO_TEMP) ? 1 : 0;
      w_.Enable(IDC_AQUA_TEMP, autoTemp_ == 0);
      return true;
    case IDM_ABOUTBOX: w_.ShowAbout(); return true;
    default: return false;
  }
}

// Power on starts the firmware with the clock from the pickers and a new log; power off
// saves the settings, stops the firmware (saving its EEPROM) and ends the log. The
// display and lamps keep what they last showed.
void CBFSimDlg::PowerCommand() {
  if (running_)
    PowerOff();
  else
    PowerOn();
}

// The log is opened once the clock is set, so that "LogON" carries the pickers' date and
// time like every line after it.
void CBFSimDlg::PowerOn() {
  w_.SetWaitCursor(true);
  running_ = 1;
  heaterLamp_ = 0;
  fanLamp_ = 0;
  fwcore_Stop();
  latchA_ = 0;
  latchB_ = 0;
  fwcore_Init(1);
  // A key held down while the power comes on is on the keypad from the first instruction,
  // as the device's power-up sees a finger on its key.
  if (heldKey_ != 0) PutKeyLevel(heldKey_);
  SetClock();
  if (history_.Open() && !logSummary_.empty()) {
    logSummary_.clear();
    logDetail_.clear();
    ShowProblems(false);
  }
  fwcore_Start();
  w_.StartTimer(TIMER_TICK, TIMER_TICK_PERIOD_MS);
  UpdatePowerControls();
  ReportLogProblems();
  w_.SetWaitCursor(false);
}

// During the start-up animation the firmware takes up to three seconds to notice the stop,
// and another process may hold the configuration file's lock for a while. A binding that
// keeps its window alive meanwhile gets the save and the wait on a thread of the panel's
// own, with the power button disabled, and the rest once the thread has ended.
void CBFSimDlg::PowerOff() {
  running_ = 0;
  heaterLamp_ = 0;
  fanLamp_ = 0;
  w_.StopTimer(TIMER_TICK);
  w_.StopTimer(TIMER_KEY);
  keyTimerRunning_ = false;
  const SavedSettings settings = SettingsToSave();
  if (!w_.ServesEventsWhileWaiting()) {
    w_.SetWaitCursor(true);
    ReportSave(SaveAndStop(settings));
    FinishPowerOff(true);
    w_.SetWaitCursor(false);
    return;
  }
  // The settings are written on the thread too: a lock another process holds on the
  // configuration file is waited for there, while the window goes on.
  stopping_ = true;
  stopDone_.store(false, std::memory_order_relaxed);
  UpdatePowerControls();
  stopper_ = std::thread([this, settings] {
    saved_ = SaveAndStop(settings);
    stopDone_.store(true, std::memory_order_release);
  });
  w_.StartTimer(TIMER_STOP_WAIT, TIMER_STOP_WAIT_PERIOD_MS);
}

// The clock goes on from the simulated time at which the device stopped, at the speed the
// Speed control shows, so "LogOFF" and the clock texts never fall behind the lines of the
// run.
void CBFSimDlg::FinishPowerOff(bool shown) {
  const bool waited = stopping_;
  if (stopper_.joinable()) stopper_.join();
  stopping_ = false;
  const int64_t stoppedAt = fwcore_GetRtcTime();
  fwcore_Init(1);
  fwcore_RtcInit(static_cast<uint32_t>(stoppedAt), static_cast<int32_t>(stoppedAt >> 32),
                 timeScale_);
  history_.Close();
  if (!shown) return;
  // Only bindings that serve events while waiting know timer 5, and save on the thread.
  if (waited) {
    w_.StopTimer(TIMER_STOP_WAIT);
    ReportSave(saved_);
  }
  UpdatePowerControls();
  ReportLogProblems();
}

void CBFSimDlg::EndRun() {
  if (stopper_.joinable()) FinishPowerOff(false);
  if (!running_) return;
  running_ = 0;
  fwcore_Stop();
  history_.Close();
}

std::atomic<uint64_t> CBFSimDlg::ticksFed_{0};

bool CBFSimDlg::OnTimer(int id) {
  switch (id) {
    case TIMER_TICK:
      for (int i = 0; i < TICKS_PER_TIMER_TICK; ++i) fwcore_Timer1_ISR();
      ticksFed_.fetch_add(TICKS_PER_TIMER_TICK, std::memory_order_relaxed);
      w_.RedrawDisplay();
      return true;
    case TIMER_KEY:
      // A key still held keeps its level; its release lets go at once from now on.
      if (heldKey_ != 0) {
        keyMinimumPassed_ = true;
        keyTimerRunning_ = false;
        w_.StopTimer(TIMER_KEY);
      } else {
        ReleaseKey();
      }
      return true;
    case TIMER_STOP_WAIT:
      if (stopDone_.load(std::memory_order_acquire)) FinishPowerOff(true);
      return true;
    case TIMER_STATUS:
      RefreshStatus();
      ReportLogProblems();
      return true;
    case TIMER_AUTO_TEMP: AutoTempStep(); return true;
    default: return false;
  }
}

bool CBFSimDlg::IdleTimer(int id) const {
  switch (id) {
    case TIMER_STATUS: return true;
    case TIMER_AUTO_TEMP: return autoTemp_ == 0;
    default: return false;
  }
}

void CBFSimDlg::SkipExpiries(int id, int64_t count) {
  if (id == TIMER_AUTO_TEMP && count > 0)
    stepCounter_ = static_cast<int32_t>((stepCounter_ + count % AUTO_TEMP_STEPS) % AUTO_TEMP_STEPS);
}

void CBFSimDlg::OnPaint(IDrawSurface &surface) const { Display().Draw(surface); }

// PWM duties, temperatures, EEPROM traffic and the simulated clock, from one clock read.
void CBFSimDlg::RefreshStatus() {
  char text[32];
  PutDecimal(text, static_cast<int16_t>(fwcore_GetPwmValue(0)));
  w_.SetText(IDC_PWM1, text);
  PutDecimal(text, static_cast<int16_t>(fwcore_GetPwmValue(1)));
  w_.SetText(IDC_PWM2, text);
  PutTemperature(text, w_.GetTrackbarPos(IDC_AQUA_TEMP));
  w_.SetText(IDC_AQUA_TEXT, text);
  PutTemperature(text, w_.GetTrackbarPos(IDC_AIR_TEMP));
  w_.SetText(IDC_AIR_TEXT, text);
  PutDecimal(text, fwcore_GetEeReadCounter());
  w_.SetText(IDC_EE_READ, text);
  PutDecimal(text, fwcore_GetEeWriteCounter());
  w_.SetText(IDC_EE_WRITE, text);

  const time_t now = static_cast<time_t>(fwcore_GetRtcTime());
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr) tm = std::tm{};
  PutTriple(text, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, '.', 1);
  w_.SetText(IDC_RTC_DATE, text);
  PutTriple(text, tm.tm_hour, tm.tm_min, tm.tm_sec, ':', 2);
  w_.SetText(IDC_RTC_TIME, text);
}

// A log file that cannot be created or written is shown once in the window, never in a
// dialog per line.
void CBFSimDlg::ReportLogProblems() {
  const uint32_t count = history_.ProblemCount();
  if (count == problemsShown_) return;
  problemsShown_ = count;
  // Without a log folder, why there is none is already shown with the refused folders.
  if (history_.Folder().empty() && !folderSummary_.empty()) return;
  logSummary_ = history_.ProblemSummary();
  logDetail_ = history_.ProblemText();
  ShowProblems(false);
}

// "<summary>: <where>; <remedy>, <what happens next>": a failure in whole words, the
// cause being what the summary names after its first colon.
std::string CBFSimDlg::InFull(const std::string &summary, const std::string &where,
                              const char *next) {
  const size_t colon = summary.find(": ");
  const std::string remedy =
      RemedyFor(colon == std::string::npos ? std::string() : summary.substr(colon + 2));
  return summary + ": " + where + "; " + (remedy.empty() ? "" : remedy + ", and ") + next;
}

// The title leads with what failed in a few words; the whole text goes with it, and each
// failure in full with its remedy.
void CBFSimDlg::ShowProblems(bool settingsFirst) {
  std::string summary, detail, inFull;
  auto add = [&](const std::string &brief, const std::string &whole, const std::string &full) {
    if (brief.empty()) return;
    summary += (summary.empty() ? "" : "; ") + brief;
    detail += (detail.empty() ? "" : "\n") + whole;
    inFull += (inFull.empty() ? "" : "\n") + full;
  };
  const std::string logWhere =
      logDetail_.rfind("Log: ", 0) == 0 ? logDetail_.substr(5) : logDetail_;
  auto settings = [&] {
    add(settingsSummary_, settingsDetail_,
        InFull(settingsSummary_, configPath_, "the next power-off saves the settings"));
  };
  add(folderSummary_, folderDetail_, folderInFull_);
  if (settingsFirst) settings();
  add(logSummary_, logDetail_, InFull(logSummary_, logWhere, "the next power-on starts a new log"));
  if (!settingsFirst) settings();
  w_.ReportProblem(summary.c_str(), detail.c_str());
  w_.ExplainProblems(inFull.c_str());
}

// After OK the chosen events are logged from the next line on and saved at power off.
void CBFSimDlg::SelectLog() {
  CVovororuLogSelectDlg dialog;
  dialog.mask = logMask_;
  if (dialog.DoModal(w_) != IDOK) return;
  UseLogMask(dialog.mask);
}

void CBFSimDlg::SelectLogEvents(uint32_t mask) {
  CVovororuLogSelectDlg dialog;
  dialog.mask = mask;
  dialog.OnInitDialog();
  dialog.OnOK();
  UseLogMask(dialog.mask);
}

void CBFSimDlg::UseLogMask(uint32_t mask) {
  logMask_ = mask;
  history_.SetMask(logMask_);
}

void CBFSimDlg::OnPwm(intptr_t ctx, int channel, int duty) {
  if (ctx == 0) return;
  if ((channel & 0xFFFF) != 0) return;
  reinterpret_cast<CBFSimDlg *>(ctx)->history_.Write(LOG_MOON, static_cast<uint16_t>(duty), 0);
}

void CBFSimDlg::OnEeWrite(intptr_t ctx, int address, int value) {
  if (ctx == 0) return;
  reinterpret_cast<CBFSimDlg *>(ctx)->history_.Write(LOG_EEWR, static_cast<uint16_t>(address),
                                                     static_cast<uint8_t>(value));
}

void CBFSimDlg::OnEeRead(intptr_t ctx, int address, int value) {
  if (ctx == 0) return;
  reinterpret_cast<CBFSimDlg *>(ctx)->history_.Write(LOG_EERD, static_cast<uint16_t>(address),
                                                     static_cast<uint8_t>(value));
}

// Informer codes: 0 the new operating mode, 1 the service code, 2 the alarm code.
void CBFSimDlg::OnInformer(intptr_t ctx, int code, int value) {
  static constexpr int EVENTS[3] = {LOG_STATE, LOG_SERVICE, LOG_ALARM};
  const auto c = static_cast<uint16_t>(code);
  if (ctx == 0 || c > 2) return;
  reinterpret_cast<CBFSimDlg *>(ctx)->history_.Write(EVENTS[c], static_cast<uint16_t>(value), 0);
}
