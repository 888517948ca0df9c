// CBFSimDlg.cpp - the panel's life: construction, initialisation, the power, reset and
// close commands, the four timers, the status texts and the log callbacks.
#include "CBFSimDlg.h"

#include <cstdio>
#include <ctime>

#include "CVovororuLogSelectDlg.h"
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

}  // namespace

CBFSimDlg::CBFSimDlg(IPanelWidgets &widgets) : CBFSimDlg(widgets, ConfigFilePath(), LogFolder()) {}

CBFSimDlg::CBFSimDlg(IPanelWidgets &widgets, const std::string &configPath,
                     const std::string &logFolder)
    : w_(widgets), configPath_(configPath), history_(logFolder) {
  fwcore_Open(configPath_.c_str());
}

CBFSimDlg::~CBFSimDlg() {
  if (running_) fwcore_Stop();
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
  w_.SetUpDownRange(IDC_SPEED, 1, 200);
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
  RegisterCallbacks(true);
  UpdatePowerControls();
  w_.StartTimer(TIMER_STATUS, TIMER_STATUS_PERIOD_MS);
}

// "Off" while running, "On" otherwise; Reset only while running; the water slider only
// while Auto Temp does not move it.
void CBFSimDlg::UpdatePowerControls() {
  w_.SetText(IDOK, running_ ? "Off" : "On");
  w_.Enable(IDC_RESET, running_ != 0);
  w_.Enable(IDC_AQUA_TEMP, autoTemp_ == 0);
}

bool CBFSimDlg::OnCommand(int id) {
  for (int k = 0; k < 12; ++k) {
    if (KEY_BUTTONS[k] == id) {
      PressKey(k + 1);
      return true;
    }
  }
  switch (id) {
    case IDOK: PowerCommand(); return true;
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

// Power on starts a new log and the firmware with the clock from the pickers; power off
// saves the settings, stops the firmware (saving its EEPROM) and ends the log. The
// display and lamps keep what they last showed.
void CBFSimDlg::PowerCommand() {
  w_.SetWaitCursor(true);
  if (running_) {
    running_ = 0;
    heaterLamp_ = 0;
    fanLamp_ = 0;
    w_.StopTimer(TIMER_TICK);
    w_.StopTimer(TIMER_KEY);
    SaveSettings();
    fwcore_Stop();
    fwcore_Init(1);
    history_.Close();
  } else {
    running_ = 1;
    heaterLamp_ = 0;
    fanLamp_ = 0;
    fwcore_Stop();
    const bool logOpen = history_.Open();
    if (logOpen && problemOnShow_) {
      w_.ShowProblem("");
      problemOnShow_ = false;
    }
    latchA_ = 0;
    latchB_ = 0;
    fwcore_Init(1);
    SetClock();
    fwcore_Start();
    w_.StartTimer(TIMER_TICK, TIMER_TICK_PERIOD_MS);
  }
  UpdatePowerControls();
  ReportLogProblems();
  w_.SetWaitCursor(false);
}

bool CBFSimDlg::OnTimer(int id) {
  switch (id) {
    case TIMER_TICK:
      for (int i = 0; i < TICKS_PER_TIMER_TICK; ++i) fwcore_Timer1_ISR();
      w_.RedrawDisplay();
      return true;
    case TIMER_KEY: ReleaseKey(); return true;
    case TIMER_STATUS:
      RefreshStatus();
      ReportLogProblems();
      return true;
    case TIMER_AUTO_TEMP: AutoTempStep(); return true;
    default: return false;
  }
}

void CBFSimDlg::OnPaint(IDrawSurface &surface) const { display_.Draw(surface); }

// PWM duties, temperatures, EEPROM traffic and the simulated clock, from one clock read.
void CBFSimDlg::RefreshStatus() {
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(fwcore_GetPwmValue(0)));
  w_.SetText(IDC_PWM1, text);
  std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(fwcore_GetPwmValue(1)));
  w_.SetText(IDC_PWM2, text);
  const int water = w_.GetTrackbarPos(IDC_AQUA_TEMP);
  std::snprintf(text, sizeof text, "+%d.%dC", water / 10, water % 10);
  w_.SetText(IDC_AQUA_TEXT, text);
  const int air = w_.GetTrackbarPos(IDC_AIR_TEMP);
  std::snprintf(text, sizeof text, "+%d.%dC", air / 10, air % 10);
  w_.SetText(IDC_AIR_TEXT, text);
  std::snprintf(text, sizeof text, "%d", fwcore_GetEeReadCounter());
  w_.SetText(IDC_EE_READ, text);
  std::snprintf(text, sizeof text, "%d", fwcore_GetEeWriteCounter());
  w_.SetText(IDC_EE_WRITE, text);

  const time_t now = static_cast<time_t>(fwcore_GetRtcTime());
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr) tm = std::tm{};
  std::snprintf(text, sizeof text, "%02d.%02d.%d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  w_.SetText(IDC_RTC_DATE, text);
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  w_.SetText(IDC_RTC_TIME, text);
}

// A log file that cannot be created or written is shown once in the window, never in a
// dialog per line.
void CBFSimDlg::ReportLogProblems() {
  const uint32_t count = history_.ProblemCount();
  if (count == problemsShown_) return;
  problemsShown_ = count;
  w_.ShowProblem(history_.ProblemText().c_str());
  problemOnShow_ = true;
}

// After OK the chosen events are logged from the next line on and saved at power off.
void CBFSimDlg::SelectLog() {
  CVovororuLogSelectDlg dialog;
  dialog.mask = logMask_;
  if (dialog.DoModal(w_) != IDOK) return;
  logMask_ = dialog.mask;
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
  if (ctx == 0) return;
  auto *dlg = reinterpret_cast<CBFSimDlg *>(ctx);
  const auto v = static_cast<uint16_t>(value);
  switch (static_cast<uint16_t>(code)) {
    case 0: dlg->history_.Write(LOG_STATE, v, 0); break;
    case 1: dlg->history_.Write(LOG_SERVICE, v, 0); break;
    case 2: dlg->history_.Write(LOG_ALARM, v, 0); break;
    default: break;
  }
}
