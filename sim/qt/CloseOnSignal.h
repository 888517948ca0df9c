// CloseOnSignal.h - SIGTERM and SIGHUP (a logout, `kill`) for the interactive window: the
// signal is turned into a call on the GUI thread, so that the window closes as "Close"
// does instead of the process dying with the device's EEPROM unsaved.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace qtwin {

class CloseOnSignal : public QObject {
  Q_OBJECT

 public:
  // From now on SIGTERM and SIGHUP call `onSignal(signo)` on the GUI thread, once; the
  // first one puts both signals back to their default, so that a second one ends a
  // process whose close hangs. One at a time per process.
  explicit CloseOnSignal(std::function<void(int signo)> onSignal);
  // The signals' default handling again.
  ~CloseOnSignal() override;
  CloseOnSignal(const CloseOnSignal &) = delete;
  CloseOnSignal &operator=(const CloseOnSignal &) = delete;

  // The signal received; 0 while none came.
  int Received() const { return received_; }

 private:
  void Read();

  std::function<void(int)> onSignal_;
  QSocketNotifier *notifier_ = nullptr;
  int received_ = 0;
};

}  // namespace qtwin
