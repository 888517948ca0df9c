// report_year.cpp - what --report costs on long runs at speed 1000: the runner's whole run of
// benchmarks/perf/year.yaml and benchmarks/long/five_years.yaml with and without the report
// (the difference is the recording, drawing and writing; the target is under a second for
// five years) and the scenario's peak memory (flat: it does not grow with the years), and
// the drawing alone from a recorder fed a year's worth of changes at the rates such a run
// produces.
//   build-release/bin/report_year      (./bench report)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HtmlReport.h"
#include "RunTimeline.h"

extern char **environ;

namespace {

// One run of vovsim with these arguments: its wall seconds (negative when it failed) and
// the scenario's peak memory from its result line, in MB.
struct Timed {
  double seconds = -1;
  double peakMb = 0;
};

Timed TimeVovsim(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  const std::string program = VOVSIM_PROGRAM;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  const std::string out = std::filesystem::temp_directory_path() / "report_year.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Timed t;
  if (rc != 0) return t;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::ifstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("peak memory ");
    if (at != std::string::npos) t.peakMb = std::atof(line.c_str() + at + 12);
  }
  std::error_code ec;
  std::filesystem::remove(out, ec);
  return t;
}

const std::string YEAR_SCENARIO = std::string(VOVSIM_SOURCE_DIR) + "/benchmarks/perf/year.yaml";
const std::string FIVE_YEARS_SCENARIO =
    std::string(VOVSIM_SOURCE_DIR) + "/benchmarks/long/five_years.yaml";
// [years index][with report]: the last run's figures.
Timed g_runs[2][2];

// A year (range 0: 0) or five years (1) without (range 1: 0) and with --report.
void BM_LongRun(benchmark::State &state) {
  const bool five = state.range(0) != 0, report = state.range(1) != 0;
  const std::string out = std::filesystem::temp_directory_path() / "report_year.html";
  for (auto _ : state) {
    std::vector<std::string> args = {"run", five ? FIVE_YEARS_SCENARIO : YEAR_SCENARIO};
    if (report) args.insert(args.end(), {"--report", out});
    const Timed t = TimeVovsim(args);
    if (t.seconds < 0) {
      state.SkipWithError("vovsim failed");
      return;
    }
    state.SetIterationTime(t.seconds);
    g_runs[five][report] = t;
    state.counters["peak_MB"] = t.peakMb;
  }
  if (report) {
    std::error_code ec;
    state.counters["report_MB"] = static_cast<double>(std::filesystem::file_size(out, ec)) / 1e6;
    std::filesystem::remove(out, ec);
  }
}
// Without and with the report one after the other, so that the machine's load falls on both.
BENCHMARK(BM_LongRun)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A year at speed 1000 is 31.5 million virtual ms: the display changes about every 60 ms
// (the time of day), the water every simulated minute with Auto Temp, lamps blink.
void BM_DrawYear(benchmark::State &state) {
  vovsim::RunRecorder r;
  r.readsLibraryClock = false;
  const int64_t end = 31536000;
  for (int64_t t = 0; t < end; t += 60) {
    const uint8_t digits[4] = {static_cast<uint8_t>(t / 60 % 7 + 1), 0x20, 0x40,
                               static_cast<uint8_t>(t / 600 % 9 + 1)};
    r.DisplayChanged(t, digits);
    r.TemperatureChanged(t, 0, static_cast<int>(250 + t / 60 % 20));
    if (t % 1560 == 0) r.LampChanged(t, 12, (t / 1560) % 2 == 0);
    if (t % 600000 == 0) r.LampChanged(t, 2, (t / 600000) % 2 == 0);
    if (t % 60000 == 0) r.ClockSample(t, 1362121200 + t);
  }
  const vovsim::ScenarioReport report{"year.yaml", "A year", vovsim::RunResult{}};
  const vovsim::Scenario scenario{"year.yaml", {}, {}};
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string html = vovsim::TimelineFragment(r, report, scenario, "t1-");
    bytes = html.size();
    benchmark::DoNotOptimize(html.data());
  }
  state.counters["fragment_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_DrawYear)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  int status = 0;
  const char *names[2] = {"a simulated year", "five simulated years"};
  for (int five = 0; five < 2; ++five) {
    const Timed &without = g_runs[five][0], &with = g_runs[five][1];
    if (without.seconds <= 0 || with.seconds <= 0) continue;
    const double d = with.seconds - without.seconds;
    std::printf(
        "%s: %.2f s without --report, %.2f s with: %+.2f s (target < 1 s); peak memory "
        "%.1f MB without, %.1f MB with\n",
        names[five], without.seconds, with.seconds, d, without.peakMb, with.peakMb);
    if (d >= 1.0) status = 1;
  }
  const Timed &year = g_runs[0][1], &fiveYears = g_runs[1][1];
  if (year.peakMb > 0 && fiveYears.peakMb > 0)
    std::printf("memory with --report: %.1f MB for a year, %.1f MB for five (%+.2f MB a year)\n",
                year.peakMb, fiveYears.peakMb, (fiveYears.peakMb - year.peakMb) / 4);
  return status;
}
