// Tap.h - the run as TAP version 14 (the Test Anything Protocol), one test point per
// scenario with the failure's message, file and line in its YAML block.
#pragma once

#include <string>

#include "RunInfo.h"

namespace vovsim {

// False with the reason when the file cannot be written.
bool WriteTap(const std::string &path, const RunCases &cases, const RunInfo &info,
              std::string *error);

}  // namespace vovsim
