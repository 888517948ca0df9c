// bench_figures - the simulator's headline figures: main-loop passes per second with the
// front panel's callbacks and with none, timer ticks per second with the panel's port
// decoding, device days per wall second in the headless runner against the same work
// without the runner (the like-for-like bound) and against the firmware alone at that
// speed (the limit), and the EEPROM image's load and save. Prints them as a table after the
// benchmarks' own lines and writes them as JSON (--figures_json=PATH); the exit status is 1 when a
// target is missed.
//   bench_figures [benchmark flags] [--figures_json=PATH]
//                 [--runner=VOVSIM --runner_scenario=FILE --runner_days=DAYS]
//                 [--runner_rounds=N] [--off_year_scenario=FILE]
//                 [--profile=panel|bare|ticks|load|save|like|limit[:COUNT]]
//                                                        (fixed runs for callgrind)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "PanelLayout.h"
#include "fwcore.h"
#include "rig.h"
#include "runtime/hal.h"

extern char **environ;

namespace {

constexpr int64_t WARMUP_MS = 12000;
constexpr double PASSES_PER_DEVICE_DAY = 86400;  // at speed 1000, one pass per virtual ms
constexpr int RUNNER_SPEED = 1000;

// One main-loop pass per benchmark iteration: the pass and its tick are the iteration.
bool NextPass(void *ctx) { return static_cast<benchmark::State *>(ctx)->KeepRunning(); }

// Figure 1: the firmware's throughput with the callbacks the panel registers: the event
// log writing into its file, the lamp and digit decoding, the sensor answers.
void BM_PassesWithPanel(benchmark::State &state) {
  rig::PanelRig panel;
  rig::RunPasses(WARMUP_MS, &NextPass, &state);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PassesWithPanel);

// Figure 2: the firmware's own cost, no host callback registered.
void BM_PassesBare(benchmark::State &state) {
  rig::BareRig bare;
  rig::RunPasses(WARMUP_MS, &NextPass, &state);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PassesBare);

// Figure 3: the tick alone (beeper, one multiplexing step, the dividers) on a powered-up
// device, with the panel decoding the port writes it causes.
void BM_TicksWithPanel(benchmark::State &state) {
  rig::PanelRig panel;
  rig::WarmUp(WARMUP_MS);
  for (auto _ : state) fwcore_Timer1_ISR();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TicksWithPanel);

// Figure 5: the EEPROM image loaded from a configuration file holding all 256 keys and
// the panel's settings, as every fwcore_Init does.
void BM_EepromLoad(benchmark::State &state) {
  rig::PanelRig panel;
  rig::WarmUp(WARMUP_MS);
  panel.Panel().OnCommand(1);  // power off: settings and the whole image saved
  for (auto _ : state) fwcore_Init(1);
}
BENCHMARK(BM_EepromLoad)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Figure 5: a changed image saved at a stop: the file read, 256 keys replaced and the
// file replaced atomically (written to a temporary file, flushed, renamed).
void BM_EepromSave(benchmark::State &state) {
  rig::PanelRig panel;
  rig::WarmUp(WARMUP_MS);
  panel.Panel().OnCommand(1);
  uint8_t value = 0;
  for (auto _ : state) {
    hal_EeWrite(200, value++);
    fwcore_Stop();
  }
}
BENCHMARK(BM_EepromSave)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- fixed runs for profiling

// Exactly n passes (or ticks) after the warm-up, without the benchmark library's timing,
// so that two instruction counts under callgrind give the cost of one by difference.
struct CountedPasses {
  int64_t left;
};
bool CountedMore(void *ctx) { return --static_cast<CountedPasses *>(ctx)->left >= 0; }

int Profile(const std::string &request) {
  const size_t colon = request.find(':');
  const std::string what = request.substr(0, colon);
  const int64_t n = colon == std::string::npos ? 100000 : std::stoll(request.substr(colon + 1));
  CountedPasses counted{n};
  if (what == "panel") {
    rig::PanelRig panel;
    rig::RunPasses(WARMUP_MS, &CountedMore, &counted);
  } else if (what == "bare") {
    rig::BareRig bare;
    rig::RunPasses(WARMUP_MS, &CountedMore, &counted);
  } else if (what == "load" || what == "save") {
    rig::PanelRig panel;
    rig::WarmUp(WARMUP_MS);
    panel.Panel().OnCommand(1);
    for (int64_t i = 0; i < n; ++i) {
      if (what == "load") {
        fwcore_Init(1);
      } else {
        hal_EeWrite(200, static_cast<uint8_t>(i));
        fwcore_Stop();
      }
    }
  } else if (what == "like") {
    rig::PanelRig panel(RUNNER_SPEED);
    rig::RunPasses(WARMUP_MS, &CountedMore, &counted,
                   rig::Ticks{TIMER_TICK_PERIOD_MS, &rig::PanelBurst, &panel.Panel()});
  } else if (what == "limit") {
    rig::BareRig bare(RUNNER_SPEED);
    rig::RunPasses(WARMUP_MS, &CountedMore, &counted,
                   rig::Ticks{TIMER_TICK_PERIOD_MS, &rig::BareBurst, nullptr});
  } else if (what == "ticks") {
    rig::PanelRig panel;
    rig::WarmUp(WARMUP_MS);
    for (int64_t i = 0; i < n; ++i) fwcore_Timer1_ISR();
  } else {
    std::fprintf(stderr, "--profile=panel|bare|ticks|load|save|like|limit[:count]\n");
    return 2;
  }
  return 0;
}

// ---------------------------------------------------------------- figure 4: the runner

// Wall seconds of one run of the runner, or a negative value when it failed.
double TimeRunner(const std::string &runner, const std::vector<std::string> &args) {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(runner.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return static_cast<double>(t1.tv_sec - t0.tv_sec) +
         static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-9;
}

double Seconds(const timespec &a, const timespec &b) {
  return static_cast<double>(b.tv_sec - a.tv_sec) +
         static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9;
}

// A timed stretch of passes after the warm-up: the clock starts at the first pass asked.
struct TimedPasses {
  int64_t left;
  bool started = false;
  timespec start{};
};
bool TimedMore(void *ctx) {
  auto *t = static_cast<TimedPasses *>(ctx);
  if (!t->started) {
    t->started = true;
    clock_gettime(CLOCK_MONOTONIC, &t->start);
  }
  return --t->left >= 0;
}

// Main-loop passes per wall second at the runner's speed with the tick in the panel's
// bursts: with the panel's callbacks (the like-for-like bound) or with none (the limit).
double BurstPassesPerSecond(bool panel, int64_t passes) {
  TimedPasses timed{passes};
  if (panel) {
    rig::PanelRig rig(RUNNER_SPEED);
    rig::RunPasses(WARMUP_MS, &TimedMore, &timed,
                   rig::Ticks{TIMER_TICK_PERIOD_MS, &rig::PanelBurst, &rig.Panel()});
  } else {
    rig::BareRig rig(RUNNER_SPEED);
    rig::RunPasses(WARMUP_MS, &TimedMore, &timed,
                   rig::Ticks{TIMER_TICK_PERIOD_MS, &rig::BareBurst, nullptr});
  }
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  return static_cast<double>(passes) / Seconds(timed.start, end);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Figure 4 and its two comparisons, measured in turns so that the machine's load falls on
// all three alike: each round runs the scenario (a power-on and a long wait at speed 1000,
// its event log kept) in the runner, then the same count of passes on the panel's
// callbacks without the runner, then on the firmware alone. The medians of the rounds.
struct RunnerFigures {
  double daysPerSecond = NAN;
  double likePassesPerSecond = NAN;
  double limitPassesPerSecond = NAN;
  double shareOfLike = NAN;   // runner / like-for-like, a fraction
  double shareOfLimit = NAN;  // runner / firmware alone, a fraction
};

RunnerFigures MeasureRunner(const std::string &runner, const std::string &scenario, double days,
                            int rounds) {
  rig::TempFolder folder;
  const std::vector<std::string> args = {"run", scenario, "--log", folder.Path() + "/month.log"};
  const auto passes = static_cast<int64_t>(days * PASSES_PER_DEVICE_DAY);
  std::vector<double> dps, like, limit, shareLike, shareLimit;
  RunnerFigures f;
  for (int i = 0; i < rounds; ++i) {
    const double s = TimeRunner(runner, args);
    if (s <= 0) {
      std::fprintf(stderr, "bench_figures: %s run %s failed\n", runner.c_str(), scenario.c_str());
      return f;
    }
    const double l = BurstPassesPerSecond(true, passes);
    const double m = BurstPassesPerSecond(false, passes);
    dps.push_back(days / s);
    like.push_back(l);
    limit.push_back(m);
    shareLike.push_back(days / s / (l / PASSES_PER_DEVICE_DAY));
    shareLimit.push_back(days / s / (m / PASSES_PER_DEVICE_DAY));
    std::fprintf(stderr,
                 "round %d: runner %.1f days/s, like-for-like %.2f M passes/s (%.1f %%), firmware "
                 "alone %.2f M passes/s (%.1f %%)\n",
                 i + 1, days / s, l / 1e6, 100 * shareLike.back(), m / 1e6,
                 100 * shareLimit.back());
  }
  f.daysPerSecond = Median(dps);
  f.likePassesPerSecond = Median(like);
  f.limitPassesPerSecond = Median(limit);
  f.shareOfLike = Median(shareLike);
  f.shareOfLimit = Median(shareLimit);
  return f;
}

// Figure 6: wall seconds of the median of three runs of a year's wait with the device
// off (the panel's timers run on, the firmware does not).
double OffYearSeconds(const std::string &runner, const std::string &scenario) {
  std::vector<double> seconds;
  for (int i = 0; i < 3; ++i) {
    const double s = TimeRunner(runner, {"run", scenario});
    if (s <= 0) return NAN;
    seconds.push_back(s);
  }
  return Median(seconds);
}

// ---------------------------------------------------------------- the table

struct Figure {
  const char *key;        // JSON key
  const char *text;       // table row
  const char *benchmark;  // source benchmark ("" for the runner)
  bool perSecond;         // items per second, else microseconds per iteration
  double target;          // 0: no target
  bool fraction = false;  // kept as a fraction, shown as a percentage
  bool atMost = false;    // the target is a most, not a least
  double value = NAN;
};

std::vector<Figure> Figures() {
  return {
      {"passes_per_second", "1  main-loop passes/s, panel callbacks, 1 tick/pass",
       "BM_PassesWithPanel", true, 2000000},
      {"passes_per_second_no_callbacks", "2  main-loop passes/s, no callbacks", "BM_PassesBare",
       true, 0},
      {"ticks_per_second", "3  fwcore_Timer1_ISR calls/s, panel port decoding", "BM_TicksWithPanel",
       true, 10000000},
      {"runner_days_per_second", "4  device days per wall second, runner at speed 1000", "", false,
       0},
      {"runner_share_of_like_for_like", "4b runner / the same passes and callbacks alone, %", "",
       false, 0.90, true},
      {"runner_share_of_firmware_limit", "4c runner / the firmware alone at its speed, %", "",
       false, 0.80, true},
      {"like_for_like_passes_per_second",
       "4d passes/s, panel callbacks, speed 1000, 15-tick bursts", "", false, 0},
      {"firmware_alone_passes_per_second", "4e passes/s, no callbacks, speed 1000, 15-tick bursts",
       "", false, 0},
      {"runner_share_of_bound", "4f runner / figure 1 / 86,400 (unlike work), %", "", false, 0},
      {"eeprom_load_us", "5a EEPROM image load (256 keys), us", "BM_EepromLoad", false, 0},
      {"eeprom_save_us", "5b EEPROM image save (256 keys, flushed to disk), us", "BM_EepromSave",
       false, 0},
      {"off_year_seconds", "6  vovsim, a 365-day wait with the device off, s", "", false, 1.0,
       false, true},
  };
}

// Console output as usual, and the median of each benchmark's repetitions kept (the
// single run when there is no repetition).
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      if (!aggregate && run.repetitions > 1) continue;
      const auto items = run.counters.find("items_per_second");
      Result &r = results[name];
      r.perSecond = items != run.counters.end() ? items->second.value : NAN;
      r.micros = run.GetAdjustedRealTime() * Micros(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  struct Result {
    double perSecond = NAN;
    double micros = NAN;
  };
  std::map<std::string, Result> results;

 private:
  static double Micros(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-3;
      case benchmark::kMicrosecond: return 1;
      case benchmark::kMillisecond: return 1e3;
      default: return 1e6;
    }
  }
};

std::string Grouped(double v) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%.0f", v);
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0 && digits[i - 1] != '-') s.push_back(',');
    s.push_back(digits[i]);
  }
  return s;
}

