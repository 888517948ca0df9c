// runner_fixture.h - runs the vovsim program on scenarios written into a temporary folder
// and captures its exit status and output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace runnertest {

struct Outcome {
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string out, err;
};

class RunnerTest : public ::testing::Test {
 protected:
  // Writes a file into the test's folder and returns its path.
  std::string Write(const std::string &name, const std::string &text) const;
  std::string Path(const std::string &name) const { return dir_.File(name); }
  std::string Read(const std::string &name) const;
  // Runs vovsim with these arguments in the test's folder.
  Outcome Vovsim(const std::vector<std::string> &args) const;

  fwtest::TempDir dir_{"vovsim-test"};
};

bool Contains(const std::string &text, const std::string &part);

}  // namespace runnertest
