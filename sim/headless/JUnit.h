// JUnit.h - the JUnit XML report of a run, for CI systems.
#pragma once

#include <string>

#include "RunInfo.h"

namespace vovsim {

// The JUnit XML report: one test case per scenario with its file (and, when it failed,
// the line); the suite named after its shard, with the run's time and host. A refused
// scenario is an <error> case with the refusal, the scenarios not run beside it are
// skipped. False with the reason on failure.
bool WriteJUnit(const std::string &path, const RunCases &cases, const RunInfo &info,
                std::string *error);

}  // namespace vovsim
