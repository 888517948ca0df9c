// ProcessPool.cpp - the scenarios' processes: started by fork, their results read back
// through a pipe as text, waited for, and ended together at a signal.
#include "ProcessPool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "HtmlReport.h"
#include "Signals.h"

namespace vovsim {

namespace {

// The result crosses from the scenario's process to the runner's as text: seven numbers,
// then the lengths and bytes of the notes and the message.
std::string Encode(const RunResult &r) {
  char head[256];
  std::snprintf(head, sizeof head, "%d %lld %.6f %ld %d %d %d %zu %zu\n",
                static_cast<int>(r.outcome), static_cast<long long>(r.virtualMs), r.wallSeconds,
                r.peakRssKb, r.steps, r.unavailable, r.line, r.notes.size(), r.message.size());
  return head + r.notes + r.message;
}

bool Decode(const std::string &text, RunResult *r) {
  const size_t end = text.find('\n');
  if (end == std::string::npos) return false;
  int outcome = 0;
  long long virtualMs = 0;
  size_t notes = 0, message = 0;
  if (std::sscanf(text.substr(0, end).c_str(), "%d %lld %lf %ld %d %d %d %zu %zu", &outcome,
                  &virtualMs, &r->wallSeconds, &r->peakRssKb, &r->steps, &r->unavailable, &r->line,
                  &notes, &message) != 9)
    return false;
  if (end + 1 + notes + message != text.size()) return false;
  r->outcome = static_cast<Outcome>(outcome);
  r->virtualMs = virtualMs;
  r->notes = text.substr(end + 1, notes);
  r->message = text.substr(end + 1 + notes, message);
  return true;
}

bool WriteAll(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One scenario's process: its pid, the read end of the pipe its result comes through.
struct Child {
  size_t index = 0;
  size_t slot = 0;  // of the progress line
  pid_t pid = -1;
  int fd = -1;
  std::string data;
};

RunResult Failed(const std::string &message) {
  RunResult failed;
  failed.outcome = Outcome::Failed;
  failed.message = message;
  return failed;
}

// Starts one scenario in a child process, whose library and firmware start as loaded;
// false (and `*failed` says why) when it cannot start.
bool StartIsolated(const Scenario &scenario, const RunOptions &options, Child *child,
                   RunResult *failed) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *failed = Failed(scenario.file + ": cannot start the run: " + std::strerror(errno));
    return false;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = signals::ForkScenario();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    *failed = Failed(scenario.file + ": cannot start the run: " + std::strerror(errno));
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    const RunResult r = RunScenarioWithTimeline(scenario, options);
    const bool sent = WriteAll(fds[1], Encode(r));
    ::close(fds[1]);
    std::fflush(stdout);
    std::exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  child->pid = pid;
  child->fd = fds[0];
  child->data.clear();
  return true;
}

// Reads what is there; false once the child has closed its end.
bool ReadChild(Child &c) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;
    c.data.append(buffer, static_cast<size_t>(n));
    return true;
  }
}

// The child has closed its end: waits for it and decodes its result.
RunResult FinishIsolated(const Scenario &scenario, Child &c) {
  ::close(c.fd);
  c.fd = -1;
  int status = 0;
  rusage usage{};
  while (::wait4(c.pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  signals::ScenarioEnded(c.pid);
  RunResult r;
  if (!Decode(c.data, &r))
    return Failed(scenario.file + ": the run ended abnormally (" +
                  (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                       : "exit status " + std::to_string(WEXITSTATUS(status))) +
                  ")");
  // The process's peak over its whole life, to its exit.
  r.peakRssKb = std::max(r.peakRssKb, static_cast<long>(usage.ru_maxrss));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.outcome = Outcome::Failed;
    r.message += (r.message.empty() ? "" : "\n") + scenario.file + ": the run ended with " +
                 (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                      : "exit status " + std::to_string(WEXITSTATUS(status)));
  }
  return r;
}

// The run ends at a signal: the run folder goes, the status is 128 + the signal.
[[noreturn]] void EndInterrupted() {
  signals::RemoveRunFolder();
  const int sig = signals::Received();
  std::fflush(stdout);
  std::fprintf(stderr, "vovsim: interrupted by %s; the run was stopped\n",
               sig == SIGINT    ? "SIGINT"
               : sig == SIGTERM ? "SIGTERM"
                                : "a signal");
  std::exit(128 + sig);
}

}  // namespace

long UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
}

size_t JobsFor(int requested, bool trace) {
  const long processors = UsableProcessors();
  return requested > 0 ? static_cast<size_t>(requested)
         : trace       ? 1
                       : static_cast<size_t>(std::min<long>(processors, signals::MAX_JOBS));
}

void RunInProcesses(const std::vector<Scenario> &scenarios, const std::vector<RunOptions> &runs,
                    const std::vector<size_t> &share, size_t jobs,
                    const std::function<void(size_t k, const RunResult &result)> &report,
                    Progress *progress) {
  std::vector<std::optional<RunResult>> results(share.size());
  std::vector<Child> running;
  size_t next = 0, reported = 0, finished = 0;
  std::vector<bool> slotBusy(jobs, false);
  auto endAll = [&running, progress]() {
    if (progress != nullptr) progress->Clear();
    for (Child &c : running) {
      ::kill(c.pid, SIGTERM);
      ::close(c.fd);
      int status = 0;
      while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
      }
      signals::ScenarioEnded(c.pid);
    }
    EndInterrupted();
  };
  while (reported < share.size()) {
    if (signals::Received() != 0) endAll();
    while (running.size() < jobs && next < share.size()) {
      const size_t i = share[next];
      Child c;
      c.index = next;
      RunOptions options = runs[i];
      if (progress != nullptr) {
        c.slot = static_cast<size_t>(std::find(slotBusy.begin(), slotBusy.end(), false) -
                                     slotBusy.begin());
        if (c.slot < slotBusy.size()) slotBusy[c.slot] = true;
        options.progressMs = progress->Slot(c.slot);
      }
      RunResult failed;
      if (StartIsolated(scenarios[i], options, &c, &failed))
        running.push_back(std::move(c));
      else
        results[next] = failed;
      ++next;
      if (signals::Received() != 0) endAll();
    }
    if (!running.empty()) {
      std::vector<pollfd> fds;
      fds.reserve(running.size());
      for (const Child &c : running) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), progress != nullptr ? 200 : -1) < 0) {
        if (errno != EINTR) endAll();
        continue;
      }
      for (size_t k = running.size(); k-- > 0;) {
        if (fds[k].revents == 0) continue;
        if (ReadChild(running[k])) continue;
        const size_t at = running[k].index;
        results[at] = FinishIsolated(scenarios[share[at]], running[k]);
        if (running[k].slot < slotBusy.size()) slotBusy[running[k].slot] = false;
        ++finished;
        running.erase(running.begin() + static_cast<long>(k));
      }
    }
    if (signals::Received() != 0) endAll();
    for (; reported < share.size() && results[reported]; ++reported) {
      if (progress != nullptr) progress->Clear();
      report(reported, *results[reported]);
    }
    if (progress != nullptr && reported < share.size()) {
      std::vector<std::pair<size_t, size_t>> now;
      now.reserve(running.size());
      for (const Child &c : running) now.emplace_back(c.index, c.slot);
      std::sort(now.begin(), now.end());
      progress->Show(finished, now);
    }
  }
  if (progress != nullptr) progress->Clear();
}

}  // namespace vovsim
