// Schema.h - the JSON Schema of the scenario language, for editors with a YAML language
// server and for checking scenarios with a validator. It is made from the runner's own
// tables: the steps of the registry (each kind has its argument's schema), the keys,
// lamps, log events and parameters, so that it cannot drift from what the loader takes.
#pragma once

#include <string>

namespace vovsim {

// The schema as JSON text (draft-07), ending in a line feed.
std::string ScenarioSchema();

}  // namespace vovsim
