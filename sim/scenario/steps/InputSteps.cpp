// InputSteps.cpp - the steps that act as a user: power, reset, press, hold, set, clock
// and ramp, each through the panel's own handlers as the window calls them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "ParamTable.h"
#include "Scenario.h"
#include "ScenarioFields.h"
#include "StepRun.h"
#include "Values.h"
#include "fwcore.h"

namespace vovsim {

using namespace fields;

namespace {

int SliderOf(Setting::Field field) {
  return field == Setting::Water ? IDC_AQUA_TEMP : IDC_AIR_TEMP;
}

}  // namespace

// ---------------------------------------------------------------- key presses

bool KeyPresses::Touches() const { return ms < CLICK_MS; }

int KeyPresses::PerPress() const {
  if (Touches()) return 1;
  return static_cast<int>((ms - CLICK_MS + KEY_RECLICK_MS - 1) / KEY_RECLICK_MS) + 1;
}

int64_t KeyPresses::ClickTime(int64_t from, int index) const {
  const int per = PerPress();
  return from + (index / per) * (ms + gap) +
         std::min<int64_t>(KEY_RECLICK_MS * (index % per), std::max<int64_t>(ms - CLICK_MS, 0));
}

void KeyPresses::Begin(const StepRun &run) {
  clicks = 0;
  touching = false;
  start = run.PassNow();
}

// A touch ends `ms` after it began; with no gap the next one begins in the same pass, so
// that the firmware sees no release between them.
bool KeyPresses::Go(StepRun &run) {
  if (Touches()) {
    for (;;) {
      if (touching && ClickTime(start, clicks - 1) + ms <= run.PassNow()) {
        run.TouchEnd();
        touching = false;
      }
      if (touching || clicks >= Clicks() || ClickTime(start, clicks) > run.PassNow()) break;
      run.Touch(key, ms);
      touching = true;
      ++clicks;
    }
    return clicks >= Clicks() && !touching && run.PassNow() - start >= Length();
  }
  while (clicks < Clicks() && ClickTime(start, clicks) <= run.PassNow()) {
    run.Click(key);
    ++clicks;
  }
  return clicks >= Clicks() && run.PassNow() - start >= Length();
}

// On the pass clock, which is the virtual clock wherever a wake is asked for.
int64_t KeyPresses::Wake() const {
  if (touching) return ClickTime(start, clicks - 1) + ms;
  return clicks < Clicks() ? ClickTime(start, clicks) : start + Length();
}

namespace {

// {key, for, gap, times} of press, or {state, key, for, gap} of power.
void ParsePresses(const YamlNode &node, int l, const std::string &step, std::set<std::string> &seen,
                  KeyPresses *p, bool withTimes,
                  const std::function<bool(const std::string &, const YamlNode &, int)> &other) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string k = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    if (k == "key") {
      p->key = Key(it->second, kl, step + " key");
    } else if (k == "for") {
      p->ms = Duration(it->second, kl, step + " for");
      // A press may be shorter than a click: a touch of the key's line.
      if (withTimes && p->ms < 1) throw LoadError{kl, step + ": for must be at least 1ms"};
      if (!withTimes && p->ms < CLICK_MS)
        throw LoadError{kl, step + ": for must be at least 200ms, one click of the panel"};
    } else if (k == "gap") {
      // No gap needs no unit.
      const bool zero = it->second.IsScalar() && it->second.Scalar() == "0";
      p->gap = zero ? 0 : Duration(it->second, kl, step + " gap");
    } else if (withTimes && k == "times") {
      p->times = Integer(it->second, kl, step + " times", 1, 10000);
    } else if (!other(k, it->second, kl)) {
      throw LoadError{LineOf(it->first, kl),
                      step + ": unknown key `" + k + "` (" +
                          (withTimes ? "key, for, gap, times" : "state, key, for, gap") + ")"};
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- power

void PowerStep::Parse(const StepArg &a) {
  held.key = 0;
  if (!a.node.IsMap()) {
    const std::string s = Scalar(a.node, a.line, a.name);
    if (s != "on" && s != "off") throw LoadError{a.line, "power: `" + s + "` is not on or off"};
    on = s == "on";
    return;
  }
  std::set<std::string> seen;
  ParsePresses(a.node, a.line, "power", seen, &held, false,
               [this](const std::string &k, const YamlNode &v, int kl) {
                 if (k != "state") return false;
                 const std::string s = Scalar(v, kl, "power state");
                 if (s != "on" && s != "off")
                   throw LoadError{kl, "power state: `" + s + "` is not on or off"};
                 on = s == "on";
                 return true;
               });
  if (!seen.count("state")) throw LoadError{a.line, "power: give the state, on or off"};
  if (!on && held.key != 0)
    throw LoadError{a.line, "power: a key can be held only across power on"};
  if (held.key == 0 && (seen.count("for") || seen.count("gap")))
    throw LoadError{a.line, "power: for and gap belong to a key held across power on"};
}

// A key held across power on: the power command clears the key input with the rest of
// the firmware's inputs, so its level goes on right after it; the host sees that it is
// there before the firmware's first instruction.
bool PowerStep::Begin(StepRun &run) {
  if (on == run.Panel().Running()) {
    run.Fail(on ? "the device is already on" : "the device is already off");
    return false;
  }
  if (on) {
    run.PowerOn(held.key);
    if (held.key == 0) return true;
    held.Begin(run);
    return held.Go(run);
  }
  run.PowerOffBetweenRuns();  // the power command stops the library: between virtual runs
  return false;
}

bool PowerStep::Poll(StepRun &run) { return held.key == 0 || held.Go(run); }

int64_t PowerStep::Wake(const StepRun &run) const {
  return held.key == 0 ? run.StepStart() : held.Wake();
}

// ---------------------------------------------------------------- reset

void ResetStep::Parse(const StepArg &a) {
  if (!a.node.IsNull()) throw LoadError{a.line, "reset: takes no argument"};
}

bool ResetStep::Begin(StepRun &run) {
  if (!run.Widgets().IsEnabled(IDC_RESET)) {
    run.Fail("the Reset button is disabled while the device is off");
    return false;
  }
  run.Panel().OnCommand(IDC_RESET);
  return true;
}

// ---------------------------------------------------------------- press

void PressStep::Parse(const StepArg &a) {
  if (!a.node.IsMap()) {
    presses.key = Key(a.node, a.line, a.name);
    return;
  }
  std::set<std::string> seen;
  ParsePresses(a.node, a.line, "press", seen, &presses, true,
               [](const std::string &, const YamlNode &, int) { return false; });
  if (presses.key == 0) throw LoadError{a.line, "press: give the key"};
}

bool PressStep::Begin(StepRun &run) {
  presses.Begin(run);
  return Poll(run);
}

bool PressStep::Poll(StepRun &run) { return presses.Go(run); }

int64_t PressStep::Wake(const StepRun &) const { return presses.Wake(); }

// ---------------------------------------------------------------- hold

void HoldStep::Parse(const StepArg &a) {
  const int l = a.line;
  if (!a.node.IsMap()) throw LoadError{l, "hold: expected {key: KEY, for: DURATION}"};
  std::set<std::string> seen;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string k = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    if (k == "key")
      key = Key(it->second, kl, "hold key");
    else if (k == "for")
      ms = Duration(it->second, kl, "hold for");
    else
      throw LoadError{LineOf(it->first, kl), "hold: unknown key `" + k + "` (key, for)"};
  }
  if (key == 0 || !seen.count("for")) throw LoadError{l, "hold: give both key and for"};
  if (ms < 200) throw LoadError{l, "hold: for must be at least 200ms, one click of the panel"};
}

bool HoldStep::Begin(StepRun &run) {
  start = run.PassNow();
  run.Click(key);
  clicks = 1;
  return Poll(run);
}

bool HoldStep::Poll(StepRun &run) {
  while (clicks < Clicks() && ClickTime(clicks) <= run.PassNow()) {
    run.Click(key);
    ++clicks;
  }
  return run.PassNow() - start >= ms + KEY_RELEASE_GAP_MS;
}

// On the pass clock, which is the virtual clock wherever a wake is asked for.
int64_t HoldStep::Wake(const StepRun &) const {
  return clicks < Clicks() ? ClickTime(clicks) : start + ms + KEY_RELEASE_GAP_MS;
}

// A hold clicks every 100 ms, so that timer 2 never releases the key, and last exactly
// 200 ms before its end.
int HoldStep::Clicks() const {
  return static_cast<int>((ms - CLICK_MS + KEY_RECLICK_MS - 1) / KEY_RECLICK_MS) + 1;
}

int64_t HoldStep::ClickTime(int index) const {
  return start + std::min<int64_t>(KEY_RECLICK_MS * index, ms - CLICK_MS);
}

// ---------------------------------------------------------------- set

void SetStep::Parse(const StepArg &a) {
  const int l = a.line;
  if (!a.node.IsMap() || a.node.size() == 0)
    throw LoadError{l, "set: expected controls and values, like {water: 26.0, sensor1: on}"};
  std::set<std::string> seen;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    Setting s;
    if (key == "water" || key == "air") {
      s.field = key == "water" ? Setting::Water : Setting::Air;
      s.value = Temperature(it->second, kl, key);
    } else if (key == "sensor1" || key == "sensor2" || key == "autotemp") {
      s.field = key == "sensor1"   ? Setting::Sensor1
                : key == "sensor2" ? Setting::Sensor2
                                   : Setting::AutoTemp;
      s.value = Switch(it->second, kl, key) ? 1 : 0;
    } else if (key == "speed") {
      s.field = Setting::Speed;
      const std::string v = Scalar(it->second, kl, key);
      uint32_t n = 0;
      if (!ParseUnsigned(v, &n) || n < 1 || n > SPEED_UP_DOWN_MAX)
        throw LoadError{kl, "speed: `" + v +
                                "` is not a speed of the panel's Speed control, 1..200 (speeds up "
                                "to 1000 are set in the header)"};
      s.value = static_cast<int>(n);
    } else {
      throw LoadError{
          LineOf(it->first, kl),
          "set: unknown control `" + key + "` (water, air, sensor1, sensor2, autotemp, speed)"};
    }
    settings.push_back(s);
  }
}

// Each control as a user moves it: a slider drag, a click on a box that shows the other
// state, the Speed arrows.
bool SetStep::Begin(StepRun &run) {
  vhost::VirtualWidgets &w = run.Widgets();
  for (const Setting &set : settings) {
    int box = 0;
    switch (set.field) {
      case Setting::Water:
      case Setting::Air:
        if (!run.SetSlider(set.field, set.value)) return false;
        continue;
      case Setting::Speed:
        w.SetUpDownPos(IDC_SPEED, set.value);
        run.Panel().OnVScroll(IDC_SPEED);
        continue;
      case Setting::Sensor1: box = IDC_SENSOR1; break;
      case Setting::Sensor2: box = IDC_SENSOR2; break;
      case Setting::AutoTemp: box = IDC_AUTO_TEMP; break;
    }
    if (w.GetCheck(box) != (set.value != 0)) {
      w.SetCheck(box, set.value != 0);
      run.Panel().OnCommand(box);
    }
  }
  return true;
}

// ---------------------------------------------------------------- select-log

// The events the dialog offers: all but "LogON" and "LogOFF", which are always written.
void SelectLogStep::Parse(const StepArg &a) {
  const auto event = [&a](const YamlNode &v, int l) {
    const std::string s = Scalar(v, l, a.name);
    const int e = LogEventOf(s);
    if (e >= LOG_LIGHT) return e;
    if (e >= 0) throw LoadError{l, a.name + ": " + s + " is always written, it has no box to tick"};
    std::string names;
    for (int n = LOG_LIGHT; n < LOG_EVENT_COUNT; ++n)
      names += (names.empty() ? "" : ", ") + std::string(LOG_EVENT_NAMES[n]);
    throw LoadError{
        l, a.name + ": unknown event `" + s + "` (the events: " + names + "; or all, or none)"};
  };
  if (a.node.IsScalar()) {
    const std::string s = a.node.Scalar();
    mask = s == "all" ? LOG_MASK_BOXES : s == "none" ? 0 : 1u << event(a.node, a.line);
    return;
  }
  if (!a.node.IsSequence())
    throw LoadError{a.line, a.name +
                                ": expected a list of events, like [Heater, AquaT], all or "
                                "none"};
  std::set<int> seen;
  for (const YamlNode &item : a.node) {
    const int l = LineOf(item, a.line);
    const int e = event(item, l);
    if (!seen.insert(e).second)
      throw LoadError{l, a.name + ": " + LOG_EVENT_NAMES[e] + " is given twice"};
    mask |= 1u << e;
  }
}

bool SelectLogStep::Begin(StepRun &run) {
  run.Panel().SelectLogEvents(mask);
  return true;
}

// ---------------------------------------------------------------- clock

void ClockStep::Parse(const StepArg &a) {
  ClockFields(a.node, a.line, &year, &month, &day, &hour, &minute);
}

// The pickers as a user sets them, then the Set Clock button.
bool ClockStep::Begin(StepRun &run) {
  vhost::VirtualWidgets &w = run.Widgets();
  if (year) {
    LocalDateTime d = w.GetDateTime(IDC_DATE);
    d.year = *year;
    d.month = *month;
    d.day = *day;
    w.SetDateTime(IDC_DATE, d);
  }
  if (hour) {
    LocalDateTime t = w.GetDateTime(IDC_TIME);
    t.hour = *hour;
    t.minute = *minute;
    t.second = 0;
    w.SetDateTime(IDC_TIME, t);
  }
  run.Panel().OnCommand(IDC_SET_CLOCK);
  return true;
}

// ---------------------------------------------------------------- ramp

void RampStep::Parse(const StepArg &a) {
  const int l = a.line;
  if (!a.node.IsMap())
    throw LoadError{l, "ramp: expected {water: TO, over: DURATION} or {air: TO, over: ...}"};
  std::set<std::string> seen;
  int sliders = 0;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    if (key == "water" || key == "air") {
      to.field = key == "water" ? Setting::Water : Setting::Air;
      to.value = Temperature(it->second, kl, key);
      ++sliders;
    } else if (key == "over") {
      ms = Duration(it->second, kl, "over");
    } else {
      throw LoadError{LineOf(it->first, kl),
                      "ramp: unknown key `" + key + "` (water or air, over)"};
    }
  }
  if (sliders != 1)
    throw LoadError{l, "ramp: give one slider, water or air, and its end temperature"};
  if (!seen.count("over") || ms <= 0) throw LoadError{l, "ramp: give the time it takes, over"};
}

