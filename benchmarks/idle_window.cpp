// idle_window - what the running window costs while nobody touches it: the real window
// and panel on the real library (configuration and logs in a private folder), powered on
// at speed 1, then measured for a number of seconds: the CPU time of the whole process as
// a share of one core, and each thread's wake-ups per second (its context switches).
// At another speed (from the configuration file, as the window takes speeds above 200)
// and with the chart of the day open beside it, when asked.
//   idle_window [seconds=10] [settle seconds=8] [speed=1] [chart=0]
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "PanelWindow.h"
#include "rig.h"

namespace {

struct ThreadCounts {
  std::string name;
  long switches = 0;
  double cpu = 0;  // seconds
};

// CPU seconds of a thread from its stat line: user and system time, fields 14 and 15.
double ThreadCpu(const std::string &statPath) {
  std::ifstream in(statPath);
  std::string stat;
  std::getline(in, stat);
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) {
      stime = std::atol(field.c_str());
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Voluntary and involuntary context switches and CPU time of every thread of this process.
std::map<int, ThreadCounts> ThreadSwitches() {
  std::map<int, ThreadCounts> out;
  DIR *tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return out;
  while (const dirent *e = readdir(tasks)) {
    const int tid = std::atoi(e->d_name);
    if (tid <= 0) continue;
    const std::string base = std::string("/proc/self/task/") + e->d_name;
    ThreadCounts &t = out[tid];
    std::ifstream comm(base + "/comm");
    std::getline(comm, t.name);
    t.cpu = ThreadCpu(base + "/stat");
    std::ifstream status(base + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        t.switches += std::atol(line.c_str() + line.find(':') + 1);
      }
    }
  }
  closedir(tasks);
  return out;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char **argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int settle = argc > 2 ? std::atoi(argv[2]) : 8;
  const int speed = argc > 3 ? std::atoi(argv[3]) : 1;
  const bool chart = argc > 4 && std::atoi(argv[4]) != 0;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  rig::TempFolder folder;
  if (speed != 1) {
    std::ofstream config(folder.Path() + "/fwcore_Vovororu.cfg");
    config << "[UserData]\nTimeScale=" << speed << "\n";
  }
  QApplication app(argc, argv);
  qtwin::PanelWindow window;
  CBFSimDlg panel(window, folder.Path() + "/fwcore_Vovororu.cfg", folder.Path() + "/log");
  window.Open(panel);
  panel.OnCommand(IDOK);  // "On"
  if (chart) window.OpenChart();

  double cpu0 = 0, wall0 = 0;
  std::map<int, ThreadCounts> before;
  QTimer::singleShot(settle * 1000, [&] {
    before = ThreadSwitches();
    cpu0 = CpuSeconds();
    wall0 = WallSeconds();
  });
  QTimer::singleShot((settle + seconds) * 1000, [&] {
    const double cpu = CpuSeconds() - cpu0;
    const double wall = WallSeconds() - wall0;
    const auto after = ThreadSwitches();
    std::printf("idle window at speed %d, powered on%s, %.1f s: CPU %.2f %% of one core\n",
                panel.TimeScale(), chart ? ", chart open" : "", wall, 100.0 * cpu / wall);
    const int self = static_cast<int>(getpid());
    for (const auto &[tid, t] : after) {
      const auto b = before.find(tid);
      const long n = t.switches - (b != before.end() ? b->second.switches : 0);
      const double c = t.cpu - (b != before.end() ? b->second.cpu : 0);
      std::printf("  thread %-7d %-16s %8.1f wake-ups/s %6.2f %% CPU%s\n", tid, t.name.c_str(),
                  static_cast<double>(n) / wall, 100.0 * c / wall,
                  tid == self ? "  (GUI thread)" : "");
    }
    panel.OnCommand(IDOK);  // "Off"
    window.Unbind();
    app.quit();
  });
  return app.exec();
}
