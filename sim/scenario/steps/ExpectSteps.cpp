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
#include "TextEscape.h"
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
  for (int i = 0; i < 4; ++i) litSeen[i] = darkSeen[i] = pointLitSeen[i] = pointDarkSeen[i] = false;
  return Poll(run);
}

// A blinking glyph's period where a glyph's marks are judged; where only the points' are,
// a point's shorter one, so that a screen shown for less than 600 ms can be judged.
int64_t ExpectDisplayStep::WatchMs() const {
  return display.GlyphBlinkJudged() ? BLINK_PERIOD_MS : POINT_BLINK_PERIOD_MS;
}

// What the display shows now; a glyph or point the text wants that is dark because it
// blinks, even on a screen just drawn in its dark phase, is waited for until it lights or
// has been dark for a whole blink period from the step's start. With `blinking` the
// glyphs and points are then watched for a blink period.
bool ExpectDisplayStep::Poll(StepRun &run) {
  const uint8_t *d = run.Widgets().ShownDigits();
  for (int i = 0; i < 4; ++i) {
    const bool lit = (d[i] & static_cast<uint8_t>(~face::SEG_POINT)) != 0;
    (lit ? litSeen[i] : darkSeen[i]) = true;
    ((d[i] & face::SEG_POINT) != 0 ? pointLitSeen[i] : pointDarkSeen[i]) = true;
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
  if (run.Elapsed() < WatchMs()) return false;
  // The marks as written and as seen, a point's mark after its position's where given.
  std::string expected, marks;
  bool ok = true;
  const auto judge = [&ok](char want, bool blinks) {
    if (want != '?' && (want == 'x') != blinks) ok = false;
    return blinks ? 'x' : '_';
  };
  for (int i = 0; i < 4; ++i) {
    expected += display.blink[i];
    marks += judge(display.blink[i], litSeen[i] && darkSeen[i]);
    if (display.pointBlink[i] == '?') continue;
    expected += std::string(".") + display.pointBlink[i];
    marks += std::string(".") + judge(display.pointBlink[i], pointLitSeen[i] && pointDarkSeen[i]);
  }
  if (!ok)
    run.Fail("expected " + Quoted(display.text) + " blinking " + Quoted(expected) + ", seen " +
             "blinking " + Quoted(marks) + " (watched for " + FormatDuration(WatchMs()) + ")");
  return true;
}

int64_t ExpectDisplayStep::Wake(const StepRun &run) const {
  return run.StepStart() + (display.HasBlink() ? WatchMs() : BLINK_PERIOD_MS);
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
  ForEachParam(a.node, a.line, a.name,
               [this](int index, const YamlNode &v, int line, const std::string &key) {
                 params.push_back(ParamValue(v, line, key, index));
               });
}

bool ExpectParamStep::Begin(StepRun &run) {
  std::string seen;
  for (const ParamExpect &p : params) {
    const uint16_t v = ImageWord(p.index);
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

bool IsStampPattern(const std::string &s, const char *form) {
  if (s.size() != std::char_traits<char>::length(form)) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (form[i] == '9' ? !(s[i] == '?' || (s[i] >= '0' && s[i] <= '9')) : s[i] != form[i])
      return false;
  }
  return true;
}

// A date or time field of the log against its pattern, '?' for any digit.
bool StampMatches(const std::string &field, const std::string &pattern) {
  if (field.size() != pattern.size()) return false;
  for (size_t i = 0; i < field.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != field[i]) return false;
  return true;
}

// A whole line as the log writes it, its fields split at the tabs: the date and time (with
// '?' for any digit), a known event and its columns in the event's own form.
void ParseWholeLine(const std::string &text, int line, LogMatch *m) {
  LogLine fields;
  const size_t count = SplitLogLine(text, fields);
  const std::string form =
      "line: `" + Printable(text) +
      "` is not a log line: yyyy.mm.dd, hh:mm:ss, the event and its two columns, separated by "
      "tabs (\\t in a double-quoted text), with ? for any digit of the date and time";
  if (count != 5 || !IsStampPattern(fields.date, "9999.99.99") ||
      !IsStampPattern(fields.time, "99:99:99"))
    throw LoadError{line, form};
  m->event = LogEventOf(fields.name);
  if (m->event < 0) throw LoadError{line, "line: unknown log event `" + fields.name + "`"};
  CheckLogValue(m->event, fields.column1, false, line);
  const bool bytes = m->event == LOG_EERD || m->event == LOG_EEWR;
  if (bytes || !fields.column2.empty()) CheckLogValue(m->event, fields.column2, true, line);
  m->date = fields.date;
  m->time = fields.time;
  m->value = fields.column1;
  m->column2 = fields.column2;
}

// {event, value, column2} or {line}, with `since` and, where `counts`, one of count,
// at-least and at-most.
void ParseLogCheck(const StepArg &a, LogMatch *m, Since *since, LineCount *count) {
  const int l = a.line;
  const char *keys = count != nullptr
                         ? "event, value, column2, line, count, at-least, at-most, since"
                         : "event, value, column2, line, since";
  if (!a.node.IsMap())
    throw LoadError{l, a.name + ": expected {event: NAME, value: VALUE} or {line: TEXT}"};
  std::set<std::string> seen;
  int valueLine = l, column2Line = l;
  int counts = 0;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    if (key == "since") {
      *since = SinceField(it->second, kl);
      continue;
    }
    if (count != nullptr && (key == "count" || key == "at-least" || key == "at-most")) {
      CountField(key, it->second, kl, count);
      ++counts;
      continue;
    }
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
    } else if (key == "line") {
      ParseWholeLine(s, kl, m);
    } else {
      throw LoadError{LineOf(it->first, kl), a.name + ": unknown key `" + key + "` (" + keys + ")"};
    }
  }
  if (seen.count("line")) {
    if (seen.count("event") || seen.count("value") || seen.count("column2"))
      throw LoadError{l, a.name +
                             ": a whole line holds its event and columns: give either line "
                             "or event, value and column2"};
    return;
  }
  if (counts > 1 && !(counts == 2 && seen.count("at-least") && seen.count("at-most")))
    throw LoadError{l, a.name + ": give count alone, or at-least, at-most or both"};
  if (counts == 2) {
    if (count->min > count->max) throw LoadError{l, a.name + ": at-least is above at-most"};
    count->text =
        "at least " + std::to_string(count->min) + " and at most " + std::to_string(count->max);
  }
  if (m->event < 0) throw LoadError{l, a.name + ": give the event"};
  if (m->value) CheckLogValue(m->event, *m->value, false, valueLine);
  if (m->column2) CheckLogValue(m->event, *m->column2, true, column2Line);
}

