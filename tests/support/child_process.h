// child_process.h - other processes for tests: a program run to its end with its output
// captured, a program kept in the background to be signalled, read and waited for, and a
// forked copy of the test for code that must run in a process of its own. Output goes to
// anonymous in-memory files, so a long output never blocks the child and leaves nothing
// in any folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fwtest {

// Changes to the child's environment: a value sets the variable, nullopt removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Members left out of a designated initializer keep these defaults.
struct Command {
  std::string program{};               // a path, or a name looked up in $PATH
  std::vector<std::string> args{};     // the arguments after the program's name
  EnvChanges env{};                    // applied to the test's own environment
  std::string dir{};                   // the working folder; "" keeps the test's
  std::optional<std::string> input{};  // the standard input; nullopt: /dev/null
  bool errToOut = false;               // standard error into the standard output
  bool ownGroup = false;               // a process group of its own, to be signalled whole
  long fileSizeLimit = 0;              // bytes a file may grow to (RLIMIT_FSIZE); 0: the test's
};

struct Outcome {
  int status = -1;        // exit status; -1 when the child did not exit by itself
  int signal = 0;         // the signal that ended it; 0 when it exited
  bool timedOut = false;  // still running at the time limit, then killed
  std::string out, err;   // err opens with a line saying so after a time limit or a failed start
  bool Exited() const { return status >= 0; }
};

// Long enough for any child of a test; a child that blocks fails the test after it.
constexpr std::chrono::milliseconds CHILD_TIME_LIMIT = std::chrono::minutes(5);

class Child {
 public:
  // Starts the command in the background.
  explicit Child(const Command &command);
  // Runs body in a forked copy of this process, which exits with what body returns; its
  // output is the test's own.
  static Child Fork(const std::function<int()> &body);
  // A child still running is killed (its group too when it has one) and reaped.
  ~Child();
  Child(Child &&other) noexcept;
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;
  Child &operator=(Child &&) = delete;

  // The process exists and, for a command, its program could be executed.
  bool Started() const { return pid_ > 0 && startError_.empty(); }
  pid_t Pid() const { return pid_; }
  // Whether it has not ended yet.
  bool Running();
  // Sends sig to the child, or to its process group (a command with ownGroup).
  void Signal(int sig, bool group = false) const;
  // What it has written so far.
  std::string Out() const;
  std::string Err() const;
  // Waits for the end at most `limit`, then kills it (and its group); the outcome with
  // everything it wrote.
  Outcome Wait(std::chrono::milliseconds limit = CHILD_TIME_LIMIT);

 private:
  Child() = default;
  void Kill();
  void Reaped(int waitStatus);

  pid_t pid_ = -1;
  bool group_ = false;
  bool reaped_ = false;
  int waitStatus_ = 0;
  int outFd_ = -1, errFd_ = -1;
  std::string startError_;  // why the program could not be executed
};

// Runs the command to its end, at most `limit` (then it and its group are killed).
Outcome RunCommand(const Command &command, std::chrono::milliseconds limit = CHILD_TIME_LIMIT);

// Whether an executable of this name is in a folder of $PATH.
bool HaveProgram(const std::string &name);

}  // namespace fwtest
