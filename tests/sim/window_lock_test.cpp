// One window per configuration folder: the lock file, a holder in another process, and
// a lock left by a process that died.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "WindowLock.h"

namespace {

class WindowLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lock-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    folder = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // A child process that takes the lock, says so through a pipe and then waits to be
  // killed (wait) or ends at once without giving it up.
  pid_t Holder(bool wait) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      WindowLock lock;
      const char ok = lock.Take(folder) == WindowLock::Result::Taken ? 'y' : 'n';
      if (write(fds[1], &ok, 1) != 1) _exit(2);
      if (!wait) _exit(0);  // no Release: the process just ends
      for (;;) pause();
    }
    close(fds[1]);
    char ok = 0;
    if (read(fds[0], &ok, 1) != 1 || ok != 'y') ok = 0;
    close(fds[0]);
    return ok != 0 ? pid : -1;
  }
  std::string Content() const {
    std::ifstream in(folder + "/" + WINDOW_LOCK_FILE_NAME);
    std::string s;
    std::getline(in, s);
    return s;
  }
  std::string folder;
};

TEST_F(WindowLockTest, SecondHolderIsRefusedAndToldTheFirstOnesProcess) {
  const pid_t other = Holder(true);
  ASSERT_GT(other, 0);
  WindowLock lock;
  EXPECT_EQ(lock.Take(folder), WindowLock::Result::HeldByOther);
  EXPECT_EQ(lock.Holder(), other);
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(Content(), std::to_string(other)) << "the refused one writes nothing";

  // Once the first process is gone, its lock is free.
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  EXPECT_EQ(lock.Take(folder), WindowLock::Result::Taken);
  EXPECT_EQ(Content(), std::to_string(getpid()));
}

TEST_F(WindowLockTest, LockOfAProcessThatDiedIsTakenOver) {
  const pid_t dead = Holder(false);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  EXPECT_EQ(Content(), std::to_string(dead)) << "its file is still there";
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
  int files = 0;
  for (const auto &e : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(e.path().filename(), WINDOW_LOCK_FILE_NAME);
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
