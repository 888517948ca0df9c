// BeepSteps.cpp - the beeper's expectations: a beep of a length (or any) since a step, a
// wait for one, and no beep. Beeps are heard from the beeper pin (BeepLog) and measured
// in its ticks, one a millisecond.
#include <set>

#include "BeepLog.h"
#include "ScenarioFields.h"
#include "StepRun.h"
#include "Values.h"

namespace vovsim {

using namespace fields;

namespace {

// The longest beep the device makes lasts 2000 ticks; a beep no longer than a minute is
// asked for.
constexpr int64_t LONGEST_BEEP_MS = 60000;
constexpr size_t SHOWN_BEEPS = 5;

int64_t BeepLength(const YamlNode &v, int line, const std::string &what) {
  const int64_t ms = Duration(v, line, what);
  if (ms < 1 || ms > LONGEST_BEEP_MS)
    throw LoadError{line, what + ": a beep lasts 1ms to 1min (the device's last 10ms to 2s)"};
  return ms;
}

// LENGTH, or a mapping of the keys given; `other` reads the rest.
template <typename Other>
void ParseBeepArg(const StepArg &a, const char *keys, std::optional<int64_t> *length,
                  const Other &other) {
  if (a.node.IsNull()) return;
  if (a.node.IsScalar()) {
    if (length == nullptr) throw LoadError{a.line, a.name + ": expected {" + keys + "}"};
    *length = BeepLength(a.node, a.line, a.name);
    return;
  }
  if (!a.node.IsMap()) throw LoadError{a.line, a.name + ": expected a length or {" + keys + "}"};
  std::set<std::string> seen;
  for (auto it = a.node.begin(); it != a.node.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, a.line);
    if (length != nullptr && key == "length")
      *length = BeepLength(it->second, kl, "length");
    else if (!other(key, it->second, kl))
      throw LoadError{LineOf(it->first, kl), a.name + ": unknown key `" + key + "` (" + keys + ")"};
  }
}

bool Fits(const Tone &t, const std::optional<int64_t> &length) {
  return !length || t.ticks == *length;
}

// The beeps that began at `from` or later.
std::vector<Tone> TonesFrom(const BeepLog &beeps, int64_t from) {
  std::vector<Tone> tones;
  for (const Tone &t : beeps.Ended())
    if (t.start >= from) tones.push_back(t);
  return tones;
}

std::string Seen(const std::vector<Tone> &tones) {
  return tones.empty() ? "no beep" : "beeps of " + TonesText(tones, SHOWN_BEEPS);
}

}  // namespace

// ---------------------------------------------------------------- expect-beep

void ExpectBeepStep::Parse(const StepArg &a) {
  ParseBeepArg(a, "length, since", &length, [this](const std::string &k, const YamlNode &v, int l) {
    if (k != "since") return false;
    since = SinceField(v, l);
    return true;
  });
}

// A beep sounding now may be the one: it is waited for until it ends.
bool ExpectBeepStep::Poll(StepRun &run) {
  const BeepLog &beeps = run.Beeps();
  const int64_t from = run.SinceTime(since);
  const std::vector<Tone> tones = TonesFrom(beeps, from);
  for (const Tone &t : tones)
    if (Fits(t, length)) return true;
  if (beeps.Sounding() && beeps.SoundingSince() >= from) return false;
  const int64_t *want = length ? &*length : nullptr;
  run.Fail("expected " + BeepText(want) + " " + run.SinceText(since) + ", seen " + Seen(tones));
  return true;
}

// The beeper changes only in the ticks, which the panel's timer gives: the step is looked
// at after each of its expiries.
int64_t ExpectBeepStep::Wake(const StepRun &run) const { return run.StepStart(); }

// ---------------------------------------------------------------- wait-beep

void WaitBeepStep::Parse(const StepArg &a) {
  ms = DEFAULT_WITHIN_MS;
  ParseBeepArg(a, "length, within", &length,
               [this](const std::string &k, const YamlNode &v, int l) {
                 if (k != "within") return false;
                 ms = Duration(v, l, "within");
                 return true;
               });
}

// Only beeps that begin from the step's start on count; one that began within the time
// and still sounds is heard to its end.
bool WaitBeepStep::Poll(StepRun &run) {
  const BeepLog &beeps = run.Beeps();
  const std::vector<Tone> tones = TonesFrom(beeps, run.StepStart());
  for (const Tone &t : tones)
    if (Fits(t, length)) return true;
  if (run.Elapsed() < ms) return false;
  if (beeps.Sounding() && beeps.SoundingSince() >= run.StepStart() &&
      beeps.SoundingSince() <= run.StepStart() + ms)
    return false;
  const int64_t *want = length ? &*length : nullptr;
  run.Fail("expected " + BeepText(want) + " within " + FormatDuration(ms) + ", seen " +
           Seen(tones));
  return true;
}

int64_t WaitBeepStep::Wake(const StepRun &run) const { return run.StepStart() + ms; }

// ---------------------------------------------------------------- expect-no-beep

void ExpectNoBeepStep::Parse(const StepArg &a) {
  ParseBeepArg(a, "for, since", nullptr, [this](const std::string &k, const YamlNode &v, int l) {
    if (k == "since") {
      since = SinceField(v, l);
      return true;
    }
    if (k != "for") return false;
    ms = Duration(v, l, "for");
    return true;
  });
}

// No beep began since the look back's start, nor begins within `for` of the step's start.
bool ExpectNoBeepStep::Poll(StepRun &run) {
  const BeepLog &beeps = run.Beeps();
  const int64_t from = run.SinceTime(since);
  std::vector<Tone> tones = TonesFrom(beeps, from);
  if (beeps.Sounding() && beeps.SoundingSince() >= from)
    tones.push_back(Tone{beeps.SoundingSince(), 0});
  if (!tones.empty()) {
    const Tone &t = tones.front();
    const std::string what = t.ticks > 0 ? "a beep of " + WriteDuration(t.ticks) : "a beep";
    run.Fail("expected no beep " + run.SinceText(since) +
             (ms > 0 ? " nor within " + FormatDuration(ms) : std::string()) + ", seen " + what +
             " at " + FormatDuration(t.start));
    return true;
  }
  return run.Elapsed() >= ms;
}

int64_t ExpectNoBeepStep::Wake(const StepRun &run) const { return run.StepStart() + ms; }

}  // namespace vovsim
