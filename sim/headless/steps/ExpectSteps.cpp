// ExpectSteps.cpp - the expectations: judged on what the window would show (display,
// lamps), on the EEPROM image and on the panel's event log.
#include <climits>
#include <cstdio>
#include <set>

#include "CBFHistory.h"
#include "DeviceFace.h"
#include "ParamTable.h"
#include "Scenario.h"
#include "ScenarioFields.h"
#include "StepRun.h"
#include "Values.h"
#include "fwcore.h"

namespace vovsim {

using namespace fields;

// ---------------------------------------------------------------- expect-display

void ExpectDisplayStep::Parse(const StepArg &a) { display = DisplayWithMarks(a.node, a.line, a.name); }

// The flags and `shown` live in the step object, so they are cleared before the first look;
// anything left over would count as a blink that this run never saw.
bool ExpectDisplayStep::Begin(StepRun &run) {
  shown = false;
  for (int i = 0; i < 4; ++i) litSeen[i] = darkSeen[i] = false;
  return Poll(run);
}

// What the display shows now; a glyph the text wants that is dark because it blinks,
// even on a screen just drawn in its dark phase, is waited for until it lights or has
// been dark for a whole blink period. With `blinking` the glyphs are then watched for a
// blink period.
bool ExpectDisplayStep::Poll(StepRun &run) {
  const uint8_t *d = run.Widgets().ShownDigits();
  for (int i = 0; i < 4; ++i) {
    const bool lit = (d[i] & static_cast<uint8_t>(~face::SEG_POINT)) != 0;
    (lit ? litSeen[i] : darkSeen[i]) = true;
  }
  if (!shown) {
    const DisplayVerdict v = run.JudgeDisplay(display, INT64_MIN);
    if (v == DisplayVerdict::Differs || (v == DisplayVerdict::Dark && run.Elapsed() >= BLINK_PERIOD_MS)) {
      run.Fail("expected " + Quoted(display.text) + ", seen " + Quoted(run.ShownText()));
      return true;
    }
    if (v != DisplayVerdict::Shows) return false;
    shown = true;
  }
  if (!display.HasBlink()) return true;
  if (run.Elapsed() < BLINK_PERIOD_MS) return false;
  std::string marks;
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    const bool blinks = litSeen[i] && darkSeen[i];
    marks += blinks ? 'x' : '_';
    if (display.blink[i] != '?' && (display.blink[i] == 'x') != blinks) ok = false;
  }
  if (!ok)
    run.Fail("expected " + Quoted(display.text) + " blinking " + Quoted(std::string(display.blink, 4)) + ", seen " +
             "blinking " + Quoted(marks) + " (watched for " + FormatDuration(BLINK_PERIOD_MS) + ")");
  return true;
}

// The wait for a dark glyph and the blink watch both end one blink period after the start of the
// step, so a single wake time serves both.
int64_t ExpectDisplayStep::Wake(const StepRun &run) const {
  return run.StepStart() + BLINK_PERIOD_MS;
}

// ---------------------------------------------------------------- expect-lamp

void ExpectLampStep::Parse(const StepArg &a) { Lamps(a.node, a.line, &lamps, nullptr); }

// The change counters run on across steps, so their values are noted here and later subtracted.
// `changesAtStart` is indexed by lamp, while `tracks` runs parallel to `lamps`: entry i of one
// belongs to entry i of the other.
bool ExpectLampStep::Begin(StepRun &run) {
  for (int i = 0; i < vhost::LAMP_COUNT; ++i) changesAtStart[i] = run.Widgets().LampChanges(i);
  tracks.clear();
  for (const LampExpect &l : lamps) tracks.push_back(run.Track(l.lamp));
  return Poll(run);
}

// Over the window: on and off are steady states, blinking is two changes or more.
bool ExpectLampStep::Poll(StepRun &run) {
  // The tracks are fed on each poll, before the check of the window, so that they hold the looks
  // made during the window and not just the last one.
  for (LampTrack &t : tracks) run.Look(t);
  if (run.Elapsed() < LAMP_WINDOW_MS) return false;
  const vhost::VirtualWidgets &w = run.Widgets();
  std::string seen;
  for (size_t i = 0; i < lamps.size(); ++i) {
    const LampExpect &l = lamps[i];
    const uint64_t changes = w.LampChanges(l.lamp) - changesAtStart[l.lamp];
    const bool lit = w.LampLit(l.lamp);
    bool ok = false;
    std::string what;
    // Two or more changes do not pass by themselves: the track collected over the window decides
    // whether the lamp is in the expected state.
    if (changes >= 2) {
      ok = run.LampIs(tracks[i], l.state);
      what = run.LampSeen(tracks[i], l.state);
    } else if (changes == 1) {
      // A single change is neither steady nor blinking, so `ok` stays false whatever was expected.
      // A lamp expected on that lights in the middle of the window fails too, and is reported as
      // switching on with the time it took.
      what = std::string("switching ") + (lit ? "on" : "off") + " after " +
             FormatDuration(w.LampLastChange(l.lamp, 0) - run.StepStart());
    } else {
      // With no change, only On and Off can match. A lamp expected to blink fails here, whether it
      // stayed lit or dark.
      ok = l.state == (lit ? LampState::On : LampState::Off);
      what = lit ? "on" : "off";
    }
    if (!ok)
      seen += std::string(seen.empty() ? "" : "; ") + face::LampNames[l.lamp] + ": expected " +
              StateName(l.state) + ", seen " + what;
  }
  // The lamps that fail are gathered into one message, so one run shows them all.
  if (!seen.empty()) run.Fail(seen + " (watched for " + FormatDuration(LAMP_WINDOW_MS) + ")");
  return true;
}

