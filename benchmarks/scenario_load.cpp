// scenario_load.cpp - what reading a scenario costs: the peak memory and the time of
// loading the densest scenarios the reader accepts (8 MiB of one-line steps, of the
// shortest steps, of a flow list), a recorded day of clicks, and a 14 MB file that is
// refused. Each file is loaded in a fresh process, whose peak resident memory is taken
// from the kernel, less that of a process that loaded an empty scenario. Exit status 1
// when a file costs more than 100 times its size, or one is read or refused against the
// size limit.
//   ./bench load, or build-release/bin/scenario_load
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "SafeFiles.h"
#include "Scenario.h"

namespace {

struct Case {
  const char *name;
  std::string text;
};

// Steps repeated until the file has `bytes` bytes.
std::string Repeated(const std::string &head, const std::string &step, const std::string &tail,
                     size_t bytes) {
  std::string text = head;
  while (text.size() + step.size() + tail.size() <= bytes) text += step;
  return text + tail;
}

// The loading process: a fresh program image (a forked copy would carry this process's
// generated texts and freed heap in its resident memory), which prints its own peak
// resident memory (VmHWM, KB) once the scenario is read.
int LoadAndReport(const char *path) {
  vovsim::Scenario scenario;
  std::string error;
  const bool loaded = vovsim::LoadScenario(path, &scenario, &error);
  std::ifstream status("/proc/self/status");
  long peakKb = -1;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peakKb = std::strtol(line.c_str() + 6, nullptr, 10);
  std::printf("%ld %d\n", peakKb, loaded ? 1 : 0);
  return 0;
}

// Peak resident memory (KB) and seconds of a fresh process that loads `path`.
bool Measure(const std::string &path, long *peakKb, double *seconds, bool *loaded) {
  const auto start = std::chrono::steady_clock::now();
  // The paths are this program's and a folder made by mkdtemp: no quoting needed.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' --load '" + path + "'";
  FILE *child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  int ok = 0;
  const int got = std::fscanf(child, "%ld %d", peakKb, &ok);
  const int status = pclose(child);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *loaded = ok == 1;
  return got == 2 && status == 0 && *peakKb > 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--load") return LoadAndReport(argv[2]);
  const size_t limit = vovsim::MAX_SCENARIO_BYTES;
  std::string day = "name: a day of clicks\nclock: {date: 2013-03-01, time: '00:00'}\nsteps:\n";
  for (int i = 0; i < 8640; ++i)
    day +=
        "  - press: Heater\n  - wait: 10s\n  - expect-display: \" 9.00\"\n"
        "  - expect-lamp: {Heater: on, Pause: blinking}\n";
  const Case cases[] = {
      {"empty scenario", "steps: []\n"},
      {"a day of clicks (8640 clicks, 34560 steps)", day},
      {"8 MiB of `- press: Light`", Repeated("steps:\n", "- press: Light\n", "", limit)},
      {"8 MiB of `- reset`", Repeated("steps:\n", "- reset\n", "", limit)},
      {"8 MiB flow list of reset", Repeated("steps: [reset", ",reset", "]\n", limit)},
      {"14 MB of one-line steps (refused)", Repeated("steps:\n", "- press: Light\n", "", 14000000)},
  };
  char pattern[] = "/tmp/scenario-load-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  long baseKb = 0;
  // Reading a scenario may cost at most about 100 times its size in memory.
  constexpr double MOST_TIMES_SIZE = 100;
  double worst = 0;
  bool missed = false;
  std::printf("%-46s %10s %10s %8s %8s %s\n", "scenario", "bytes", "peak MB", "x size", "s",
              "loaded");
  for (const Case &c : cases) {
    const std::string path = dir + "/case.yaml";
    std::ofstream(path, std::ios::binary) << c.text;
    long peakKb = 0;
    double seconds = 0;
    bool loaded = false;
    if (!Measure(path, &peakKb, &seconds, &loaded)) return 1;
    if (baseKb == 0) baseKb = peakKb;
    const double grown = static_cast<double>(peakKb - baseKb) * 1024.0;
    const double times = grown / static_cast<double>(c.text.size());
    std::printf("%-46s %10zu %10.1f %8.1f %8.2f %s\n", c.name, c.text.size(),
                static_cast<double>(peakKb) / 1024.0, times, seconds, loaded ? "yes" : "no");
    if (loaded != (c.text.size() <= limit)) {
      std::printf("  a file of %zu bytes was %s\n", c.text.size(), loaded ? "read" : "refused");
      missed = true;
    }
    if (loaded && c.text.size() > 100000) worst = std::max(worst, times);
  }
  std::filesystem::remove_all(dir);
  std::printf("reading costs at most %.1f times the file's size (target: %.0f at most)\n", worst,
              MOST_TIMES_SIZE);
  if (missed || worst > MOST_TIMES_SIZE) return 1;
  return 0;
}
