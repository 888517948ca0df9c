// StepRun.cpp - the step registry, and the actions and judgements several kinds share.
#include "StepRun.h"

#include <algorithm>

#include "CBFSimDlg.h"
#include "DeviceFace.h"
#include "PanelLayout.h"
#include "Scenario.h"
#include "ScenarioFields.h"
#include "Values.h"

namespace vovsim {
namespace {

// A blinking digit is dark for 300 ms and a blinking point for 200 ms; a position dark
// now counts as showing what it showed shortly before.
constexpr int64_t DIGIT_DARK_MS = 350;
constexpr int64_t POINT_DARK_MS = 250;

int SliderOf(Setting::Field field) {
  return field == Setting::Water ? IDC_AQUA_TEMP : IDC_AIR_TEMP;
}

template <size_t I = 0>
bool ParseAt(const std::string &name, const StepArg &arg, int stepLine, StepAction *out) {
  if constexpr (I == std::variant_size_v<StepAction>) {
    return false;
  } else {
    using T = std::variant_alternative_t<I, StepAction>;
    if (name != T::NAME) return ParseAt<I + 1>(name, arg, stepLine, out);
    const bool noArg = arg.node.IsNull();
    if (noArg && T::NEEDS_ARGUMENT) throw fields::LoadError{stepLine, name + ": needs an argument"};
    T step;
    step.Parse(arg);
    *out = std::move(step);
    return true;
  }
}

template <size_t... I>
std::string Names(std::index_sequence<I...>) {
  std::string names;
  ((names +=
    (names.empty() ? "" : ", ") + std::string(std::variant_alternative_t<I, StepAction>::NAME)),
   ...);
  return names;
}

}  // namespace

// ---------------------------------------------------------------- the registry

std::string StepNames() {
  return Names(std::make_index_sequence<std::variant_size_v<StepAction>>{});
}

bool ParseStep(const std::string &name, const StepArg &arg, int stepLine, StepAction *out) {
  return ParseAt(name, arg, stepLine, out);
}

const Since *SinceOf(const StepAction &action) {
  return std::visit(
      [](const auto &a) -> const Since * {
        if constexpr (requires { a.since; })
          return &a.since;
        else
          return nullptr;
      },
      action);
}

const char *Step::Name() const {
  return std::visit([](const auto &a) { return std::decay_t<decltype(a)>::NAME; }, action);
}

int64_t StepBase::Wake(const StepRun &run) const { return run.StepStart(); }

// ---------------------------------------------------------------- shared actions

void StepRun::Click(int key) { Panel().OnCommand(KEY_BUTTONS[key - 1]); }

void StepRun::Touch(int key, int64_t) { Panel().TouchKey(key); }

void StepRun::TouchEnd() { Panel().TouchKey(0); }

std::string StepRun::SinceText(const Since &since) const {
  switch (since.kind) {
    case Since::Start: return "since the start";
    case Since::Now: return "from the step's start";
    case Since::Line: return "since the step at line " + std::to_string(since.line);
    case Since::LastAction: break;
  }
  const int mark = MarkLine();
  return mark > 0 ? "since the step at line " + std::to_string(mark) : "since the start";
}

bool StepRun::SetSlider(Setting::Field field, int tenths) {
  const int id = SliderOf(field);
  if (!Widgets().IsEnabled(id)) {
    Fail("the Aqua Temp slider is disabled while Auto Temp is on");
    return false;
  }
  Widgets().SetTrackbarPos(id, tenths);
  Panel().OnHScroll(id);
  return true;
}

// ---------------------------------------------------------------- the display

// A position dark now matches when it showed the glyph moments ago (from `since` on); a
// glyph or point dark for less than its blink period, counted from the step's start on
// (it may have been drawn in its dark phase a moment ago), may yet light up.
DisplayVerdict StepRun::JudgeDisplay(const DisplayPattern &p, int64_t since) const {
  const vhost::VirtualWidgets &w = Widgets();
  const uint8_t *d = w.ShownDigits();
  const int64_t now = Now();
  const int64_t start = StepStart();
  DisplayVerdict verdict = DisplayVerdict::Shows;
  for (int i = 0; i < 4; ++i) {
    const uint8_t picture = d[i] & static_cast<uint8_t>(~face::SEG_POINT);
    const bool pointLit = (d[i] & face::SEG_POINT) != 0;
    const bool recentGlyph = w.LastLit(i) == p.segments[i] && w.LastLitAt(i) >= 0 &&
                             w.LastLitAt(i) >= since && now - w.LastLitAt(i) <= DIGIT_DARK_MS;
    const bool recentPoint = w.LastPointAt(i) >= 0 && w.LastPointAt(i) >= since &&
                             now - w.LastPointAt(i) <= POINT_DARK_MS;
    const int64_t darkFor = now - std::max(w.LastLitAt(i), start);
    if (!p.any[i] && picture != p.segments[i] && !(picture == 0 && recentGlyph)) {
      if (picture != 0 || darkFor >= BLINK_PERIOD_MS) return DisplayVerdict::Differs;
      verdict = DisplayVerdict::Dark;
    }
    if (p.point[i] && !pointLit && !recentPoint) {
      const int64_t pointDarkFor = now - std::max(w.LastPointAt(i), start);
      if (pointDarkFor >= POINT_BLINK_PERIOD_MS) return DisplayVerdict::Differs;
      verdict = DisplayVerdict::Dark;
    }
    // A point that must be dark is not lit, nor in the dark phase of its blinking.
    if (p.exactPoints && !p.point[i]) {
      if (pointLit) return DisplayVerdict::Differs;
      if (recentPoint) verdict = DisplayVerdict::Dark;
    }
  }
  return verdict;
}

std::string StepRun::ShownText() const {
  std::string text;
  const uint8_t *d = Widgets().ShownDigits();
  for (int i = 0; i < 4; ++i) {
    text += face::CharOf(d[i]);
    if (d[i] & face::SEG_POINT) text += '.';
  }
  return text;
}

// ---------------------------------------------------------------- lamps

LampTrack StepRun::Track(int lamp) const {
  LampTrack t;
  t.lamp = lamp;
  t.seen = Widgets().LampChanges(lamp);
  return t;
}

// Lamps change only when a timer fires, and a step looks after every expiry: at most the
// last two changes are new.
void StepRun::Look(LampTrack &t) const {
  const vhost::VirtualWidgets &w = Widgets();
  const uint64_t changes = w.LampChanges(t.lamp);
  const uint64_t fresh = changes - t.seen;
  if (fresh >= 2) t.changes.push_back(w.LampLastChange(t.lamp, 1));
  if (fresh >= 1) t.changes.push_back(w.LampLastChange(t.lamp, 0));
  t.seen = changes;
  // Only the last judging window is ever asked about.
  const int64_t oldest = Now() - LAMP_WINDOW_MS;
  size_t drop = 0;
  while (drop + 1 < t.changes.size() && t.changes[drop + 1] < oldest) ++drop;
  if (drop > 0) t.changes.erase(t.changes.begin(), t.changes.begin() + static_cast<long>(drop));
}

LampPhases StepRun::Phases(const LampTrack &t, int64_t from) const {
  LampPhases ph;
  bool lit = Widgets().LampLit(t.lamp);
  int64_t end = Now();
  for (size_t i = t.changes.size(); i-- > 0;) {
    const int64_t at = std::max(t.changes[i], from);
    (lit ? ph.litMs : ph.darkMs) += end - at;
    end = at;
    if (t.changes[i] < from) break;
    if (t.changes[i] > from) ++ph.changes;
    lit = !lit;
    if (t.changes[i] == from) break;
  }
  if (end > from) (lit ? ph.litMs : ph.darkMs) += end - from;
  return ph;
}

// On and off hold for the whole window without a change, so that a blinking lamp never
// passes for either; blinking is two changes or more within it, flashing and blipping
// blinking with the dark or the lit phase the longer.
bool StepRun::LampIs(const LampTrack &t, LampState state) const {
  const int64_t from = std::max(StepStart(), Now() - LAMP_WINDOW_MS);
  const LampPhases ph = Phases(t, from);
  const bool whole = Now() - StepStart() >= LAMP_WINDOW_MS;
  const bool lit = Widgets().LampLit(t.lamp);
  switch (state) {
    case LampState::On: return whole && ph.changes == 0 && lit;
    case LampState::Off: return whole && ph.changes == 0 && !lit;
    case LampState::Blinking: return ph.changes >= 2;
    case LampState::Flashing: return ph.changes >= 2 && ph.darkMs > ph.litMs;
    case LampState::Blipping: return ph.changes >= 2 && ph.litMs > ph.darkMs;
  }
  return false;
}

std::string StepRun::LampSeen(const LampTrack &t, LampState expected) const {
  const int64_t from = std::max(StepStart(), Now() - LAMP_WINDOW_MS);
  const LampPhases ph = Phases(t, from);
  if (ph.changes >= 2) {
    if (expected != LampState::Flashing && expected != LampState::Blipping) return "blinking";
    const char *how = ph.darkMs > ph.litMs   ? "flashing"
                      : ph.litMs > ph.darkMs ? "blipping"
                                             : "blinking";
    return std::string(how) + " (lit " + FormatDuration(ph.litMs) + " of " +
           FormatDuration(ph.litMs + ph.darkMs) + ")";
  }
  if (ph.changes == 1) return "changing";
  return Widgets().LampLit(t.lamp) ? "on" : "off";
}

const char *StateName(LampState s) {
  switch (s) {
    case LampState::On: return "on";
    case LampState::Off: return "off";
    case LampState::Blinking: return "blinking";
    case LampState::Flashing: return "flashing";
    case LampState::Blipping: return "blipping";
  }
  return "";
}

std::string Quoted(const std::string &s) { return "\"" + s + "\""; }

}  // namespace vovsim
