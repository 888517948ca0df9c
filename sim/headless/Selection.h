// Selection.h - which scenario files a run has and which of them it runs: a folder on the
// command line stands for its *.yaml and *.yml files, sorted; -k keeps the scenarios whose
// file or name holds a text, in any case, as pytest's -k does.
#pragma once

#include <string>
#include <vector>

namespace vovsim {

// The files of the operands in order, each folder's scenario files sorted by name in its
// place; false with one problem per line for a folder that cannot be read or holds none.
bool ScenarioFiles(const std::vector<std::string> &operands, std::vector<std::string> *files,
                   std::vector<std::string> *problems);

// Whether `text` is in the file's name or the scenario's name, upper and lower case alike.
bool Selects(const std::string &text, const std::string &file, const std::string &name);

}  // namespace vovsim
