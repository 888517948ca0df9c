// Scenario.cpp - reading a scenario file: YAML into the header and the steps, with every
// name and value checked, and errors reported with the file and the line.
#include "Scenario.h"

#include <sys/stat.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "CBFHistory.h"
#include "DeviceFace.h"
#include "PanelLayout.h"
#include "ParamTable.h"
#include "ScenarioFields.h"
#include "Values.h"

namespace vovsim {
namespace {

using namespace fields;

struct StepName {
  const char *name;
  StepKind kind;
};
constexpr StepName STEPS[] = {
    {"power", StepKind::Power},
    {"reset", StepKind::Reset},
    {"press", StepKind::Press},
    {"hold", StepKind::Hold},
    {"set", StepKind::Set},
    {"clock", StepKind::Clock},
    {"wait", StepKind::Wait},
    {"expect-display", StepKind::ExpectDisplay},
    {"wait-display", StepKind::WaitDisplay},
    {"expect-lamp", StepKind::ExpectLamp},
    {"wait-lamp", StepKind::WaitLamp},
    {"ramp", StepKind::Ramp},
    {"expect-param", StepKind::ExpectParam},
    {"expect-log", StepKind::ExpectLog},
    {"screenshot", StepKind::Screenshot},
};

std::string StepNames() {
  std::string names;
  for (const StepName &s : STEPS) names += (names.empty() ? "" : ", ") + std::string(s.name);
  return names;
}

std::string DirOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string Resolve(const std::string &dir, const std::string &path) {
  if (!path.empty() && path[0] == '/') return path;
  return dir + "/" + path;
}

// The text with every control character as \xHH, so that an error or a report quoting
// a scenario prints as one line and sends the terminal nothing but text.
std::string Printable(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;  // U+0080..9F
    if (c >= 0x20 && c != 0x7F && !c1) {
      out.push_back(text[i]);
      continue;
    }
    const unsigned code = c1 ? static_cast<unsigned char>(text[++i]) : c;
    char esc[8];
    std::snprintf(esc, sizeof esc, c1 ? "\\u%04X" : "\\x%02X", code);
    out += esc;
  }
  return out;
}

bool IsReadableFile(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

class Loader {
 public:
  Loader(const std::string &path, const std::string &text) : path_(path), dir_(DirOf(path)) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
  }

  void Load(const YAML::Node &root, Scenario *out) {
    out->file = path_;
    if (!root.IsMap())
      throw LoadError{LineOf(root, 1), "a scenario is a mapping with a header and `steps:`"};
    bool haveSteps = false;
    std::set<std::string> seen;
    for (auto it = root.begin(); it != root.end(); ++it) {
      const std::string key = KeyText(it->first, seen);
      const YAML::Node v = it->second;  // a copy: the iterator hands out a temporary
      const int line = LineOf(v, LineOf(it->first, 1));
      Header &h = out->header;
      if (key == "name") {
        h.name = Scalar(v, line, "name");
      } else if (key == "config") {
        const std::string c = Scalar(v, line, "config");
        if (c != "fresh") {
          h.configCopy = Resolve(dir_, c);
          if (!IsReadableFile(h.configCopy))
            throw LoadError{line, "config: cannot read the configuration file " + h.configCopy +
                                      " (give a file to copy, or `fresh`)"};
        }
      } else if (key == "clock") {
        ClockFields(v, line, &h.year, &h.month, &h.day, &h.hour, &h.minute);
      } else if (key == "speed") {
        h.speed = Integer(v, line, "speed", 1, 1000);
      } else if (key == "water" || key == "air") {
        (key == "water" ? h.water : h.air) = Temperature(v, line, key);
      } else if (key == "sensor1" || key == "sensor2" || key == "autotemp") {
        const int on = Switch(v, line, key) ? 1 : 0;
        (key == "sensor1" ? h.sensor1 : key == "sensor2" ? h.sensor2 : h.autoTemp) = on;
      } else if (key == "timezone") {
        h.timezone = Scalar(v, line, "timezone");
        if (h.timezone != "UTC" && !IsReadableFile("/usr/share/zoneinfo/" + h.timezone))
          throw LoadError{line, "timezone: no time zone named " + h.timezone};
      } else if (key == "steps") {
        haveSteps = true;
        Steps(v, line, out);
      } else {
        throw LoadError{LineOf(it->first, line),
                        "unknown header key `" + key +
                            "` (the header has name, config, clock, speed, water, air, sensor1, "
                            "sensor2, autotemp, timezone and steps)"};
      }
    }
    if (!haveSteps) throw LoadError{LineOf(root, 1), "the scenario has no `steps:` list"};
    if (out->header.name.empty()) {
      std::string base = path_.substr(path_.rfind('/') + 1);
      out->header.name = base.substr(0, base.rfind('.'));
    }
  }

 private:
  std::string Source(int line) const {
    if (line < 1 || line > static_cast<int>(lines_.size())) return "";
    std::string s = lines_[line - 1];
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    s = s.substr(first);
    if (s.size() >= 2 && s[0] == '-' && s[1] == ' ') s = s.substr(2);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return Printable(s);
  }

  void Steps(const YAML::Node &list, int line, Scenario *out) {
    if (list.IsNull()) return;
    if (!list.IsSequence())
      throw LoadError{line, "steps: expected a list of steps, each starting with -"};
    for (const YAML::Node &item : list) {
      Step step;
      step.line = LineOf(item, line);
      step.source = Source(step.line);
      std::string name;
      YAML::Node arg;
      if (item.IsScalar()) {
        name = item.Scalar();
      } else if (item.IsMap() && item.size() == 1) {
        name = item.begin()->first.Scalar();
        arg = item.begin()->second;
      } else {
        throw LoadError{step.line, "a step is one name with its arguments, like `press: Heater`"};
      }
      const StepName *found = nullptr;
      for (const StepName &s : STEPS)
        if (name == s.name) found = &s;
      if (found == nullptr)
        throw LoadError{step.line, "unknown step `" + name + "` (the steps: " + StepNames() + ")"};
      step.kind = found->kind;
      const int l = LineOf(arg, step.line);
      const bool noArg = !arg.IsDefined() || arg.IsNull();
      if (noArg && step.kind != StepKind::Reset)
        throw LoadError{step.line, name + ": needs an argument"};
      StepArguments(name, arg, l, &step);
      out->steps.push_back(std::move(step));
    }
  }

  void StepArguments(const std::string &name, const YAML::Node &arg, int l, Step *step) {
    switch (step->kind) {
      case StepKind::Power: {
        const std::string s = Scalar(arg, l, name);
        if (s != "on" && s != "off") throw LoadError{l, "power: `" + s + "` is not on or off"};
        step->on = s == "on";
        break;
      }
      case StepKind::Reset:
        if (arg.IsDefined() && !arg.IsNull()) throw LoadError{l, "reset: takes no argument"};
        break;
      case StepKind::Press: step->key = Key(arg, l, name); break;
      case StepKind::Hold: {
        if (!arg.IsMap()) throw LoadError{l, "hold: expected {key: KEY, for: DURATION}"};
        std::set<std::string> seen;
        for (auto it = arg.begin(); it != arg.end(); ++it) {
          const std::string key = KeyText(it->first, seen);
          const int kl = LineOf(it->second, l);
          if (key == "key")
            step->key = Key(it->second, kl, "hold key");
          else if (key == "for")
            step->ms = Duration(it->second, kl, "hold for");
          else
            throw LoadError{LineOf(it->first, kl), "hold: unknown key `" + key + "` (key, for)"};
        }
        if (step->key == 0 || !seen.count("for")) throw LoadError{l, "hold: give both key and for"};
        if (step->ms < 200)
          throw LoadError{l, "hold: for must be at least 200ms, one click of the panel"};
        break;
      }
      case StepKind::Set: {
        if (!arg.IsMap() || arg.size() == 0)
          throw LoadError{l, "set: expected controls and values, like {water: 26.0, sensor1: on}"};
        std::set<std::string> seen;
        for (auto it = arg.begin(); it != arg.end(); ++it) {
          const std::string key = KeyText(it->first, seen);
          const int kl = LineOf(it->second, l);
          Setting s;
          if (key == "water" || key == "air") {
            s.field = key == "water" ? Setting::Water : Setting::Air;
            s.value = Temperature(it->second, kl, key);
          } else if (key == "sensor1" || key == "sensor2" || key == "autotemp") {
            s.field = key == "sensor1"   ? Setting::Sensor1
                      : key == "sensor2" ? Setting::Sensor2
                                         : Setting::AutoTemp;
            s.value = Switch(it->second, kl, key) ? 1 : 0;
          } else if (key == "speed") {
            s.field = Setting::Speed;
            const std::string v = Scalar(it->second, kl, key);
            uint32_t n = 0;
            if (!ParseUnsigned(v, &n) || n < 1 || n > SPEED_UP_DOWN_MAX)
              throw LoadError{
                  kl, "speed: `" + v +
                          "` is not a speed of the panel's Speed control, 1..200 (speeds up "
                          "to 1000 are set in the header)"};
            s.value = static_cast<int>(n);
          } else {
            throw LoadError{LineOf(it->first, kl),
                            "set: unknown control `" + key +
                                "` (water, air, sensor1, sensor2, autotemp, speed)"};
          }
          step->settings.push_back(s);
        }
        break;
      }
      case StepKind::Clock:
        ClockFields(arg, l, &step->year, &step->month, &step->day, &step->hour, &step->minute);
        break;
      case StepKind::Wait: step->ms = Duration(arg, l, name); break;
      case StepKind::ExpectDisplay: step->display = Display(arg, l, name); break;
      case StepKind::WaitDisplay: {
        step->ms = DEFAULT_WITHIN_MS;
        if (arg.IsScalar()) {
          step->display = Display(arg, l, name);
          break;
        }
        if (!arg.IsMap())
          throw LoadError{l, "wait-display: expected {text: TEXT, within: DURATION}"};
        std::set<std::string> seen;
        for (auto it = arg.begin(); it != arg.end(); ++it) {
          const std::string key = KeyText(it->first, seen);
          const int kl = LineOf(it->second, l);
          if (key == "text")
            step->display = Display(it->second, kl, "wait-display text");
          else if (key == "within")
            step->ms = Duration(it->second, kl, "within");
          else
            throw LoadError{LineOf(it->first, kl),
                            "wait-display: unknown key `" + key + "` (text, within)"};
        }
        if (!seen.count("text")) throw LoadError{l, "wait-display: give the text"};
        break;
      }
      case StepKind::ExpectLamp: Lamps(arg, l, step, false); break;
      case StepKind::WaitLamp:
        step->ms = DEFAULT_WITHIN_MS;
        Lamps(arg, l, step, true);
        break;
      case StepKind::Ramp: {
        if (!arg.IsMap())
          throw LoadError{l, "ramp: expected {water: TO, over: DURATION} or {air: TO, over: ...}"};
        std::set<std::string> seen;
        int sliders = 0;
        for (auto it = arg.begin(); it != arg.end(); ++it) {
          const std::string key = KeyText(it->first, seen);
          const int kl = LineOf(it->second, l);
          if (key == "water" || key == "air") {
            step->ramp.field = key == "water" ? Setting::Water : Setting::Air;
            step->ramp.value = Temperature(it->second, kl, key);
            ++sliders;
          } else if (key == "over") {
            step->ms = Duration(it->second, kl, "over");
          } else {
            throw LoadError{LineOf(it->first, kl),
                            "ramp: unknown key `" + key + "` (water or air, over)"};
          }
        }
        if (sliders != 1)
          throw LoadError{l, "ramp: give one slider, water or air, and its end temperature"};
        if (!seen.count("over") || step->ms <= 0)
          throw LoadError{l, "ramp: give the time it takes, over"};
        break;
      }
      case StepKind::ExpectParam: {
        if (!arg.IsMap() || arg.size() == 0)
          throw LoadError{
              l,
              "expect-param: expected parameters and values, like {EE_ID_TARGET_AQUA_TEMP: 26.0}"};
        std::set<std::string> seen;
        for (auto it = arg.begin(); it != arg.end(); ++it) {
          const std::string key = KeyText(it->first, seen);
          const int kl = LineOf(it->second, l);
          const int index = ParamIndex(key);
          if (index < 0) throw LoadError{LineOf(it->first, kl), "unknown parameter `" + key + "`"};
          ParamExpect p;
          p.index = index;
          p.text = Scalar(it->second, kl, key);
          if (!ParseParam(index, p.text, &p.value))
            throw LoadError{kl, key + ": `" + p.text + "` is not " + ParamNotation(index)};
          step->params.push_back(p);
        }
        break;
      }
      case StepKind::ExpectLog: {
        if (!arg.IsMap()) throw LoadError{l, "expect-log: expected {event: NAME, value: VALUE}"};
        std::set<std::string> seen;
        int valueLine = l, column2Line = l;
        for (auto it = arg.begin(); it != arg.end(); ++it) {
          const std::string key = KeyText(it->first, seen);
          const int kl = LineOf(it->second, l);
          const std::string s = Scalar(it->second, kl, key);
          if (key == "event") {
            for (int e = 0; e < LOG_EVENT_COUNT; ++e)
              if (s == LOG_EVENT_NAMES[e]) step->event = e;
            if (step->event < 0) {
              std::string names;
              for (const char *n : LOG_EVENT_NAMES)
                names += (names.empty() ? "" : ", ") + std::string(n);
              throw LoadError{kl,
                              "event: unknown log event `" + s + "` (the events: " + names + ")"};
            }
          } else if (key == "value") {
            step->value = s;
            valueLine = kl;
          } else if (key == "column2") {
            step->column2 = s;
            column2Line = kl;
          } else {
            throw LoadError{LineOf(it->first, kl),
                            "expect-log: unknown key `" + key + "` (event, value, column2)"};
          }
        }
        if (step->event < 0) throw LoadError{l, "expect-log: give the event"};
        if (step->value) CheckLogValue(step->event, *step->value, false, valueLine);
        if (step->column2) CheckLogValue(step->event, *step->column2, true, column2Line);
        break;
      }
      case StepKind::Screenshot: {
        if (!arg.IsMap())
          throw LoadError{l, "screenshot: expected {save: NAME.png, compare-with: FILE}"};
        std::set<std::string> seen;
        for (auto it = arg.begin(); it != arg.end(); ++it) {
          const std::string key = KeyText(it->first, seen);
          const int kl = LineOf(it->second, l);
          const std::string s = Scalar(it->second, kl, key);
          if (key == "save") {
            if (s.size() < 5 || s.compare(s.size() - 4, 4, ".png") != 0 ||
                s.find('/') != std::string::npos || s[0] == '.')
              throw LoadError{kl, "save: `" + s + "` is not a file name ending in .png"};
            step->save = s;
          } else if (key == "compare-with") {
            step->compareWith = Resolve(dir_, s);
            if (!IsReadableFile(step->compareWith))
              throw LoadError{kl, "compare-with: cannot read the picture " + step->compareWith};
          } else {
            throw LoadError{LineOf(it->first, kl),
                            "screenshot: unknown key `" + key + "` (save, compare-with)"};
          }
        }
        if (seen.empty()) throw LoadError{l, "screenshot: give save, compare-with or both"};
        break;
      }
    }
  }

  std::string path_;
  std::string dir_;
  std::vector<std::string> lines_;
};

}  // namespace

std::string KeyName(int key) {
  if (key < 1 || key > 12) return "";
  for (int i = 0; i < layout::PANEL.count; ++i)
    if (layout::PANEL.controls[i].id == KEY_BUTTONS[key - 1]) return layout::PANEL.controls[i].text;
  return "";
}

int KeyCode(const std::string &name) {
  for (int k = 1; k <= 12; ++k)
    if (name == KeyName(k)) return k;
  return 0;
}

bool LoadScenario(const std::string &path, Scenario *out, std::string *error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read the scenario file";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  *out = Scenario{};
  try {
    Loader loader(path, text.str());
    loader.Load(YAML::Load(text.str()), out);
  } catch (const LoadError &e) {
    *error = Printable(path + ":" + std::to_string(e.line) + ": " + e.what);
    return false;
  } catch (const YAML::Exception &e) {
    const int line = e.mark.is_null() ? 1 : e.mark.line + 1;
    *error = Printable(path + ":" + std::to_string(line) + ": not valid YAML: " + e.msg);
    return false;
  }
  return true;
}

}  // namespace vovsim
