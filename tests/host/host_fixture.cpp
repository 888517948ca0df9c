// host_fixture.cpp - helpers of the host layer's tests.
#include "host_fixture.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "LocalTime.h"

namespace hosttest {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "fwhost-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Listing() const {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(path_)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto &n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

std::string ReadFileText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

int64_t Local(int year, int month, int day, int hour, int minute, int second) {
  return SecondsOfLocal(LocalDateTime{year, month, day, hour, minute, second});
}

void SetZone(const char *tz) {
  setenv("TZ", tz, 1);
  tzset();
}

}  // namespace hosttest
