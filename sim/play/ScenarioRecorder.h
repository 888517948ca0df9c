// ScenarioRecorder.h - what the user does in the panel, as a scenario the runner replays.
//
// The panel tells it of each user action (UserActionObserver); what the window shows is
// read from the mirrored widgets (SeenWidgets), whose clock is the recording's: a window
// millisecond is a virtual millisecond of the replay. Each action becomes its step after
// a wait of the time since the one before, with a comment of what the user did at which
// device clock time; before each action, and at the stop, what the panel then showed
// becomes expectations that a faithful replay meets whatever a few milliseconds of
// jitter do: the display's text (wait-display with a within), the lamps steady or
// blinking over the last seconds (wait-lamp), and at the end the parameters that
// changed (expect-param). Toolkit-free: the window's glue gives the clock and saves.
#pragma once

#include <cstdint>
#include <string>

#include "CBFSimDlg.h"
#include "VirtualWidgets.h"

namespace play {

class ScenarioRecorder : public UserActionObserver, private vhost::WidgetObserver {
 public:
  // `controls` are the window's controls as the user set them (the pickers, boxes and
  // sliders), `seen` what the window shows on the recording's clock.
  ScenarioRecorder(CBFSimDlg &panel, IPanelWidgets &controls, vhost::VirtualWidgets &seen);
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

  // How long the display must have shown a text for it to be expected: a text the
  // status rotation shows for a moment is not.
  static constexpr int64_t SETTLED_MS = 1200;
  // From this speed on the firmware's own seconds run slower than its clock, by as much
  // as the passes of its thread merge ticks, which in the window depends on the machine:
  // what the display shows when is then not repeatable, and is not expected.
  static constexpr int DISPLAY_SPEED_LIMIT = 7;

  // The events of a log mask as select-log's argument: [Heater, AquaT], all or none.
  static std::string LogEvents(uint32_t mask);

 private:
  int64_t Now() const { return seen_.Now(); }
  // The wait since the last step and what the panel shows at `t`, before the next action.
  void CloseInterval(int64_t t);
  void Expectations(int64_t t);
  std::string LampExpectation(int64_t t) const;
  void FlushMove();
  void Emit(int64_t t, const std::string &what, const std::string &step, int64_t lasts);
  std::string ClockNow() const;
  // The display's text with blinking positions taken lit; "" when a position shows a
  // picture the scenario language has no character for.
  std::string ShownText(int64_t t) const;
  // ---- vhost::WidgetObserver ----
  void LampChanged(int, bool) override {}
  void DisplayChanged(const uint8_t digits[4]) override;
  void TrackbarMoved(int, int) override {}

  CBFSimDlg &panel_;
  IPanelWidgets &controls_;
  vhost::VirtualWidgets &seen_;
  bool recording_ = false;
  int actions_ = 0;
  std::string header_, body_, tail_;
  int64_t stepEnd_ = 0;  // when the last step ends in the replay
  bool on_ = false;      // the device's power as the steps leave it
  // A key whose button is down, since when.
  int keyId_ = 0;
  int64_t keyDownAt_ = 0;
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
};

}  // namespace play