bool Matches(const LogMatch &m, const LogLine &l) {
  return l.name == LOG_EVENT_NAMES[m.event] && (!m.value || l.column1 == *m.value) &&
         (!m.column2 || l.column2 == *m.column2) && (!m.date || StampMatches(l.date, *m.date)) &&
         (!m.time || StampMatches(l.time, *m.time));
}

std::string Expected(const LogMatch &m) {
  if (m.date) {
    return Quoted(Printable(*m.date + "\t" + *m.time + "\t" + LOG_EVENT_NAMES[m.event] + "\t" +
                            *m.value + "\t" + *m.column2));
  }
  std::string expected = Quoted(LOG_EVENT_NAMES[m.event]);
  if (m.value) expected += " " + *m.value;
  if (m.column2) expected += " " + *m.column2;
  return expected;
}

std::string Shown(const LogLine &l) {
  return "[" + l.time + " " + l.column1 + (l.column2.empty() ? "" : " " + l.column2) + "]";
}

}  // namespace

void ExpectLogStep::Parse(const StepArg &a) { ParseLogCheck(a, &match, &since, &count); }

// Counts the matching lines (up to one past the most wanted); the report shows the last
// few lines of the event that were seen.
bool ExpectLogStep::Begin(StepRun &run) {
  const std::string name = LOG_EVENT_NAMES[match.event];
  constexpr size_t SHOWN_LINES = 5;
  std::vector<LogLine> last;  // the latest lines of the event
  size_t others = 0;
  int found = 0;
  const bool bounded = count.max != INT32_MAX;
  run.ForEachLogLine(since, [&](const LogLine &l) {
    if (l.name != name) return true;
    const bool hit = Matches(match, l);
    if (hit) ++found;
    // Enough is known: the least wanted have come (and no most is set), or one too many.
    if (hit && (bounded ? found > count.max : found >= count.min)) return false;
    if (!hit) ++others;
    last.push_back(l);
    if (last.size() > SHOWN_LINES) last.erase(last.begin());
    return true;
  });
  if (found >= count.min && found <= count.max) return true;
  std::string seen;
  if (count.text.empty()) {
    if (others == 0) {
      seen = "no " + name + " line";
    } else {
      seen = std::to_string(others) + " other " + name + " line" + (others > 1 ? "s" : "") +
             (others > last.size() ? ", the last:" : ":");
      for (const LogLine &l : last) seen += " " + Shown(l);
    }
    run.Fail("expected a log line " + Expected(match) + " " + run.SinceText(since) + ", seen " +
             seen);
    return true;
  }
  seen = found > count.max ? "more than " + std::to_string(count.max) : std::to_string(found);
  if (!last.empty()) {
    seen += " (the last " + name + " lines:";
    for (const LogLine &l : last) seen += " " + Shown(l);
    seen += ")";
  }
  run.Fail("expected " + count.text + " log line" + (count.text == "1" ? "" : "s") + " " +
           Expected(match) + " " + run.SinceText(since) + ", seen " + seen);
  return true;
}

// ---------------------------------------------------------------- expect-no-log

void ExpectNoLogStep::Parse(const StepArg &a) { ParseLogCheck(a, &match, &since, nullptr); }

// The first line that matches is the one reported.
bool ExpectNoLogStep::Begin(StepRun &run) {
  std::optional<LogLine> found;
  run.ForEachLogLine(since, [&](const LogLine &l) {
    if (!Matches(match, l)) return true;
    found = l;
    return false;
  });
  if (found)
    run.Fail("expected no log line " + Expected(match) + " " + run.SinceText(since) + ", seen " +
             Shown(*found));
  return true;
}

}  // namespace vovsim
