// Selection.cpp - folders as scenario lists, and -k.
#include "Selection.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "TextEscape.h"

namespace vovsim {
namespace {

bool IsScenarioName(const std::string &name) {
  auto ends = [&name](const char *suffix) {
    const size_t n = std::strlen(suffix);
    return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
  };
  return name[0] != '.' && (ends(".yaml") || ends(".yml"));
}

std::string Lower(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool ScenarioFiles(const std::vector<std::string> &operands, std::vector<std::string> *files,
                   std::vector<std::string> *problems) {
  const size_t before = problems->size();
  for (const std::string &operand : operands) {
    struct stat st {};
    if (::stat(operand.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      files->push_back(operand);  // the loader says what is wrong with it
      continue;
    }
    DIR *dir = ::opendir(operand.c_str());
    if (dir == nullptr) {
      problems->push_back(Printable(operand) + ": cannot read the folder: " + std::strerror(errno));
      continue;
    }
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (!IsScenarioName(name)) continue;
      const std::string path = operand + (operand.back() == '/' ? "" : "/") + name;
      struct stat file {};
      if (::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) names.push_back(path);
    }
    ::closedir(dir);
    if (names.empty()) {
      problems->push_back(Printable(operand) + ": a folder without scenarios (*.yaml, *.yml)");
      continue;
    }
    std::sort(names.begin(), names.end());
    files->insert(files->end(), names.begin(), names.end());
  }
  return problems->size() == before;
}

bool Selects(const std::string &text, const std::string &file, const std::string &name) {
  const std::string t = Lower(text);
  return Lower(file).find(t) != std::string::npos || Lower(name).find(t) != std::string::npos;
}

}  // namespace vovsim
