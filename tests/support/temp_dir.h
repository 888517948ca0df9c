// temp_dir.h - a scratch folder for a test that disappears with the object (with whatever
// the test locked inside it).
#pragma once

#include <string>

namespace fwtest {

class TempDir {
 public:
  // A fresh folder under the system's temporary folder, named prefix-XXXXXX.
  explicit TempDir(const std::string &prefix = "fwtest");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &Path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }
  // The library's configuration file in this folder.
  std::string Config() const { return File("fwcore_Vovororu.cfg"); }
  // Names of the entries in the folder, sorted, separated by spaces.
  std::string Listing() const;

 private:
  std::string path_;
};

}  // namespace fwtest
