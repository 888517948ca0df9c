// Scenario.cpp - reading a scenario file: YAML into the header and the steps, with every
// name and value checked, and errors reported with the file and the line.
#include "Scenario.h"

#include <sys/stat.h>
#include <yaml-cpp/exceptions.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "CBFHistory.h"
#include "DeviceFace.h"
#include "PanelLayout.h"
#include "ParamTable.h"
#include "SafeFiles.h"
#include "ScenarioFields.h"
#include "TextEscape.h"
#include "Values.h"

namespace vovsim {
namespace {

using namespace fields;

std::string DirOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// A line of YAML without its comment (a `#` at its start or after a blank, outside quotes)
// and the blanks before it. `*quote` is the quote ('\'' or '"') a scalar left open on the
// lines before, or 0, and is left so for the next line.
std::string_view WithoutComment(std::string_view s, char *quote) {
  size_t end = s.size();
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool afterBlank = i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t';
    if (*quote == '"') {
      if (c == '\\')
        ++i;
      else if (c == '"')
        *quote = 0;
    } else if (*quote == '\'') {
      if (c == '\'') *quote = 0;  // '' within is a quote closed and opened again
    } else if (c == '#' && afterBlank) {
      end = i;
      break;
    } else if ((c == '"' || c == '\'') &&
               (afterBlank || s[i - 1] == '[' || s[i - 1] == '{' || s[i - 1] == ',')) {
      *quote = c;
    }
  }
  s = s.substr(0, end);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

class Loader {
 public:
  Loader(const std::string &path, std::string_view text)
      : path_(path), dir_(DirOf(path)), text_(text) {
    // Where each line starts; a line is read from the text when a step quotes it.
    for (size_t at = 0; at < text_.size();) {
      starts_.push_back(static_cast<uint32_t>(at));
      const size_t end = text_.find('\n', at);
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
  }

  void Load(const YamlNode &root, Scenario *out) {
    out->file = path_;
    if (!root.IsMap())
      throw LoadError{LineOf(root, 1), "a scenario is a mapping with a header and `steps:`"};
    bool haveSteps = false;
    std::set<std::string> seen;
    for (auto it = root.begin(); it != root.end(); ++it) {
      try {
        Key(it, seen, &haveSteps, out);
      } catch (const LoadError &e) {
        errors.push_back(e);
      }
    }
    if (!haveSteps) errors.push_back({LineOf(root, 1), "the scenario has no `steps:` list"});
    if (out->header.name.empty()) {
      std::string base = path_.substr(path_.rfind('/') + 1);
      out->header.name = base.substr(0, base.rfind('.'));
    }
  }

  // Every problem found, in the order of the file.
  std::vector<LoadError> errors;

 private:
  void Key(const YamlNode::Iterator &it, std::set<std::string> &seen, bool *haveSteps,
           Scenario *out) {
    {
      const std::string key = KeyText(it->first, seen);
      const YamlNode v = it->second;  // a copy: the iterator hands out a temporary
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
          std::string why;
          h.configCopy = ResolveInFolder(dir_, c, &why);
          if (h.configCopy.empty()) throw LoadError{line, "config: " + why};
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
        std::string why;
        if (h.timezone != "UTC" && !IsTimeZoneName(h.timezone, &why))
          throw LoadError{line, "timezone: " + why};
      } else if (key == "steps") {
        *haveSteps = true;
        Steps(v, line, out);
      } else {
        throw LoadError{LineOf(it->first, line),
                        "unknown header key `" + key +
                            "` (the header has name, config, clock, speed, water, air, sensor1, "
                            "sensor2, autotemp, timezone and steps)"};
      }
    }
  }

  // The step's line as written, without its comment; of a long line (a flow list holds
  // every step on one) only the start, so that quoting costs the same for every step.
  // A step written over several lines (a block mapping) is echoed whole: the lines after
  // it that are indented deeper than its `-`, up to the next step, without comments.
  std::string Source(int line, int next) const {
    char quote = 0;
    std::string text = FirstLine(line, &quote);
    if (line < 1 || line >= LineCount()) return text;
    const size_t dash = LineText(line).find_first_not_of(" \t");
    if (dash == std::string::npos) return text;
    std::string more;
    constexpr int MOST_LINES = 12;
    int shown = 0;
    for (int l = line + 1; l < next && l <= LineCount(); ++l) {
      std::string_view s = LineText(l);
      const size_t first = s.find_first_not_of(" \t\r");
      if (first == std::string::npos) continue;
      s = WithoutComment(s, &quote);
      if (s.size() <= first) continue;  // a comment line
      if (first <= dash) break;
      if (++shown > MOST_LINES) {
        more += "\n    ...";
        break;
      }
      std::string rest(s.substr(std::min(s.size(), dash + 2)));
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
      more += "\n    " + Printable(rest.substr(0, 160));
    }
    return text + more;
  }

  std::string FirstLine(int line, char *quote = nullptr) const {
    if (line < 1 || line > LineCount()) return "";
    char own = 0;
    std::string_view s = WithoutComment(LineText(line), quote != nullptr ? quote : &own);
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    s = s.substr(first);
    if (s.size() >= 2 && s[0] == '-' && s[1] == ' ') s = s.substr(2);
    return Quoted(s);
  }

