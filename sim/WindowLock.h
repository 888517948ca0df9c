// WindowLock.h - one window per configuration folder: an flock()ed file in the folder,
// held for the life of the process. The kernel gives the lock up when the process ends,
// however it ends, so a lock file left by a process that died is simply taken over. A
// folder that cannot take the lock file (read-only) has it in $XDG_RUNTIME_DIR instead,
// named after the folder; a lock file that is a link, no regular file or another user's
// is never used, and the window does not run unguarded on its folder.
#pragma once

#include <sys/types.h>

#include <string>

// Name of the lock file in the configuration folder.
extern const char *const WINDOW_LOCK_FILE_NAME;  // "RidivaruVov.lock"

class WindowLock {
 public:
  enum class Result {
    Taken,        // this process holds the folder now
    HeldByOther,  // another process holds it (Holder() names it where the system tells)
    Unavailable,  // no lock can be had for the folder (Problem() says why)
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
  // After HeldByOther: the id of the process that holds the lock, as the system tells
  // (/proc/locks), whatever the file says; 0 when it does not tell.
  pid_t Holder() const { return holder_; }
  // The lock file taken or tried last (in the folder or in $XDG_RUNTIME_DIR).
  const std::string &Path() const { return path_; }
  // After Unavailable: what is wrong, like "/home/a/.config/RidivaruVov/RidivaruVov.lock
  // is a symbolic link".
  const std::string &Problem() const { return problem_; }

 private:
  // Takes the lock file at path_, the folder's or the runtime folder's; *noPlace tells
  // that it could not be made there (a missing or read-only folder).
  Result TakeFile(bool *noPlace);

  int fd_ = -1;
  pid_t holder_ = 0;
  bool holderClosing_ = false;
  std::string path_, problem_;
};
