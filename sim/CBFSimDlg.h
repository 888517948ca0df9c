// CBFSimDlg.h - the front panel's logic: powers the firmware on and off, feeds its tick,
// turns button clicks into key voltages, answers its sensor questions, decodes the
// display and lamps from its port writes, keeps the event log and the settings.
// Everything runs on the GUI thread except the callbacks noted below.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "CBFHistory.h"
#include "CSegmentDisplay.h"
#include "DeviceFace.h"
#include "IPanelWidgets.h"

class IDrawSurface;
struct SimPlaces;

// Told of the user's actions as the binding forwards them, after the panel has acted on
// each (the scenario recorder); the panel's own changes and the timers are not told.
class UserActionObserver {
 public:
  virtual ~UserActionObserver() = default;
  virtual void Commanded(int id) = 0;  // a button, check box or menu command
  virtual void KeyDown(int id) = 0;    // a device key's button went down
  virtual void KeyUp(int id) = 0;      // and up
  virtual void Scrolled(int id) = 0;   // a trackbar or the Speed control moved
};

class CBFSimDlg {
 public:
  // Settings keys of [UserData].
  static constexpr const char *KEY_SENSOR1 = "Sensor1";
  static constexpr const char *KEY_SENSOR2 = "Sensor2";
  static constexpr const char *KEY_AUTO_TEMP = "AutoTemp";
  static constexpr const char *KEY_AQUA_TEMP = "AquaTemp";
  static constexpr const char *KEY_AIR_TEMP = "AirTemp";
  static constexpr const char *KEY_RTC_YMD = "RtcTimeYmd";
  static constexpr const char *KEY_RTC_HM = "RtcTimeHm";
  static constexpr const char *KEY_TIME_SCALE = "TimeScale";
  static constexpr const char *KEY_LOG_MASK = "LogMask";
  // The window's own settings: the sound of the beeper (0 or 1); each window's place is
  // kept under its name ("Panel", "Chart") as <Name>Left, Top, Width and Height.
  static constexpr const char *KEY_BEEP_SOUND = "BeepSound";

  static constexpr int TEMP_MIN = 150;  // trackbar range, tenths of a degree
  static constexpr int TEMP_MAX = 450;
  static constexpr int SCALE_MAX = 1000;
  static constexpr int DEFAULT_YMD = 0x3201;  // 1 February 2013
  static constexpr int DEFAULT_HM = 0x0900;   // 09:00
  // The Speed control's own range; a stored speed above it widens the range to itself.
  static constexpr int SPEED_CONTROL_MAX = 200;
  // Polls the end of the firmware thread after "Off" where the binding keeps serving
  // events meanwhile (IPanelWidgets::ServesEventsWhileWaiting).
  static constexpr int TIMER_STOP_WAIT = 5;
  static constexpr int TIMER_STOP_WAIT_PERIOD_MS = 10;

  // Opens the library on the user's configuration file and logs into the user's log
  // folder (SimPaths.h); a folder refused as unsafe is not used, and the window says so.
  explicit CBFSimDlg(IPanelWidgets &widgets);
  // The same with other places: configPath "" means no configuration file.
  CBFSimDlg(IPanelWidgets &widgets, const std::string &configPath, const std::string &logFolder);
  // Stops a running firmware first (its EEPROM writes are kept) and unregisters the
  // callbacks, so nothing reaches the destroyed panel. Writes no "LogOFF" and saves no
  // settings.
  ~CBFSimDlg();
  CBFSimDlg(const CBFSimDlg &) = delete;
  CBFSimDlg &operator=(const CBFSimDlg &) = delete;

  // ---- Events the binding forwards ----
  // Once, when the window exists and before it is shown.
  void OnInitDialog();
  // A button, check box or system-menu command; false for ids the panel does not handle.
  bool OnCommand(int id);
  // The mouse button went down on (up from) a device key's button: the key's level is on
  // the keypad input from the press to the release, and at least as long as a click
  // holds it, also across a power on. false for ids that are no key.
  bool OnKeyDown(int id);
  bool OnKeyUp(int id);
  // The level of key 1..12 alone on the keypad input (0: no key), without a click's
  // timer: a touch shorter than the mouse makes, as a test rig puts it on the device's
  // key line. The caller takes it off again.
  void TouchKey(int key);
  // A horizontal scroll from a trackbar.
  void OnHScroll(int id);
  // A vertical scroll from an up-down control.
  void OnVScroll(int id);
  // The end of a run that a signal to the window ended: the firmware, when running, is
  // stopped (its EEPROM saved) and the log ends with its "LogOFF"; no settings are saved.
  // Touches no widget: the window has gone.
  void EndRun();
  // A timer expiry; false for ids the panel does not handle.
  bool OnTimer(int id);
  // True when a run of expiries of timer `id`, handled now, would leave nothing but what
  // its last one leaves and a count (the status texts, which the last refresh overwrites;
  // the Auto Temp step while Auto Temp is off, which only counts): a host in virtual time
  // may then skip all but the last (SkipExpiries) instead of firing each.
  bool IdleTimer(int id) const;
  // What `count` expiries of an idle timer leave besides their last one's work.
  void SkipExpiries(int id, int64_t count);
  // Paints the display; the binding paints the rest of the window after it.
  void OnPaint(IDrawSurface &surface) const;

