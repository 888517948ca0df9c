// Coverage.cpp - the behaviours of the device, counting them in a run, and the coverage
// file: written, read, merged and summed up.
#include "Coverage.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "CBFHistory.h"
#include "DeviceFace.h"
#include "ParamTable.h"
#include "RunTimeline.h"
#include "Scenario.h"
#include "TextEscape.h"
#include "YamlTree.h"
#include "fwcore.h"

namespace vovsim {
namespace {

constexpr int FORMAT_VERSION = 1;

// The groups, in the file's order.
enum Group : size_t {
  G_SCREEN,
  G_MENU,
  G_CONFIRM,
  G_ALARM_RAISED,
  G_ALARM_CLEARED,
  G_MODE,
  G_PHASE,
  G_LAMP,
  G_PARAM,
  G_LOG,
  G_KEY_PRESSED,
  G_KEY_HELD,
  G_POWER,
};

// The screens the user interface has, by UiScreen number.
struct ScreenName {
  int screen;
  const char *name;
};
constexpr ScreenName SCREENS[] = {{2, "Status"},      {3, "Menu"},        {4, "Value editor"},
                                  {5, "Time editor"}, {6, "Date editor"}, {8, "Notice"}};
constexpr int SCREEN_MENU = 3;
bool IsEditor(int screen) { return screen >= 4 && screen <= 6; }

// Alarm bits 0..12, as the device names their causes.
constexpr const char *ALARMS[] = {"0 water cold",       "1 water hot",      "2 clock stopped",
                                  "3 output link",      "4 (no cause)",     "5 sensor input 1",
                                  "6 sensor input 2",   "7 water sensor",   "8 clock reset",
                                  "9 reset cause 7",    "10 reset cause 0", "11 clock not started",
                                  "12 factory defaults"};
constexpr int ALARM_COUNT = 13;

constexpr const char *MODES[] = {"startup", "automatic", "stop", "pause"};
constexpr const char *PHASES[] = {"night", "morning", "day", "evening"};
constexpr const char *LAMP_CLASSES[] = {"dark", "lit", "blinking"};
constexpr const char *POWER[] = {"power on", "power off during the start-up", "power off",
                                 "restart (Reset, or the device's own)"};
enum Power : size_t { P_ON, P_OFF_STARTUP, P_OFF, P_RESTART };

// The lamps show what the device decides once the multiplexer has written both groups
// after the main loop's first pass (the pictures of the start-up's lamp test before).
constexpr uint64_t LAMP_SETTLE_PASSES = 50;
// A blink goes quiet 4 s after its last toggle: a look at the lamps every 64 passes finds it.
constexpr uint64_t LAMP_LOOK_PASSES = 64;
// Up and Down repeat after 500 passes held: a key held that long counts as held.
constexpr uint64_t HELD_PASSES = 500;
constexpr int KEY_ENTER = 7;

// A menu item's name: its number and its label.
std::string MenuItemName(int id, const char *label) { return std::to_string(id) + " " + label; }

CoverageGroup Named(const char *id, const char *title, const char *const *names, size_t n) {
  CoverageGroup g{id, title, {}};
  for (size_t i = 0; i < n; ++i) g.items.push_back({names[i], 0});
  return g;
}

std::string JsonText(const std::string &s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
      out += esc;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

bool ParseCount(const std::string &s, uint64_t *n) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  *n = v;
  return true;
}

std::string Percent(size_t part, size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f %%",
                whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

}  // namespace

// ---------------------------------------------------------------- the data

void CoverageData::Merge(const CoverageData &other) {
  scenarios.insert(scenarios.end(), other.scenarios.begin(), other.scenarios.end());
  for (const CoverageGroup &og : other.groups) {
    CoverageGroup *g = nullptr;
    for (CoverageGroup &mine : groups)
      if (mine.id == og.id) g = &mine;
    if (g == nullptr) {
      groups.push_back(og);
      continue;
    }
    for (const CoverageItem &oi : og.items) {
      bool found = false;
      for (CoverageItem &mi : g->items) {
        if (mi.name != oi.name) continue;
        mi.count += oi.count;
        found = true;
        break;
      }
      if (!found) g->items.push_back(oi);
    }
  }
}

size_t CoverageData::Reached() const {
  size_t n = 0;
  for (const CoverageGroup &g : groups)
    for (const CoverageItem &i : g.items) n += i.count > 0 ? 1 : 0;
  return n;
}

size_t CoverageData::Total() const {
  size_t n = 0;
  for (const CoverageGroup &g : groups) n += g.items.size();
  return n;
}

CoverageData EmptyCoverage() {
  CoverageData c;
  std::vector<const char *> screens;
  for (const ScreenName &s : SCREENS) screens.push_back(s.name);
  c.groups.push_back(Named("screen", "Screens entered", screens.data(), screens.size()));
  CoverageGroup menu{"menu", "Menu rows shown", {}};
  CoverageGroup confirm{"confirm", "Editors confirmed, by menu item", {}};
  for (int row = 0;; ++row) {
    char label[5] = {};
    int edits = 0;
    const int id = fwcore_GetMenuItem(row, label, &edits);
    if (id < 0) break;
    const std::string name = MenuItemName(id, label);
    menu.items.push_back({name, 0});
    if (edits != 0) confirm.items.push_back({name, 0});
  }
  c.groups.push_back(menu);
  c.groups.push_back(confirm);
  c.groups.push_back(Named("alarm-raised", "Alarms raised", ALARMS, ALARM_COUNT));
  c.groups.push_back(Named("alarm-cleared", "Alarms cleared", ALARMS, ALARM_COUNT));
  c.groups.push_back(Named("mode", "Operating modes entered", MODES, 4));
  c.groups.push_back(Named("phase", "Day phases entered", PHASES, 4));
  CoverageGroup lamps{"lamp", "Lamps seen lit, dark and blinking", {}};
  for (const char *lamp : face::LampNames)
    for (const char *cls : LAMP_CLASSES) lamps.items.push_back({std::string(lamp) + " " + cls, 0});
  c.groups.push_back(lamps);
  CoverageGroup params{"param", "Parameters written by the firmware", {}};
  for (const ParamInfo &p : PARAMS) params.items.push_back({p.name, 0});
  c.groups.push_back(params);
  c.groups.push_back(Named("log", "Log events written", LOG_EVENT_NAMES, LOG_EVENT_COUNT));
  CoverageGroup pressed{"key-pressed", "Keys pressed", {}};
  for (int k = 1; k <= 12; ++k) pressed.items.push_back({KeyName(k), 0});
  CoverageGroup held = pressed;
  held.id = "key-held";
  held.title = "Keys held for 500 passes (where Up and Down repeat)";
  c.groups.push_back(pressed);
  c.groups.push_back(held);
  c.groups.push_back(Named("power", "Power", POWER, 4));
  return c;
}

// ---------------------------------------------------------------- the file

std::string CoverageJson(const CoverageData &c) {
  std::string out =
      "{\n  \"vovsim-coverage\": " + std::to_string(FORMAT_VERSION) + ",\n  \"scenarios\": [";
  for (size_t i = 0; i < c.scenarios.size(); ++i)
    out += (i == 0 ? "" : ", ") + JsonText(c.scenarios[i]);
  out += "],\n  \"groups\": [";
  for (size_t g = 0; g < c.groups.size(); ++g) {
    const CoverageGroup &group = c.groups[g];
    out += std::string(g == 0 ? "" : ",") + "\n    {\"id\": " + JsonText(group.id) +
           ", \"title\": " + JsonText(group.title) + ", \"items\": {";
    for (size_t i = 0; i < group.items.size(); ++i)
      out += std::string(i == 0 ? "" : ",") + "\n      " + JsonText(group.items[i].name) + ": " +
             std::to_string(group.items[i].count);
    out += "\n    }}";
  }
  out += "\n  ]\n}\n";
  return out;
}

bool ReadCoverage(const std::string &path, CoverageData *out, std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bad = path + ": not a coverage file of vovsim run --coverage";
  *out = CoverageData{};
  try {
    const YamlTree tree(text.str());
    const YamlNode root = tree.Root();
    if (!root.IsMap()) {
      *error = bad;
      return false;
    }
    bool versioned = false;
    for (auto it = root.begin(); it != root.end(); ++it) {
      const std::string key = it->first.Scalar();
      const YamlNode v = it->second;
      if (key == "vovsim-coverage") {
        versioned = v.IsScalar() && v.Scalar() == std::to_string(FORMAT_VERSION);
      } else if (key == "scenarios" && v.IsSequence()) {
        for (const YamlNode &s : v) out->scenarios.push_back(s.Scalar());
      } else if (key == "groups" && v.IsSequence()) {
        for (const YamlNode &g : v) {
          if (!g.IsMap()) throw bad;
          CoverageGroup group;
          for (auto f = g.begin(); f != g.end(); ++f) {
            const std::string fk = f->first.Scalar();
            const YamlNode fv = f->second;
            if (fk == "id") group.id = fv.Scalar();
            if (fk == "title") group.title = fv.Scalar();
            if (fk != "items") continue;
            if (!fv.IsMap()) throw bad;
            for (auto item = fv.begin(); item != fv.end(); ++item) {
              CoverageItem ci{item->first.Scalar(), 0};
              if (!item->second.IsScalar() || !ParseCount(item->second.Scalar(), &ci.count))
                throw bad + " (the count of `" + Printable(ci.name) + "` is not a number)";
              group.items.push_back(ci);
            }
          }
          if (group.id.empty()) throw bad;
          out->groups.push_back(group);
        }
      }
    }
    if (!versioned) {
      *error = bad + " (no \"vovsim-coverage\": " + std::to_string(FORMAT_VERSION) + ")";
      return false;
    }
  } catch (const std::string &what) {
    *error = what;
    return false;
  } catch (const std::exception &) {
    *error = bad + " (not valid JSON)";
    return false;
  }
  return true;
}

std::string CoverageSummary(const CoverageData &c) {
  const size_t n = c.scenarios.size();
  std::string out = "Coverage of " + std::to_string(n) + " scenario" + (n == 1 ? "" : "s") + ": " +
                    std::to_string(c.Reached()) + " of " + std::to_string(c.Total()) +
                    " behaviours reached (" + Percent(c.Reached(), c.Total()) + ")\n";
  for (const CoverageGroup &g : c.groups) {
    size_t reached = 0;
    std::string never;
    for (const CoverageItem &i : g.items) {
      if (i.count > 0) {
        ++reached;
        continue;
      }
      never += (never.empty() ? "" : ", ") + Printable(i.name);
    }
    out += "  " + Printable(g.title) + ": " + std::to_string(reached) + " of " +
           std::to_string(g.items.size()) + "\n";
    if (!never.empty()) out += "    never: " + never + "\n";
  }
  return out;
}

// ---------------------------------------------------------------- counting a run

CoverageCounter::CoverageCounter(std::string scenario) : data_(EmptyCoverage()) {
  data_.scenarios.push_back(std::move(scenario));
  for (int row = 0;; ++row) {
    const int id = fwcore_GetMenuItem(row, nullptr, nullptr);
    if (id < 0) break;
    menuIds_.push_back(id);
  }
  lamps_.assign(16, chart::LampTrack(BLINK_GAP_MS));
  lampClass_.fill(-1);
  powerUps_ = static_cast<uint32_t>(fwcore_GetFirmwareState(FWCORE_STATE_POWER_UPS));
}

void CoverageCounter::PoweredOn() {
  on_ = true;
  pendingPowerOn_ = true;
  ++Count(G_POWER, P_ON);
  // The alarm code the firmware starts from is the one its EEPROM keeps, unless the
  // power-up will find no valid parameters there and start from the factory values.
  const int index = ParamIndex("EE_ID_ALARM_CODE");
  const bool valid = ParamInRange(0, ImageWord(0)) && ParamInRange(index, ImageWord(index));
  alarms_ = valid ? ImageWord(index) : PARAMS[index].def;
}

// Starts of the main program that no power command made are restarts.
bool CoverageCounter::SeeStarts() {
  const auto ups = static_cast<uint32_t>(fwcore_GetFirmwareState(FWCORE_STATE_POWER_UPS));
  if (ups == powerUps_) return false;
  uint32_t starts = ups - powerUps_;
  if (pendingPowerOn_ && starts > 0) {
    --starts;
    pendingPowerOn_ = false;
  }
  Count(G_POWER, P_RESTART) += starts;
  powerUps_ = ups;
  return true;
}

// "Off" clicked before the main loop's first pass since the main program's start falls
// in the start-up (the animation); the firmware still finishes it, and one pass, before it
// stops.
void CoverageCounter::PowerOffAsked() {
  offInStartUp_ = SeeStarts() || passes_ == 0;
  if (offInStartUp_) PoweredUp();
}

void CoverageCounter::PoweringOff() {
  SeeStarts();
  ++Count(G_POWER, offInStartUp_ ? P_OFF_STARTUP : P_OFF);
  offInStartUp_ = false;
  on_ = false;
  passes_ = 0;
}

void CoverageCounter::PoweredUp() {
  passes_ = 0;
  screen_ = menuItem_ = mode_ = phase_ = -1;
  key_ = 0;
  lampClass_.fill(-1);
}

void CoverageCounter::Pass(int64_t now) {
  if (SeeStarts()) PoweredUp();
  ++passes_;
  const int screen = fwcore_GetFirmwareState(FWCORE_STATE_SCREEN);
  const int item = fwcore_GetFirmwareState(FWCORE_STATE_MENU_ITEM);
  const int key = fwcore_GetFirmwareState(FWCORE_STATE_KEY);
  const int mode = fwcore_GetFirmwareState(FWCORE_STATE_MODE);
  const int phase = fwcore_GetFirmwareState(FWCORE_STATE_DAY_PHASE);

  // Keys: a press when the keypad gives one; held once it is down for the repeat delay.
  const bool enterPressed = key == KEY_ENTER && key_ != KEY_ENTER;
  if (key != key_) {
    if (key >= 1 && key <= 12) {
      ++Count(G_KEY_PRESSED, static_cast<size_t>(key - 1));
      keyDownAt_ = passes_;
      keyHeld_ = false;
    }
    key_ = key;
  } else if (key >= 1 && key <= 12 && !keyHeld_ && passes_ - keyDownAt_ >= HELD_PASSES) {
    ++Count(G_KEY_HELD, static_cast<size_t>(key - 1));
    keyHeld_ = true;
  }

  // An editor's Enter that takes the user back to the menu confirms the item.
  const auto rowOf = [this](int id) {
    for (size_t i = 0; i < menuIds_.size(); ++i)
      if (menuIds_[i] == id) return static_cast<int>(i);
    return -1;
  };
  if (IsEditor(screen_) && screen == SCREEN_MENU && enterPressed) {
    const int row = rowOf(item);
    if (row >= 0) {
      const std::string &name = data_.groups[G_MENU].items[static_cast<size_t>(row)].name;
      for (CoverageItem &c : data_.groups[G_CONFIRM].items)
        if (c.name == name) ++c.count;
    }
  }
  if (screen != screen_) {
    for (size_t i = 0; i < std::size(SCREENS); ++i)
      if (SCREENS[i].screen == screen) ++Count(G_SCREEN, i);
  }
  // A row is shown on entering the menu and after each move; the return from an editor
  // to its item is no new row.
  if (screen == SCREEN_MENU && (screen_ != SCREEN_MENU || item != menuItem_) &&
      !(IsEditor(screen_) && item == menuItem_)) {
    const int row = rowOf(item);
    if (row >= 0) ++Count(G_MENU, static_cast<size_t>(row));
  }
  if (screen == SCREEN_MENU || IsEditor(screen)) menuItem_ = item;
  screen_ = screen;
  if (mode != mode_ && mode >= 0 && mode <= 3) ++Count(G_MODE, static_cast<size_t>(mode));
  mode_ = mode;
  if (phase != phase_ && phase >= 0 && phase <= 3) ++Count(G_PHASE, static_cast<size_t>(phase));
  phase_ = phase;

  // Lamps: lit, dark or blinking (toggles less than 4 s apart), as the report's rows. A
  // lamp's state changes at its toggles, where it is judged, and when its blinking goes
  // quiet, which a look every LAMP_LOOK_PASSES finds before its next toggle.
  if (passes_ < LAMP_SETTLE_PASSES) return;
  if (passes_ == LAMP_SETTLE_PASSES)
    for (size_t i = 0; i < lamps_.size(); ++i)
      lamps_[i] = chart::LampTrack(BLINK_GAP_MS, lampLit_[i]);
  if ((passes_ - LAMP_SETTLE_PASSES) % LAMP_LOOK_PASSES != 0) return;
  for (size_t i = 0; i < lamps_.size(); ++i) JudgeLamp(i, now);
}

void CoverageCounter::JudgeLamp(size_t i, int64_t now) {
  const chart::LampState s = lamps_[i].StateAt(now);
  const int cls = s == chart::LAMP_DARK ? 0 : s == chart::LAMP_LIT ? 1 : 2;
  if (cls != lampClass_[i]) ++Count(G_LAMP, i * 3 + static_cast<size_t>(cls));
  lampClass_[i] = cls;
}

void CoverageCounter::Lamp(int64_t now, int lamp, bool lit) {
  if (lamp < 0 || lamp >= static_cast<int>(lamps_.size())) return;
  const auto i = static_cast<size_t>(lamp);
  lampLit_[i] = lit;
  // The panel's pictures before the main loop has run a while (the lamp test of the
  // start-up, the last run's pictures) are not what the device decides.
  if (SeeStarts()) PoweredUp();  // a restart's lamp test
  if (passes_ < LAMP_SETTLE_PASSES) return;
  JudgeLamp(i, now);  // a blinking gone quiet before this toggle
  lamps_[i].Set(now, lit);
  JudgeLamp(i, now);
}

// Modes as the firmware tells them (several may follow in one pass: the start-up's end
// passes through stop to automatic); alarm bits as they change in the alarm code.
void CoverageCounter::Informed(int code, int value) {
  if (code == 0) {
    if (value != mode_ && value >= 0 && value <= 3) ++Count(G_MODE, static_cast<size_t>(value));
    mode_ = value;
    return;
  }
  if (code != 2) return;
  const auto now = static_cast<uint16_t>(value);
  for (int bit = 0; bit < ALARM_COUNT; ++bit) {
    const auto mask = static_cast<uint16_t>(1u << bit);
    if ((now & mask) != 0 && (alarms_ & mask) == 0)
      ++Count(G_ALARM_RAISED, static_cast<size_t>(bit));
    if ((now & mask) == 0 && (alarms_ & mask) != 0)
      ++Count(G_ALARM_CLEARED, static_cast<size_t>(bit));
  }
  alarms_ = now;
}

// The store writes a parameter's low byte first, then its high byte.
void CoverageCounter::EepromWritten(int address) {
  if (address >= 0 && address % 2 == 0 && address / 2 < PARAM_COUNT)
    ++Count(G_PARAM, static_cast<size_t>(address / 2));
}

void CoverageCounter::CountLog(const std::vector<std::string> &files) {
  for (const std::string &file : files)
    ForEachLogLine(file, 0, [this](const LogLine &l) {
      const int event = LogEventOf(l.name);
      if (event >= 0) ++Count(G_LOG, static_cast<size_t>(event));
      return true;
    });
}

}  // namespace vovsim