  // A step of a flow list ([reset, press: Light]) from its own place up to the next step
  // on its line, so that a list written on one line is not quoted whole in every step.
  std::string FlowItem(int line, int column, int nextLine, int nextColumn) const {
    if (line < 1 || line > LineCount() || column < 1) return FirstLine(line);
    std::string_view s = LineText(line);
    const size_t from = std::min(s.size(), static_cast<size_t>(column - 1));
    const size_t to = nextLine == line && nextColumn > column
                          ? std::min(s.size(), static_cast<size_t>(nextColumn - 1))
                          : s.size();
    s = s.substr(from, to - from);
    char quote = 0;
    s = WithoutComment(s, &quote);
    const auto trim = [&s] {
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    };
    trim();
    // The comma before the next step, or the list's own end.
    const bool listEnd = !s.empty() && s.back() == ']' &&
                         std::count(s.begin(), s.end(), ']') > std::count(s.begin(), s.end(), '[');
    if (listEnd || (!s.empty() && s.back() == ',')) s.remove_suffix(1);
    trim();
    return Quoted(s);
  }

  // Text of one line as a report shows it: trailing blanks dropped, a long one cut.
  static std::string Quoted(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    constexpr size_t LONGEST = 160;
    if (s.size() <= LONGEST) return Printable(std::string(s));
    s = s.substr(0, LONGEST);
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.remove_suffix(1);
    if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) s.remove_suffix(1);
    return Printable(std::string(s)) + "...";
  }

  void Steps(const YamlNode &list, int line, Scenario *out) {
    if (list.IsNull()) return;
    if (!list.IsSequence())
      throw LoadError{line, "steps: expected a list of steps, each starting with -"};
    out->steps.reserve(list.size());
    // A step is quoted up to where the next one starts.
    auto item = list.begin();
    YamlNode step = item != list.end() ? YamlNode(*item) : YamlNode();
    std::set<int> before;  // the lines where the steps so far begin
    while (item != list.end()) {
      ++item;
      const YamlNode next = item != list.end() ? YamlNode(*item) : YamlNode();
      const int stepLine = LineOf(step, line);
      const int nextLine = item != list.end() ? LineOf(next, line) : INT32_MAX;
      try {
        StepOf(step, stepLine,
               list.IsFlow() ? FlowItem(stepLine, step.Column(), nextLine, next.Column())
                             : Source(stepLine, nextLine),
               out);
        CheckLookBack(out->steps.back(), before);
      } catch (const LoadError &e) {
        errors.push_back(e);
      }
      step = next;
    }
  }

  // A look back to a line names a step that comes before it.
  static void CheckLookBack(const Step &s, std::set<int> &before) {
    const Since *since = SinceOf(s.action);
    const bool unknown =
        since != nullptr && since->kind == Since::Line && before.count(since->line) == 0;
    before.insert(s.line);
    if (unknown)
      throw LoadError{s.line, std::string(s.Name()) + ": since: line " +
                                  std::to_string(since->line) +
                                  ": no step of the scenario begins on that line before this one"};
  }

  void StepOf(const YamlNode &item, int line, std::string source, Scenario *out) {
    {
      Step step;
      step.line = line;
      step.source = std::move(source);
      std::string name;
      YamlNode arg;
      if (item.IsScalar()) {
        name = item.Scalar();
      } else if (item.IsMap() && item.size() == 1) {
        name = item.begin()->first.Scalar();
        arg = item.begin()->second;
      } else {
        throw LoadError{step.line, "a step is one name with its arguments, like `press: Heater`"};
      }
      const int l = LineOf(arg, step.line);
      if (!ParseStep(name, StepArg{arg, l, name, dir_}, step.line, &step.action))
        throw LoadError{step.line, "unknown step `" + name + "` (the steps: " + StepNames() + ")"};
      out->steps.push_back(std::move(step));
    }
  }

  int LineCount() const { return static_cast<int>(starts_.size()); }
  // Line `line` (1-based, in range) without its end of line.
  std::string_view LineText(int line) const {
    const auto i = static_cast<size_t>(line - 1);
    const size_t at = starts_[i];
    size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size();
    if (i + 1 == starts_.size() && end > at && text_[end - 1] == '\n') --end;
    return text_.substr(at, end - at);
  }

  std::string path_;
  std::string dir_;
  std::string_view text_;
  std::vector<uint32_t> starts_;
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
  std::string text;
  if (!ReadScenarioFile(path, &text, error)) {
    *error = Printable(*error);
    return false;
  }
  return ReadScenario(path, text, out, error);
}

bool ReadScenario(const std::string &path, const std::string &text, Scenario *out,
                  std::string *error) {
  *out = Scenario{};
  try {
    Loader loader(path, text);
    const YamlTree tree(text);
    loader.Load(tree.Root(), out);
    if (!loader.errors.empty()) {
      error->clear();
      for (const LoadError &e : loader.errors) {
        if (!error->empty()) *error += '\n';
        *error += Printable(path + ":" + std::to_string(e.line) + ": " + e.what);
      }
      return false;
    }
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
