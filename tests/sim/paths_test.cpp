// The configuration and log folders: where they are and that they are made private.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "SimPaths.h"

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pathtest-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    Save("HOME", home);
    Save("XDG_CONFIG_HOME", config);
    Save("XDG_STATE_HOME", state);
    setenv("HOME", (dir + "/home").c_str(), 1);
  }
  void TearDown() override {
    Restore("HOME", home);
    Restore("XDG_CONFIG_HOME", config);
    Restore("XDG_STATE_HOME", state);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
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
  std::string dir;
  std::optional<std::string> home, config, state;
};

TEST_F(PathsTest, XdgFoldersAreUsedAndMadePrivateWithTheirParents) {
  setenv("XDG_CONFIG_HOME", (dir + "/a/b").c_str(), 1);
  setenv("XDG_STATE_HOME", (dir + "/s/").c_str(), 1);
  EXPECT_EQ(ConfigFilePath(), dir + "/a/b/RidivaruVov/fwcore_Vovororu.cfg");
  EXPECT_EQ(LogFolder(), dir + "/s/RidivaruVov");
  EXPECT_EQ(Mode(dir + "/a/b/RidivaruVov"), 0700);
  EXPECT_EQ(Mode(dir + "/a"), 0700);
  EXPECT_EQ(Mode(dir + "/s/RidivaruVov"), 0700);
}

TEST_F(PathsTest, MissingOrRelativeXdgFoldersFallBackToTheHomeFolder) {
  unsetenv("XDG_CONFIG_HOME");
  setenv("XDG_STATE_HOME", "relative/state", 1);
  EXPECT_EQ(ConfigFilePath(), dir + "/home/.config/RidivaruVov/fwcore_Vovororu.cfg");
  EXPECT_EQ(LogFolder(), dir + "/home/.local/state/RidivaruVov");
  EXPECT_EQ(Mode(dir + "/home/.local/state/RidivaruVov"), 0700);
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

TEST_F(PathsTest, ExistingFolderIsKeptAsItIs) {
  std::filesystem::create_directories(dir + "/c/RidivaruVov");
  chmod((dir + "/c/RidivaruVov").c_str(), 0750);
  setenv("XDG_CONFIG_HOME", (dir + "/c").c_str(), 1);
  EXPECT_EQ(ConfigFolder(), dir + "/c/RidivaruVov");
  EXPECT_EQ(Mode(dir + "/c/RidivaruVov"), 0750);
  EXPECT_FALSE(MakePrivateFolder(""));
}

}  // namespace
