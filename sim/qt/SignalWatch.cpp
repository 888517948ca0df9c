// SignalWatch.cpp - the self-pipe between the signal handler and the event loop.
#include "SignalWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qtwin {
namespace {

// The pipe of the one watch; -1 when there is none. The handler reads only the write end.
volatile sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;
struct sigaction g_saved[NSIG];

void OnSignal(int sig) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(sig);
  if (g_writeEnd >= 0) {
    const ssize_t n = ::write(g_writeEnd, &number, 1);
    (void)n;  // a full pipe already holds a signal for the loop
  }
  errno = saved;
}

}  // namespace

SignalWatch::SignalWatch(std::initializer_list<int> watched, std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
  int fds[2];
  if (g_writeEnd >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_readEnd = fds[0];
  g_writeEnd = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(g_readEnd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalWatch::Deliver);
  for (const int sig : watched) {
    if (sig <= 0 || sig >= NSIG) continue;
    // A signal the program was started with ignored (nohup, a background job of a shell
    // without job control) stays ignored, as its starter asked.
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    // Once caught, the signal's default is back: a second one ends a program whose loop
    // no longer runs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    if (sigaction(sig, &action, &g_saved[sig]) == 0) signals_.push_back(sig);
  }
}

SignalWatch::~SignalWatch() {
  if (notifier_ == nullptr) return;
  for (const int sig : signals_) sigaction(sig, &g_saved[sig], nullptr);
  notifier_.reset();
  const int writeEnd = g_writeEnd;
  g_writeEnd = -1;
  ::close(writeEnd);
  ::close(g_readEnd);
  g_readEnd = -1;
}

void SignalWatch::Deliver() {
  unsigned char number = 0;
  while (::read(g_readEnd, &number, 1) == 1)
    if (onSignal_) onSignal_(number);
}

const char *SignalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a signal";
  }
}

}  // namespace qtwin
