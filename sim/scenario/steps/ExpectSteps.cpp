// ExpectSteps.cpp - the expectations: judged on what the window would show (display,
// lamps), on the EEPROM image and on the panel's event log.
#include <climits>
#include <cstdio>
#include <optional>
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

void ExpectDisplayStep::Parse(const StepArg &a) {
  display = DisplayWithMarks(a.node, a.line, a.name);
}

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
    if (v == DisplayVerdict::Differs ||
        (v == DisplayVerdict::Dark && run.Elapsed() >= BLINK_PERIOD_MS)) {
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
    run.Fail("expected " + Quoted(display.text) + " blinking " +
             Quoted(std::string(display.blink, 4)) + ", seen " + "blinking " + Quoted(marks) +
             " (watched for " + FormatDuration(BLINK_PERIOD_MS) + ")");
  return true;
}

int64_t ExpectDisplayStep::Wake(const StepRun &run) const {
  return run.StepStart() + BLINK_PERIOD_MS;
}

// ---------------------------------------------------------------- expect-lamp

void ExpectLampStep::Parse(const StepArg &a) { Lamps(a.node, a.line, &lamps, nullptr); }

bool ExpectLampStep::Begin(StepRun &run) {
  for (int i = 0; i < vhost::LAMP_COUNT; ++i) changesAtStart[i] = run.Widgets().LampChanges(i);
  tracks.clear();
  for (const LampExpect &l : lamps) tracks.push_back(run.Track(l.lamp));
  return Poll(run);
}

// Over the window: on and off are steady states, blinking is two changes or more.
bool ExpectLampStep::Poll(StepRun &run) {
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
    if (changes >= 2) {
      ok = run.LampIs(tracks[i], l.state);
      what = run.LampSeen(tracks[i], l.state);
    } else if (changes == 1) {
      what = std::string("switching ") + (lit ? "on" : "off") + " after " +
             FormatDuration(w.LampLastChange(l.lamp, 0) - run.StepStart());
    } else {
      ok = l.state == (lit ? LampState::On : LampState::Off);
      what = lit ? "on" : "off";
    }
    if (!ok)
      seen += std::string(seen.empty() ? "" : "; ") + face::LampNames[l.lamp] + ": expected " +
              StateName(l.state) + ", seen " + what;
  }
  if (!seen.empty()) run.Fail(seen + " (watched for " + FormatDuration(LAMP_WINDOW_MS) + ")");
  return true;
}

int64_t ExpectLampStep::Wake(const StepRun &run) const { return run.StepStart() + LAMP_WINDOW_MS; }

// ---------------------------------------------------------------- expect-param

namespace {

uint16_t ParamWord(const YamlNode &v, int line, const std::string &key, int index) {
  const std::string text = Scalar(v, line, key);
  uint16_t word = 0;
  if (!ParseParam(index, text, &word))
    throw LoadError{line, key + ": `" + text + "` is not " + ParamNotation(index)};
  return word;
}

// A value; a bound ">= V", "<= V", "> V", "< V"; or {min: V, max: V}. Words are compared
// as numbers, which keeps the order of times, dates, durations and temperatures.
ParamExpect ParamValue(const YamlNode &v, int line, const std::string &key, int index) {
  ParamExpect p;
  p.index = index;
  if (v.IsMap()) {
    p.range = true;
    std::set<std::string> seen;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string k = KeyText(it->first, seen);
      const int kl = LineOf(it->second, line);
      if (k == "min")
        p.min = ParamWord(it->second, kl, key + " min", index);
      else if (k == "max")
        p.max = ParamWord(it->second, kl, key + " max", index);
      else
        throw LoadError{LineOf(it->first, kl), key + ": unknown key `" + k + "` (min, max)"};
      p.text += (p.text.empty() ? "" : " and ") + std::string(k == "min" ? ">= " : "<= ") +
                it->second.Scalar();
    }
    if (seen.empty()) throw LoadError{line, key + ": give min, max or both"};
    if (p.min > p.max) throw LoadError{line, key + ": min is above max"};
    return p;
  }
  p.text = Scalar(v, line, key);
  const std::string &t = p.text;
  size_t op = 0;
  if (t.rfind(">=", 0) == 0 || t.rfind("<=", 0) == 0)
    op = 2;
  else if (!t.empty() && (t[0] == '>' || t[0] == '<'))
    op = 1;
  if (op == 0) {
    p.value = ParamWord(v, line, key, index);
    return p;
  }
  const size_t first = t.find_first_not_of(' ', op);
  const std::string bound = first == std::string::npos ? "" : t.substr(first);
  uint16_t word = 0;
  if (!ParseParam(index, bound, &word))
    throw LoadError{line, key + ": `" + bound + "` is not " + ParamNotation(index)};
  p.range = true;
  if (t[0] == '>') {
    if (op == 1 && word == 0xFFFF) throw LoadError{line, key + ": no word is above " + bound};
    p.min = static_cast<uint16_t>(op == 2 ? word : word + 1);
  } else {
    if (op == 1 && word == 0) throw LoadError{line, key + ": no word is below " + bound};
    p.max = static_cast<uint16_t>(op == 2 ? word : word - 1);
  }
  return p;
}

}  // namespace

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
    params.push_back(ParamValue(it->second, kl, key, index));
  }
}

