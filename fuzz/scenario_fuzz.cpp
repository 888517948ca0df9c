// scenario_fuzz.cpp - feeds arbitrary file texts to the headless runner's scenario reader:
// whatever the text, reading it ends with a scenario or with one error line naming the
// file and a line of it, and a scenario that loads has only steps the runner can run.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Scenario.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

// One private file per process that each input is written into, as a scenario file.
const std::string &InputPath() {
  static const std::string path = [] {
    const char *tmp = getenv("TMPDIR");
    std::string dir =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/scenario-fuzz-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) abort();
    return dir + "/input.yaml";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &path = InputPath();
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  Check(fwrite(data, 1, size, f) == size);
  fclose(f);

  vovsim::Scenario scenario;
  std::string error;
  if (!vovsim::LoadScenario(path, &scenario, &error)) {
    // One line per problem, each "PATH:LINE: ...", a quoted step's further lines indented.
    size_t at = 0;
    while (at <= error.size()) {
      const size_t eol = std::min(error.find('\n', at), error.size());
      const std::string line = error.substr(at, eol - at);
      if (line.compare(0, 4, "    ") != 0) {
        Check(line.compare(0, path.size() + 1, path + ":") == 0);
        size_t end = path.size() + 1;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        Check(end > path.size() + 1 && line.compare(end, 2, ": ") == 0);
      }
      at = eol + 1;
    }
    return 0;
  }
  Check(error.empty());
  Check(!scenario.header.name.empty());
  for (const vovsim::Step &s : scenario.steps) {
    Check(s.line >= 1);
    if (const auto *press = std::get_if<vovsim::PressStep>(&s.action))
      Check(press->presses.key >= 1 && press->presses.key <= 12 && press->presses.ms >= 200 &&
            press->presses.times >= 1);
    if (const auto *hold = std::get_if<vovsim::HoldStep>(&s.action))
      Check(hold->key >= 1 && hold->key <= 12 && hold->ms >= 200);
    if (const auto *wait = std::get_if<vovsim::WaitStep>(&s.action)) Check(wait->ms >= 0);
    if (const auto *wait = std::get_if<vovsim::WaitDisplayStep>(&s.action)) Check(wait->ms >= 0);
    if (const auto *wait = std::get_if<vovsim::WaitLampStep>(&s.action)) Check(wait->ms >= 0);
    if (const auto *ramp = std::get_if<vovsim::RampStep>(&s.action)) Check(ramp->ms >= 0);
  }
  return 0;
}
