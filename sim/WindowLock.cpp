// WindowLock.cpp - the configuration folder's lock file.
#include "WindowLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *const WINDOW_LOCK_FILE_NAME = "RidivaruVov.lock";

namespace {

constexpr char CLOSING_WORD[] = " closing";

// The process id written in an open lock file; 0 when it holds none. `closing` tells
// whether the holder wrote that it is closing.
pid_t ReadHolder(int fd, bool *closing) {
  char text[48] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char *end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  *closing = end != nullptr && std::strncmp(end, CLOSING_WORD, sizeof CLOSING_WORD - 1) == 0;
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

WindowLock::~WindowLock() { Release(); }

WindowLock::Result WindowLock::Take(const std::string &folder) {
  Release();
  holder_ = 0;
  holderClosing_ = false;
  path_ = folder + "/" + WINDOW_LOCK_FILE_NAME;
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = errno;
    return Result::Unavailable;
  }
  int rc = 0;
  while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    error_ = errno;
    const bool busy = error_ == EWOULDBLOCK;
    // The holder writes its id right after taking the lock: give it a moment.
    for (int attempt = 0; busy && attempt < 20 && holder_ == 0; ++attempt) {
      holder_ = ReadHolder(fd, &holderClosing_);
      if (holder_ == 0) usleep(10000);
    }
    ::close(fd);
    return busy ? Result::HeldByOther : Result::Unavailable;
  }
  char text[32];
  const int len = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
  if (ftruncate(fd, 0) == 0 && len > 0) {
    const ssize_t written = pwrite(fd, text, static_cast<size_t>(len), 0);
    (void)written;  // the id is for the other window's message only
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