bool ExpectParamStep::Begin(StepRun &run) {
  std::string seen;
  for (const ParamExpect &p : params) {
    const auto v = static_cast<uint16_t>(fwcore_GetEeByte(2 * p.index) |
                                         fwcore_GetEeByte(2 * p.index + 1) << 8);
    if (p.range ? v >= p.min && v <= p.max : v == p.value) continue;
    char raw[16];
    std::snprintf(raw, sizeof raw, "0x%04X", v);
    seen += std::string(seen.empty() ? "" : "; ") + PARAMS[p.index].name + ": expected " + p.text +
            ", seen " + FormatParam(p.index, v) + " (" + raw + ")";
  }
  if (!seen.empty()) run.Fail(seen);
  return true;
}

// ---------------------------------------------------------------- expect-log

namespace {

void ParseLogMatch(const StepArg &a, LogMatch *m) {
  const int l = a.line;
  if (!a.node.IsMap()) throw LoadError{l, a.name + ": expected {event: NAME, value: VALUE}"};
  std::set<std::string> seen;
  int valueLine = l, column2Line = l;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    const std::string s = Scalar(it->second, kl, key);
    if (key == "event") {
      m->event = LogEventOf(s);
      if (m->event < 0) {
        std::string names;
        for (const char *n : LOG_EVENT_NAMES) names += (names.empty() ? "" : ", ") + std::string(n);
        throw LoadError{kl, "event: unknown log event `" + s + "` (the events: " + names + ")"};
      }
    } else if (key == "value") {
      m->value = s;
      valueLine = kl;
    } else if (key == "column2") {
      m->column2 = s;
      column2Line = kl;
    } else {
      throw LoadError{LineOf(it->first, kl),
                      a.name + ": unknown key `" + key + "` (event, value, column2)"};
    }
  }
  if (m->event < 0) throw LoadError{l, a.name + ": give the event"};
  if (m->value) CheckLogValue(m->event, *m->value, false, valueLine);
  if (m->column2) CheckLogValue(m->event, *m->column2, true, column2Line);
}

std::string Expected(const LogMatch &m) {
  std::string expected = Quoted(LOG_EVENT_NAMES[m.event]);
  if (m.value) expected += " " + *m.value;
  if (m.column2) expected += " " + *m.column2;
  return expected;
}

std::string Since(const StepRun &run) {
  const int mark = run.MarkLine();
  return mark > 0 ? "since the step at line " + std::to_string(mark) : "since the start";
}

std::string Shown(const LogLine &l) {
  return "[" + l.time + " " + l.column1 + (l.column2.empty() ? "" : " " + l.column2) + "]";
}

}  // namespace

void ExpectLogStep::Parse(const StepArg &a) { ParseLogMatch(a, &match); }

bool ExpectLogStep::Begin(StepRun &run) {
  const std::string name = LOG_EVENT_NAMES[match.event];
  constexpr size_t SHOWN_LINES = 5;
  std::vector<LogLine> last;  // the latest lines of the event that did not match
  size_t others = 0;
  bool found = false;
  run.ForEachLogLine([&](const LogLine &l) {
    if (l.name != name) return true;
    if ((!match.value || l.column1 == *match.value) &&
        (!match.column2 || l.column2 == *match.column2)) {
      found = true;
      return false;
    }
    ++others;
    last.push_back(l);
    if (last.size() > SHOWN_LINES) last.erase(last.begin());
    return true;
  });
  if (found) return true;
  std::string seen;
  if (others == 0) {
    seen = "no " + name + " line";
  } else {
    seen = std::to_string(others) + " other " + name + " line" + (others > 1 ? "s" : "") +
           (others > last.size() ? ", the last:" : ":");
    for (const LogLine &l : last) seen += " " + Shown(l);
  }
  run.Fail("expected a log line " + Expected(match) + " " + Since(run) + ", seen " + seen);
  return true;
}

// ---------------------------------------------------------------- expect-no-log

void ExpectNoLogStep::Parse(const StepArg &a) { ParseLogMatch(a, &match); }

// The first line that matches is the one reported.
bool ExpectNoLogStep::Begin(StepRun &run) {
  const std::string name = LOG_EVENT_NAMES[match.event];
  std::optional<LogLine> found;
  run.ForEachLogLine([&](const LogLine &l) {
    if (l.name != name || (match.value && l.column1 != *match.value) ||
        (match.column2 && l.column2 != *match.column2))
      return true;
    found = l;
    return false;
  });
  if (found)
    run.Fail("expected no log line " + Expected(match) + " " + Since(run) + ", seen " +
             Shown(*found));
  return true;
}

}  // namespace vovsim
