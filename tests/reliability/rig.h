// rig.h - common ground of the reliability tests: scratch folders and files, the checks
// that must hold whatever was done to the simulator (log line format, parameter ranges,
// foreign lines of the configuration file), and a panel driven in virtual time the way
// the window drives it, with its four timers firing from the virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CBFSimDlg.h"
#include "IPanelWidgets.h"
#include "VirtualHost.h"
#include "fw_harness.h"
#include "temp_dir.h"

namespace rel {

// The sanitizer builds look for memory and thread faults, not for rare states: where a
// test's length buys only more of the same, they run a shorter version of it.
#if defined(__SANITIZE_THREAD__)
constexpr bool THREAD_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool THREAD_SANITIZER = true;
#else
constexpr bool THREAD_SANITIZER = false;
#endif
#else
constexpr bool THREAD_SANITIZER = false;
#endif
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

using fwtest::FolderNames;
using fwtest::ReadText;
using fwtest::TempDir;
using fwtest::WriteText;
// Whether anything (a link too, dangling or not) stands at the path.
bool Exists(const std::string &path);

// Seconds since 1970 UTC of a local date and time (the tests run in UTC).
using fwtest::LocalSeconds;  // seconds since 1970 of a local date and time

// ---- Checks ----

// "" when one log line (without its line feed) has the documented format: a real date
// and time, a known event name and both columns as that event writes them; otherwise
// what is wrong with it.
std::string LogLineFault(std::string_view line);

struct LogFileCheck {
  uint64_t lines = 0;
  std::string fault;  // "" when every line is well formed
};
// Checks every line of a log file: the format, "LogON" first, and when closed by a power
// off "LogOFF" last; the text ends with a line feed.
LogFileCheck CheckLogFile(const std::string &path, bool closedByPowerOff);

// "" when every parameter stored in the EEPROM image (fwcore_GetEeByte) lies in its
// table range, the four dates whose factory value lies below their minimum also at that
// value; otherwise the first parameter that does not.
std::string EepromOutOfRange();

// The [EEProm] bytes of a configuration text; -1 for a missing key.
std::vector<int> FileEeprom(const std::string &text);
// A [UserData] integer of a configuration text; def when missing.
int FileUserInt(const std::string &text, const std::string &key, int def);

// A configuration file with lines the program does not know, in every section and
// outside them, with CRLF and LF endings mixed; each line of Foreign() must still be in
// the file, in order, after anything the program wrote.
std::string ForeignConfig();
const std::vector<std::string> &ForeignLines();
// "" when every foreign line is still in text, in order; else the first one missing.
std::string MissingForeignLine(const std::string &text);

// ---- The panel on virtual time ----

// One panel, as one run of the program, on the virtual panel host: the library opened on
// `configPath` with its wall clock virtual, the firmware run inside the host's virtual
// runs while the panel is on (the power command, which stops the library, is made
// between runs, as the window's thread makes it between ticks), the virtual clock moved
// by the host while it is off.
class PanelRig {
 public:
  // Called once per virtual millisecond while the firmware runs, after the panel's
  // timers; nonzero ends the run at the end of the firmware's current pass.
  using Step = std::function<int(int64_t now)>;

  // Starts the program: a fresh library (as a new process loads it), the clock at
  // startSeconds, the panel constructed and initialised.
  PanelRig(const std::string &configPath, const std::string &logDir, int64_t startSeconds);
  // Closes the window (the running firmware is stopped and its EEPROM saved) and returns
  // the library to its load-time state, as the program's end does.
  ~PanelRig();
  PanelRig(const PanelRig &) = delete;
  PanelRig &operator=(const PanelRig &) = delete;

  CBFSimDlg &Panel() { return *panel_; }
  vhost::VirtualWidgets &Widgets() { return host_.Widgets(); }
  int64_t Now() const { return host_.Now(); }
  // Where the library's virtual wall clock stands, milliseconds since 1970 UTC.
  int64_t LibraryMs() const { return host_.LibraryMs(); }
  // Ticks of the log selection dialog's boxes for the next "Set Log..." (id -> ticked);
  // empty: the user cancels.
  std::map<int, bool> &LogChoice() { return logChoice_; }

  void Click(int id) { panel_->OnCommand(id); }
  void Drag(int id, int pos);
  void Spin(int pos);
  void Check(int id, bool on);
  // Power command between runs; true when the panel is on afterwards.
  bool Power();
  // Runs the firmware until step returns nonzero (the panel must be on).
  bool Run(const Step &step);
  // Lets ms pass with the panel off: its timers fire, the library's clock follows.
  void Idle(int64_t ms);

 private:
  struct StepDriver : vhost::Driver {
    bool AfterTimers(int64_t now) override { return (*step)(now) != 0; }
    const Step *step = nullptr;
  };

  vhost::VirtualHost host_;
  std::unique_ptr<CBFSimDlg> panel_;
  std::map<int, bool> logChoice_;
};

}  // namespace rel
