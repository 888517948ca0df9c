// Progress.h - the progress line of a long run on a terminal: the scenarios done of all
// and the virtual time of each one running, redrawn on standard error in place. Shown only
// when standard error is a terminal and no CI system runs the job, and only once the run
// has lasted about two seconds; never in a pipe or a log.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vovsim {

class Progress {
 public:
  // Whether a run shows its progress: standard error is a terminal, CI is not set (or is
  // "false" or "0"), and --trace does not write to the terminal itself.
  static bool Wanted(bool trace);

  // `names[k]` is the k-th scenario of the run; `slots` scenarios run at once, each
  // publishing its virtual time in a slot shared with its process.
  Progress(std::vector<std::string> names, size_t slots);
  ~Progress();
  Progress(const Progress &) = delete;
  Progress &operator=(const Progress &) = delete;

  // The slot a scenario's process writes its virtual time into (milliseconds), set to 0;
  // null when shared memory could not be had (the line then shows no times).
  std::atomic<int64_t> *Slot(size_t slot);
  // Redraws the line: `done` scenarios finished, `running` the (k, slot) of those running.
  void Show(size_t done, const std::vector<std::pair<size_t, size_t>> &running);
  // Takes the line away, before a result is printed and at the end.
  void Clear();

 private:
  std::vector<std::string> names_;
  size_t slots_ = 0;
  std::atomic<int64_t> *shared_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawn_{};
  bool visible_ = false;
};

}  // namespace vovsim
