// RunFolders.cpp - run folders that name their owner, and the removal of those whose
// owner has ended.
#include "RunFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vovsim {
namespace {

// The owner's record inside a run folder: "PID START NAMESPACE\n", START the process's
// start time in clock ticks since boot, so that a process id given to another process
// later is not taken for the owner, and NAMESPACE its process-id namespace, so that a
// folder of a container sharing the folder, whose ids mean nothing here, is left alone.
constexpr char OWNER_FILE[] = ".owner";

// This process's process-id namespace, like "pid:[4026531836]"; "-" when unknown.
std::string PidNamespace() {
  char link[128];
  const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
  if (n <= 0) return "-";
  link[n] = '\0';
  for (ssize_t i = 0; i < n; ++i)
    if (link[i] == ' ' || link[i] == '\n') link[i] = '_';
  return link;
}

// Field 22 of /proc/PID/stat; -1 when the process has none or /proc cannot tell.
long long StartTimeOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[1024];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  // The command's name may hold blanks and parentheses: the fields start after the last ')'.
  const char *p = std::strrchr(text, ')');
  if (p == nullptr) return -1;
  ++p;
  for (int field = 3; field < 22; ++field) {
    p = std::strchr(p + 1, ' ');
    if (p == nullptr) return -1;
  }
  char *end = nullptr;
  const long long start = std::strtoll(p + 1, &end, 10);
  return end != p + 1 ? start : -1;
}

// PREFIX- and the six letters and digits of mkdtemp.
bool IsRunFolderName(const std::string &name, const std::string &prefix) {
  if (name.size() != prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0 ||
      name[prefix.size()] != '-')
    return false;
  for (size_t i = prefix.size() + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Whether the folder's owner is known to have ended: its record is a regular file of
// this user's, and its process is gone or another one now.
bool OwnerEnded(const std::string &folder) {
  const std::string path = folder + "/" + OWNER_FILE;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char text[256] = {};
  const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
  const ssize_t n = file ? ::read(fd, text, sizeof text - 1) : -1;
  ::close(fd);
  long pid = 0;
  long long start = -1;
  char space[128] = {};
  if (n <= 0 || std::sscanf(text, "%ld %lld %127s", &pid, &start, space) != 3 || pid <= 0 ||
      PidNamespace() != space)
    return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  const long long now = StartTimeOf(static_cast<pid_t>(pid));
  return now >= 0 && start >= 0 && now != start;
}

}  // namespace

std::string TempFolder() {
  const char *tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

bool MakeRunFolder(const std::string &prefix, std::string *path, std::string *error) {
  std::string pattern = TempFolder() + "/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    *error = "cannot create a temporary folder in " + pattern.substr(0, pattern.rfind('/')) + ": " +
             std::strerror(errno);
    return false;
  }
  // Without the record the folder still serves; only its cleaning after a kill is lost.
  const std::string owner = pattern + "/" + OWNER_FILE;
  const int fd = ::open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    char text[256];
    const int len = std::snprintf(text, sizeof text, "%ld %lld %s\n", static_cast<long>(::getpid()),
                                  StartTimeOf(::getpid()), PidNamespace().c_str());
    const ssize_t written = ::write(fd, text, static_cast<size_t>(len));
    (void)written;
    ::close(fd);
  }
  *path = pattern;
  return true;
}

size_t RemoveStaleRunFolders(const std::string &prefix) {
  const std::string tmp = TempFolder();
  DIR *dir = ::opendir(tmp.c_str());
  if (dir == nullptr) return 0;
  size_t removed = 0;
  while (const dirent *e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!IsRunFolderName(name, prefix)) continue;
    const std::string folder = tmp + "/" + name;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 07777) != 0700 || !OwnerEnded(folder))
      continue;
    // remove_all removes links inside as links, never what they point to.
    std::error_code ec;
    if (std::filesystem::remove_all(folder, ec) > 0 && !ec) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace vovsim
