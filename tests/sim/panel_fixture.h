// panel_fixture.h - runs the real panel logic on recording widgets against the real
// library: private configuration and log folders per test, the library returned to its
// load-time state around each test, and the panel driven by the virtual panel host, as
// the headless runner drives it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CBFSimDlg.h"
#include "LogLine.h"
#include "VirtualHost.h"
#include "recording_widgets.h"
#include "temp_dir.h"

namespace simtest {

// The lines of a log's text split at their tabs: date, time, name, column 1, column 2.
using ::LogLine;
std::vector<LogLine> ParseLog(const std::string &text);
std::string ReadFile(const std::string &path);

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the configuration file (nullopt: no file), then constructs and initialises
  // the panel. With virtualClock the library's wall clock is virtual, starting at
  // 2013-02-25 12:00 local time, and fwcore_Start is refused: RunFirmware runs it.
  void MakePanel(std::optional<std::string> config = std::nullopt, bool virtualClock = true);
  void DestroyPanel() { panel.reset(); }
  // Ends this panel and the library's state (files stay), then makes a new panel.
  void Restart(std::optional<std::string> config = std::nullopt, bool virtualClock = true);

  // Clicks a button or menu command.
  void Click(int id) { panel->OnCommand(id); }
  // Runs the firmware's main program in virtual time for ms virtual milliseconds, firing
  // the panel's timers as they fall due; each action runs, after the timers, in the
  // millisecond `ms since the start of this run` reaches its time. The firmware starts
  // from power-up on every run.
  using Action = std::pair<int64_t, std::function<void()>>;
  void RunFirmware(int64_t ms, std::vector<Action> actions = {});
  // Lets ms pass for the panel's timers while the firmware does not run.
  void Idle(int64_t ms) { host.AdvanceTo(host.Now() + ms); }

  std::string ConfigPath() const { return configDir + "/RidivaruVov/fwcore_Vovororu.cfg"; }
  std::string LogDir() const { return stateDir + "/RidivaruVov"; }
  std::string Config() const { return ReadFile(ConfigPath()); }
  // A key of [UserData] in the configuration file; nullopt when missing.
  std::optional<int> UserValue(const std::string &key) const;
  std::vector<std::string> LogFiles() const;  // sorted paths
  // The lines of the newest log file.
  std::vector<LogLine> Log() const;
  // Log lines of one event.
  std::vector<LogLine> LogOf(const std::string &name) const;

  fwtest::TempDir scratch{"simtest"};
  const std::string root = scratch.Path();
  const std::string configDir = root + "/config", stateDir = root + "/state";
  vhost::VirtualHost host{std::make_unique<RecordingWidgets>()};
  RecordingWidgets &widgets = static_cast<RecordingWidgets &>(host.Widgets());
  std::unique_ptr<CBFSimDlg> panel;
  intptr_t Ctx() const { return reinterpret_cast<intptr_t>(panel.get()); }

 private:
  struct Actions : vhost::Driver {
    bool AfterTimers(int64_t now) override;
    std::vector<Action> list;
    size_t next = 0;
    int64_t start = 0, length = 0;
  };
  Actions actions_;
};

}  // namespace simtest
