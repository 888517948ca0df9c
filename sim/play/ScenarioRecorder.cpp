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

// A lamp's state is written only when it held with this much to spare over the runner's
// judging window, so that a replay a few milliseconds off judges it the same.
constexpr int64_t LAMP_MARGIN_MS = 500;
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

// 0 on, 1 off, 2 blinking, -1 neither for long enough.
int LampState(const vhost::VirtualWidgets &w, int lamp, int64_t now) {
  const int64_t last = w.LampLastChange(lamp, 0);
  const int64_t before = w.LampLastChange(lamp, 1);
  if (now - std::max<int64_t>(last, 0) >= vovsim::LAMP_WINDOW_MS + LAMP_MARGIN_MS)
    return w.LampLit(lamp) ? 0 : 1;
  if (before >= 0 && now - before <= vovsim::LAMP_WINDOW_MS - LAMP_MARGIN_MS) return 2;
  return -1;
}

uint16_t ParamWord(int index) {
  return static_cast<uint16_t>((fwcore_GetEeByte(2 * index) & 0xFF) |
                               ((fwcore_GetEeByte(2 * index + 1) & 0xFF) << 8));
}

}  // namespace

ScenarioRecorder::ScenarioRecorder(CBFSimDlg &panel, IPanelWidgets &controls,
                                   vhost::VirtualWidgets &seen)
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
  CloseInterval(t);
  tail_ = "  # recording stopped at " + ClockNow() + "\n";
  std::string params;
  for (int i = 0; i < vovsim::PARAM_COUNT; ++i) {
    const uint16_t now = ParamWord(i);
    if (now == paramsAtStart_[i]) continue;
    params += std::string(params.empty() ? "" : ", ") + vovsim::PARAMS[i].name + ": ";
    const std::string value = vovsim::FormatParam(i, now);
    params += value.find_first_of(": ") != std::string::npos ? "\"" + value + "\"" : value;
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

// The interval up to `t` is waited, its last 3.2 s watched by an expect-lamp where lamps
// were steady or blinking long enough: the runner judges lamps only from a step on, and
// expect-lamp lasts exactly its window, so the replay's actions keep the recorded times.
void ScenarioRecorder::CloseInterval(int64_t t) {
  if (t < stepEnd_) return;  // the last step still lasts in the replay: nothing to see yet
  const std::string lamps = on_ && !panel_.Stopping() ? LampExpectation(t) : std::string();
  const int64_t watch =
      !lamps.empty() && t - stepEnd_ >= vovsim::LAMP_WINDOW_MS ? vovsim::LAMP_WINDOW_MS : 0;
  if (t - watch > stepEnd_)
    body_ += "  - wait: " + vovsim::WriteDuration(t - watch - stepEnd_) + "\n";
  if (watch > 0) body_ += "  - expect-lamp: {" + lamps + "}\n";
  stepEnd_ = t;
  Expectations(t);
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

void ScenarioRecorder::Expectations(int64_t t) {
  // Once off the panel keeps what it last showed, at a moment the firmware's last pass
  // chose: nothing to expect until it runs again.
  if (!on_ || panel_.Stopping()) return;
  // A glyph met in its dark blink phase would make the replay wait for it to light, and
  // shift every later action: the display is expected only while all of it is lit.
  const uint8_t *d = seen_.ShownDigits();
  for (int i = 0; i < 4; ++i)
    if ((d[i] & static_cast<uint8_t>(~face::SEG_POINT)) == 0 && seen_.LastLitAt(i) >= 0 &&
        t - seen_.LastLitAt(i) <= DIGIT_DARK_MS)
      return;
  if (!shown_.empty() && shown_ == ShownText(t) && t - shownSince_ >= SETTLED_MS &&
      panel_.TimeScale() < DISPLAY_SPEED_LIMIT)
    body_ += "  - wait-display: {text: \"" + shown_ +
             "\", within: " + vovsim::WriteDuration(DISPLAY_WITHIN_MS) + "}\n";
}

// The lamps that were steady for the judging window and a margin, or clearly blinking,
// at `t`, as an expect-lamp's argument ("" when none).
std::string ScenarioRecorder::LampExpectation(int64_t t) const {
  std::string lamps;
  for (int l = 0; l < vhost::LAMP_COUNT; ++l) {
    const int state = LampState(seen_, l, t);
    if (state < 0) continue;
    static constexpr const char *STATES[] = {"on", "off", "blinking"};
    const std::string name = face::LampNames[l];
    lamps += (lamps.empty() ? "" : ", ") +
             (name.find(' ') != std::string::npos ? "\"" + name + "\"" : name) + ": " +
             STATES[state];
  }
  return lamps;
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
    Emit(t, "clicked " + vovsim::KeyName(key), "press: " + vovsim::KeyName(key),
         vovsim::CLICK_MS + vovsim::KEY_RELEASE_GAP_MS);
    return;
  }
  switch (id) {
    case IDOK:
      CloseInterval(t);
      on_ = !on_;
      Emit(t, on_ ? "switched the device on" : "switched the device off",
           std::string("power: ") + OnOff(on_), 0);
      return;
    case IDC_RESET:
      if (!on_) return;
      CloseInterval(t);
      Emit(t, "clicked Reset", "reset", 0);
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
