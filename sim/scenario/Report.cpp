// Report.cpp - result lines and the run's summary.
#include "Report.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "PanelLayout.h"
#include "TextEscape.h"
#include "Values.h"

namespace vovsim {
namespace {

std::string Speed(int64_t virtualMs, double wallSeconds) {
  char text[64];
  if (wallSeconds <= 0) return "speed not measurable";
  std::snprintf(text, sizeof text, "%.0f virtual ms per wall ms",
                static_cast<double>(virtualMs) / (wallSeconds * 1000));
  return text;
}

std::string Megabytes(long kb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kb) / 1024.0);
  return text;
}

}  // namespace

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

const char *Verdict(Outcome o) {
  switch (o) {
    case Outcome::Passed: return "PASS";
    case Outcome::Failed: return "FAIL";
    case Outcome::TimedOut: return "TIME";
  }
  return "FAIL";
}

// The firmware's tick dividers make a device second of (100 / speed) x (10 / speed) ticks,
// each quotient an integer of at least 1: 250 ticks at speed 2, 10 at speed 10. The
// panel's timer gives the firmware 15 ticks at once every 15 ms, 1000 per virtual second,
// and its control logic counts at most one second per main-loop pass, so the seconds of
// one burst count as one: never more than one per 15 ticks.
double DeviceSecondsPerVirtualSecond(int speed) {
  if (speed < 1) speed = 1;
  const int ticks = std::max(1, 100 / speed) * std::max(1, 10 / speed);
  constexpr double TICKS_PER_VIRTUAL_SECOND = 1000.0 * TICKS_PER_TIMER_TICK / TIMER_TICK_PERIOD_MS;
  return TICKS_PER_VIRTUAL_SECOND / std::max(ticks, TICKS_PER_TIMER_TICK);
}

std::string SpeedNote(int speed) {
  if (speed <= 1) return "";
  const double device = DeviceSecondsPerVirtualSecond(speed);
  char text[160];
  std::snprintf(text, sizeof text,
                "speed %d: a virtual second is %d s of the device's clock and up to %.1f device "
                "seconds",
                speed, speed, device);
  return text;
}

std::string ResultLine(const ScenarioReport &r) {
  const RunResult &x = r.result;
  return std::string(Verdict(x.outcome)) + "  " + Printable(r.file) + "  " + Printable(r.name) +
         "  (" + std::to_string(x.steps) + " steps, " + FormatDuration(x.virtualMs) +
         " virtual in " + Seconds(x.wallSeconds) + " s: " + Speed(x.virtualMs, x.wallSeconds) +
         ", peak memory " + Megabytes(x.peakRssKb) + " in its process" +
         (r.speed > 1 ? "; " + SpeedNote(r.speed) : "") + ")";
}

void PrintResult(const ScenarioReport &r) {
  std::fputs(Printable(r.result.notes, true).c_str(), stdout);
  std::printf("%s\n", ResultLine(r).c_str());
  std::fflush(stdout);
  if (r.result.outcome != Outcome::Passed)
    std::fprintf(stderr, "%s\n", Printable(r.result.message, true).c_str());
  std::fflush(stdout);
  std::fflush(stderr);
}

int ExitStatus(const std::vector<ScenarioReport> &reports) {
  int status = EXIT_PASSED;
  for (const ScenarioReport &r : reports) {
    if (r.result.outcome == Outcome::Failed) status = EXIT_FAILED;
    if (r.result.outcome == Outcome::TimedOut && status == EXIT_PASSED) status = EXIT_TIMED_OUT;
  }
  return status;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

RunTotals RunnerTotals(double start) {
  RunTotals run;
  run.wallSeconds = SteadySeconds() - start;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) run.runnerPeakKb = usage.ru_maxrss;
  return run;
}

std::string SummaryLine(const std::vector<ScenarioReport> &reports, const RunTotals &run) {
  int passed = 0, failed = 0, timedOut = 0, unavailable = 0;
  int64_t virtualMs = 0;
  for (const ScenarioReport &r : reports) {
    passed += r.result.outcome == Outcome::Passed;
    failed += r.result.outcome == Outcome::Failed;
    timedOut += r.result.outcome == Outcome::TimedOut;
    unavailable += r.result.unavailable;
    virtualMs += r.result.virtualMs;
  }
  std::string line = "vovsim: " + std::to_string(reports.size()) + " scenario" +
                     (reports.size() == 1 ? "" : "s") + ": " + std::to_string(passed) + " passed";
  if (failed > 0) line += ", " + std::to_string(failed) + " failed";
  if (timedOut > 0) line += ", " + std::to_string(timedOut) + " out of time";
  if (unavailable > 0) line += ", " + std::to_string(unavailable) + " screenshot steps unavailable";
  line += "; " + FormatDuration(virtualMs) + " of virtual time in " + Seconds(run.wallSeconds) +
          " s of wall time: " + Speed(virtualMs, run.wallSeconds) + "; peak memory " +
          Megabytes(run.runnerPeakKb) + " in the runner";
  return line;
}

}  // namespace vovsim
