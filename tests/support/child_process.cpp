// child_process.cpp - child processes for tests: fork and exec with the output in memory
// files, signals to the child or its group, and waits with a time limit.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace fwtest {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string ReadAll(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buf[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n <= 0) return text;
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

// An anonymous file holding text, read from its start; -1 when it cannot be made.
int InputFile(const std::string &text) {
  const int fd = memfd_create("child-input", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The test's environment with the changes made.
std::vector<std::string> Environment(const EnvChanges &changes) {
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool changed = std::any_of(changes.begin(), changes.end(),
                                     [&](const auto &change) { return change.first == name; });
    if (!changed) env.push_back(entry);
  }
  for (const auto &[name, value] : changes)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

std::vector<char *> Pointers(std::vector<std::string> &strings) {
  std::vector<char *> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string &s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, where only async-signal-safe calls may be made: errno goes to the parent
// through the pipe that closes on exec.
[[noreturn]] void FailInChild(int report) {
  const int error = errno;
  [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
  _exit(127);
}

void ReapNow(pid_t pid, int *status) {
  while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

// Whether the process has ended (and waits to be reaped) by the deadline.
bool EndsBy(pid_t pid, SteadyClock::time_point deadline) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool ended = false;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      ended = true;
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
    }
  }
  if (pidfd >= 0) close(pidfd);
  return ended;
}

}  // namespace

Child::Child(const Command &command) : group_(command.ownGroup) {
  std::vector<std::string> args{command.program};
  args.insert(args.end(), command.args.begin(), command.args.end());
  std::vector<char *> argv = Pointers(args);
  std::vector<std::string> env = Environment(command.env);
  std::vector<char *> envp = Pointers(env);
  const bool search = command.program.find('/') == std::string::npos;

  outFd_ = memfd_create("child-out", MFD_CLOEXEC);
  if (!command.errToOut) errFd_ = memfd_create("child-err", MFD_CLOEXEC);
  const int inFd =
      command.input ? InputFile(*command.input) : open("/dev/null", O_RDONLY | O_CLOEXEC);
  int report[2] = {-1, -1};
  if (outFd_ < 0 || (errFd_ < 0 && !command.errToOut) || inFd < 0 ||
      pipe2(report, O_CLOEXEC) != 0) {
    startError_ = std::string("cannot prepare the child's files: ") + std::strerror(errno);
    if (inFd >= 0) close(inFd);
    return;
  }
  const int errTarget = command.errToOut ? outFd_ : errFd_;

  pid_ = fork();
  if (pid_ == 0) {
    close(report[0]);
    if (command.ownGroup) setpgid(0, 0);
    if (!command.dir.empty() && chdir(command.dir.c_str()) != 0) FailInChild(report[1]);
    if (command.fileSizeLimit > 0) {
      const auto bytes = static_cast<rlim_t>(command.fileSizeLimit);
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) FailInChild(report[1]);
    }
    if (dup2(inFd, 0) < 0 || dup2(outFd_, 1) < 0 || dup2(errTarget, 2) < 0) FailInChild(report[1]);
    if (search)
      execvpe(argv[0], argv.data(), envp.data());
    else
      execve(argv[0], argv.data(), envp.data());
    FailInChild(report[1]);
  }
  const int forkError = errno;
  close(report[1]);
  close(inFd);
  if (pid_ < 0) {
    startError_ = std::string("fork: ") + std::strerror(forkError);
    close(report[0]);
    return;
  }
  // Also here, so that the group exists before this returns whichever runs first.
  if (group_) setpgid(pid_, pid_);
  int error = 0;
  ssize_t n = 0;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error))
    startError_ = "cannot run " + command.program + ": " + std::strerror(error);
}

Child Child::Fork(const std::function<int()> &body) {
  Child child;
  child.pid_ = fork();
  if (child.pid_ == 0) _exit(body());
  if (child.pid_ < 0) child.startError_ = std::string("fork: ") + std::strerror(errno);
  return child;
}

Child::Child(Child &&other) noexcept
    : pid_(other.pid_),
      group_(other.group_),
      reaped_(other.reaped_),
      waitStatus_(other.waitStatus_),
      outFd_(other.outFd_),
      errFd_(other.errFd_),
      startError_(std::move(other.startError_)) {
  other.pid_ = -1;
  other.outFd_ = other.errFd_ = -1;
}

Child::~Child() {
  if (pid_ > 0 && !reaped_) {
    Kill();
    ReapNow(pid_, &waitStatus_);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

void Child::Kill() { kill(group_ ? -pid_ : pid_, SIGKILL); }

void Child::Reaped(int waitStatus) {
  reaped_ = true;
  waitStatus_ = waitStatus;
}

bool Child::Running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  Reaped(status);
  return false;
}

void Child::Signal(int sig, bool group) const {
  if (pid_ > 0 && !reaped_) kill(group ? -pid_ : pid_, sig);
}

std::string Child::Out() const { return ReadAll(outFd_); }
std::string Child::Err() const { return ReadAll(errFd_); }

Outcome Child::Wait(std::chrono::milliseconds limit) {
  Outcome o;
  if (pid_ > 0 && !reaped_) {
    if (!EndsBy(pid_, SteadyClock::now() + limit)) {
      o.timedOut = true;
      Kill();
    }
    int status = 0;
    ReapNow(pid_, &status);
    Reaped(status);
  }
  if (reaped_ && WIFEXITED(waitStatus_)) o.status = WEXITSTATUS(waitStatus_);
  if (reaped_ && WIFSIGNALED(waitStatus_)) o.signal = WTERMSIG(waitStatus_);
  o.out = Out();
  o.err = Err();
  if (!startError_.empty()) o.err = startError_ + "\n" + o.err;
  if (o.timedOut) o.err = "(still running after the time limit: killed)\n" + o.err;
  return o;
}

Outcome RunCommand(const Command &command, std::chrono::milliseconds limit) {
  Child child(command);
  return child.Wait(limit);
}

bool HaveProgram(const std::string &name) {
  const char *path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t colon = folders.find(':', start);
    const std::string folder = folders.substr(start, colon - start);
    const std::string file = (folder.empty() ? "." : folder) + "/" + name;
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

}  // namespace fwtest