bool RampStep::Begin(StepRun &run) {
  if (!run.Widgets().IsEnabled(SliderOf(to.field))) {
    run.Fail("the Aqua Temp slider is disabled while Auto Temp is on");
    return false;
  }
  from = run.Widgets().GetTrackbarPos(SliderOf(to.field));
  moves = 0;
  return Poll(run);
}

// The slider moves a tenth at a time, evenly over the ramp's time.
bool RampStep::Poll(StepRun &run) {
  const int total = std::abs(to.value - from);
  const int direction = to.value > from ? 1 : -1;
  while (moves < total && MoveTime(run, moves + 1) <= run.Now()) {
    ++moves;
    if (!run.SetSlider(to.field, from + direction * moves)) return false;
  }
  return run.Elapsed() >= ms && moves >= total;
}

int64_t RampStep::Wake(const StepRun &run) const {
  const int total = std::abs(to.value - from);
  return moves < total ? MoveTime(run, moves + 1) : run.StepStart() + ms;
}

int64_t RampStep::MoveTime(const StepRun &run, int move) const {
  const int total = std::abs(to.value - from);
  return total == 0 ? run.StepStart() : run.StepStart() + ms * move / total;
}

// ---------------------------------------------------------------- param

void ParamStep::Parse(const StepArg &a) {
  ForEachParam(a.node, a.line, a.name,
               [this](int index, const YamlNode &node, int line, const std::string &key) {
                 Value v;
                 v.index = index;
                 v.text = Scalar(node, line, key);
                 if (!ParseParam(index, v.text, &v.word))
                   throw LoadError{line, key + ": `" + v.text + "` is not " + ParamNotation(index)};
                 values.push_back(v);
               });
}

