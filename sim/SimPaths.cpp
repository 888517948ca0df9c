// SimPaths.cpp - resolution of the configuration and log folders from the user's
// XDG folders or home.
#include "SimPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

// Finds where the simulator keeps its settings and logs, and decides whether those folders may be
// used. SimFolder does the common work: it picks the base folder from the environment or the home
// folder, creates the simulator's folder and asks FolderRefusal about its owner and mode.
// UserPlaces gathers both results with texts for the window, while ConfigFilePathUncreated only
// computes a path.
const char *const SIM_FOLDER_NAME = "RidivaruVov";
const char *const CONFIG_FILE_NAME = "fwcore_Vovororu.cfg";

namespace {

// An absolute folder from the environment; relative values are ignored, as the XDG
// folders must be absolute.
std::string AbsoluteEnv(const char *name) {
  const char *v = std::getenv(name);
  // Unset, empty and relative values all come back as "", so callers need a single test.
  if (v == nullptr || v[0] != '/') return {};
  return v;
}

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  // Holds the strings that pw points to; the return below copies pw_dir into a std::string before
  // this buffer goes away.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd *found = nullptr;
  // A user without an entry gives result 0 with found left null, so both tests are needed.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// base/RidivaruVov, where base is $env or home/fallback; created private, "" when refused.
std::string SimFolder(const char *env, const char *fallback, std::string *refusal) {
  std::string base = AbsoluteEnv(env);
  if (base.empty()) {
    const std::string home = HomeFolder();
    // Leaves *refusal untouched: having no home folder is not reported as a refusal.
    if (home.empty()) return {};
    base = home + "/" + fallback;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = base + "/" + SIM_FOLDER_NAME;
  // The folder is created first, so that the check below judges what is really on disk, including
  // a folder that was already there.
  MakePrivateFolder(folder);
  std::string why = FolderRefusal(folder);
  if (why.empty()) return folder;
  if (refusal != nullptr) *refusal = std::move(why);
  return {};
}

}  // namespace

bool MakePrivateFolder(const std::string &path) {
  if (path.empty()) return false;
  // Creates one level at each slash and at the end: "/a/b" makes "/a", then "/a/b". Starting at 1
  // skips the leading slash.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    // An existing level is accepted and keeps its mode. EEXIST also comes for a plain file, hence
    // the final check that path is a folder.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderRefusal(const std::string &folder) {
  struct stat st {};
  if (folder.empty() || stat(folder.c_str(), &st) != 0) return {};
  if (st.st_uid != geteuid())
    return "folder owned by user " + std::to_string(st.st_uid) + ": " + folder;
  // Mode 0755 passes, 0775 is refused for its group write bit.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    // The mask drops the file type bits, leaving the digits chmod uses.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("folder writable by others (mode ") + mode + "): " + folder +
           " (chmod go-w makes it private)";
  }
  return {};
}

std::string ConfigFolder(std::string *refusal) {
  return SimFolder("XDG_CONFIG_HOME", ".config", refusal);
}

std::string ConfigFilePath(std::string *refusal) {
  const std::string folder = ConfigFolder(refusal);
  return folder.empty() ? std::string() : folder + "/" + CONFIG_FILE_NAME;
}

std::string LogFolder(std::string *refusal) {
  return SimFolder("XDG_STATE_HOME", ".local/state", refusal);
}

SimPlaces UserPlaces() {
  SimPlaces places;
  std::string config;
  std::string log;
  places.configFile = ConfigFilePath(&config);
  places.logFolder = LogFolder(&log);
  // The fault is what comes before the folder's name ("folder writable by others (mode 0777)").
  auto fault = [](const std::string &why) { return why.substr(0, why.find(": ")); };
  auto add = [&places](const char *what, const std::string &whole, const std::string &brief) {
    const bool first = places.refusal.empty();
    places.refusal += (first ? "" : "; ") + std::string(what) + whole;
    places.refusalSummary += (first ? "" : "; ") + std::string(what) + brief;
  };
  if (!config.empty()) add("settings not kept: ", config, fault(config));
  if (!log.empty()) add("no log: ", log, fault(log));
  // In full: what the refusal means for the user, then the folder and what to do.
  auto own = [](const std::string &why) {
    return why.rfind("folder owned by", 0) == 0 ? "; use a folder of your own" : "";
  };
  auto line = [&places](const std::string &text) {
    places.refusalInFull += (places.refusalInFull.empty() ? "" : "\n") + text;
  };
  if (!config.empty())
    line(
        "settings not kept: the saved settings were not loaded, the panel runs with its "
        "defaults and saves nothing: " +
        config + own(config));
  if (!log.empty()) line("no log: no event log is written: " + log + own(log));
  return places;
}

// Follows the same base rules as SimFolder; a change to one must be made in the other, or the two
// paths will differ.
std::string ConfigFilePathUncreated() {
  std::string base = AbsoluteEnv("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    base = home + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + SIM_FOLDER_NAME + "/" + CONFIG_FILE_NAME;
}

std::string WhyNotWritable(const std::string &path) {
  const size_t slash = path.rfind('/');
  // Keeps the slash, so that a file directly under the root gives "/" and not an empty name.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "folder is missing";
  if (access(folder.c_str(), W_OK) != 0) return "folder is read-only";
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "a folder has its name";
  // A file that does not exist yet is no fault here and falls through to the last answer.
  if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0)
    return "file is read-only";
  return "disk full or write failed";
}

std::string RemedyFor(const std::string &why) {
  struct Remedy {
    const char *why;
    const char *remedy;
  };
  static const Remedy REMEDIES[] = {
      {"folder is read-only", "make the folder writable"},
      {"folder is missing", "create the folder"},
      {"a folder has its name", "move that folder away"},
      {"file is read-only", "make the file writable"},
      {"disk full or write failed", "free some disk space"},
      {"disk full", "free some disk space"},
      {"file too large", "free some disk space or raise the file size limit (ulimit -f)"},
      {"no log folder", "make the log folder's place ($XDG_STATE_HOME/RidivaruVov) a folder"},
  };
  for (const Remedy &r : REMEDIES)
    if (why == r.why) return r.remedy;
  return {};
}
