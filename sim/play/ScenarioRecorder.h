// ScenarioRecorder.h - what the user does in the panel, as a scenario the runner replays.
//
// The panel tells it of each user action (UserActionObserver); what the window shows is
// read from the mirrored widgets (SeenWidgets), whose clock is the recording's: a window
// millisecond is a virtual millisecond of the replay. Each action becomes its step after
// a wait of the time since the one before, with a comment of what the user did at which
// device clock time; before each action, and at the stop, what the panel then showed
// becomes expectations: the display's text (wait-display with a within), the lamps steady
// or blinking (expect-lamp), and at the end the parameters that changed (expect-param).
//
// The window's device keeps its own time, which a replay in virtual time does not share
// exactly: on a busy machine its ticks and main-loop passes fall behind the wall clock,
// and its tick dividers keep the phase of earlier runs. The recording's clock is the
// device's ticks (DeviceClock), so actions fall at the same moments of the device's life;
// what the passes time (the screens) and the dividers' phase still shift. The recorder
// measures that shift from the passes the window's device has made, and writes only
// expectations that hold for any replay shifted by as much: each stands that far before
// its action, over a state the window showed from that far before it until the action.
// Toolkit-free: the window's glue gives the clock and saves.
#pragma once

#include <cstdint>
#include <string>

#include "CBFSimDlg.h"
#include "SeenWidgets.h"

namespace play {

class ScenarioRecorder : public UserActionObserver, private vhost::WidgetObserver {
 public:
  // `controls` are the window's controls as the user set them (the pickers, boxes and
  // sliders), `seen` what the window shows on the recording's clock.
  ScenarioRecorder(CBFSimDlg &panel, IPanelWidgets &controls, SeenWidgets &seen);
  ~ScenarioRecorder() override;
  ScenarioRecorder(const ScenarioRecorder &) = delete;
  ScenarioRecorder &operator=(const ScenarioRecorder &) = delete;

  // The header from what the panel holds now; the actions from now on are recorded.
  void Start();
  // Ends the recording at the seen clock's time: the last expectations are written.
  void Stop();
  bool Recording() const { return recording_; }
  int Actions() const { return actions_; }

  // The scenario: `config` is the name of the configuration file beside it, "" for
  // `config: fresh`. Complete once stopped; while recording, as if stopped now.
  std::string Text(const std::string &config) const;

  // ---- UserActionObserver ----
  void Commanded(int id) override;
  void KeyDown(int id) override;
  void KeyUp(int id) override;
  void Scrolled(int id) override;

  // How far a replay may be shifted from the recording now, in milliseconds, for the lamps
  // and for the display: a margin for the flasher's and the clock's phases, the phase of
  // the second divider where the firmware ran before this run of the recording, and how
  // far the window's ticks (which time the lamps) and for the display its main-loop
  // passes (which time the screens) fell behind the wall clock since the device started,
  // with a quarter more. A text the display took in answer to a key is shifted only by
  // the passes' lag since the key.
  int64_t LampShift() const;
  int64_t DisplayShift() const;
  static constexpr int64_t SHIFT_MARGIN_MS = 300;
  static constexpr int64_t UNKNOWN_PHASE_MS = 1000;
  // A lamp counts as blinking over a span when it changed at least this often through
  // it: any judging window (3.2 s) within the span then sees two changes.
  static constexpr int64_t BLINK_GAP_MS = 1500;
  // From this speed on the firmware's own seconds run slower than its clock, by as much
  // as the passes of its thread merge ticks, which in the window depends on the machine:
  // what the display shows when is then not repeatable, and is not expected.
  static constexpr int DISPLAY_SPEED_LIMIT = 7;

  // The events of a log mask as select-log's argument: [Heater, AquaT], all or none.
  static std::string LogEvents(uint32_t mask);

 private:
  int64_t Now() const { return seen_.Now(); }
  // The wait since the last step and what the panel shows at `t`, before the next action.
  void CloseInterval(int64_t t, bool atStop = false);
  void WaitUntil(int64_t t);
  // Whether the window's device is on and in step with a replay: switched on (or reset)
  // within the recording, and not stopping.
  bool Watching() const;
  // The expectation of the display and of the lamps, "" where none holds: the text shown
  // from `from` to `t`; the lamps steady or blinking from `from` to `t`.
  std::string DisplayExpectation(int64_t from, int64_t t) const;
  std::string LampExpectation(int64_t from, int64_t t) const;
  // The device's own time from now on starts with a power on or a reset at `t`.
  void DeviceStarted(int64_t t, bool powerOn);
  // A power off whose firmware ended after the click: the replay's power step lasts as
  // long, so the recording goes on from where the firmware ended.
  void NoteStopEnd();
  void FlushMove();
  void Emit(int64_t t, const std::string &what, const std::string &step, int64_t lasts);
  std::string ClockNow() const;
  // The display's text with blinking positions taken lit; "" when a position shows a
  // picture the scenario language has no character for.
  std::string ShownText(int64_t t) const;
  // ---- vhost::WidgetObserver ----
  void LampChanged(int lamp, bool lit) override;
  void DisplayChanged(const uint8_t digits[4]) override;
  void TrackbarMoved(int, int) override {}

  CBFSimDlg &panel_;
  IPanelWidgets &controls_;
  SeenWidgets &seen_;
  bool recording_ = false;
  int actions_ = 0;
  std::string header_, body_, tail_;
  int64_t stepEnd_ = 0;  // when the last step ends in the replay
  bool on_ = false;      // the device's power as the steps leave it
  // A key whose button is down, since when.
  int keyId_ = 0;
  int64_t keyDownAt_ = 0;
  int64_t lastKeyAt_ = -1;  // the last key pressed, -1 before any
  // A slider or the Speed control moving: written once it has come to rest.
  int moveId_ = 0;
  int moveValue_ = 0;
  int64_t moveAt_ = 0;
  std::string moveClock_;
  std::string shown_;                // the display's text as last redrawn
  int64_t shownSince_ = 0;           // since when it shows it
  uint16_t paramsAtStart_[97] = {};  // the EEPROM's words when recording began
  uint32_t logAtStart_ = 0;          // the log selection then
  uint32_t logMask_ = 0;             // and as the steps leave it
  // Each lamp's last change and since when it has changed at least every BLINK_GAP_MS.
  int64_t lampChangedAt_[vhost::LAMP_COUNT] = {};
  int64_t blinkingSince_[vhost::LAMP_COUNT] = {};
  // The device's own time: whether the replay starts it as the window did (a power on or
  // reset within the recording), since when on the recording's clock, and the ticks and
  // passes it had then; the phase its dividers may carry from earlier runs.
  bool started_ = false;
  int64_t powerOnAt_ = 0, mainStartAt_ = 0;
  uint64_t ticksAtPowerOn_ = 0, passesAtMainStart_ = 0;
  int64_t phaseMs_ = 0;
  bool ranBefore_ = false;  // ticks were fed before the recording began
  int64_t tickDebt_ = 0;    // how far the ticks fell behind in the recording's earlier runs
  int64_t stopAt_ = -1;     // a power off whose firmware may still be ending, -1 when none
};

}  // namespace play