int64_t ExpectLampStep::Wake(const StepRun &run) const { return run.StepStart() + LAMP_WINDOW_MS; }

// ---------------------------------------------------------------- expect-param

void ExpectParamStep::Parse(const StepArg &a) {
  const int l = a.line;
  if (!a.node.IsMap() || a.node.size() == 0)
    throw LoadError{
        l, "expect-param: expected parameters and values, like {EE_ID_TARGET_AQUA_TEMP: 26.0}"};
  std::set<std::string> seen;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    const int index = ParamIndex(key);
    if (index < 0) throw LoadError{LineOf(it->first, kl), "unknown parameter `" + key + "`"};
    ParamExpect p;
    p.index = index;
    p.text = Scalar(it->second, kl, key);
    if (!ParseParam(index, p.text, &p.value))
      throw LoadError{kl, key + ": `" + p.text + "` is not " + ParamNotation(index)};
    params.push_back(p);
  }
}

bool ExpectParamStep::Begin(StepRun &run) {
  std::string seen;
  for (const ParamExpect &p : params) {
    const auto v = static_cast<uint16_t>(fwcore_GetEeByte(2 * p.index) |
                                         fwcore_GetEeByte(2 * p.index + 1) << 8);
    if (v == p.value) continue;
    char raw[16];
    std::snprintf(raw, sizeof raw, "0x%04X", v);
    seen += std::string(seen.empty() ? "" : "; ") + PARAMS[p.index].name + ": expected " + p.text +
            ", seen " + FormatParam(p.index, v) + " (" + raw + ")";
  }
  if (!seen.empty()) run.Fail(seen);
  return true;
}

// ---------------------------------------------------------------- expect-log

void ExpectLogStep::Parse(const StepArg &a) {
  const int l = a.line;
  if (!a.node.IsMap()) throw LoadError{l, "expect-log: expected {event: NAME, value: VALUE}"};
  std::set<std::string> seen;
  int valueLine = l, column2Line = l;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    const std::string s = Scalar(it->second, kl, key);
    if (key == "event") {
      for (int e = 0; e < LOG_EVENT_COUNT; ++e)
        if (s == LOG_EVENT_NAMES[e]) event = e;
      if (event < 0) {
        std::string names;
        for (const char *n : LOG_EVENT_NAMES) names += (names.empty() ? "" : ", ") + std::string(n);
        throw LoadError{kl, "event: unknown log event `" + s + "` (the events: " + names + ")"};
      }
    } else if (key == "value") {
      value = s;
      valueLine = kl;
    } else if (key == "column2") {
      column2 = s;
      column2Line = kl;
    } else {
      throw LoadError{LineOf(it->first, kl),
                      "expect-log: unknown key `" + key + "` (event, value, column2)"};
    }
  }
  if (event < 0) throw LoadError{l, "expect-log: give the event"};
  if (value) CheckLogValue(event, *value, false, valueLine);
  if (column2) CheckLogValue(event, *column2, true, column2Line);
}

bool ExpectLogStep::Begin(StepRun &run) {
  const std::string name = LOG_EVENT_NAMES[event];
  constexpr size_t kShown = 5;
  std::vector<LogLine> last;  // the latest lines of the event that did not match
  size_t others = 0;
  bool found = false;
  run.ForEachLogLine([&](const LogLine &l) {
    if (l.name != name) return true;
    if ((!value || l.column1 == *value) && (!column2 || l.column2 == *column2)) {
      found = true;
      return false;
    }
    ++others;
    last.push_back(l);
    if (last.size() > kShown) last.erase(last.begin());
    return true;
  });
  if (found) return true;
  std::string expected = Quoted(name);
  if (value) expected += " " + *value;
  if (column2) expected += " " + *column2;
  std::string seen;
  if (others == 0) {
    seen = "no " + name + " line";
  } else {
    seen = std::to_string(others) + " other " + name + " line" + (others > 1 ? "s" : "") +
           (others > last.size() ? ", the last:" : ":");
    for (const LogLine &l : last)
      seen += " [" + l.time + " " + l.column1 + (l.column2.empty() ? "" : " " + l.column2) + "]";
  }
  const int mark = run.MarkLine();
  const std::string since =
      mark > 0 ? "since the step at line " + std::to_string(mark) : "since the start";
  run.Fail("expected a log line " + expected + " " + since + ", seen " + seen);
  return true;
}

}  // namespace vovsim
