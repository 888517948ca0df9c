// panel_fixture.cpp - the panel test fixture: folders, library state and virtual runs.
#include "panel_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimPaths.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "host/testing.h"

namespace simtest {

// Binary mode keeps line ends as they are on disk. A file that can't be opened gives an empty
// string, so a missing file looks the same as an empty one.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<LogLine> ParseLog(const std::string &text) {
  std::vector<LogLine> lines;
  std::istringstream in(text);
  ForEachLogText(in, [&lines](const std::string &line) {
    SplitLogLine(line, lines.emplace_back());
    return true;
  });
  return lines;
}

void PanelTest::SetUp() {
  setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
  setenv("XDG_STATE_HOME", stateDir.c_str(), 1);
  fwtest_ResetAll();
}

void PanelTest::TearDown() {
  panel.reset();
  fwcore_Close();
  fwtest_ResetAll();
}

// Without a config, a file already in the folder is left alone, which is how a test restarts on
// the settings it saved.
void PanelTest::MakePanel(std::optional<std::string> config, bool virtualClock) {
  if (config) {
    ASSERT_TRUE(MakePrivateFolder(configDir + "/RidivaruVov"));
    std::ofstream(ConfigPath(), std::ios::binary) << *config;
  }
  if (virtualClock) host.StartLibraryClock(fwtest::LocalSeconds(2013, 2, 25, 12, 0, 0));
  panel = std::make_unique<CBFSimDlg>(widgets);
  host.Attach(panel.get());
  panel->OnInitDialog();
}

void PanelTest::Restart(std::optional<std::string> config, bool virtualClock) {
  panel.reset();
  fwcore_Close();
  fwtest_ResetAll();
  // The object is assigned in place because the host owns it and the widgets reference stays bound
  // to it.
  widgets = RecordingWidgets{};
  host.Restart();
  MakePanel(std::move(config), virtualClock);
}

void PanelTest::RunFirmware(int64_t ms, std::vector<Action> actions) {
  // A stable sort keeps actions with the same time in the order the test gave them.
  std::stable_sort(actions.begin(), actions.end(),
                   [](const Action &a, const Action &b) { return a.first < b.first; });
  actions_.list = std::move(actions);
  actions_.next = 0;
  actions_.start = host.Now();
  actions_.length = ms;
  ASSERT_TRUE(host.Run(actions_));
}

bool PanelTest::Actions::AfterTimers(int64_t now) {
  // Times count from the start of this run, not of the host. Due actions run before the length is
  // checked, so one set exactly at the length still runs and a later one doesn't.
  const int64_t elapsed = now - start;
  while (next < list.size() && list[next].first <= elapsed) list[next++].second();
  return elapsed >= length;
}

std::optional<int> PanelTest::UserValue(const std::string &key) const {
  std::istringstream in(Config());
  std::string line;
  bool inUserData = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inUserData = line == "[UserData]";
      continue;
    }
    // The "=" is part of the match, so a key can't match a longer one that begins with it. The
    // first match wins.
    if (inUserData && line.compare(0, key.size() + 1, key + "=") == 0)
      return std::atoi(line.c_str() + key.size() + 1);
  }
  return std::nullopt;
}

std::vector<std::string> PanelTest::LogFiles() const {
  std::vector<std::string> files;
  std::error_code ec;
  // A folder that doesn't exist yet sets ec and gives no entries, hence an empty list.
  for (const auto &e : std::filesystem::directory_iterator(LogDir(), ec))
    files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<LogLine> PanelTest::Log() const {
  const auto files = LogFiles();
  if (files.empty()) return {};
  // The last path in sorted order counts as the newest, so this relies on file names that sort by
  // time.
  return ParseLog(ReadFile(files.back()));
}

std::vector<LogLine> PanelTest::LogOf(const std::string &name) const {
  std::vector<LogLine> out;
  for (const auto &l : Log())
    if (l.name == name) out.push_back(l);
  return out;
}

}  // namespace simtest
