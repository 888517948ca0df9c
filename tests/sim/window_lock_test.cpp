// One window per configuration folder: the lock file, a holder in another process, and
// a lock left by a process that died.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "WindowLock.h"
#include "child_process.h"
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
  EXPECT_NE(lock.Error(), 0);
  // Nothing but the lock file appears in the folder.
  EXPECT_EQ(lock.Take(folder), WindowLock::Result::Taken);
  EXPECT_EQ(fwtest::FolderNames(folder), std::vector<std::string>{WINDOW_LOCK_FILE_NAME});
}

}  // namespace
