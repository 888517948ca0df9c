// scenario_fuzz.cpp - feeds arbitrary file texts to the headless runner's scenario reader:
// whatever the text, reading it ends with a scenario or with one error line naming the
// file and a line of it, and a scenario that loads has only steps the runner can run.
#include <stdlib.h>
#include <unistd.h>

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
    // "FILE:LINE: what", on one line.
    Check(error.compare(0, path.size() + 1, path + ":") == 0);
    size_t end = path.size() + 1;
    while (end < error.size() && error[end] >= '0' && error[end] <= '9') ++end;
    Check(end > path.size() + 1 && error.compare(end, 2, ": ") == 0);
    Check(error.find('\n') == std::string::npos);
    return 0;
  }
  Check(error.empty());
  Check(!scenario.header.name.empty());
  for (const vovsim::Step &s : scenario.steps) {
    Check(s.line >= 1);
    if (const auto *press = std::get_if<vovsim::PressStep>(&s.action))
      Check(press->key >= 1 && press->key <= 12);
    if (const auto *hold = std::get_if<vovsim::HoldStep>(&s.action))
      Check(hold->key >= 1 && hold->key <= 12 && hold->ms >= 200);
    if (const auto *wait = std::get_if<vovsim::WaitStep>(&s.action)) Check(wait->ms >= 0);
    if (const auto *wait = std::get_if<vovsim::WaitDisplayStep>(&s.action)) Check(wait->ms >= 0);
    if (const auto *wait = std::get_if<vovsim::WaitLampStep>(&s.action)) Check(wait->ms >= 0);
    if (const auto *ramp = std::get_if<vovsim::RampStep>(&s.action)) Check(ramp->ms >= 0);
  }
  return 0;
}