  // ---- The six library callbacks, each with the panel as context (null: nothing) ----
  // Port writes: decodes digits and lamps; GUI thread (the multiplexer runs in the tick).
  static void OnIoPort(intptr_t ctx, int port, int value, int mask);
  // PWM changes: logs the moon light. Firmware thread.
  static void OnPwm(intptr_t ctx, int channel, int duty);
  // Sensor questions: temperatures and sensor inputs. Firmware thread.
  static int OnGetter(intptr_t ctx, int request, int argument);
  // EEPROM traffic: logged. Firmware thread.
  static void OnEeWrite(intptr_t ctx, int address, int value);
  static void OnEeRead(intptr_t ctx, int address, int value);
  // Mode, service and alarm reports: logged. Firmware thread.
  static void OnInformer(intptr_t ctx, int code, int value);

  // The user's actions are told to `observer` from now on (null: to nobody).
  void SetActionObserver(UserActionObserver *observer) { actions_ = observer; }

  // For tests only: replaces the keypad's levels (KeyLevel) of the keys this panel
  // presses, so that a test can plant a device that behaves otherwise; null: none.
  static inline int (*keyLevelForTests)(int key) = nullptr;
  // How long a power off waits, in all, for another process's lock on the configuration
  // file (the settings and the EEPROM are one save); tests shorten it.
  static inline int settingsSaveWaitMs = 5000;

  // ---- Rules shared with tests and the runner ----
  // Analog level of key code 1..12 on channel 0; 0 for any other code.
  static int KeyLevel(int key);
  // Raw sensor answer (degrees x 256) of a trackbar position in tenths.
  static uint16_t RawOfTenths(int tenths);
  // Tenths of a degree logged for a raw answer.
  static uint16_t TenthsOfRaw(uint16_t raw);
  // The pickers' local date and time for stored "RtcTimeYmd" and "RtcTimeHm" values:
  // 0 means the default; out-of-range days are carried over as the local-time conversion
  // does; a date or time no calendar can represent falls back to its default.
  static LocalDateTime PickerTimeOf(int ymd, int hm);
  // The stored forms of a picker's date and time.
  static int PackedYmd(const LocalDateTime &date);
  static int PackedHm(const LocalDateTime &time);

