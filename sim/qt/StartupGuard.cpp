// StartupGuard.cpp - the display check and the held-back start-up messages.
#include "StartupGuard.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qtwin {
namespace {

std::vector<std::string> held;
QtMessageHandler previous = nullptr;

bool Set(const char *name) {
  const char *v = std::getenv(name);
  return v != nullptr && v[0] != '\0';
}

// The first line of the first platform message says why (for example which display
// could not be reached); the toolkit's fatal text only lists its plugins.
void Hold(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type != QtFatalMsg) {
    held.push_back(qFormatLogMessage(type, context, message).toStdString());
    return;
  }
  std::string why = held.empty() ? message.toStdString() : held.front();
  why = why.substr(0, why.find('\n'));
  std::fprintf(stderr, "RidivaruVov: cannot open the window, no display available (%s)\n",
               why.c_str());
  std::fflush(stderr);
  std::_Exit(EXIT_NO_DISPLAY);
}

}  // namespace

bool DisplayNamed(std::string &reason) {
  if (Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return true;
  reason = "no display available: neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

StartupGuard::StartupGuard() { previous = qInstallMessageHandler(&Hold); }

StartupGuard::~StartupGuard() {
  qInstallMessageHandler(previous);
  for (const std::string &line : held) std::fprintf(stderr, "%s\n", line.c_str());
  held.clear();
}

}  // namespace qtwin
