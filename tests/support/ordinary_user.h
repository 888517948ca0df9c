// ordinary_user.h - file permissions as an ordinary user meets them, for tests that run
// as root too: the capabilities that bypass them are set aside while the object lives.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "temp_dir.h"

namespace fwtest {

// While it lives, the calling thread checks file permissions as an ordinary user would,
// even when the tests run as root: the capabilities that bypass them are set aside.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~AsOrdinaryUser() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }
  AsOrdinaryUser(const AsOrdinaryUser &) = delete;
  AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

  // Whether a file without permissions is really out of reach now (a process may be
  // denied setting its capabilities aside).
  static bool Enforced(const TempDir &dir) {
    const std::string probe = dir.File("probe");
    WriteText(probe, "x");
    ::chmod(probe.c_str(), 0);
    const int fd = ::open(probe.c_str(), O_RDONLY);
    if (fd >= 0) ::close(fd);
    ::unlink(probe.c_str());
    return fd < 0;
  }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2] = {};
  bool active_ = false;
};

}  // namespace fwtest
