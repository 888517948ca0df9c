// report_year.cpp - what --report costs on a simulated year at speed 1000: the runner's
// whole run of benchmarks/perf/year.yaml with and without the report (the difference is
// the recording, drawing and writing; the target is under a second), and the drawing alone
// from a recorder fed a year's worth of changes at the rates such a run produces.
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
#include <string>
#include <vector>

#include "HtmlReport.h"
#include "RunTimeline.h"

extern char **environ;

namespace {

// Wall seconds of one run of vovsim with these arguments; negative when it failed.
double TimeVovsim(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  const std::string program = VOVSIM_PROGRAM;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const std::string YEAR_SCENARIO = std::string(VOVSIM_SOURCE_DIR) + "/benchmarks/perf/year.yaml";
double g_without = 0, g_with = 0;

void BM_YearRun(benchmark::State &state) {
  const bool report = state.range(0) != 0;
  const std::string out = std::filesystem::temp_directory_path() / "report_year.html";
  for (auto _ : state) {
    std::vector<std::string> args = {"run", YEAR_SCENARIO};
    if (report) args.insert(args.end(), {"--report", out});
    const double s = TimeVovsim(args);
    if (s < 0) {
      state.SkipWithError("vovsim failed");
      return;
    }
    state.SetIterationTime(s);
    (report ? g_with : g_without) = s;
  }
  if (report) {
    std::error_code ec;
    state.counters["report_MB"] = static_cast<double>(std::filesystem::file_size(out, ec)) / 1e6;
    std::filesystem::remove(out, ec);
  }
}
BENCHMARK(BM_YearRun)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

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
  if (g_without > 0 && g_with > 0) {
    const double d = g_with - g_without;
    std::printf("a simulated year: %.2f s without --report, %.2f s with: %+.2f s (target < 1 s)\n",
                g_without, g_with, d);
    return d < 1.0 ? 0 : 1;
  }
  return 0;
}
