// SimPaths.cpp - resolution of the configuration and log folders from the user's
// XDG folders or home.
#include "SimPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

const char *const SIM_FOLDER_NAME = "RidivaruVov";
const char *const CONFIG_FILE_NAME = "fwcore_Vovororu.cfg";

namespace {

// An absolute folder from the environment; relative values are ignored, as the XDG
// folders must be absolute.
std::string AbsoluteEnv(const char *name) {
  const char *v = std::getenv(name);
  if (v == nullptr || v[0] != '/') return {};
  return v;
}

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd *found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// base/RidivaruVov, where base is $env or home/fallback; created private.
std::string SimFolder(const char *env, const char *fallback) {
  std::string base = AbsoluteEnv(env);
  if (base.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    base = home + "/" + fallback;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/" + SIM_FOLDER_NAME;
  MakePrivateFolder(folder);
  return folder;
}

}  // namespace

bool MakePrivateFolder(const std::string &path) {
  if (path.empty()) return false;
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ConfigFolder() { return SimFolder("XDG_CONFIG_HOME", ".config"); }

std::string ConfigFilePath() {
  const std::string folder = ConfigFolder();
  return folder.empty() ? std::string() : folder + "/" + CONFIG_FILE_NAME;
}

std::string LogFolder() { return SimFolder("XDG_STATE_HOME", ".local/state"); }
