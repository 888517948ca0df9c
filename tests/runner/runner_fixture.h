// runner_fixture.h - runs the vovsim program (and the tools that check its files) on
// scenarios written into a temporary folder and captures exit status and output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace runnertest {

// The exit status (-1 when the program did not exit by itself) and the output.
using fwtest::Outcome;

inline bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// Known changes: the water slider at 25.0 from the header, set to 26.0, then ramped by
// five tenths; the air slider once; the Heater lamp lit by the thermostat below 26.0 and
// dark above it.
inline constexpr char KNOWN_SCENARIO[] =
    "name: known\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "water: 25.0\n"
    "air: 23.0\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n"
    "  - expect-lamp: {Heater: on}\n"
    "  - set: {water: 26.0}\n"
    "  - ramp: {water: 26.5, over: 5s}\n"
    "  - wait-lamp: {Heater: off, within: 90s}\n"
    "  - wait: 2s\n";

// A scenario's start: power on at 12:00 of a winter day and wait for automatic mode with
// the water temperature on the status display.
inline constexpr char POWERED_AT_NOON[] =
    "name: case\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n"
    "  - wait-display: \"25.0^\"\n";

class RunnerTest : public ::testing::Test {
 protected:
  // Writes a file into the test's folder and returns its path.
  std::string Write(const std::string &name, const std::string &text) const {
    return dir_.Write(name, text);
  }
  std::string Path(const std::string &name) const { return dir_.File(name); }
  std::string Read(const std::string &name) const { return dir_.Read(name); }
  // vovsim with these arguments, to run in the test's folder.
  fwtest::Command VovsimCommand(const std::vector<std::string> &args) const {
    return {.program = VOVSIM_PROGRAM, .args = args, .dir = dir_.Path()};
  }
  Outcome Vovsim(const std::vector<std::string> &args) const {
    return fwtest::RunCommand(VovsimCommand(args));
  }
  // Another program in the test's folder, its standard error in its output.
  Outcome Tool(const std::string &program, const std::vector<std::string> &args) const {
    return fwtest::RunCommand(
        {.program = program, .args = args, .dir = dir_.Path(), .errToOut = true});
  }

  fwtest::TempDir dir_{"vovsim-test"};
};

}  // namespace runnertest
