// temp_dir.h - the tests' scratch folder: a private folder under $TMPDIR that disappears
// with the object (with whatever the test locked inside it), paths and small files in it,
// and whole files written, read and listed in one call.
#pragma once

#include <string>
#include <vector>

namespace fwtest {

// Writes text to a file, replacing what it held.
void WriteText(const std::string &path, const std::string &text);
// A file's whole text ("" when it cannot be read).
std::string ReadText(const std::string &path);
// The names of a folder's entries, sorted; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string &folder);

class TempDir {
 public:
  // A fresh folder (mode 0700) under $TMPDIR, else /tmp, named prefix-XXXXXX; throws
  // when it cannot be made.
  explicit TempDir(const std::string &prefix = "fwtest");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &Path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }
  // The library's configuration file in this folder.
  std::string Config() const { return File("fwcore_Vovororu.cfg"); }
  // Writes a file of the folder (name may hold subfolders that exist); its path.
  std::string Write(const std::string &name, const std::string &text) const;
  std::string Read(const std::string &name) const { return ReadText(File(name)); }
  // Names of the entries in the folder, sorted, separated by spaces.
  std::string Listing() const;

 private:
  std::string path_;
};

}  // namespace fwtest
