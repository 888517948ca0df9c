// JUnit.h - the JUnit XML report of a run, for CI systems.
#pragma once

#include <string>
#include <vector>

#include "Report.h"

namespace vovsim {

// The JUnit XML report, one test case per scenario; false with the reason on failure.
bool WriteJUnit(const std::string &path, const std::vector<ScenarioReport> &reports,
                std::string *error);

}  // namespace vovsim