std::string Shown(const Figure &f) {
  if (std::isnan(f.value)) return "n/a";
  if (f.fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 100 * f.value);
    return text;
  }
  if (f.value >= 1000) return Grouped(f.value);
  char text[32];
  std::snprintf(text, sizeof text, f.value < 10 ? "%.3f" : "%.1f", f.value);
  return text;
}

// Strips "--name=value" from the arguments; the value, or "" when absent.
std::string TakeFlag(int &argc, char **argv, const char *name) {
  const std::string prefix = std::string("--") + name + "=";
  std::string value;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      value = argv[i] + prefix.size();
    } else {
      argv[out++] = argv[i];
    }
  }
  argc = out;
  return value;
}

std::string JsonNumber(double v, bool fraction = false) {
  if (std::isnan(v)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, fraction || std::fabs(v) < 10 ? "%.4f" : "%.1f", v);
  return text;
}

// {"passes_per_second": ..., ..., "targets": {"passes_per_second": 2000000, ...}}
void WriteJson(const std::string &path, const std::vector<Figure> &figures) {
  std::ofstream out(path);
  out << "{\n";
  for (const Figure &f : figures)
    out << "  \"" << f.key << "\": " << JsonNumber(f.value, f.fraction) << ",\n";
  out << "  \"targets\": {";
  const char *separator = "";
  for (const Figure &f : figures) {
    if (f.target <= 0) continue;
    out << separator << "\"" << f.key << "\": " << JsonNumber(f.target, f.fraction);
    separator = ", ";
  }
  out << "}\n}\n";
}

}  // namespace

