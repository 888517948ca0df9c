// RunTimeline.cpp - the recorder's rows (folding past the bound), the
// clock's anchors and the timeline document of a run.
#include "RunTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "DeviceFace.h"
#include "LampPictures.h"
#include "PanelLayout.h"
#include "Values.h"
#include "VirtualWidgets.h"
#include "fwcore.h"

namespace vovsim {
namespace {

constexpr double MOON_FULL_DUTY = 1020.0;
constexpr int64_t SAMPLE_EVERY_MS = 1000;

// A span with its length, for folding: runs of spans shorter than a step become spans of
// about that step that remember how many changes they hold.
struct Seg {
  int64_t from = 0, to = 0;
  uint32_t value = 0;    // the state or value (the longest shown, once folded)
  uint32_t changes = 0;  // 0: a span of its own; otherwise the changes folded into it
  int64_t major = 0;     // how long `value` held within it
  int64_t litMs = 0;     // how long it was lit (on/off rows)
};

Seg Joined(Seg a, const Seg &b) {
  a.to = b.to;
  a.changes = std::max<uint32_t>(a.changes, 1) + std::max<uint32_t>(b.changes, 1);
  if (b.major > a.major) {
    a.value = b.value;
    a.major = b.major;
  }
  a.litMs += b.litMs;
  return a;
}

std::vector<Seg> Fold(const std::vector<Seg> &in, int64_t step) {
  std::vector<Seg> out;
  out.reserve(in.size());
  bool open = false;
  Seg group;
  for (const Seg &s : in) {
    if (s.to - s.from < step) {
      group = open ? Joined(group, s) : s;
      open = true;
      if (group.to - group.from >= step) {
        out.push_back(group);
        open = false;
      }
    } else {
      if (open) out.push_back(group);
      open = false;
      out.push_back(s);
    }
  }
  if (open) out.push_back(group);
  return out;
}

// The next coarser step at which `spanMs` of entries fit well within the bound.
int64_t CoarserStep(int64_t current, int64_t spanMs) {
  return std::max(current * 2, spanMs / static_cast<int64_t>(MAX_ROW_ENTRIES / 4) + 1);
}

int64_t LitOf(chart::LampState s, int64_t ms) {
  switch (s) {
    case chart::LAMP_LIT: return ms;
    case chart::LAMP_BLINK_LIT: return ms * 3 / 4;
    case chart::LAMP_BLINK_DARK: return ms / 4;
    case chart::LAMP_DARK: break;
  }
  return 0;
}

chart::LampState StateOf(const Seg &s) {
  if (s.changes == 0) return static_cast<chart::LampState>(s.value);
  return s.litMs * 2 >= s.to - s.from ? chart::LAMP_BLINK_LIT : chart::LAMP_BLINK_DARK;
}

template <typename Span, typename ToSeg>
std::vector<Seg> SegsOf(const std::vector<Span> &spans, size_t count, int64_t end, ToSeg toSeg) {
  std::vector<Seg> segs;
  segs.reserve(count);
  for (size_t i = 0; i < count; ++i)
    segs.push_back(toSeg(spans[i], i + 1 < spans.size() ? spans[i + 1].from : end));
  return segs;
}

Seg SegOfBlink(const OnOffTrack::Span &s, int64_t to) {
  Seg g;
  g.from = s.from;
  g.to = std::max(to, s.from);
  g.value = s.state;
  g.major = g.to - g.from;
  g.litMs = LitOf(s.state, g.to - g.from);
  return g;
}

Seg SegOfText(const TextTrack::Span &s, int64_t to) {
  Seg g;
  g.from = s.from;
  g.to = std::max(to, s.from);
  g.value = s.value;
  g.changes = s.changes;
  g.major = s.changes == 0 ? g.to - g.from : s.major;
  return g;
}

TextTrack::Span TextOfSeg(const Seg &g) {
  return TextTrack::Span{g.from, g.value, g.changes, g.changes == 0 ? 0 : g.major};
}

}  // namespace

// ---------------------------------------------------------------- on/off rows

namespace {

chart::LampState Other(chart::LampState steady) {
  return steady == chart::LAMP_LIT ? chart::LAMP_DARK : chart::LAMP_LIT;
}

bool Blinks(chart::LampState s) {
  return s == chart::LAMP_BLINK_LIT || s == chart::LAMP_BLINK_DARK;
}

}  // namespace

void OnOffTrack::Restate(chart::LampState state) {
  if (++lastToggles_ == 2) secondToggle_ = setAt_;
  spans_.back().state = state;
}

void OnOffTrack::Add(int64_t t, chart::LampState s) {
  // A blink that ends after its second toggle was two changes: its steady start again.
  if (!spans_.empty() && lastToggles_ == 2 && Blinks(spans_.back().state) && t == secondToggle_)
    spans_.back().state = firstState_;
  lastToggles_ = 1;
  firstState_ = s;
  if (!spans_.empty() && spans_.back().from == t) {
    spans_.back().state = s;
    if (spans_.size() >= 2 && spans_[spans_.size() - 2].state == s) spans_.pop_back();
    return;
  }
  if (!spans_.empty() && spans_.back().state == s) return;
  spans_.push_back(Span{t, s});
  if (spans_.size() < MAX_ROW_ENTRIES) return;
  // Past the bound the finished spans fold; the last one, perhaps a blink going on, stays.
  const Span last = spans_.back();
  while (spans_.size() > MAX_ROW_ENTRIES / 2) {
    fold_ = CoarserStep(fold_, last.from - spans_.front().from);
    std::vector<Seg> segs = SegsOf(spans_, spans_.size() - 1, last.from, SegOfBlink);
    segs = Fold(segs, fold_);
    spans_.clear();
    for (const Seg &g : segs) {
      const chart::LampState st = StateOf(g);
      if (spans_.empty() || spans_.back().state != st) spans_.push_back(Span{g.from, st});
    }
    spans_.push_back(last);
  }
}

std::vector<OnOffTrack::Span> OnOffTrack::SpansTo(int64_t end) const {
  std::vector<Span> out = spans_;
  if (!out.empty() && lastToggles_ == 2 && Blinks(out.back().state)) {
    out.back().state = firstState_;
    out.push_back(Span{secondToggle_, Other(firstState_)});
    return out;
  }
  Span quiet{};
  if (!out.empty() && track_.QuietSpan(end, out.back().from, quiet)) out.push_back(quiet);
  return out;
}

// ---------------------------------------------------------------- text rows

void TextTrack::Set(int64_t t, uint32_t value) {
  if (!spans_.empty() && spans_.back().changes == 0 && spans_.back().value == value) return;
  ++changes_;
  if (!spans_.empty() && spans_.back().from == t && spans_.back().changes == 0) {
    spans_.back().value = value;
    if (spans_.size() >= 2 && spans_[spans_.size() - 2].changes == 0 &&
        spans_[spans_.size() - 2].value == value)
      spans_.pop_back();
    return;
  }
  spans_.push_back(Span{t, value, 0, 0});
  if (spans_.size() < MAX_ROW_ENTRIES) return;
  const Span last = spans_.back();
  while (spans_.size() > MAX_ROW_ENTRIES / 2) {
    fold_ = CoarserStep(fold_, last.from - spans_.front().from);
    const std::vector<Seg> segs =
        Fold(SegsOf(spans_, spans_.size() - 1, last.from, SegOfText), fold_);
    spans_.clear();
    for (const Seg &g : segs) spans_.push_back(TextOfSeg(g));
    spans_.push_back(last);
  }
}

std::vector<TextTrack::Span> TextTrack::Folded(int64_t step, int64_t end) const {
  std::vector<Span> out;
  for (const Seg &g : Fold(SegsOf(spans_, spans_.size(), end, SegOfText), step))
    out.push_back(TextOfSeg(g));
  return out;
}

// ---------------------------------------------------------------- value rows

void PointTrack::Set(int64_t t, double value) {
  if (!points_.empty() && points_.back().value == value) return;
  ++changes_;
  if (!points_.empty() && points_.back().t == t) {
    points_.back().value = value;
    if (points_.size() >= 2 && points_[points_.size() - 2].value == value) points_.pop_back();
    return;
  }
  points_.push_back(timeline::Point{t, value});
  if (points_.size() < MAX_ROW_ENTRIES) return;
  // Each bucket keeps its first, lowest, highest and last point, in their order.
  while (points_.size() > MAX_ROW_ENTRIES / 2) {
    fold_ = CoarserStep(fold_, points_.back().t - points_.front().t);
    std::vector<timeline::Point> out;
    size_t i = 0;
    while (i < points_.size()) {
      const int64_t bucket = points_[i].t / fold_;
      size_t j = i, lo = i, hi = i;
      for (; j < points_.size() && points_[j].t / fold_ == bucket; ++j) {
        if (points_[j].value < points_[lo].value) lo = j;
        if (points_[j].value > points_[hi].value) hi = j;
      }
      size_t keep[4] = {i, std::min(lo, hi), std::max(lo, hi), j - 1};
      for (size_t k = 0; k < 4; ++k) {
        if (k > 0 && keep[k] == keep[k - 1]) continue;
        const timeline::Point &p = points_[keep[k]];
        if (out.empty() || out.back().value != p.value) out.push_back(p);
      }
      i = j;
    }
    points_ = std::move(out);
  }
}

// ---------------------------------------------------------------- the recorder

RunRecorder::RunRecorder() {
  portMask = 1;  // port 0's pins; ports 1 and 2 carry only the display's multiplexing
  for (OnOffTrack &pin : pins) pin = OnOffTrack(TONE_GAP_MS);
  // The library starts with both PWM duties at 0 and tells only their changes.
  moon.Start(0);
  mainLight.Start(0);
}

void RunRecorder::ClockSample(int64_t now, int64_t deviceSeconds) {
  // The clock reads whole seconds: the middle of the second is the best guess.
  const int64_t deviceMs = deviceSeconds * 1000 + 500;
  if (!clock.empty() && clock.back().t == now)
    clock.back().deviceMs = deviceMs;
  else
    clock.push_back(Sample{now, deviceMs});
  lastSample_ = now;
  if (clock.size() >= compactAt_) CompactClock();
}

void RunRecorder::Heard(int64_t now) {
  latest = std::max(latest, now);
  if (readsLibraryClock && (lastSample_ < 0 || now - lastSample_ >= SAMPLE_EVERY_MS))
    ClockSample(now, fwcore_GetRtcTime());
}

void RunRecorder::StepStarted(const Step &step, int64_t now) {
  Heard(now);
  StepMark m;
  if (readsLibraryClock) {
    m.startClock = fwcore_GetRtcTime();
    ClockSample(now, m.startClock);
  }
  m.start = m.end = now;
  m.line = step.line;
  m.source = step.source;
  m.action =
      std::visit([](const auto &a) { return std::decay_t<decltype(a)>::MARKS_LOG; }, step.action);
  steps.push_back(std::move(m));
}

void RunRecorder::StepEnded(const Step &step, int64_t now, bool passed,
                            const std::string &message) {
  Heard(now);
  const int64_t clockNow = readsLibraryClock ? fwcore_GetRtcTime() : -1;
  if (readsLibraryClock) ClockSample(now, clockNow);
  if (steps.empty() || steps.back().line != step.line) StepStarted(step, now);
  StepMark &m = steps.back();
  m.end = now;
  m.endClock = clockNow;
  m.ended = true;
  m.passed = passed;
  m.message = message;
}

uint32_t RunRecorder::ShownAt(int64_t t) const {
  uint32_t shown = 0;
  for (int p = 0; p < 4; ++p) {
    auto picture = static_cast<uint8_t>(raw_[p] & ~face::SEG_POINT);
    if (picture == 0 && pictureAt_[p] >= 0 && t - pictureAt_[p] <= DIGIT_HOLD_MS)
      picture = lastPicture_[p];
    const bool point =
        (raw_[p] & face::SEG_POINT) != 0 || (pointAt_[p] >= 0 && t - pointAt_[p] <= POINT_HOLD_MS);
    shown |= static_cast<uint32_t>(picture | (point ? face::SEG_POINT : 0)) << (8 * p);
  }
  return shown;
}

// A dark digit or point whose hold ran out before `now` changed what is shown then.
void RunRecorder::HoldsEndingBefore(int64_t now) {
  for (;;) {
    int64_t next = now;
    for (int p = 0; p < 4; ++p) {
      if ((raw_[p] & ~face::SEG_POINT) == 0 && pictureAt_[p] >= 0 &&
          pictureAt_[p] + DIGIT_HOLD_MS + 1 < next)
        next = pictureAt_[p] + DIGIT_HOLD_MS + 1;
      if ((raw_[p] & face::SEG_POINT) == 0 && pointAt_[p] >= 0 &&
          pointAt_[p] + POINT_HOLD_MS + 1 < next)
        next = pointAt_[p] + POINT_HOLD_MS + 1;
    }
    if (next >= now) return;
    display.Set(next, ShownAt(next));
    for (int p = 0; p < 4; ++p) {
      if (pictureAt_[p] >= 0 && pictureAt_[p] + DIGIT_HOLD_MS < next &&
          (raw_[p] & ~face::SEG_POINT) == 0)
        pictureAt_[p] = -1;
      if (pointAt_[p] >= 0 && pointAt_[p] + POINT_HOLD_MS < next &&
          (raw_[p] & face::SEG_POINT) == 0)
        pointAt_[p] = -1;
    }
  }
}

void RunRecorder::DisplayChanged(int64_t now, const uint8_t digits[4]) {
  Heard(now);
  HoldsEndingBefore(now);
  // A position showing another picture is a new screen, not a blink: nothing is held.
  bool newScreen = false;
  for (int p = 0; p < 4; ++p) {
    const auto picture = static_cast<uint8_t>(digits[p] & ~face::SEG_POINT);
    const auto before = static_cast<uint8_t>(raw_[p] & ~face::SEG_POINT);
    newScreen = newScreen || (picture != 0 && picture != (before != 0 ? before : lastPicture_[p]));
  }
  if (newScreen)
    for (int p = 0; p < 4; ++p) pictureAt_[p] = pointAt_[p] = -1;
  for (int p = 0; p < 4; ++p) {
    if (newScreen) {
      raw_[p] = digits[p];
      if ((raw_[p] & ~face::SEG_POINT) != 0)
        lastPicture_[p] = static_cast<uint8_t>(raw_[p] & ~face::SEG_POINT);
      continue;
    }
    // What was lit until now was last seen lit now.
    if ((raw_[p] & ~face::SEG_POINT) != 0) {
      lastPicture_[p] = static_cast<uint8_t>(raw_[p] & ~face::SEG_POINT);
      pictureAt_[p] = now;
    }
    if ((raw_[p] & face::SEG_POINT) != 0) pointAt_[p] = now;
    raw_[p] = digits[p];
  }
  display.Set(now, ShownAt(now));
}

void RunRecorder::Finish(int64_t end) {
  HoldsEndingBefore(end + 1);
  latest = std::max(latest, end);
}

void RunRecorder::LampChanged(int64_t now, int lamp, bool lit) {
  if (lamp < 0 || lamp >= LAMPS) return;
  Heard(now);
  lamps[lamp].Set(now, lit);
}

// Ports 1 and 2 carry the display's multiplexing, every tick: they cost one comparison.
void RunRecorder::PortWritten(int64_t now, int port, int value, int mask) {
  if (port != 0) return;
  Heard(now);
  for (int b = 0; b < PINS; ++b)
    if ((mask >> b) & 1) pins[b].Set(now, ((value >> b) & 1) != 0);
}

void RunRecorder::TemperatureChanged(int64_t now, int sensor, int tenths) {
  Heard(now);
  (sensor == 0 ? water : air).Set(now, tenths / 10.0);
}

void RunRecorder::PwmChanged(int64_t now, int channel, int duty) {
  Heard(now);
  (channel == 0 ? moon : mainLight).Set(now, duty * 100.0 / MOON_FULL_DUTY);
}

void RunRecorder::ShotTaken(int64_t now, const ShotPictures &shot) {
  Heard(now);
  shots.push_back(shot);
  if (!steps.empty()) shots.back().line = steps.back().line;
}

void RunRecorder::ModeChanged(int64_t now, int value) {
  Heard(now);
  mode.Set(now, static_cast<uint32_t>(value));
}

// ---------------------------------------------------------------- texts

const char *Port0PinName(int bit) { return bit == 5 ? "Beeper" : nullptr; }

std::string DisplayText(uint32_t digits) {
  std::string text;
  for (int p = 0; p < 4; ++p) {
    const auto d = static_cast<uint8_t>(digits >> (8 * p));
    const auto picture = static_cast<uint8_t>(d & ~face::SEG_POINT);
    text += picture == 0 ? ' ' : face::CharOf(picture);
    if ((d & face::SEG_POINT) != 0) text += '.';
  }
  return text;
}

// The line that says what was expected and what was seen, from a failure's message: the
// first after the step's source ("FILE:LINE: SOURCE"), which may itself span lines.
std::string FailureLine(const std::string &message, const std::string &source) {
  const size_t quoted = source.empty() ? std::string::npos : message.find(": " + source + "\n");
  const size_t nl =
      message.find('\n', quoted == std::string::npos ? 0 : quoted + 2 + source.size());
  if (nl == std::string::npos) return message;
  size_t from = nl + 1;
  while (from < message.size() && message[from] == ' ') ++from;
  const size_t to = message.find('\n', from);
  return message.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// ---------------------------------------------------------------- the clock's axis

namespace {

// The samples from `i` on that keep to one rate: the index of the last of them. The rate
// is that from samples[i] to the last sample kept so far; a sample further from it than
// the clock's whole seconds and a thousandth of the time passed ends the run (a set clock,
// a new speed, or the speed the library's reset puts back).
size_t SegmentEnd(const std::vector<RunRecorder::Sample> &samples, size_t i) {
  const RunRecorder::Sample &a = samples[i];
  size_t best = i;
  for (size_t j = i + 1; j < samples.size(); ++j) {
    const RunRecorder::Sample &b = samples[j];
    const double dt = static_cast<double>(b.t - a.t);
    const double dd = static_cast<double>(b.deviceMs - a.deviceMs);
    const RunRecorder::Sample &known = samples[best];
    if (known.t - a.t >= SAMPLE_EVERY_MS) {
      const double rate =
          static_cast<double>(known.deviceMs - a.deviceMs) / static_cast<double>(known.t - a.t);
      if (std::fabs(dd - rate * dt) > 2500 + 0.001 * std::fabs(dd)) break;
    } else if (dd < dt * 0.5 - 1000 || dd > dt * 1500 + 1000) {
      break;  // no speed of the panel's moves the clock so
    }
    best = j;
  }
  return best;
}

}  // namespace

// Each anchor holds while the samples after it keep to its rate.
std::vector<timeline::ClockAnchor> ClockAnchors(const std::vector<RunRecorder::Sample> &samples) {
  std::vector<timeline::ClockAnchor> anchors;
  double lastRate = 1;
  size_t i = 0;
  while (i < samples.size()) {
    const RunRecorder::Sample &a = samples[i];
    const size_t best = SegmentEnd(samples, i);
    double rate = lastRate;
    if (best > i && samples[best].t > a.t)
      rate = static_cast<double>(samples[best].deviceMs - a.deviceMs) /
             static_cast<double>(samples[best].t - a.t);
    if (!(rate > 0)) rate = lastRate;
    anchors.push_back(timeline::ClockAnchor{a.t, a.deviceMs, rate});
    lastRate = rate;
    i = best + 1;
  }
  return anchors;
}

// Only the first and the last sample of each run of one rate count for the anchors and for
// the samples still to come (they are judged against the run's first and its latest): the
// others go, so that a long run keeps a handful of samples per clock change.
void RunRecorder::CompactClock() {
  std::vector<Sample> kept;
  for (size_t i = 0; i < clock.size();) {
    const size_t end = SegmentEnd(clock, i);
    kept.push_back(clock[i]);
    if (end > i) kept.push_back(clock[end]);
    i = end + 1;
  }
  clock = std::move(kept);
  compactAt_ = std::max<size_t>(CLOCK_SAMPLES_KEPT, clock.size() * 2);
}

// ---------------------------------------------------------------- the picture

namespace {

struct Named {
  const char *label;
  uint32_t colour;
};
constexpr Named MODES[5] = {{"startup", 0xD8D8D8},
                            {"auto", 0xB8E0B0},
                            {"stop", 0xF0A0A0},
                            {"pause", 0xF8E08A},
                            {"off", 0x9A9A9A}};
constexpr uint32_t WATER_COLOUR = 0x1C60DF, AIR_COLOUR = 0x2E9A3A;
constexpr uint32_t MOON_COLOUR = 0x6A3FC0, MAIN_LIGHT_COLOUR = 0xC08A00;
constexpr uint32_t TEXT_COLOUR = 0xDCE6F2, BUSY_TEXT_COLOUR = 0xAFC0D6, BEEPER_COLOUR = 0xE07020;
constexpr size_t STEP_LABEL_CHARS = 28;

uint32_t LampColourOf(int lamp) {
  const int id = vhost::LAMP_CONTROLS[lamp];
  for (int i = 0; i < layout::PANEL.count; ++i)
    if (layout::PANEL.controls[i].id == id) return LampColour(layout::PANEL.controls[i].picture);
  return LampColour(PIC_YELLOW);
}

std::string Shortened(const std::string &text, size_t most) {
  if (text.size() <= most) return text;
  size_t cut = most - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "\xE2\x80\xA6";
}

// The span rows of an on/off track, with everything shorter than a pixel folded.
void AddOnOffRow(timeline::Document &doc, const std::string &name, uint32_t colour,
                 const OnOffTrack &track, int64_t end, int64_t pixelMs, bool tone) {
  using timeline::SpanKind;
  timeline::Row &row = doc.AddSpanRow(name, colour);
  const std::vector<OnOffTrack::Span> spans = track.SpansTo(end);
  for (const Seg &g : Fold(SegsOf(spans, spans.size(), end, SegOfBlink), pixelMs)) {
    const chart::LampState s = StateOf(g);
    if (s == chart::LAMP_DARK || g.to <= g.from) continue;
    timeline::Span span;
    span.from = g.from;
    span.to = g.to;
    span.kind = s == chart::LAMP_LIT         ? SpanKind::Lit
                : s == chart::LAMP_BLINK_LIT ? SpanKind::BlinkLit
                                             : SpanKind::BlinkDark;
    if (tone) {
      span.kind = SpanKind::Lit;
      span.title = name + ": sounding, " + timeline::TimeText(doc, g.from, true) + " - " +
                   timeline::TimeText(doc, g.to, true);
    }
    row.spans.push_back(std::move(span));
  }
}

void AddTextRow(timeline::Document &doc, const std::string &name, const TextTrack &track,
                int64_t end, int64_t pixelMs, bool isMode) {
  timeline::Row &row = doc.AddSpanRow(name, TEXT_COLOUR);
  const std::vector<TextTrack::Span> spans = track.Folded(pixelMs, end);
  for (size_t i = 0; i < spans.size(); ++i) {
    const TextTrack::Span &s = spans[i];
    timeline::Span span;
    span.from = s.from;
    span.to = i + 1 < spans.size() ? spans[i + 1].from : end;
    if (span.to <= span.from) continue;
    span.kind = timeline::SpanKind::Text;
    const std::string text =
        isMode ? MODES[std::min<uint32_t>(s.value, 4)].label : DisplayText(s.value);
    const bool dark = !isMode && s.value == 0;
    if (s.changes == 0) {
      if (dark) continue;
      span.label = text;
      span.colour = isMode ? MODES[std::min<uint32_t>(s.value, 4)].colour : TEXT_COLOUR;
      span.title = name + ": \"" + text + "\", " + timeline::TimeText(doc, span.from, true) +
                   " - " + timeline::TimeText(doc, span.to, true);
    } else {
      span.colour = BUSY_TEXT_COLOUR;
      span.title = name + ": " + std::to_string(s.changes) + " changes, mostly \"" + text + "\", " +
                   timeline::TimeText(doc, span.from, true) + " - " +
                   timeline::TimeText(doc, span.to, true);
    }
    row.spans.push_back(std::move(span));
  }
}

timeline::Series SeriesOf(const PointTrack &track, const char *name, uint32_t colour, int64_t end) {
  timeline::Series s;
  s.name = name;
  s.colour = colour;
  s.points = track.Points();
  s.end = end;
  return s;
}

// The steps as marks: a mark per step where they stand a pixel apart or more; closer
// ones of one kind share one mark. Failed steps always stand alone, with a rule.
void AddStepRows(timeline::Document &doc, const std::vector<StepMark> &steps, double pixelMs) {
  using timeline::MarkKind;
  doc.AddMarkerRow("Actions");
  doc.AddMarkerRow("Checks");
  // References only now: adding a row may move the others.
  timeline::Row &actions = doc.rows[doc.rows.size() - 2];
  timeline::Row &checks = doc.rows.back();
  struct Pending {
    timeline::Marker mark;
    int count = 0;
    std::string titles;
  };
  Pending pending[2];
  auto flush = [&](int r) {
    Pending &p = pending[r];
    if (p.count == 0) return;
    if (p.count > 1) {
      p.mark.label = std::to_string(p.count) + " steps";
      p.mark.title = std::to_string(p.count) + " steps:\n" + p.titles;
    }
    (r == 0 ? actions : checks).marks.push_back(std::move(p.mark));
    p = Pending{};
  };
  for (const StepMark &s : steps) {
    const int r = s.action ? 0 : 1;
    timeline::Marker m;
    m.t = s.end;
    m.kind = !s.passed ? MarkKind::Failed : s.action ? MarkKind::Info : MarkKind::Passed;
    const std::string when = timeline::TimeText(doc, s.end, true);
    if (s.passed) {
      m.label = Shortened(s.source, STEP_LABEL_CHARS);
      m.title = "line " + std::to_string(s.line) + ": " + s.source + "\n" +
                (s.action ? "done at " : "held at ") + when;
    } else {
      m.label = "line " + std::to_string(s.line) + ": " + FailureLine(s.message, s.source);
      m.title = s.message;
      m.rule = true;
    }
    Pending &p = pending[r];
    const bool joins = p.count > 0 && s.passed && p.mark.kind == m.kind &&
                       static_cast<double>(m.t - p.mark.t) < pixelMs * 2;
    if (!joins) flush(r);
    Pending &q = pending[r];
    if (q.count == 0) q.mark = m;
    ++q.count;
    if (q.count <= 12)
      q.titles += "line " + std::to_string(s.line) + ": " + s.source + " (" + when + ")\n";
    else if (q.count == 13)
      q.titles += "...\n";
    if (!s.passed) flush(r);
  }
  flush(0);
  flush(1);
  // A label is written where it fits before the row's next mark.
  for (timeline::Row *row : {&actions, &checks}) {
    for (size_t i = 0; i < row->marks.size(); ++i) {
      timeline::Marker &m = row->marks[i];
      if (m.kind == MarkKind::Failed) continue;
      const double room = i + 1 < row->marks.size()
                              ? static_cast<double>(row->marks[i + 1].t - m.t) / pixelMs
                              : 1e9;
      if (timeline::TextWidth(m.label) + 10 > room) m.label.clear();
    }
  }
}

}  // namespace

timeline::Document BuildRunTimeline(const RunRecorder &r, int64_t end, const TimelineTitle &title,
                                    double width) {
  timeline::Document doc;
  doc.axis = timeline::TimeAxis::Elapsed;
  doc.from = 0;
  doc.to = std::max<int64_t>(end, 1);
  doc.title = title.name;
  doc.subtitle = title.verdict + "  " + title.detail;
  doc.clock = ClockAnchors(r.clock);
  const timeline::TimelineLayout probe = timeline::LayOut(doc, width);
  const double plotW = std::max(1.0, probe.plotRight - probe.plotLeft);
  const double pixelMs = static_cast<double>(doc.to - doc.from) / plotW;
  const int64_t foldMs = std::max<int64_t>(1, static_cast<int64_t>(pixelMs));

  AddStepRows(doc, r.steps, pixelMs);
  AddTextRow(doc, "Display", r.display, doc.to, foldMs, false);
  AddTextRow(doc, "Mode", r.mode, doc.to, foldMs, true);
  for (int i = 0; i < RunRecorder::LAMPS; ++i)
    AddOnOffRow(doc, face::LampNames[i], LampColourOf(i), r.lamps[i], doc.to, foldMs, false);
  for (int b = 0; b < RunRecorder::PINS; ++b) {
    const char *name = Port0PinName(b);
    if (name == nullptr && !r.pins[b].Any()) continue;
    AddOnOffRow(doc, name != nullptr ? name : "port 0 bit " + std::to_string(b), BEEPER_COLOUR,
                r.pins[b], doc.to, foldMs, name != nullptr);
  }

  // The temperatures: the range of the values, at least 2 degrees.
  double lo = 1e9, hi = -1e9;
  for (const PointTrack *t : {&r.water, &r.air})
    for (const timeline::Point &p : t->Points()) {
      lo = std::min(lo, p.value);
      hi = std::max(hi, p.value);
    }
  timeline::Row &temps = doc.AddTemperatureChart(lo, hi);
  temps.series.push_back(SeriesOf(r.water, "water", WATER_COLOUR, doc.to));
  temps.series.push_back(SeriesOf(r.air, "air", AIR_COLOUR, doc.to));
  timeline::Row &levels = doc.AddChart("PWM level", "%", 0, 100, 90);
  levels.series.push_back(SeriesOf(r.moon, "moon (PWM 0)", MOON_COLOUR, doc.to));
  levels.series.push_back(SeriesOf(r.mainLight, "main light (PWM 1)", MAIN_LIGHT_COLOUR, doc.to));
  return doc;
}

std::vector<SeriesCount> SeriesCounts(const RunRecorder &r) {
  std::vector<SeriesCount> out;
  out.push_back({"Display", r.display.Changes()});
  out.push_back({"Mode", r.mode.Changes()});
  for (int i = 0; i < RunRecorder::LAMPS; ++i)
    out.push_back({face::LampNames[i], r.lamps[i].Changes()});
  for (int b = 0; b < RunRecorder::PINS; ++b) {
    const char *name = Port0PinName(b);
    if (name == nullptr && !r.pins[b].Any()) continue;
    out.push_back(
        {name != nullptr ? name : "port 0 bit " + std::to_string(b), r.pins[b].Changes()});
  }
  out.push_back({"water", r.water.Changes()});
  out.push_back({"air", r.air.Changes()});
  out.push_back({"moon (PWM 0)", r.moon.Changes()});
  out.push_back({"main light (PWM 1)", r.mainLight.Changes()});
  uint64_t actions = 0, checks = 0, failed = 0;
  for (const StepMark &s : r.steps) {
    ++(s.action ? actions : checks);
    failed += s.passed ? 0 : 1;
  }
  out.push_back({"Actions", actions});
  out.push_back({"Checks", checks});
  out.push_back({"Failed", failed});
  return out;
}

}  // namespace vovsim
