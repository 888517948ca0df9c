// RunnerSteps.cpp - what each step of a scenario does: clicks, slider moves, the clock
// pickers through the panel's own handlers, and the expectations judged on what the
// window would show, the EEPROM image and the panel's event log.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "CBFHistory.h"
#include "DeviceFace.h"
#include "FaceShot.h"
#include "PanelLayout.h"
#include "ParamTable.h"
#include "ScenarioRun.h"
#include "Values.h"
#include "fwcore.h"

namespace vovsim {
namespace {

// A blinking digit is dark for 300 ms and a blinking point for 200 ms; a position dark
// now counts as showing what it showed shortly before.
constexpr int64_t DIGIT_DARK_MS = 350;
// Both holds leave 50 ms beyond the dark phase they cover: 350 against 300 for a digit, 250
// against 200 for a point.
constexpr int64_t POINT_DARK_MS = 250;
constexpr int64_t CLICK_MS = 200;  // the panel's timer 2

const char *StateName(LampState s) {
  switch (s) {
    case LampState::On: return "on";
    case LampState::Off: return "off";
    case LampState::Blinking: return "blinking";
  }
  return "";
}

// Every field other than Water maps to the air slider, so a field that has no slider must not be
// passed in.
int SliderOf(Setting::Field field) {
  return field == Setting::Water ? IDC_AQUA_TEMP : IDC_AIR_TEMP;
}

std::string Quoted(const std::string &s) { return "\"" + s + "\""; }

}  // namespace

// ---------------------------------------------------------------- starting and polling

bool ScenarioRun::Begin(const Step &s) {
  // True means the step is complete, false that it stays current and is polled again. After a Fail
  // either value may come back, since done_ already stops the engine's advance.
  switch (s.kind) {
    case StepKind::Power:
      if (s.on == panel_->Running()) {
        Fail(s.on ? "the device is already on" : "the device is already off");
        return false;
      }
      if (s.on) {
        PowerCommand();
        yield_ = true;  // the firmware starts before anything else happens
        return true;
      }
      pendingPower_ = true;  // the power command stops the library: between virtual runs
      leaveRun_ = true;
      // The step stays current until CompletePendingPower, called once the virtual run has ended,
      // issues the command and completes it.
      return false;
    case StepKind::Reset:
      // The handler is called directly and not through the button, so the button's enabled state
      // has to be checked here.
      if (!w_.IsEnabled(IDC_RESET)) {
        Fail("the Reset button is disabled while the device is off");
        return false;
      }
      panel_->OnCommand(IDC_RESET);
      return true;
    case StepKind::Press:
    case StepKind::Hold:
      Click(s.key);
      // The click just made is number 0 of a hold, so progress_ is both the count of clicks made
      // and the index of the next one.
      progress_ = 1;
      return Poll(s);
    case StepKind::Set: return ApplySettings(s);
    case StepKind::Clock:
      SetClockPickers(s);
      panel_->OnCommand(IDC_SET_CLOCK);
      return true;
    case StepKind::ExpectDisplay:
      if (!DisplayShows(s.display))
        Fail("expected " + Quoted(s.display.text) + ", seen " + Quoted(ShownText()));
      return true;
    case StepKind::ExpectLamp:
      // JudgeLamps subtracts these counts from the later ones, so that changes from before the
      // step do not count.
      for (int i = 0; i < LAMP_COUNT; ++i) lampChangesAtStart_[i] = w_.LampChanges(i);
      return Poll(s);
    case StepKind::Ramp:
      if (!w_.IsEnabled(SliderOf(s.ramp.field))) {
        Fail("the Aqua Temp slider is disabled while Auto Temp is on");
        return false;
      }
      // The start is kept because each later move is computed from it, not from where the slider
      // stands at that moment.
      rampFrom_ = w_.GetTrackbarPos(SliderOf(s.ramp.field));
      rampMoves_ = 0;
      return Poll(s);
    case StepKind::ExpectParam: CheckParams(s); return true;
    case StepKind::ExpectLog: CheckLog(s); return true;
    case StepKind::Screenshot: Screenshot(s); return true;
    case StepKind::Wait:
    case StepKind::WaitDisplay:
    // Polled at once, so a condition that already holds completes the step without any virtual
    // time passing.
    case StepKind::WaitLamp: return Poll(s);
  }
  return true;
}

bool ScenarioRun::Poll(const Step &s) {
  // Progress within a step lives in progress_ and rampMoves_, so polling again in the same
  // millisecond repeats no click and no move.
  const int64_t elapsed = now_ - stepStart_;
  switch (s.kind) {
    // The key's 200 ms run out and the release gap follows before the next step starts, so that a
    // following click is a new press and does not prolong this one.
    case StepKind::Press: return elapsed >= CLICK_MS + KEY_RELEASE_GAP_MS;
    case StepKind::Hold:
      // A loop, not a single test: if several clicks have fallen due since the last poll, all of
      // them are made now and the count stays right.
      while (progress_ < HoldClicks(s) && HoldClickTime(s, progress_) <= now_) {
        Click(s.key);
        ++progress_;
      }
      return elapsed >= s.ms + KEY_RELEASE_GAP_MS;
    case StepKind::Wait: return elapsed >= s.ms;
    case StepKind::WaitDisplay:
      // The match is tested before the deadline, so a text that appears in the very millisecond
      // the time runs out still passes.
      if (DisplayShows(s.display)) return true;
      if (elapsed >= s.ms) {
        Fail("expected " + Quoted(s.display.text) + " within " + FormatDuration(s.ms) + ", seen " +
             Quoted(ShownText()));
      }
      return false;
    case StepKind::ExpectLamp:
      if (elapsed < LAMP_WINDOW_MS) return false;
      JudgeLamps(s);
      return true;
    case StepKind::WaitLamp: {
      // All the lamps must be in their states at the same moment. On and off also need a full
      // judging window without a change, so such a wait ends that long after the lamp's last
      // change.
      bool all = true;
      for (const LampExpect &l : s.lamps) all = all && LampIs(l.lamp, l.state);
      if (all) return true;
      if (elapsed >= s.ms) {
        std::string seen;
        for (const LampExpect &l : s.lamps) {
          if (LampIs(l.lamp, l.state)) continue;
          // "changing" is left for a lamp with a single change inside the window: too recent for a
          // steady state, too few changes for blinking.
          const char *now = LampIs(l.lamp, LampState::Blinking) ? "blinking"
                            : LampIs(l.lamp, LampState::On)     ? "on"
                            : LampIs(l.lamp, LampState::Off)    ? "off"
                                                                : "changing";
          seen += std::string(seen.empty() ? "" : "; ") + face::LampNames[l.lamp] + ": expected " +
                  StateName(l.state) + " within " + FormatDuration(s.ms) + ", seen " + now;
        }
        Fail(seen);
      }
      return false;
    }
    case StepKind::Ramp: {
      const int total = std::abs(s.ramp.value - rampFrom_);
      const int direction = s.ramp.value > rampFrom_ ? 1 : -1;
      // Each tenth goes to the panel as a move of its own, also when several are due at once. From
      // 250 to 247 the slider is set to 249, 248 and 247.
      while (rampMoves_ < total && RampMoveTime(s, rampMoves_ + 1) <= now_) {
        ++rampMoves_;
        if (!SetSlider(s.ramp.field, rampFrom_ + direction * rampMoves_)) return false;
      }
      // A ramp whose target equals its start makes no move but still lasts its full time.
      return elapsed >= s.ms && rampMoves_ >= total;
    }
    default: return true;
  }
}

// When a waiting step next needs attention; used while the device is off.
int64_t ScenarioRun::Wake(const Step &s) const {
  // These times must agree with the ones Poll tests. With the device off, Loop jumps straight to
  // the earlier of this time and the next timer expiry, so a later value here would make clicks or
  // moves late.
  switch (s.kind) {
    case StepKind::Press: return stepStart_ + CLICK_MS + KEY_RELEASE_GAP_MS;
    case StepKind::Hold:
      return progress_ < HoldClicks(s) ? HoldClickTime(s, progress_)
                                       : stepStart_ + s.ms + KEY_RELEASE_GAP_MS;
    case StepKind::ExpectLamp: return stepStart_ + LAMP_WINDOW_MS;
    case StepKind::Ramp: {
      const int total = std::abs(s.ramp.value - rampFrom_);
      return rampMoves_ < total ? RampMoveTime(s, rampMoves_ + 1) : stepStart_ + s.ms;
    }
    default: return stepStart_ + s.ms;
  }
}

// A hold clicks every 100 ms, so that timer 2 never releases the key, and last exactly
// 200 ms before its end.
int ScenarioRun::HoldClicks(const Step &s) const {
  // The division rounds up, and one is added for the click at time 0. A hold of 1000 ms gives
  // (1000 - 200 + 99) / 100 = 8, plus 1: nine clicks, at 0, 100, ... 800. A hold of 1050 ms gives
  // ten.
  return static_cast<int>((s.ms - CLICK_MS + KEY_RECLICK_MS - 1) / KEY_RECLICK_MS) + 1;
}

int64_t ScenarioRun::HoldClickTime(const Step &s, int index) const {
  // The cap moves only the last click: in a hold of 1050 ms, click 9 would fall at 900 and is made
  // at 850, 200 ms before the end.
  return stepStart_ + std::min<int64_t>(KEY_RECLICK_MS * index, s.ms - CLICK_MS);
}

int64_t ScenarioRun::RampMoveTime(const Step &s, int move) const {
  const int total = std::abs(s.ramp.value - rampFrom_);
  // Multiplying before dividing spreads the rounding and puts the last move exactly at the end:
  // three moves in 1000 ms come at 333, 666 and 1000. The test for zero avoids a division by zero.
  return total == 0 ? stepStart_ : stepStart_ + s.ms * move / total;
}

// ---------------------------------------------------------------- actions

void ScenarioRun::Click(int key) { panel_->OnCommand(KEY_BUTTONS[key - 1]); }

bool ScenarioRun::SetSlider(Setting::Field field, int tenths) {
  const int id = SliderOf(field);
  if (!w_.IsEnabled(id)) {
    Fail("the Aqua Temp slider is disabled while Auto Temp is on");
    return false;
  }
  // The handler is given only the control's id, so the new position must be in place before it is
  // called.
  w_.SetTrackbarPos(id, tenths);
  panel_->OnHScroll(id);
  return true;
}

// Each control as a user moves it: a slider drag, a click on a box that shows the other
// state, the Speed arrows.
bool ScenarioRun::ApplySettings(const Step &s) {
  // Settings apply in the order listed, and those already applied stay so when a later one fails.
  for (const Setting &set : s.settings) {
    int box = 0;
    switch (set.field) {
      case Setting::Water:
      case Setting::Air:
        if (!SetSlider(set.field, set.value)) return false;
        continue;
      case Setting::Speed:
        w_.SetUpDownPos(IDC_SPEED, set.value);
        panel_->OnVScroll(IDC_SPEED);
        continue;
      case Setting::Sensor1: box = IDC_SENSOR1; break;
      case Setting::Sensor2: box = IDC_SENSOR2; break;
      case Setting::AutoTemp: box = IDC_AUTO_TEMP; break;
    }
    // A box that already shows the wanted state gets no click, so the panel's handler runs only
    // for a real change.
    if (w_.GetCheck(box) != (set.value != 0)) {
      w_.SetCheck(box, set.value != 0);
      panel_->OnCommand(box);
    }
  }
  return true;
}

void ScenarioRun::SetClockPickers(const Step &s) {
  // Year stands for the whole date and hour for the whole time: month and day, or minute, must be
  // set along with it, as they are read without a test. A part not given leaves its picker alone.
  if (s.year) {
    LocalDateTime d = w_.GetDateTime(IDC_DATE);
    d.year = *s.year;
    d.month = *s.month;
    d.day = *s.day;
    w_.SetDateTime(IDC_DATE, d);
  }
  if (s.hour) {
    LocalDateTime t = w_.GetDateTime(IDC_TIME);
    t.hour = *s.hour;
    t.minute = *s.minute;
    t.second = 0;
    w_.SetDateTime(IDC_TIME, t);
  }
}

// ---------------------------------------------------------------- the display

// Blinking positions are taken in their lit phase: a position dark now matches when it
// showed the character moments ago.
bool ScenarioRun::DisplayShows(const DisplayPattern &p) const {
  const uint8_t *d = w_.ShownDigits();
  for (int i = 0; i < 4; ++i) {
    // The point is taken out of the picture and judged separately, because it blinks with a
    // different dark time than the digit.
    const uint8_t picture = d[i] & static_cast<uint8_t>(~face::SEG_POINT);
    // The hold applies only to a fully dark digit. One last lit 300 ms ago with the expected
    // picture matches; one that now shows another character does not, however recent the change.
    const bool segmentsOk = picture == p.segments[i] ||
                            (picture == 0 && w_.LastLit(i) == p.segments[i] &&
                             w_.LastLitAt(i) >= 0 && now_ - w_.LastLitAt(i) <= DIGIT_DARK_MS);
    // A point is only ever required: one that is lit where the pattern has none does not prevent a
    // match.
    const bool pointOk = !p.point[i] || (d[i] & face::SEG_POINT) != 0 ||
                         (w_.LastPointAt(i) >= 0 && now_ - w_.LastPointAt(i) <= POINT_DARK_MS);
    if (!segmentsOk || !pointOk) return false;
  }
  return true;
}

std::string ScenarioRun::ShownText() const {
  std::string text;
  // This is the display at this instant, without the hold DisplayShows allows, so a digit in its
  // dark phase is reported as dark.
  const uint8_t *d = w_.ShownDigits();
  for (int i = 0; i < 4; ++i) {
    text += face::CharOf(d[i]);
    if (d[i] & face::SEG_POINT) text += '.';
  }
  return text;
}

// ---------------------------------------------------------------- lamps

// A lamp is on or off once it has shown that state without a change for the judging
// window, so that a blinking lamp never passes for either; it blinks when it changed
// twice within the window.
bool ScenarioRun::LampIs(int lamp, LampState state) const {
  // A lamp that has never changed counts as steady since time 0, so even then on and off hold only
  // once a full window of the run has passed.
  const int64_t last = std::max<int64_t>(w_.LampLastChange(lamp, 0), 0);
  switch (state) {
    case LampState::On: return w_.LampLit(lamp) && now_ - last >= LAMP_WINDOW_MS;
    case LampState::Off: return !w_.LampLit(lamp) && now_ - last >= LAMP_WINDOW_MS;
    case LampState::Blinking:
      // Index 1 is the change before the latest; if that one lies within the window, so does the
      // latest, which makes two.
      return w_.LampLastChange(lamp, 1) >= 0 && now_ - w_.LampLastChange(lamp, 1) <= LAMP_WINDOW_MS;
  }
  return false;
}

// Over the window: on and off are steady states, blinking is two changes or more.
void ScenarioRun::JudgeLamps(const Step &s) {
  std::string seen;
  for (const LampExpect &l : s.lamps) {
    // The difference covers this step alone: a count of 14 at the start and 16 now is two changes,
    // so blinking.
    const uint64_t changes = w_.LampChanges(l.lamp) - lampChangesAtStart_[l.lamp];
    const bool lit = w_.LampLit(l.lamp);
    bool ok = false;
    std::string what;
    if (changes >= 2) {
      ok = l.state == LampState::Blinking;
      what = "blinking";
    } else if (changes == 1) {
      // One change is neither steady nor blinking, so ok stays false whatever state was expected.
      what = std::string("switching ") + (lit ? "on" : "off") + " after " +
             FormatDuration(w_.LampLastChange(l.lamp, 0) - stepStart_);
    } else {
      ok = l.state == (lit ? LampState::On : LampState::Off);
      what = lit ? "on" : "off";
    }
    if (!ok)
      seen += std::string(seen.empty() ? "" : "; ") + face::LampNames[l.lamp] + ": expected " +
              StateName(l.state) + ", seen " + what;
  }
  // All lamps are gathered into one message because only the first Fail of a run takes effect.
  if (!seen.empty()) Fail(seen + " (watched for " + FormatDuration(LAMP_WINDOW_MS) + ")");
}

// ---------------------------------------------------------------- EEPROM and log

void ScenarioRun::CheckParams(const Step &s) {
  std::string seen;
  for (const ParamExpect &p : s.params) {
    // Parameters are 16-bit words, low byte first: number 5 is read from bytes 10 and 11, and 0x34
    // followed by 0x12 gives 0x1234.
    const auto v = static_cast<uint16_t>(fwcore_GetEeByte(2 * p.index) |
                                         fwcore_GetEeByte(2 * p.index + 1) << 8);
    if (v == p.value) continue;
    char raw[16];
    std::snprintf(raw, sizeof raw, "0x%04X", v);
    seen += std::string(seen.empty() ? "" : "; ") + PARAMS[p.index].name + ": expected " + p.text +
            ", seen " + FormatParam(p.index, v) + " (" + raw + ")";
  }
  if (!seen.empty()) Fail(seen);
}

void ScenarioRun::CheckLog(const Step &s) {
  const std::string name = LOG_EVENT_NAMES[s.event];
  constexpr size_t SHOWN = 5;
  std::vector<LogLine> last;  // the latest lines of the event that did not match
  size_t others = 0;
  bool found = false;
  ForEachLogLine([&](const LogLine &l) {
    if (l.name != name) return true;
    // A column the step does not give matches any text. Returning false ends the walk at the first
    // match.
    if ((!s.value || l.column1 == *s.value) && (!s.column2 || l.column2 == *s.column2)) {
      found = true;
      return false;
    }
    ++others;
    last.push_back(l);
    // Only the latest five are kept for the message while others counts them all: after seven
    // mismatches the text says seven and lists the last five.
    if (last.size() > SHOWN) last.erase(last.begin());
    return true;
  });
  if (found) return;
  std::string expected = Quoted(name);
  if (s.value) expected += " " + *s.value;
  if (s.column2) expected += " " + *s.column2;
  std::string seen;
  if (others == 0) {
    seen = "no " + name + " line";
  } else {
    seen = std::to_string(others) + " other " + name + " line" + (others > 1 ? "s" : "") +
           (others > last.size() ? ", the last:" : ":");
    for (const LogLine &l : last)
      seen += " [" + l.time + " " + l.column1 + (l.column2.empty() ? "" : " " + l.column2) + "]";
  }
  // markLine_ names the step that last moved the log mark; above zero it tells the reader where
  // the search began.
  const std::string since =
      markLine_ > 0 ? "since the step at line " + std::to_string(markLine_) : "since the start";
  Fail("expected a log line " + expected + " " + since + ", seen " + seen);
}

// ---------------------------------------------------------------- screenshots

void ScenarioRun::Screenshot(const Step &s) {
  // A build that cannot draw does not fail the run: the step is counted and noted, and neither
  // saving nor comparing takes place.
  if (!ScreenshotsAvailable()) {
    ++result_.unavailable;
    result_.notes += sc_.file + ":" + std::to_string(s.line) +
                     ": screenshot unavailable: vovsim was built "
                     "without QtGui\n";
    return;
  }
  FacePicture face;
  face.display = &panel_->Display();
  for (int i = 0; i < LAMP_COUNT; ++i) face.lampPictures[i] = w_.Picture(LAMP_CONTROLS[i]);
  std::string error;
  if (!s.save.empty()) {
    // Without a folder the picture is only noted as not saved, and a comparison asked for in the
    // same step still goes ahead.
    if (opt_.shotsDir.empty()) {
      result_.notes +=
          sc_.file + ":" + std::to_string(s.line) + ": " + s.save + " not saved (no --shots DIR)\n";
    } else {
      std::error_code ec;
      std::filesystem::create_directories(opt_.shotsDir, ec);
      if (!SaveFace(face, opt_.shotsDir + "/" + s.save, &error)) {
        Fail(error);
        return;
      }
    }
  }
  if (!s.compareWith.empty()) {
    // A negative result means that the comparison itself failed, with the reason in error;
    // otherwise it is the number of differing pixels, and a single one fails the step.
    const long differing = CompareFace(face, s.compareWith, &error);
    if (differing < 0)
      Fail(error);
    else if (differing > 0)
      Fail("the face differs from " + s.compareWith + " in " + std::to_string(differing) +
           " pixel" + (differing > 1 ? "s" : ""));
  }
}

}  // namespace vovsim
