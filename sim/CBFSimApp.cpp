// CBFSimApp.cpp - program start: the locale and the panel's modal run.
#include "CBFSimApp.h"

#include <clocale>
#include <csignal>

#include "CBFSimDlg.h"

const char *CBFSimApp::InitLocale() {
  const char *name = std::setlocale(LC_ALL, "ru_RU.UTF-8");
  if (name == nullptr) name = std::setlocale(LC_ALL, "");
  if (name == nullptr) name = std::setlocale(LC_ALL, nullptr);
  return name;
}

int CBFSimApp::Run(IPanelWidgets &widgets, const std::function<int(CBFSimDlg &panel)> &runModal) {
  InitLocale();
  // A full disk or a file size limit makes a write fail, which the log and the settings
  // report, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  CBFSimDlg panel(widgets);
  return runModal(panel);
}
