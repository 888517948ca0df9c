// The configuration and log folders: where they are and that they are made private.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "SimPaths.h"
#include "temp_dir.h"

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Save("HOME", home);
    Save("XDG_CONFIG_HOME", config);
    Save("XDG_STATE_HOME", state);
    setenv("HOME", (dir + "/home").c_str(), 1);
  }
  void TearDown() override {
    Restore("HOME", home);
    Restore("XDG_CONFIG_HOME", config);
    Restore("XDG_STATE_HOME", state);
  }
  static void Save(const char *name, std::optional<std::string> &slot) {
    const char *v = std::getenv(name);
    if (v) slot = v;
  }
  static void Restore(const char *name, const std::optional<std::string> &slot) {
    if (slot)
      setenv(name, slot->c_str(), 1);
    else
      unsetenv(name);
  }
  static int Mode(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return st.st_mode & 0777;
  }
  fwtest::TempDir scratch_{"pathtest"};
  const std::string dir = scratch_.Path();
  std::optional<std::string> home, config, state;
};

TEST_F(PathsTest, XdgFoldersAreUsedAndMadePrivateWithTheirParents) {
  setenv("XDG_CONFIG_HOME", (dir + "/a/b").c_str(), 1);
  // The trailing slash must not be doubled in the log path expected below.
  setenv("XDG_STATE_HOME", (dir + "/s/").c_str(), 1);
  EXPECT_EQ(ConfigFilePath(), dir + "/a/b/RidivaruVov/fwcore_Vovororu.cfg");
  EXPECT_EQ(LogFolder(), dir + "/s/RidivaruVov");
  EXPECT_EQ(Mode(dir + "/a/b/RidivaruVov"), 0700);
  EXPECT_EQ(Mode(dir + "/a"), 0700);
  EXPECT_EQ(Mode(dir + "/s/RidivaruVov"), 0700);
}

TEST_F(PathsTest, MissingOrRelativeXdgFoldersFallBackToTheHomeFolder) {
  unsetenv("XDG_CONFIG_HOME");
  // A relative value counts as missing; the last check shows that nothing was made under the
  // working directory.
  setenv("XDG_STATE_HOME", "relative/state", 1);
  EXPECT_EQ(ConfigFilePath(), dir + "/home/.config/RidivaruVov/fwcore_Vovororu.cfg");
  EXPECT_EQ(LogFolder(), dir + "/home/.local/state/RidivaruVov");
  EXPECT_EQ(Mode(dir + "/home/.local/state/RidivaruVov"), 0700);
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

TEST_F(PathsTest, ExistingFolderIsKeptAsItIs) {
  std::filesystem::create_directories(dir + "/c/RidivaruVov");
  // 0750 lets the group read but not write, so the folder is accepted, and it is not tightened to
  // 0700.
  chmod((dir + "/c/RidivaruVov").c_str(), 0750);
  setenv("XDG_CONFIG_HOME", (dir + "/c").c_str(), 1);
  EXPECT_EQ(ConfigFolder(), dir + "/c/RidivaruVov");
  EXPECT_EQ(Mode(dir + "/c/RidivaruVov"), 0750);
  EXPECT_FALSE(MakePrivateFolder(""));
}

// An existing folder is used only when it is the user's own and nobody else can write to
// it; a refused one is named with its fault, left as it is, and its place is "".
TEST_F(PathsTest, AFolderOthersCanWriteIsRefusedAndLeftAsItIs) {
  struct Case {
    const char *name;
    int mode;
    const char *fault;  // nullptr = used
  };
  const Case cases[] = {
      {"private", 0700, nullptr},
      {"group and others may read", 0755, nullptr},
      {"group may write", 0770, "folder writable by others (mode 0770): "},
      {"others may write", 0702, "folder writable by others (mode 0702): "},
      {"shared with the sticky bit", 01777, "folder writable by others (mode 1777): "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // to_string prints the mode in decimal, so 0700 gives the name 448. A separate name keeps one
    // case's permissions out of the next.
    const std::string base = dir + "/" + std::to_string(c.mode);
    const std::string folder = base + "/RidivaruVov";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), static_cast<mode_t>(c.mode)), 0);
    // Both variables name the same base, so one folder is judged twice and the two reasons must
    // agree.
    setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    setenv("XDG_STATE_HOME", base.c_str(), 1);
    std::string why;
    const std::string configFile = ConfigFilePath(&why);
    std::string logWhy;
    const std::string log = LogFolder(&logWhy);
    if (c.fault == nullptr) {
      EXPECT_EQ(configFile, folder + "/fwcore_Vovororu.cfg");
      EXPECT_EQ(log, folder);
      EXPECT_EQ(why, "");
    } else {
      EXPECT_EQ(configFile, "");
      EXPECT_EQ(log, "");
      EXPECT_EQ(why, logWhy);
      EXPECT_EQ(why, c.fault + folder + " (chmod go-w makes it private)");
    }
    EXPECT_EQ(Mode(folder), c.mode & 0777);
  }
}

TEST_F(PathsTest, ALinkIsJudgedByTheFolderItNames) {
  std::filesystem::create_directories(dir + "/open");
  std::filesystem::create_directories(dir + "/own");
  chmod((dir + "/open").c_str(), 0777);
  chmod((dir + "/own").c_str(), 0700);
  std::filesystem::create_directories(dir + "/c");
  std::filesystem::create_directories(dir + "/s");
  std::filesystem::create_directory_symlink(dir + "/open", dir + "/c/RidivaruVov");
  std::filesystem::create_directory_symlink(dir + "/own", dir + "/s/RidivaruVov");
  setenv("XDG_CONFIG_HOME", (dir + "/c").c_str(), 1);
  setenv("XDG_STATE_HOME", (dir + "/s").c_str(), 1);
  // Only the configuration link leads to an open folder, so the refusal has no log part, and it
  // names the link rather than its target.
  const SimPlaces places = UserPlaces();
  EXPECT_EQ(places.configFile, "");
  EXPECT_EQ(places.logFolder, dir + "/s/RidivaruVov");
  EXPECT_EQ(places.refusal, "settings not kept: folder writable by others (mode 0777): " + dir +
                                "/c/RidivaruVov (chmod go-w makes it private)");
}

// As root, a folder of another user stands for one planted by someone else.
TEST_F(PathsTest, AFolderAnotherUserOwnsIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const std::string folder = dir + "/c/RidivaruVov";
  std::filesystem::create_directories(folder);
  // Mode 0700 passes the permission check, so only the owner can cause the refusal.
  chmod(folder.c_str(), 0700);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  setenv("XDG_CONFIG_HOME", (dir + "/c").c_str(), 1);
  setenv("XDG_STATE_HOME", (dir + "/c").c_str(), 1);
  const SimPlaces places = UserPlaces();
  EXPECT_EQ(places.configFile, "");
  EXPECT_EQ(places.logFolder, "");
  EXPECT_EQ(places.refusal, "settings not kept: folder owned by user 65534: " + folder +
                                "; no log: folder owned by user 65534: " + folder);
  EXPECT_EQ(FolderRefusal(dir + "/absent"), "");  // a folder not yet made is made private
}

}  // namespace
