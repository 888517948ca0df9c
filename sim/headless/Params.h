// Params.h - `vovsim params`: the 97 parameters of a configuration file, decoded.
#pragma once

#include <string>

namespace vovsim {

// Prints the 97 parameters of a configuration file's [EEProm] section; the exit status.
int PrintParams(const std::string &configPath);

}  // namespace vovsim
