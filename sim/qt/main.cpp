// main.cpp - RidivaruVov: the aquarium controller's front panel window.
#include <QApplication>
#include <cstdio>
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

namespace {

// The command line, refused as vovsim refuses one (usage, exit status 2) before anything
// opens: an option the window does not know, a stray argument, or --play without a file,
// which would otherwise open the interactive window on the user's own configuration.
bool ReadArguments(int argc, char **argv, WindowArguments *args) {
  std::string problem;
  if (ParseWindowArguments(argc, argv, args, &problem)) return true;
  std::fprintf(stderr, "RidivaruVov: %s\n%s", problem.c_str(), WINDOW_USAGE);
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  // --version and --help answer without a display.
  if (const int status = AnswerInfoOptions(argc, argv, "RidivaruVov", WINDOW_USAGE); status >= 0)
    return status;
  // --play SCENARIO [--quit] [--stay]: the scenario on the window, on a private
  // configuration.
  WindowArguments args;
  if (!ReadArguments(argc, argv, &args)) return EXIT_USAGE;
  const std::string &play = args.play;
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
    return qtwin::PlayScenario(play, args.quit, args.stay);
  }
  // One window per configuration folder, before anything reads or writes in it.
  WindowLock lock;
  if (!qtwin::TakeWindowLock(lock, ConfigFolder())) return qtwin::EXIT_ALREADY_RUNNING;

  return qtwin::RunInteractiveWindow(lock);
}
