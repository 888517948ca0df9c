// SignalWatch.h - POSIX signals as events of the window's event loop. The handler only
// writes the signal's number into a pipe (async-signal-safe); a socket notifier on the
// pipe's other end hands it to the loop, where the program may do anything with it: stop
// a scenario and print its result, close the window as the user would.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qtwin {

class SignalWatch : public QObject {
  Q_OBJECT

 public:
  // From now on each of `watched` that arrives calls `onSignal` with its number on the
  // event loop's thread, as soon as the loop runs; a second arrival of the same signal
  // before then ends the program as the signal's default does, for a loop that no longer
  // runs. A signal the program was started with ignored stays ignored. One watch at a
  // time in a process; a second one watches nothing.
  SignalWatch(std::initializer_list<int> watched, std::function<void(int)> onSignal);
  // The signals' earlier handlers come back.
  ~SignalWatch() override;
  SignalWatch(const SignalWatch &) = delete;
  SignalWatch &operator=(const SignalWatch &) = delete;

  bool Watching() const { return notifier_ != nullptr; }

 private:
  void Deliver();

  std::function<void(int)> onSignal_;
  std::vector<int> signals_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

// "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", or "a signal".
const char *SignalName(int sig);

}  // namespace qtwin
