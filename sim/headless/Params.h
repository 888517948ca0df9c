// Params.h - `vovsim params`: the 97 parameters of a configuration file, decoded.
#pragma once

#include <string>

namespace vovsim {

// Prints the 97 parameters of a configuration file's [EEProm] section, as a table or as
// one JSON object; the exit status.
int PrintParams(const std::string &configPath, bool json = false);

}  // namespace vovsim