  // ---- The window's settings, beside the panel's in [UserData] ----
  // A window's place in screen pixels; `known` false while none is stored (a window of a
  // fixed size keeps width and height 0).
  struct WindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool known = false;
  };
  WindowPlace LoadWindowPlace(const char *window) const;
  // Writes the place at once; false when the configuration file took it not.
  bool SaveWindowPlace(const char *window, const WindowPlace &place);
  // A window setting of 0 or 1 (KEY_BEEP_SOUND), 0 when none is stored; saved at once.
  bool WindowSwitch(const char *key) const;
  bool SaveWindowSwitch(const char *key, bool on);

  // ---- State, read by tests and the runner ----
  bool Running() const { return running_ != 0; }
  // "Off" was pressed and the firmware thread has not ended yet.
  bool Stopping() const { return stopping_; }
  int TimeScale() const { return timeScale_; }
  // The device's own time: the ticks the program's panels fed the firmware (its dividers
  // keep counting from one run to the next) and the main-loop passes the firmware made
  // for this panel (it asks for the sensor inputs once per pass). On a busy machine both
  // fall behind the wall clock.
  static uint64_t TicksFed() { return ticksFed_.load(std::memory_order_relaxed); }
  uint64_t Passes() const { return passes_.load(std::memory_order_relaxed); }
  int Sensor1() const { return sensor1_.load(std::memory_order_relaxed); }
  int Sensor2() const { return sensor2_.load(std::memory_order_relaxed); }
  uint16_t RawWater() const {
    return static_cast<uint16_t>(waterAnswer_.load(std::memory_order_relaxed));
  }
  uint16_t RawAir() const {
    return static_cast<uint16_t>(airAnswer_.load(std::memory_order_relaxed));
  }
  int HeaterLamp() const { return heaterLamp_; }
  int FanLamp() const { return fanLamp_; }
  int AutoTemp() const { return autoTemp_; }
  uint8_t GroupALatch() const { return latchA_; }
  uint8_t GroupBLatch() const { return latchB_; }
  uint32_t LogMask() const { return logMask_; }
  // "Set Log..." confirmed with the boxes of exactly `mask`'s events ticked, as a scenario
  // makes it: the dialog's logic without showing it.
  void SelectLogEvents(uint32_t mask);
  int StepCounter() const { return stepCounter_; }
  const CSegmentDisplay &Display() const {
    ShowLatchedDigits();
    return display_;
  }
  // The face as the port writes show it: digits, lamp groups and what was seen of them.
  const face::DeviceFace &Face() const {
    ShowLatchedDigits();
    return face_;
  }
  CBFHistory &History() { return history_; }
  const std::string &ConfigPath() const { return configPath_; }

 private:
  CBFSimDlg(IPanelWidgets &widgets, const SimPlaces &places);
  bool Command(int id);
  void PowerCommand();
  void PowerOn();
  void PowerOff();
  // The rest of "Off" once the firmware thread has ended; `shown` false when the panel
  // is being destroyed and the widgets are no longer to be touched.
  void FinishPowerOff(bool shown);
  void UpdatePowerControls();
  // The current settings and log problems, in the title and in full, the one that has
  // just changed (settings or log) first.
  void ShowProblems(bool settingsFirst);
  static std::string InFull(const std::string &summary, const std::string &where, const char *next);
  static int KeyOfButton(int id);
  void PressKey(int key);
  void PutKeyLevel(int key);
  void ReleaseKey();
  void RefreshStatus();
  void AutoTempStep();
  void SelectLog();
  void UseLogMask(uint32_t mask);
  void ReportLogProblems();
  [[gnu::noinline]] void LatchPort1(uint8_t raised);
  // The digit bytes latched since the last look, into the display and the face.
  void ShowLatchedDigits() const;
  void ApplyGroupA(uint8_t b);
  void ApplyGroupB(uint8_t b);
  int Getter(uint16_t request);
  static uint32_t AnswerOf(uint16_t raw);
  [[gnu::noinline]] int OfferAnswer(int event, uint32_t answer);
  [[gnu::noinline]] int OfferInputs(int32_t s1, int32_t s2);
  void RegisterCallbacks(bool on);
  // Settings and clock.
  void LoadSettings();
  // What a power off saves, as the controls hold it (read on the GUI thread), and how the
  // save went (on whichever thread it ran).
  struct SavedSettings {
    int values[9] = {};
  };
  struct SaveOutcome {
    int written = 0;    // settings written, of nine
    int problem = 0;    // fwcore_GetConfigProblem after the whole save
    std::string cause;  // its text: the lock's holder or the lock file's fault
  };
  SavedSettings SettingsToSave() const;
  // The settings, then the firmware's stop with its EEPROM save, as one save of the
  // library's: another process's lock is waited for once, settingsSaveWaitMs at most.
  static SaveOutcome SaveAndStop(const SavedSettings &settings);
  // Shows a failed save (until a later one succeeds) with its cause.
  void ReportSave(const SaveOutcome &outcome);
  void SetTimeScale(int scale);
  void SetClock();

  IPanelWidgets &w_;
  std::string configPath_;
  // The display port decoded: the lamp groups as they are latched, the digits when someone
  // looks (a digit is latched in four of every six ticks, and read once per redraw).
  mutable face::DeviceFace face_;
  mutable CSegmentDisplay display_;
  uint8_t latchedDigits_[4] = {};
  uint8_t latchedSeen_[4] = {};  // every byte latched per position, since the start
  uint8_t running_ = 0;
  // Read by the getter on the firmware thread.
  std::atomic<int32_t> sensor1_{0};
  std::atomic<int32_t> sensor2_{0};
  // Each sensor's answer: the raw value in the low half, the tenths it logs in the high.
  std::atomic<uint32_t> waterAnswer_{0};
  std::atomic<uint32_t> airAnswer_{0};
  int32_t timeScale_ = 1;
  int32_t heaterLamp_ = 0;
  int32_t fanLamp_ = 0;
  int32_t autoTemp_ = 0;
  CBFHistory history_;
  uint8_t latchA_ = 0;
  uint8_t latchB_ = 0;
  uint32_t logMask_ = LOG_MASK_ALL;
  // Auto Temp steps 1..10, 0, 1, ...; lives as long as the program's one panel.
  static constexpr int AUTO_TEMP_STEPS = 11;
  int32_t stepCounter_ = 0;
  Rect placeholder_{};
  bool callbacksRegistered_ = false;
  uint32_t problemsShown_ = 0;
  // The user's folders refused as unsafe: shown, first, for as long as the panel lives.
  std::string folderSummary_, folderDetail_, folderInFull_;
  // Shown until a later save succeeds (settings) or a log file is created (log).
  std::string settingsSummary_, settingsDetail_;
  std::string logSummary_, logDetail_;
  // A key held with the mouse, and whether it has been held as long as a click.
  int heldKey_ = 0;
  bool keyMinimumPassed_ = false;
  bool keyTimerRunning_ = false;
  // "Off": the firmware thread is ended on stopper_ while the window goes on.
  bool stopping_ = false;
  std::atomic<bool> stopDone_{false};
  static std::atomic<uint64_t> ticksFed_;
  std::atomic<uint64_t> passes_{0};
  std::thread stopper_;
  SaveOutcome saved_;  // written on stopper_, read once stopDone_ is set
  UserActionObserver *actions_ = nullptr;
};
