// WindowLockDialog.cpp - the lock taken at start-up and the dialog of a second window.
#include "WindowLockDialog.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <cstdio>

#include "DialogForm.h"
#include "PanelLayout.h"

namespace qtwin {

// Guards a configuration folder at start-up by trying its lock and turning the result into go on
// or stop. Only a lock held by another process stops the start, with a line on stderr and then a
// modal dialog; the process is named when its number is positive.
std::string AlreadyRunningText(const std::string &folder, long pid) {
  std::string text = "The simulator already runs with the configuration in " + folder;
  text += pid > 0 ? " (process " + std::to_string(pid) + ")." : ".";
  text += "\nOnly one window may use a configuration at a time; this one closes.";
  return text;
}

namespace {

// A window that has gone whose process still ends (its firmware stopping, its EEPROM being
// saved) is waited for, a few seconds at most, instead of being reported as running.
bool WaitForClosingWindow(WindowLock &lock, const std::string &folder) {
  std::fprintf(stderr,
               "RidivaruVov: the simulator with the configuration in %s is still closing "
               "(process %ld); waiting for it\n",
               folder.c_str(), static_cast<long>(lock.Holder()));
  std::fflush(stderr);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < CLOSING_WAIT_MS) {
    QThread::msleep(50);
    const WindowLock::Result r = lock.Take(folder);
    if (r != WindowLock::Result::HeldByOther) return r == WindowLock::Result::Taken;
  }
  return false;
}
}  // namespace

std::string UnguardedText(const std::string &folder, const std::string &problem) {
  return "The simulator cannot make sure that it is the only window using the configuration "
         "in " +
         folder + ": " + problem +
         ".\nTwo windows on one configuration would lose each other's changes; this one "
         "closes.";
}

bool TakeWindowLock(WindowLock &lock, const std::string &folder) {
  if (folder.empty()) return true;
  std::string text;
  switch (lock.Take(folder)) {
    case WindowLock::Result::Taken: return true;
    case WindowLock::Result::Unavailable: text = UnguardedText(folder, lock.Problem()); break;
    case WindowLock::Result::HeldByOther:
      if (lock.HolderClosing() && WaitForClosingWindow(lock, folder)) return true;
      text = AlreadyRunningText(folder, static_cast<long>(lock.Holder()));
      break;
  }
  std::fprintf(stderr, "RidivaruVov: %s\n", text.substr(0, text.find('\n')).c_str());
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(layout::PANEL.caption),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.setFont(DialogFont());
  box.setObjectName(QStringLiteral("alreadyRunning"));
  box.exec();
  return false;
}

}  // namespace qtwin
