// InteractiveWindow.cpp - the interactive window's run from start to end.
#include "InteractiveWindow.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "CBFSimApp.h"
#include "CBFSimDlg.h"
#include "CloseOnSignal.h"
#include "PanelWindow.h"
#include "WindowLock.h"

namespace qtwin {

int RunInteractiveWindow(WindowLock &lock) {
  PanelWindow window;
  CloseOnSignal closer([&window](int signo) {
    std::fprintf(stderr, "RidivaruVov: %s: closing as \"Close\" does\n", strsignal(signo));
    std::fflush(stderr);
    window.CloseBySignal(signo);
  });
  CBFSimApp::Run(window, [&](CBFSimDlg &panel) {
    const int result = window.RunModal(panel);
    // The window is gone; the firmware may take seconds more to stop.
    lock.MarkClosing();
    if (closer.Received() != 0) panel.EndRun();
    return result;
  });
  return 0;
}

}  // namespace qtwin
