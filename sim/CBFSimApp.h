// CBFSimApp.h - the application: the process locale, then the one front panel run
// modally until it is closed.
#pragma once

#include <functional>

class CBFSimDlg;
class IPanelWidgets;

class CBFSimApp {
 public:
  // The locale of every category: "ru_RU.UTF-8" when installed, otherwise the user's
  // own. Returns the name in effect.
  static const char *InitLocale();
  // Runs the program on a binding's widgets: the locale, writes past a file size limit
  // failing instead of ending the process (SIGXFSZ ignored), the panel (which opens the
  // library), then runModal, which shows the window, calls the panel's OnInitDialog and
  // forwards events until the panel ends the dialog. Returns the dialog's result; the
  // panel is destroyed (stopping a running firmware) before Run returns.
  static int Run(IPanelWidgets &widgets, const std::function<int(CBFSimDlg &panel)> &runModal);
};
