// WindowLock.cpp - the configuration folder's lock file.
#include "WindowLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *const WINDOW_LOCK_FILE_NAME = "RidivaruVov.lock";

namespace {

constexpr char CLOSING_WORD[] = " closing";

// The process id written in an open lock file; 0 when it holds none. `closing` tells
// whether the writer said it is closing.
pid_t ReadHolder(int fd, bool *closing) {
  char text[48] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char *end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  *closing = end != nullptr && std::strncmp(end, CLOSING_WORD, sizeof CLOSING_WORD - 1) == 0;
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

const char *KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no regular file";
}

// Why a lock file of this status is not used: a link or another user's file would let
// someone else decide whether the window runs; "" when it is used.
std::string Unusable(const std::string &path, const struct stat &st) {
  if (!S_ISREG(st.st_mode)) return path + " is " + KindOf(st.st_mode);
  if (st.st_uid != geteuid())
    return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  return "";
}

// The process that holds an flock() lock on the open file, from /proc/locks ("1: FLOCK
// ADVISORY WRITE 1234 08:01:56789 0 EOF"; a waiter's line has "->" and is skipped); 0
// when none is told.
pid_t FlockHolder(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return 0;
  std::FILE *locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  pid_t holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16] = {}, mode[16] = {}, access[16] = {};
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long long ino = 0;
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &major,
                    &minor, &ino) == 7 &&
        std::strcmp(kind, "FLOCK") == 0 && ino == st.st_ino && makedev(major, minor) == st.st_dev)
      holder = static_cast<pid_t>(pid > 0 ? pid : 0);
  }
  std::fclose(locks);
  return holder;
}

// The lock file in $XDG_RUNTIME_DIR (a private folder of this user's, as the system makes
// it) for a folder that cannot hold its own: named after the folder's device and inode,
// so that every window on that folder takes the same one. "" with why not.
std::string RuntimeLockPath(const std::string &folder, std::string *why) {
  const char *run = std::getenv("XDG_RUNTIME_DIR");
  if (run == nullptr || run[0] != '/') {
    *why = "there is no $XDG_RUNTIME_DIR to hold the lock instead";
    return "";
  }
  struct stat st {};
  if (stat(run, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0) {
    *why = std::string("$XDG_RUNTIME_DIR (") + run + ") is not a private folder of this user's";
    return "";
  }
  if (stat(folder.c_str(), &st) != 0) {
    *why = "cannot find the folder " + folder + ": " + std::strerror(errno);
    return "";
  }
  return std::string(run) + "/RidivaruVov-" + std::to_string(st.st_dev) + "-" +
         std::to_string(st.st_ino) + ".lock";
}

}  // namespace

WindowLock::~WindowLock() { Release(); }

WindowLock::Result WindowLock::Take(const std::string &folder) {
  Release();
  holder_ = 0;
  holderClosing_ = false;
  problem_.clear();
  path_ = folder + "/" + WINDOW_LOCK_FILE_NAME;
  struct stat st {};
  if (lstat(path_.c_str(), &st) == 0) {
    problem_ = Unusable(path_, st);
    bool noPlace = false;
    return problem_.empty() ? TakeFile(&noPlace) : Result::Unavailable;
  }
  // No lock file yet: made in the folder, or, where the folder cannot take it, in the
  // runtime folder.
  bool noPlace = false;
  const Result r = TakeFile(&noPlace);
  if (!noPlace) return r;
  const std::string inFolder = problem_;
  std::string why;
  const std::string runtime = RuntimeLockPath(folder, &why);
  if (runtime.empty()) {
    problem_ = inFolder + ", and " + why;
    return Result::Unavailable;
  }
  path_ = runtime;
  if (lstat(path_.c_str(), &st) == 0 && !(problem_ = Unusable(path_, st)).empty())
    return Result::Unavailable;
  return TakeFile(&noPlace);
}

// Opened without following a link and without blocking on a FIFO planted meanwhile; the
// opened file is checked again.
WindowLock::Result WindowLock::TakeFile(bool *noPlace) {
  *noPlace = false;
  bool writable = true;
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0 && (errno == EACCES || errno == EROFS) && access(path_.c_str(), F_OK) == 0) {
    // An existing lock file in a read-only place still locks; its id is not rewritten.
    writable = false;
    fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) {
    const int e = errno;
    *noPlace = e == EACCES || e == EROFS || e == EPERM || e == ENOENT || e == ENOTDIR;
    problem_ = e == ELOOP ? path_ + " is a symbolic link"
                          : "cannot create " + path_ + ": " + std::strerror(e);
    return Result::Unavailable;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(problem_ = Unusable(path_, st)).empty()) {
    ::close(fd);
    return Result::Unavailable;
  }
  int rc = 0;
  while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    const int e = errno;
    if (e == EWOULDBLOCK) {
      holder_ = FlockHolder(fd);
      // The holder writes its id right after taking the lock, and " closing" after it once
      // its window has gone: give it a moment. The file's id names the holder only where
      // the system does not tell, and its word counts only when it is the holder's.
      bool closing = false;
      pid_t written = 0;
      for (int attempt = 0; attempt < 20 && written == 0; ++attempt) {
        written = ReadHolder(fd, &closing);
        if (written == 0) usleep(10000);
      }
      if (holder_ == 0) holder_ = written;
      holderClosing_ = closing && written == holder_;
    }
    ::close(fd);
    if (e == EWOULDBLOCK) return Result::HeldByOther;
    problem_ = "cannot lock " + path_ + ": " + std::strerror(e);
    return Result::Unavailable;
  }
  // The id is for people who look at the file; the other window asks the system.
  char text[32];
  const int len = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
  if (writable && ftruncate(fd, 0) == 0 && len > 0) {
    const ssize_t written = pwrite(fd, text, static_cast<size_t>(len), 0);
    (void)written;
  }
  fd_ = fd;
  return Result::Taken;
}

void WindowLock::MarkClosing() {
  if (fd_ < 0) return;
  char text[48];
  const int len =
      std::snprintf(text, sizeof text, "%ld%s\n", static_cast<long>(getpid()), CLOSING_WORD);
  if (len > 0 && pwrite(fd_, text, static_cast<size_t>(len), 0) == len) {
    const int truncated = ftruncate(fd_, len);
    (void)truncated;  // the word is a courtesy to the next start
  }
}

void WindowLock::Release() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}
