// One window per configuration folder: the lock file, a holder in another process (named
// as the system tells, whatever the file says), a lock left by a process that died, lock
// files that are never used, and a read-only folder whose lock is held in the runtime
// folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WindowLock.h"
#include "child_process.h"
#include "ordinary_user.h"
#include "temp_dir.h"

namespace {

class WindowLockTest : public ::testing::Test {
 protected:
  // A child process that takes the lock, says so through a pipe and then waits to be
  // killed (wait) or ends at once without giving it up; nullopt when it did not take it.
  std::optional<fwtest::Child> Holder(bool wait) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    fwtest::Child child = fwtest::Child::Fork([&] {
      close(fds[0]);
      WindowLock lock;
      const char ok = lock.Take(folder) == WindowLock::Result::Taken ? 'y' : 'n';
      if (write(fds[1], &ok, 1) != 1) return 2;
      if (!wait) return 0;  // no Release: the process just ends
      for (;;) pause();
    });
    close(fds[1]);
    char ok = 0;
    if (read(fds[0], &ok, 1) != 1 || ok != 'y') ok = 0;
    close(fds[0]);
    if (ok == 0) return std::nullopt;
    return child;
  }
  std::string Content() const {
    std::ifstream in(folder + "/" + WINDOW_LOCK_FILE_NAME);
    std::string s;
    std::getline(in, s);
    return s;
  }
  fwtest::TempDir dir_{"lock"};
  const std::string folder = dir_.Path();
};

TEST_F(WindowLockTest, SecondHolderIsRefusedAndToldTheFirstOnesProcess) {
  std::optional<fwtest::Child> other = Holder(true);
  ASSERT_TRUE(other);
  WindowLock lock;
  EXPECT_EQ(lock.Take(folder), WindowLock::Result::HeldByOther);
  EXPECT_EQ(lock.Holder(), other->Pid());
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(Content(), std::to_string(other->Pid())) << "the refused one writes nothing";

  // Once the first process is gone, its lock is free.
  other->Signal(SIGKILL);
  other->Wait();
  EXPECT_EQ(lock.Take(folder), WindowLock::Result::Taken);
  EXPECT_EQ(Content(), std::to_string(getpid()));
}

TEST_F(WindowLockTest, LockOfAProcessThatDiedIsTakenOver) {
  std::optional<fwtest::Child> dead = Holder(false);
  ASSERT_TRUE(dead);
  dead->Wait();
  EXPECT_EQ(Content(), std::to_string(dead->Pid())) << "its file is still there";
  WindowLock lock;
  EXPECT_EQ(lock.Take(folder), WindowLock::Result::Taken);
  EXPECT_TRUE(lock.Held());
  EXPECT_EQ(Content(), std::to_string(getpid()));
  // Given up at the end, the next one takes it.
  lock.Release();
  WindowLock next;
  EXPECT_EQ(next.Take(folder), WindowLock::Result::Taken);
}

TEST_F(WindowLockTest, FolderWithoutALockFileIsUnavailableNotHeld) {
  WindowLock lock;
  EXPECT_EQ(lock.Take(folder + "/missing"), WindowLock::Result::Unavailable);
  EXPECT_FALSE(lock.Held());
  EXPECT_NE(lock.Problem().find("cannot create " + folder + "/missing/"), std::string::npos)
      << lock.Problem();
  // Nothing but the lock file appears in the folder.
  EXPECT_EQ(lock.Take(folder), WindowLock::Result::Taken);
  EXPECT_EQ(fwtest::FolderNames(folder), std::vector<std::string>{WINDOW_LOCK_FILE_NAME});
}

// The id in the file is only a note: the holder is the process the system names.
TEST_F(WindowLockTest, HolderIsTheProcessThatHoldsTheLockWhateverTheFileSays) {
  std::optional<fwtest::Child> other = Holder(true);
  ASSERT_TRUE(other);
  fwtest::WriteText(folder + "/" + WINDOW_LOCK_FILE_NAME, "999999\n");
  WindowLock lock;
  EXPECT_EQ(lock.Take(folder), WindowLock::Result::HeldByOther);
  EXPECT_EQ(lock.Holder(), other->Pid());
  other->Signal(SIGKILL);
  other->Wait();
}

// A link, a FIFO, a folder or another user's file at the lock's name would let someone
// else decide whether a second window runs: none is used, nothing is written through it.
TEST_F(WindowLockTest, ALockFileThatIsNoFileOfTheUsersOwnIsNeverUsed) {
  const std::string lockFile = folder + "/" + WINDOW_LOCK_FILE_NAME;
  const std::string victim = dir_.Write("victim", "precious\n");
  struct Case {
    const char *name;
    std::function<bool()> make;
    const char *seen;
  };
  const Case cases[] = {
      {"a link to a file", [&] { return symlink(victim.c_str(), lockFile.c_str()) == 0; },
       " is a symbolic link"},
      {"a dangling link", [&] { return symlink("nowhere", lockFile.c_str()) == 0; },
       " is a symbolic link"},
      {"a FIFO", [&] { return mkfifo(lockFile.c_str(), 0600) == 0; }, " is a FIFO"},
      {"a folder", [&] { return mkdir(lockFile.c_str(), 0700) == 0; }, " is a directory"},
      {"another user's file",
       [&] {
         fwtest::WriteText(lockFile, "");
         return geteuid() == 0 && chown(lockFile.c_str(), 65534, 65534) == 0;
       },
       " belongs to another user (uid 65534)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(lockFile.c_str());
    rmdir(lockFile.c_str());
    if (!c.make()) continue;  // another user's file needs root
    WindowLock lock;
    EXPECT_EQ(lock.Take(folder), WindowLock::Result::Unavailable);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(lock.Problem(), lockFile + c.seen);
    EXPECT_EQ(fwtest::ReadText(victim), "precious\n");
  }
}

// A folder that cannot take the lock file has its lock in $XDG_RUNTIME_DIR, the same one
// for every window on that folder; without a runtime folder no lock can be had.
TEST_F(WindowLockTest, AReadOnlyFolderIsLockedInTheRuntimeFolder) {
  const std::string runtime = dir_.File("run");
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  const std::string config = dir_.File("config");
  ASSERT_EQ(mkdir(config.c_str(), 0500), 0);
  const fwtest::AsOrdinaryUser user;
  if (!fwtest::AsOrdinaryUser::Enforced(dir_)) GTEST_SKIP() << "file permissions are not enforced";
  const char *saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string before = saved != nullptr ? saved : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  {
    WindowLock first;
    ASSERT_EQ(first.Take(config), WindowLock::Result::Taken) << first.Problem();
    EXPECT_EQ(first.Path().rfind(runtime + "/RidivaruVov-", 0), 0u) << first.Path();
    EXPECT_TRUE(fwtest::FolderNames(config).empty());
    // Another process on the same folder meets it.
    fwtest::Child second = fwtest::Child::Fork([&] {
      WindowLock lock;
      return lock.Take(config) == WindowLock::Result::HeldByOther && lock.Holder() == getppid() ? 0
                                                                                                : 1;
    });
    EXPECT_EQ(second.Wait().status, 0);
  }
  unsetenv("XDG_RUNTIME_DIR");
  WindowLock none;
  EXPECT_EQ(none.Take(config), WindowLock::Result::Unavailable);
  EXPECT_NE(none.Problem().find("there is no $XDG_RUNTIME_DIR"), std::string::npos)
      << none.Problem();
  if (saved != nullptr) setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
  chmod(config.c_str(), 0700);
}

}  // namespace
