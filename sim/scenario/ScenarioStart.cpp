// ScenarioStart.cpp - a scenario's header as the panel's starting state.
#include "ScenarioStart.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "RunFolders.h"
#include "fwcore.h"

namespace vovsim {

RunPlace::~RunPlace() {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

bool RunPlace::Create(const Header &h, const std::string &prefix, std::string *error) {
  if (!MakeRunFolder(prefix, &folder_, error)) return false;
  configPath_ = folder_ + "/fwcore_Vovororu.cfg";
  logDir_ = folder_ + "/logs";
  if (h.configCopy.empty()) return true;
  std::error_code ec;
  std::filesystem::copy_file(h.configCopy, configPath_,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) *error = "cannot copy " + h.configCopy + " to " + configPath_ + ": " + ec.message();
  return !ec;
}

void UseTimeZone(const Header &h) {
  setenv("TZ", h.timezone.c_str(), 1);
  tzset();
}

bool StoreHeaderSettings(const Header &h, const std::string &configPath, std::string *error) {
  bool stored = true;
  auto store = [&stored](const char *key, const std::optional<int> &v) {
    if (v && fwcore_SetConfigInt(key, *v) != 1) stored = false;
  };
  store(CBFSimDlg::KEY_AQUA_TEMP, h.water);
  store(CBFSimDlg::KEY_AIR_TEMP, h.air);
  store(CBFSimDlg::KEY_SENSOR1, h.sensor1);
  store(CBFSimDlg::KEY_SENSOR2, h.sensor2);
  store(CBFSimDlg::KEY_AUTO_TEMP, h.autoTemp);
  store(CBFSimDlg::KEY_TIME_SCALE, h.speed);
  if (!stored) *error = "cannot write the starting settings into " + configPath;
  return stored;
}

// The header's date and time go into the pickers as a user would put them there, so
// that even 00:00 (which the settings store as "none") is taken as it is.
LocalDateTime HeaderStart(const Header &h) {
  LocalDateTime start = CBFSimDlg::PickerTimeOf(fwcore_GetConfigInt(CBFSimDlg::KEY_RTC_YMD, 0),
                                                fwcore_GetConfigInt(CBFSimDlg::KEY_RTC_HM, 0));
  if (h.year) {
    start.year = *h.year;
    start.month = *h.month;
    start.day = *h.day;
  }
  if (h.hour) {
    start.hour = *h.hour;
    start.minute = *h.minute;
  }
  start.second = 0;
  return start;
}

void SetPickers(const Header &h, const LocalDateTime &start, IPanelWidgets &widgets) {
  if (!h.year && !h.hour) return;
  widgets.SetDateTime(IDC_DATE, start);
  widgets.SetDateTime(IDC_TIME, start);
}

}  // namespace vovsim
