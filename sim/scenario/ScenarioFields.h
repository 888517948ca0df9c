// ScenarioFields.h - readers of the single fields of a scenario file: each checks its
// YAML node and throws a LoadError with the line when the value is not what it must be.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Scenario.h"
#include "YamlTree.h"

namespace vovsim::fields {

// A problem found while loading, at a line of the file.
struct LoadError {
  int line;
  std::string what;
};

// The panel's Speed control goes no higher.
constexpr int SPEED_UP_DOWN_MAX = 200;

// The 1-based line of a node; `fallback` for a node without a place in the file.
int LineOf(const YamlNode &n, int fallback);
// A mapping's key as text; a key given twice is refused.
std::string KeyText(const YamlNode &key, std::set<std::string> &seen);
std::string Scalar(const YamlNode &v, int line, const std::string &what);
int Integer(const YamlNode &v, int line, const std::string &what, int lo, int hi);
// Degrees with one decimal inside the sliders' 15.0..45.0, as tenths.
int Temperature(const YamlNode &v, int line, const std::string &what);
bool Switch(const YamlNode &v, int line, const std::string &what);
int64_t Duration(const YamlNode &v, int line, const std::string &what);
// A key code from a button caption.
int Key(const YamlNode &v, int line, const std::string &what);
// {date, time} into the optional fields.
void ClockFields(const YamlNode &v, int line, std::optional<int> *y, std::optional<int> *mo,
                 std::optional<int> *d, std::optional<int> *h, std::optional<int> *mi);
// Four display characters, each optionally followed by a point.
DisplayPattern Display(const YamlNode &v, int line, const std::string &what);
// A text, or {text, points: exact, blinking: MARKS} (MARKS four of x, _ and ?, each
// followed by '.' and the point's mark where the point's blinking is judged).
DisplayPattern DisplayWithMarks(const YamlNode &v, int line, const std::string &what);
// {EE_ID_NAME: VALUE, ...} of the step `step`: each parameter's index, its value's node
// and line handed to `take`; an unknown name or an empty mapping is refused.
void ForEachParam(const YamlNode &v, int line, const std::string &step,
                  const std::function<void(int index, const YamlNode &value, int line,
                                           const std::string &name)> &take);
// The blinking marks into `p`; false unless they have that form.
bool BlinkMarks(const std::string &marks, DisplayPattern *p);
// since: start | last-action | line N.
Since SinceField(const YamlNode &v, int line);
// count: N, at-least: N or at-most: N (key names which) into `c`.
void CountField(const std::string &key, const YamlNode &v, int line, LineCount *c);
// {LAMP: state, ...} into `lamps`; with `within` a `within` duration as well.
void Lamps(const YamlNode &v, int line, std::vector<LampExpect> *lamps, int64_t *within);
// A value of an event's first column (or of the second, the byte) in the log's own form.
void CheckLogValue(int event, const std::string &s, bool column2, int line);

// A path relative to the scenario's folder; an absolute one as it is.
std::string Resolve(const std::string &dir, const std::string &path);
bool IsReadableFile(const std::string &path);
// The real path (links resolved) of `path`, which Resolve finds from the scenario's folder
// `dir`, when it lies in that folder or below it; "" with why not otherwise, so that a
// scenario cannot carry a file from elsewhere (../../secret.txt, /etc/passwd, or a link
// to one) into the run's configuration and its outputs.
std::string ResolveInFolder(const std::string &dir, const std::string &path, std::string *why);

// The names in the vocabulary, for error messages.
std::string LampNamesText();
std::string KeyNamesText();

}  // namespace vovsim::fields