int main(int argc, char **argv) {
  const std::string jsonPath = TakeFlag(argc, argv, "figures_json");
  const std::string runner = TakeFlag(argc, argv, "runner");
  const std::string runnerScenario = TakeFlag(argc, argv, "runner_scenario");
  const std::string runnerDays = TakeFlag(argc, argv, "runner_days");
  const std::string runnerRounds = TakeFlag(argc, argv, "runner_rounds");
  const std::string offYear = TakeFlag(argc, argv, "off_year_scenario");
  const std::string profile = TakeFlag(argc, argv, "profile");
  if (!profile.empty()) return Profile(profile);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  CollectingReporter reporter(isatty(1) ? benchmark::ConsoleReporter::OO_ColorTabular
                                        : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::vector<Figure> figures = Figures();
  for (Figure &f : figures) {
    if (f.benchmark[0] == '\0') continue;
    const auto it = reporter.results.find(f.benchmark);
    if (it == reporter.results.end()) continue;
    f.value = f.perSecond ? it->second.perSecond : it->second.micros;
  }
  auto figure = [&figures](const char *key) -> double & {
    for (Figure &f : figures)
      if (std::strcmp(f.key, key) == 0) return f.value;
    std::abort();
  };
  if (!runner.empty() && !runnerScenario.empty() && !runnerDays.empty()) {
    const int rounds = runnerRounds.empty() ? 5 : std::max(1, std::stoi(runnerRounds));
    const RunnerFigures r = MeasureRunner(runner, runnerScenario, std::stod(runnerDays), rounds);
    figure("runner_days_per_second") = r.daysPerSecond;
    figure("runner_share_of_like_for_like") = r.shareOfLike;
    figure("runner_share_of_firmware_limit") = r.shareOfLimit;
    figure("like_for_like_passes_per_second") = r.likePassesPerSecond;
    figure("firmware_alone_passes_per_second") = r.limitPassesPerSecond;
  }
  if (!runner.empty() && !offYear.empty())
    figure("off_year_seconds") = OffYearSeconds(runner, offYear);
  // At speed 1000 a device day is 86,400 virtual milliseconds, each one main-loop pass.
  // Figure 1 runs at speed 1 with one tick per pass, other work than the runner's: kept
  // for comparison with earlier figures.
  figure("runner_share_of_bound") = 100 * figure("runner_days_per_second") /
                                    (figure("passes_per_second") / PASSES_PER_DEVICE_DAY);

  bool missed = false;
  std::printf("\n%-56s %16s %14s\n", "Figure", "Value", "Target");
  for (const Figure &f : figures) {
    std::string target = "";
    if (f.target > 0) {
      const bool met =
          !std::isnan(f.value) && (f.atMost ? f.value <= f.target : f.value >= f.target);
      missed = missed || !met;
      Figure bound = f;
      bound.value = f.target;
      target = (f.atMost ? "<= " : ">= ") + Shown(bound) + (met ? "  ok" : "  MISSED");
    }
    std::printf("%-56s %16s %14s\n", f.text, Shown(f).c_str(), target.c_str());
  }
  if (!jsonPath.empty()) WriteJson(jsonPath, figures);
  return missed ? 1 : 0;
}
