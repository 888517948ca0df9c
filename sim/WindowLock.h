// WindowLock.h - one window per configuration folder: an flock()ed file in the folder,
// held for the life of the process. The kernel gives the lock up when the process ends,
// however it ends, so a lock file left by a process that died is simply taken over.
#pragma once

#include <sys/types.h>

#include <string>

// Name of the lock file in the configuration folder.
extern const char *const WINDOW_LOCK_FILE_NAME;  // "RidivaruVov.lock"

class WindowLock {
 public:
  enum class Result {
    Taken,        // this process holds the folder now
    HeldByOther,  // another process holds it (Holder() names it where it could be read)
    Unavailable,  // the lock file cannot be opened (a read-only or missing folder)
  };

  WindowLock() = default;
  // Gives the lock up.
  ~WindowLock();
  WindowLock(const WindowLock &) = delete;
  WindowLock &operator=(const WindowLock &) = delete;

  // Takes the lock of `folder` without waiting and writes this process's id into the
  // file. The configuration file in the folder is not touched.
  Result Take(const std::string &folder);
  // Gives the lock up (the file stays, unlocked).
  void Release();
  // Says in the file that this process's window has gone and the process is ending (it
  // waits for the firmware to stop and saves the EEPROM): a new start waits for it.
  void MarkClosing();
  // After HeldByOther: the holder said it is closing.
  bool HolderClosing() const { return holderClosing_; }
  bool Held() const { return fd_ >= 0; }
  // After HeldByOther: the other process's id as its file says, 0 when unknown.
  pid_t Holder() const { return holder_; }
  const std::string &Path() const { return path_; }
  // After Unavailable: the errno of the failure.
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  pid_t holder_ = 0;
  bool holderClosing_ = false;
  std::string path_;
};
