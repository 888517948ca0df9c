// CloseOnSignal.cpp - a pipe that the signal handler writes the signal's number into
// (the one thing a handler may safely do), read by the event loop.
#include "CloseOnSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace qtwin {
namespace {

int pipeFds[2] = {-1, -1};

void Handler(int signo) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signo);
  if (pipeFds[1] >= 0) {
    const ssize_t n = write(pipeFds[1], &byte, 1);
    (void)n;  // a full pipe already holds a signal to act on
  }
  errno = saved;
}

void Handle(int signo, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signo, &action, nullptr);
}

}  // namespace

CloseOnSignal::CloseOnSignal(std::function<void(int signo)> onSignal)
    : onSignal_(std::move(onSignal)) {
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipeFds[0] = pipeFds[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
  Handle(SIGTERM, &Handler);
  Handle(SIGHUP, &Handler);
}

CloseOnSignal::~CloseOnSignal() {
  Handle(SIGTERM, SIG_DFL);
  Handle(SIGHUP, SIG_DFL);
  delete notifier_;
  for (int &fd : pipeFds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void CloseOnSignal::Read() {
  unsigned char byte = 0;
  while (read(pipeFds[0], &byte, 1) == 1) {
    if (received_ != 0) continue;
    received_ = byte;
    Handle(SIGTERM, SIG_DFL);
    Handle(SIGHUP, SIG_DFL);
    if (onSignal_) onSignal_(received_);
  }
}

}  // namespace qtwin
