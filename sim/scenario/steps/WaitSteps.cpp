// WaitSteps.cpp - the steps that let virtual time pass: a fixed wait, and waits for the
// display or lamps to show something, which fail when it does not come in time.
#include <set>

#include "DeviceFace.h"
#include "Scenario.h"
#include "ScenarioFields.h"
#include "StepRun.h"
#include "Values.h"

namespace vovsim {

using namespace fields;

// ---------------------------------------------------------------- wait

void WaitStep::Parse(const StepArg &a) { ms = Duration(a.node, a.line, a.name); }

bool WaitStep::Poll(StepRun &run) { return run.Elapsed() >= ms; }

int64_t WaitStep::Wake(const StepRun &run) const { return run.StepStart() + ms; }

// ---------------------------------------------------------------- wait-display

void WaitDisplayStep::Parse(const StepArg &a) {
  const int l = a.line;
  ms = DEFAULT_WITHIN_MS;
  if (a.node.IsScalar()) {
    display = Display(a.node, l, a.name);
    return;
  }
  if (!a.node.IsMap()) throw LoadError{l, "wait-display: expected {text: TEXT, within: DURATION}"};
  std::set<std::string> seen;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, l);
    if (key == "text")
      display = Display(it->second, kl, "wait-display text");
    else if (key == "within")
      ms = Duration(it->second, kl, "within");
    else
      throw LoadError{LineOf(it->first, kl),
                      "wait-display: unknown key `" + key + "` (text, within)"};
  }
  if (!seen.count("text")) throw LoadError{l, "wait-display: give the text"};
}

bool WaitDisplayStep::Begin(StepRun &run) {
  passStart = run.PassNow();
  return Poll(run);
}

// Only what the display shows from the step's start on counts. The screens change on
// time-outs counted in the firmware's passes: the text is given `within` of them as well
// as of time.
bool WaitDisplayStep::Poll(StepRun &run) {
  if (run.DisplayShows(display, run.StepStart())) return true;
  if (run.Elapsed() >= ms && run.PassNow() - passStart >= ms) {
    run.Fail("expected " + Quoted(display.text) + " within " + FormatDuration(ms) + ", seen " +
             Quoted(run.ShownText()));
  }
  return false;
}

int64_t WaitDisplayStep::Wake(const StepRun &run) const { return run.StepStart() + ms; }

// ---------------------------------------------------------------- wait-lamp

void WaitLampStep::Parse(const StepArg &a) {
  ms = DEFAULT_WITHIN_MS;
  Lamps(a.node, a.line, &lamps, &ms);
}

bool WaitLampStep::Begin(StepRun &run) {
  tracks.clear();
  for (const LampExpect &l : lamps) tracks.push_back(run.Track(l.lamp));
  return Poll(run);
}

// Only what the lamps show from the step's start on counts: a steady state needs a whole
// judging window after it.
bool WaitLampStep::Poll(StepRun &run) {
  for (LampTrack &t : tracks) run.Look(t);
  bool all = true;
  for (size_t i = 0; i < lamps.size(); ++i) all = all && run.LampIs(tracks[i], lamps[i].state);
  if (all) return true;
  if (run.Elapsed() >= ms) {
    std::string seen;
    for (size_t i = 0; i < lamps.size(); ++i) {
      const LampExpect &l = lamps[i];
      if (run.LampIs(tracks[i], l.state)) continue;
      seen += std::string(seen.empty() ? "" : "; ") + face::LampNames[l.lamp] + ": expected " +
              StateName(l.state) + " within " + FormatDuration(ms) + ", seen " +
              run.LampSeen(tracks[i], l.state);
    }
    run.Fail(seen);
  }
  return false;
}

int64_t WaitLampStep::Wake(const StepRun &run) const { return run.StepStart() + ms; }

int64_t WaitLampStep::WakeRunning(const StepRun &run) const { return run.Now() + 1; }

}  // namespace vovsim
