// main.cpp - RidivaruVov: the aquarium controller's front panel window.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "CBFSimApp.h"
#include "InteractiveWindow.h"
#include "PanelStyle.h"
#include "ProgramInfo.h"
#include "QtPictures.h"
#include "ScenarioPlay.h"
#include "SimPaths.h"
#include "StartupGuard.h"
#include "WindowLock.h"
#include "WindowLockDialog.h"

int main(int argc, char **argv) {
  // --version and --help answer without a display.
  if (const int status = AnswerInfoOptions(argc, argv, "RidivaruVov", WINDOW_USAGE); status >= 0)
    return status;
  // --play SCENARIO [--quit] [--stay]: the scenario on the window, on a private
  // configuration.
  std::string play;
  bool quit = false;
  bool stay = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--play") == 0 && i + 1 < argc) play = argv[++i];
    if (std::strcmp(argv[i], "--quit") == 0) quit = true;
    if (std::strcmp(argv[i], "--stay") == 0) stay = true;
  }
  std::string reason;
  if (!qtwin::DisplayNamed(reason)) {
    std::fprintf(stderr, "RidivaruVov: %s\n", reason.c_str());
    return qtwin::EXIT_NO_DISPLAY;
  }
  std::unique_ptr<QApplication> app;
  {
    const qtwin::StartupGuard guard;
    app = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setApplicationName(QStringLiteral("RidivaruVov"));
  QApplication::setApplicationVersion(QString::fromUtf8(PackageVersion()));
  QApplication::setDesktopFileName(QStringLiteral("RidivaruVov"));
  QApplication::setWindowIcon(qtwin::AppQIcon());
  // One style everywhere, so the panel looks as laid out whatever the desktop's theme.
  qtwin::UsePanelStyle();
  if (!play.empty()) {
    CBFSimApp::InitLocale();
    return qtwin::PlayScenario(play, quit, stay);
  }
  // One window per configuration folder, before anything reads or writes in it.
  WindowLock lock;
  if (!qtwin::TakeWindowLock(lock, ConfigFolder())) return qtwin::EXIT_ALREADY_RUNNING;

  return qtwin::RunInteractiveWindow(lock);
}
