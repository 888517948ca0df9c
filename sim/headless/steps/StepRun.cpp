// StepRun.cpp - the step registry, and the actions and judgements several kinds share.
#include "StepRun.h"

#include <algorithm>

#include "CBFSimDlg.h"
#include "DeviceFace.h"
#include "PanelLayout.h"
#include "Scenario.h"
#include "ScenarioFields.h"

namespace vovsim {
namespace {

// A blinking digit is dark for 300 ms and a blinking point for 200 ms; a position dark
// now counts as showing what it showed shortly before.
constexpr int64_t kDigitDarkMs = 350;
constexpr int64_t kPointDarkMs = 250;

int SliderOf(Setting::Field field) {
  return field == Setting::Water ? IDC_AQUA_TEMP : IDC_AIR_TEMP;
}

template <size_t I = 0>
bool ParseAt(const std::string &name, const StepArg &arg, int stepLine, StepAction *out) {
  if constexpr (I == std::variant_size_v<StepAction>) {
    return false;
  } else {
    using T = std::variant_alternative_t<I, StepAction>;
    if (name != T::kName) return ParseAt<I + 1>(name, arg, stepLine, out);
    const bool noArg = !arg.node.IsDefined() || arg.node.IsNull();
    if (noArg && T::kNeedsArgument) throw fields::LoadError{stepLine, name + ": needs an argument"};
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
    (names.empty() ? "" : ", ") + std::string(std::variant_alternative_t<I, StepAction>::kName)),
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

const char *Step::Name() const {
  return std::visit([](const auto &a) { return std::decay_t<decltype(a)>::kName; }, action);
}

int64_t StepBase::Wake(const StepRun &run) const { return run.StepStart(); }

// ---------------------------------------------------------------- shared actions

void StepRun::Click(int key) { Panel().OnCommand(KEY_BUTTONS[key - 1]); }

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

// A position dark now matches when it showed the character moments ago.
bool StepRun::DisplayShows(const DisplayPattern &p) const {
  const vhost::VirtualWidgets &w = Widgets();
  const uint8_t *d = w.ShownDigits();
  const int64_t now = Now();
  for (int i = 0; i < 4; ++i) {
    const uint8_t picture = d[i] & static_cast<uint8_t>(~face::SEG_POINT);
    const bool segmentsOk =
        picture == p.segments[i] || (picture == 0 && w.LastLit(i) == p.segments[i] &&
                                     w.LastLitAt(i) >= 0 && now - w.LastLitAt(i) <= kDigitDarkMs);
    const bool pointOk = !p.point[i] || (d[i] & face::SEG_POINT) != 0 ||
                         (w.LastPointAt(i) >= 0 && now - w.LastPointAt(i) <= kPointDarkMs);
    if (!segmentsOk || !pointOk) return false;
  }
  return true;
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

// A lamp is on or off once it has shown that state without a change for the judging
// window, so that a blinking lamp never passes for either; it blinks when it changed
// twice within the window.
bool StepRun::LampIs(int lamp, LampState state) const {
  const vhost::VirtualWidgets &w = Widgets();
  const int64_t now = Now();
  const int64_t last = std::max<int64_t>(w.LampLastChange(lamp, 0), 0);
  switch (state) {
    case LampState::On: return w.LampLit(lamp) && now - last >= LAMP_WINDOW_MS;
    case LampState::Off: return !w.LampLit(lamp) && now - last >= LAMP_WINDOW_MS;
    case LampState::Blinking:
      return w.LampLastChange(lamp, 1) >= 0 && now - w.LampLastChange(lamp, 1) <= LAMP_WINDOW_MS;
  }
  return false;
}

const char *StateName(LampState s) {
  switch (s) {
    case LampState::On: return "on";
    case LampState::Off: return "off";
    case LampState::Blinking: return "blinking";
  }
  return "";
}

std::string Quoted(const std::string &s) { return "\"" + s + "\""; }

}  // namespace vovsim
