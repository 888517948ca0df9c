// InteractiveWindow.h - the user's own panel window (not --play): its modal run, SIGTERM
// and SIGHUP taken as "Close", and the configuration folder's lock told when the window
// has gone while the process still ends.
#pragma once

class WindowLock;

namespace qtwin {

// Runs the panel window on the user's places until it closes. A SIGTERM or SIGHUP closes
// it as "Close" does, and further stops the firmware (its EEPROM saved) and ends the log
// with its "LogOFF". Returns the program's exit status, 0.
int RunInteractiveWindow(WindowLock &lock);

}  // namespace qtwin
