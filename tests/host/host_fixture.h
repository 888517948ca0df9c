// host_fixture.h - common ground of the host layer's tests: a library returned to its
// load-time state around every test, a scratch folder, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fwcore.h"
#include "host/hal.h"
#include "host/testing.h"

namespace hosttest {

// A scratch folder that disappears with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &Path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, sorted.
  std::string Listing() const;

 private:
  std::string path_;
};

std::string ReadFileText(const std::string &path);
void WriteFileText(const std::string &path, const std::string &text);

// Seconds since 1970 UTC of a local date and time in the current time zone.
int64_t Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Sets the process's time zone (POSIX TZ text).
void SetZone(const char *tz);

inline void UseVirtual(int64_t seconds) {
  fwcore_UseVirtualClock(static_cast<uint32_t>(seconds), static_cast<int32_t>(seconds >> 32));
}
inline void RtcInit(int64_t base, int speed) {
  fwcore_RtcInit(static_cast<uint32_t>(base), static_cast<int32_t>(base >> 32), speed);
}

// Every test starts and ends on a freshly loaded library in UTC.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetZone("UTC");
    fwtest_ResetAll();
  }
  void TearDown() override { fwtest_ResetAll(); }

  // Opens the library on a configuration file in the scratch folder; text "" = no file.
  void OpenWith(const std::string &text) {
    if (!text.empty()) WriteFileText(Config(), text);
    ASSERT_EQ(fwcore_Open(Config().c_str()), 1);
  }
  std::string Config() const { return dir.File("fwcore_Vovororu.cfg"); }
  std::string ConfigText() const { return ReadFileText(Config()); }

  TempDir dir;
};

}  // namespace hosttest
