// ScenarioRecorder.cpp - the user's actions in the panel written as a scenario.
#include "ScenarioRecorder.h"

#include <algorithm>
#include <cstdio>

#include "DeviceFace.h"
#include "PanelLayout.h"
#include "ParamTable.h"
#include "Scenario.h"
#include "TextEscape.h"
#include "Values.h"
#include "fwcore.h"
#include "steps/StepRun.h"

namespace play {
namespace {

// A blinking digit is dark for 300 ms: dark for less counts as its lit picture.
constexpr int64_t DIGIT_DARK_MS = 350;
// How long a replay may take to show the text (it shows it at once when faithful).
constexpr int64_t DISPLAY_WITHIN_MS = 2000;

const char *OnOff(bool on) { return on ? "on" : "off"; }

std::string Date(const LocalDateTime &d) { return vovsim::WriteDate(d.year, d.month, d.day); }

std::string Time(const LocalDateTime &t) {
  return "\"" + vovsim::WriteTimeOfDay(t.hour, t.minute) + "\"";
}

int KeyOf(int id) {
  for (int k = 0; k < 12; ++k)
    if (KEY_BUTTONS[k] == id) return k + 1;
  return 0;
}

// The firmware's start-up waits three seconds before its first main-loop pass.
constexpr int64_t STARTUP_MS = 3000;
// A text drawn this soon after a key's press is the display's answer to it.
constexpr int64_t KEY_ANSWER_MS = 150;

uint16_t ParamWord(int index) {
  return static_cast<uint16_t>((fwcore_GetEeByte(2 * index) & 0xFF) |
                               ((fwcore_GetEeByte(2 * index + 1) & 0xFF) << 8));
}

}  // namespace

ScenarioRecorder::ScenarioRecorder(CBFSimDlg &panel, IPanelWidgets &controls, SeenWidgets &seen)
    : panel_(panel), controls_(controls), seen_(seen) {}

ScenarioRecorder::~ScenarioRecorder() {
  if (!recording_) return;
  seen_.observer = nullptr;
  panel_.SetActionObserver(nullptr);
}

std::string ScenarioRecorder::ClockNow() const { return vovsim::FormatLocal(fwcore_GetRtcTime()); }

void ScenarioRecorder::Start() {
  const LocalDateTime date = controls_.GetDateTime(IDC_DATE);
  const LocalDateTime time = controls_.GetDateTime(IDC_TIME);
  header_ = "clock: {date: " + Date(date) + ", time: " + Time(time) + "}\n";
  header_ += "speed: " + std::to_string(panel_.TimeScale()) + "\n";
  header_ += "water: " + vovsim::FormatTenths(controls_.GetTrackbarPos(IDC_AQUA_TEMP)) + "\n";
  header_ += "air: " + vovsim::FormatTenths(controls_.GetTrackbarPos(IDC_AIR_TEMP)) + "\n";
  header_ += std::string("sensor1: ") + OnOff(controls_.GetCheck(IDC_SENSOR1)) + "\n";
  header_ += std::string("sensor2: ") + OnOff(controls_.GetCheck(IDC_SENSOR2)) + "\n";
  header_ += std::string("autotemp: ") + OnOff(controls_.GetCheck(IDC_AUTO_TEMP)) + "\n";
  body_.clear();
  tail_.clear();
  actions_ = 0;
  stepEnd_ = Now();
  keyId_ = moveId_ = 0;
  for (int i = 0; i < vovsim::PARAM_COUNT; ++i) paramsAtStart_[i] = ParamWord(i);
  logMask_ = logAtStart_ = panel_.LogMask();
  on_ = panel_.Running();
  // The replay's device starts as the window's did only from a power on or a reset.
  started_ = false;
  stopAt_ = -1;
  ranBefore_ = CBFSimDlg::TicksFed() > 0;
  lastKeyAt_ = -1;
  tickDebt_ = 0;
  for (int l = 0; l < vhost::LAMP_COUNT; ++l) {
    lampChangedAt_[l] = seen_.LampLastChange(l, 0);
    blinkingSince_[l] = Now();
  }
  if (on_) {
    // The replay starts with the device off: it is switched on at once.
    body_ += "  # the device was running when the recording began: the replay switches it on\n";
    body_ += "  - power: on\n";
    stepEnd_ = Now();
  }
  shown_ = ShownText(Now());
  shownSince_ = Now();
  seen_.observer = this;
  recording_ = true;
  panel_.SetActionObserver(this);
}

void ScenarioRecorder::Stop() {
  if (!recording_) return;
  FlushMove();
  const int64_t t = std::max(Now(), stepEnd_);
  const bool watching = Watching();
  const int64_t shift = watching ? LampShift() : 0;
  CloseInterval(t, true);
  if (watching) WaitUntil(t - shift);
  tail_ = "  # recording stopped at " + ClockNow() + "\n";
  std::string params;
  for (int i = 0; i < vovsim::PARAM_COUNT; ++i) {
    const uint16_t now = ParamWord(i);
    if (now == paramsAtStart_[i]) continue;
    params += std::string(params.empty() ? "" : ", ") + vovsim::PARAMS[i].name + ": ";
    const std::string value = vovsim::FormatParam(i, now);
    params += value.find_first_of(": ") != std::string::npos ? "\"" + value + "\"" : value;
  }
  // While the device runs the replay reads the parameters a shift before the stop, where
  // they must not have changed for a shift on either side.
  if (!params.empty() && watching &&
      (stepEnd_ > t - shift || seen_.EeWrittenAt() >= stepEnd_ - shift)) {
    tail_ += "  # the EEPROM was written in the last moments: its parameters are not expected\n";
    params.clear();
  }
  if (!params.empty()) tail_ += "  - expect-param: {" + params + "}\n";
  recording_ = false;
  seen_.observer = nullptr;
  panel_.SetActionObserver(nullptr);
}

// The events of a log mask as select-log names them.
std::string ScenarioRecorder::LogEvents(uint32_t mask) {
  if ((mask & LOG_MASK_BOXES) == LOG_MASK_BOXES) return "all";
  std::string names;
  for (int e = LOG_LIGHT; e < LOG_EVENT_COUNT; ++e)
    if (((mask >> e) & 1u) != 0)
      names += (names.empty() ? "" : ", ") + std::string(LOG_EVENT_NAMES[e]);
  return names.empty() ? "none" : "[" + names + "]";
}

std::string ScenarioRecorder::Text(const std::string &config) const {
  std::string text = "# Recorded in the RidivaruVov window: " + std::to_string(actions_) +
                     " actions of the user, each with the device clock's time.\n";
  text += "name: recorded in the window\n";
  // The file's name is the user's, and may hold anything YAML gives a meaning to.
  text += "config: " + (config.empty() ? std::string("fresh") : vovsim::YamlScalar(config)) + "\n";
  // The selection in the panel's memory, which the configuration file may not hold yet.
  text += header_ + "\nsteps:\n  # the events the log writes, as selected when recording began\n" +
          "  - select-log: " + LogEvents(logAtStart_) + "\n" + body_ + tail_;
  return text;
}

// ---------------------------------------------------------------- intervals

int64_t ScenarioRecorder::LampShift() const {
  const int64_t ticks = static_cast<int64_t>(CBFSimDlg::TicksFed() - ticksAtPowerOn_);
  const int64_t lag = std::abs(Now() - powerOnAt_ - ticks);
  return SHIFT_MARGIN_MS + phaseMs_ + lag + lag / 4;
}

int64_t ScenarioRecorder::DisplayShift() const {
  // The passes begin after the start-up's waits, which a busy machine draws out as well.
  const int64_t main = std::max<int64_t>(0, Now() - mainStartAt_ - STARTUP_MS);
  const int64_t passes = static_cast<int64_t>(panel_.Passes() - passesAtMainStart_);
  int64_t lag = std::abs(main - passes);
  if (lastKeyAt_ >= mainStartAt_ + STARTUP_MS && shownSince_ >= lastKeyAt_ &&
      shownSince_ <= lastKeyAt_ + KEY_ANSWER_MS && main > 0)
    lag = lag * (Now() - lastKeyAt_) / main;
  lag += lag / 4;
  return std::max(LampShift(), SHIFT_MARGIN_MS + phaseMs_ + lag);
}

bool ScenarioRecorder::Watching() const { return on_ && started_ && stopAt_ < 0; }

// A reset restarts the main program but not the tick dividers: their time goes on from
// the power on, or from the reset where the device was on when the recording began.
void ScenarioRecorder::DeviceStarted(int64_t t, bool powerOn) {
  if (powerOn || !started_) {
    powerOnAt_ = t;
    ticksAtPowerOn_ = CBFSimDlg::TicksFed();
    phaseMs_ = ranBefore_ ? UNKNOWN_PHASE_MS : std::min(UNKNOWN_PHASE_MS, tickDebt_);
  }
  started_ = true;
  mainStartAt_ = t;
  passesAtMainStart_ = panel_.Passes();
}

void ScenarioRecorder::NoteStopEnd() {
  if (stopAt_ < 0 || panel_.Stopping()) return;
  stepEnd_ = std::max({stepEnd_, stopAt_, seen_.PowerReadyAt()});
  stopAt_ = -1;
}

void ScenarioRecorder::WaitUntil(int64_t t) {
  if (t <= stepEnd_) return;
  body_ += "  - wait: " + vovsim::WriteDuration(t - stepEnd_) + "\n";
  stepEnd_ = t;
}

// The interval up to `t` is waited. Where the device runs in step with the replay, a
// shift before `t` the display's text is waited for and the lamps are watched for the
// judging window before that, each where it held from a shift before its step until `t`:
// the runner judges lamps only from a step on, and expect-lamp lasts exactly its window,
// so the replay's actions keep the recorded times.
void ScenarioRecorder::CloseInterval(int64_t t, bool atStop) {
  NoteStopEnd();
  if (t < stepEnd_) return;  // the last step still lasts in the replay: nothing to see yet
  std::string lamps, text;
  int64_t shift = 0;
  if (Watching()) {
    // The display's text where it holds, shifted as the display must be; else the lamps
    // alone, shifted only as they must be.
    shift = DisplayShift();
    if (t - shift >= stepEnd_) text = DisplayExpectation(t - 2 * shift, t);
    if (text.empty()) shift = LampShift();
    const int64_t at = t - shift;
    if (at - vovsim::LAMP_WINDOW_MS >= stepEnd_)
      lamps = LampExpectation(at - vovsim::LAMP_WINDOW_MS - shift, t);
  }
  if (!lamps.empty()) {
    WaitUntil(t - shift - vovsim::LAMP_WINDOW_MS);
    body_ += "  - expect-lamp: {" + lamps + "}\n";
    stepEnd_ += vovsim::LAMP_WINDOW_MS;
  }
  if (!text.empty()) {
    WaitUntil(t - shift);
    body_ += "  - wait-display: {text: \"" + text +
             "\", within: " + vovsim::WriteDuration(DISPLAY_WITHIN_MS) + "}\n";
  }
  if (!atStop) WaitUntil(t);
}

// What a faithful replay shows at `t` as well: the display's text, where every position
// is a picture the runner can name (a blinking one by its lit picture), and the lamps that
// were steady or blinking long enough.
std::string ScenarioRecorder::ShownText(int64_t t) const {
  std::string text;
  const uint8_t *d = seen_.ShownDigits();
  for (int i = 0; i < 4; ++i) {
    uint8_t picture = d[i] & static_cast<uint8_t>(~face::SEG_POINT);
    if (picture == 0 && seen_.LastLitAt(i) >= 0 && t - seen_.LastLitAt(i) <= DIGIT_DARK_MS)
      picture = seen_.LastLit(i);
    const char c = face::CharOf(picture);
    if (c == '~') return "";
    text += c;
  }
  return text;
}

void ScenarioRecorder::DisplayChanged(const uint8_t *) {
  const std::string text = ShownText(Now());
  if (text == shown_) return;
  shown_ = text;
  shownSince_ = Now();
}

std::string ScenarioRecorder::DisplayExpectation(int64_t from, int64_t t) const {
  // From this speed on what the display shows when is not repeatable.
  if (panel_.TimeScale() >= DISPLAY_SPEED_LIMIT) return "";
  // A glyph met in its dark blink phase would make the replay wait for it to light, and
  // shift every later action: the display is expected only while all of it is lit.
  const uint8_t *d = seen_.ShownDigits();
  for (int i = 0; i < 4; ++i)
    if ((d[i] & static_cast<uint8_t>(~face::SEG_POINT)) == 0 && seen_.LastLitAt(i) >= 0 &&
        t - seen_.LastLitAt(i) <= DIGIT_DARK_MS)
      return "";
  if (shown_.empty() || shown_ != ShownText(t) || shownSince_ > from) return "";
  return shown_;
}

// The lamps that were steady, or blinking at least every BLINK_GAP_MS, from `from` to `t`,
// as an expect-lamp's argument ("" when none).
std::string ScenarioRecorder::LampExpectation(int64_t from, int64_t t) const {
  std::string lamps;
  for (int l = 0; l < vhost::LAMP_COUNT; ++l) {
    const char *state = nullptr;
    if (lampChangedAt_[l] < from)
      state = seen_.LampLit(l) ? "on" : "off";
    else if (blinkingSince_[l] <= from + BLINK_GAP_MS && blinkingSince_[l] < lampChangedAt_[l] &&
             t - lampChangedAt_[l] <= BLINK_GAP_MS)
      state = "blinking";
    if (state == nullptr) continue;
    const std::string name = face::LampNames[l];
    lamps += (lamps.empty() ? "" : ", ") +
             (name.find(' ') != std::string::npos ? "\"" + name + "\"" : name) + ": " + state;
  }
  return lamps;
}

void ScenarioRecorder::LampChanged(int lamp, bool) {
  const int64_t now = Now();
  if (now - lampChangedAt_[lamp] > BLINK_GAP_MS) blinkingSince_[lamp] = now;
  lampChangedAt_[lamp] = now;
}

void ScenarioRecorder::Emit(int64_t t, const std::string &what, const std::string &step,
                            int64_t lasts) {
  body_ += "  # " + ClockNow() + "  " + what + "\n";
  body_ += "  - " + step + "\n";
  stepEnd_ = std::max(stepEnd_, t) + lasts;
  ++actions_;
}

// ---------------------------------------------------------------- actions

void ScenarioRecorder::Commanded(int id) {
  if (!recording_) return;
  if (id == IDCANCEL || id == IDM_ABOUTBOX) return;
  FlushMove();
  const int64_t t = Now();
  if (const int key = KeyOf(id); key != 0) {
    CloseInterval(t);
    lastKeyAt_ = t;
    Emit(t, "clicked " + vovsim::KeyName(key), "press: " + vovsim::KeyName(key),
         vovsim::CLICK_MS + vovsim::KEY_RELEASE_GAP_MS);
    return;
  }
  switch (id) {
    case IDOK:
      // A click the panel refused (its firmware still ending) changed nothing.
      if (panel_.Running() == on_) return;
      CloseInterval(t);
      on_ = !on_;
      Emit(t, on_ ? "switched the device on" : "switched the device off",
           std::string("power: ") + OnOff(on_), 0);
      if (on_) {
        DeviceStarted(t, true);
      } else {
        if (started_)
          tickDebt_ += std::abs(t - powerOnAt_ -
                                static_cast<int64_t>(CBFSimDlg::TicksFed() - ticksAtPowerOn_));
        started_ = false;
        if (panel_.Stopping()) stopAt_ = t;
      }
      return;
    case IDC_RESET:
      if (!on_) return;
      CloseInterval(t);
      Emit(t, "clicked Reset", "reset", 0);
      DeviceStarted(t, false);
      return;
    case IDC_SET_CLOCK: {
      CloseInterval(t);
      const LocalDateTime date = controls_.GetDateTime(IDC_DATE);
      const LocalDateTime time = controls_.GetDateTime(IDC_TIME);
      Emit(t, "set the clock from the pickers",
           "clock: {date: " + Date(date) + ", time: " + Time(time) + "}", 0);
      return;
    }
    case IDC_SET_LOG: {
      if (panel_.LogMask() == logMask_) return;  // cancelled, or the same events again
      logMask_ = panel_.LogMask();
      CloseInterval(t);
      Emit(t, "chose the events to log", "select-log: " + LogEvents(logMask_), 0);
      return;
    }
    case IDC_SENSOR1:
    case IDC_SENSOR2:
    case IDC_AUTO_TEMP: {
      CloseInterval(t);
      const bool on = controls_.GetCheck(id);
      const char *name = id == IDC_SENSOR1 ? "sensor1" : id == IDC_SENSOR2 ? "sensor2" : "autotemp";
      const char *box = id == IDC_SENSOR1   ? "Sensor 1"
                        : id == IDC_SENSOR2 ? "Sensor 2"
                                            : "Auto Temp";
      Emit(t, std::string(on ? "ticked " : "unticked ") + box,
           std::string("set: {") + name + ": " + OnOff(on) + "}", 0);
      return;
    }
    default: return;
  }
}

void ScenarioRecorder::KeyDown(int id) {
  if (!recording_) return;
  FlushMove();
  keyId_ = id;
  keyDownAt_ = Now();
  CloseInterval(keyDownAt_);
}

// A press shorter than a click is a click; a longer one is held for as long.
void ScenarioRecorder::KeyUp(int id) {
  if (!recording_ || id != keyId_) return;
  keyId_ = 0;
  const std::string name = vovsim::KeyName(KeyOf(id));
  const int64_t held = Now() - keyDownAt_;
  lastKeyAt_ = keyDownAt_;
  if (held < vovsim::CLICK_MS) {
    Emit(keyDownAt_, "clicked " + name, "press: " + name,
         vovsim::CLICK_MS + vovsim::KEY_RELEASE_GAP_MS);
    return;
  }
  Emit(keyDownAt_, "held " + name + " for " + vovsim::WriteDuration(held),
       "hold: {key: " + name + ", for: " + vovsim::WriteDuration(held) + "}",
       held + vovsim::KEY_RELEASE_GAP_MS);
}

// A slider or the Speed control is written where it came to rest: the moves of one
// control follow each other until another action comes.
void ScenarioRecorder::Scrolled(int id) {
  if (!recording_) return;
  if (moveId_ != 0 && moveId_ != id) FlushMove();
  moveId_ = id;
  moveValue_ = id == IDC_SPEED ? panel_.TimeScale() : controls_.GetTrackbarPos(id);
  moveAt_ = Now();
  moveClock_ = ClockNow();
}

void ScenarioRecorder::FlushMove() {
  if (moveId_ == 0) return;
  const int id = moveId_;
  moveId_ = 0;
  CloseInterval(moveAt_);
  std::string what, step;
  if (id == IDC_SPEED) {
    what = "set the speed to " + std::to_string(moveValue_);
    step = "set: {speed: " + std::to_string(moveValue_) + "}";
  } else {
    const bool water = id == IDC_AQUA_TEMP;
    what = std::string("moved the ") + (water ? "Aqua Temp" : "Air Temp") + " slider to " +
           vovsim::FormatTenths(moveValue_);
    step = std::string("set: {") + (water ? "water: " : "air: ") +
           vovsim::FormatTenths(moveValue_) + "}";
  }
  body_ += "  # " + moveClock_ + "  " + what + "\n";
  body_ += "  - " + step + "\n";
  stepEnd_ = std::max(stepEnd_, moveAt_);
  ++actions_;
}

}  // namespace play
