// panel_fixture.h - runs the real panel logic on recording widgets against the real
// library: private configuration and log folders per test, the library returned to its
// load-time state around each test, and the firmware run in virtual time with the
// panel's timers firing from the virtual clock, as the headless runner does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CBFSimDlg.h"
#include "recording_widgets.h"

namespace simtest {

// One log line split at its tabs: date, time, name, column 1, column 2.
struct LogLine {
  std::string date, time, name, col1, col2;
};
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
  // the panel's timers as they fall due; each action runs when `ms since the start of
  // this run` reaches its time. The firmware starts from power-up on every run.
  using Action = std::pair<int64_t, std::function<void()>>;
  void RunFirmware(int64_t ms, std::vector<Action> actions = {});
  // Lets ms pass for the panel's timers while the firmware does not run.
  void Idle(int64_t ms) { widgets.AdvanceTo(*panel, widgets.now + ms); }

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

  std::string root, configDir, stateDir;
  RecordingWidgets widgets;
  std::unique_ptr<CBFSimDlg> panel;
  intptr_t Ctx() const { return reinterpret_cast<intptr_t>(panel.get()); }

 private:
  static int Step(intptr_t ctx, int64_t elapsed);
  std::vector<Action> actions_;
  size_t nextAction_ = 0;
  int64_t runStart_ = 0;
  int64_t runLength_ = 0;
};

}  // namespace simtest