// As a service tool writes the device's EEPROM: only while it is off, each value through
// the parameter store's own range check, into the image and the configuration file. An
// image without a valid version stamp (never powered on) would be reset to the factory
// values at the next power-up, with the value written: that is refused.
bool ParamStep::Begin(StepRun &run) {
  if (run.Panel().Running()) {
    run.Fail(
        "the device is on: a parameter is set only while it is off, as a service tool "
        "writes the EEPROM");
    return false;
  }
  const uint16_t stamp = ImageWord(0);
  if (!ParamInRange(0, stamp) && !(values.size() == 1 && values[0].index == 0)) {
    char raw[16];
    std::snprintf(raw, sizeof raw, "0x%04X", stamp);
    run.Fail(std::string("the EEPROM holds no parameters yet (") + PARAMS[0].name + " is " + raw +
             ", which the next power-up answers with the factory values): power the device on "
             "once before setting a parameter");
    return false;
  }
  for (const Value &v : values) {
    if (fwcore_SetEeParam(v.index, v.word) == 1) continue;
    const std::string name = PARAMS[v.index].name;
    if (!ParamInRange(v.index, v.word))
      run.Fail(name + ": " + v.text + " refused by the parameter store: outside its range " +
               ParamRangeText(v.index));
    else
      run.Fail(name + ": " + v.text + " could not be saved into the configuration file");
    return false;
  }
  return true;
}

}  // namespace vovsim
