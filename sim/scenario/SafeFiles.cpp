// SafeFiles.cpp - reading scenarios, writing outputs whole, checking time zone names.
#include "SafeFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vovsim {
namespace {

std::string Reason() { return std::strerror(errno); }

std::string FolderOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  return text;
}

// The temporary files being written, for the signal handler: a slot is armed (2) from
// just before its file is created until it has been renamed or removed.
struct Pending {
  std::atomic<int> state{0};  // 0 free, 1 taken, 2 armed
  char path[PATH_MAX] = {};
};
Pending g_pending[16];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

int TakeSlot(const std::string &path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(sizeof g_pending / sizeof g_pending[0]); ++i) {
    int expected = 0;
    if (g_pending[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(g_pending[i].path, path.c_str(), path.size() + 1);
      return i;
    }
  }
  return -1;
}

void FreeSlot(int slot) {
  if (slot >= 0) g_pending[slot].state.store(0);
}

// Twelve letters and digits that nobody can guess ahead.
std::string RandomName() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[12] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    uint64_t x = static_cast<uint64_t>(t.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^
                 static_cast<uint64_t>(t.tv_sec);
    for (unsigned char &b : bytes) {
      x = x * 6364136223846793005u + 1442695040888963407u;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string name;
  for (const unsigned char b : bytes) name += kChars[b % (sizeof kChars - 1)];
  return name;
}

// The name an output replaces: the path itself, or the regular file a link of the user's
// own points to. *exists tells whether it is there now, *st then holds its status.
bool ResolveOutput(const std::string &path, std::string *target, bool *exists, struct stat *st,
                   std::string *error) {
  *exists = false;
  struct stat ls {};
  if (::lstat(path.c_str(), &ls) != 0) {
    if (errno != ENOENT) {
      *error = path + ": " + Reason();
      return false;
    }
    *target = path;
    return true;
  }
  if (S_ISLNK(ls.st_mode)) {
    if (ls.st_uid != ::geteuid() && ls.st_uid != 0) {
      *error = path + ": is a symbolic link of another user; name the file itself";
      return false;
    }
    char *real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
      *error = path + (errno == ENOENT ? std::string(": is a symbolic link to a missing file")
                                       : ": " + Reason());
      return false;
    }
    *target = real;
    std::free(real);
    if (::stat(target->c_str(), st) != 0) {
      *error = path + ": " + Reason();
      return false;
    }
    if (!S_ISREG(st->st_mode)) {
      *error = path + ": is a symbolic link to " + FileKind(st->st_mode) + ", not to a file";
      return false;
    }
    *exists = true;
    return true;
  }
  if (!S_ISREG(ls.st_mode)) {
    *error = path + ": is " + FileKind(ls.st_mode) + ", not a file that can be replaced";
    return false;
  }
  *st = ls;
  *exists = true;
  *target = path;
  return true;
}

bool CheckFolder(const std::string &path, const std::string &folder, std::string *error) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    *error = path + ": the folder " + folder + " " +
             (errno == ENOENT ? std::string("does not exist") : "cannot be used: " + Reason());
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = path + ": " + folder + " is " + FileKind(st.st_mode) + ", not a folder";
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    *error = path + ": cannot create files in " + folder + ": " + Reason();
    return false;
  }
  return true;
}

}  // namespace

std::string FileKind(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

// The status is looked at before the file is opened, so that neither a FIFO nor a device
// is ever opened, and again on the opened file, in case the name was swapped meanwhile.
int OpenInputFile(const std::string &path, const InputKind &kind, std::string *error) {
  auto check = [&](const struct stat &st) {
    if (!S_ISREG(st.st_mode)) {
      *error = path + ": is " + FileKind(st.st_mode) + ", not " + kind.a;
      return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kind.maxBytes) {
      *error = path + ": the file has " + Megabytes(static_cast<uint64_t>(st.st_size)) +
               ", more than the " + Megabytes(kind.maxBytes) + " " + kind.a + " may have";
      return false;
    }
    return true;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = path + ": cannot read " + kind.the + ": " + Reason();
    return -1;
  }
  if (!check(st)) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = path + ": cannot read " + kind.the + ": " + Reason();
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !check(st)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ReadInputFile(const std::string &path, const InputKind &kind, std::string *text,
                   std::string *error) {
  text->clear();
  const int fd = OpenInputFile(path, kind, error);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0) text->reserve(static_cast<size_t>(st.st_size));
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = path + ": cannot read " + kind.the + ": " + Reason();
      ok = false;
      break;
    }
    if (n == 0) break;
    text->append(buffer, static_cast<size_t>(n));
    if (text->size() > kind.maxBytes) {
      *error = path + ": the file has grown past the " + Megabytes(kind.maxBytes) + " " + kind.a +
               " may have";
      ok = false;
      break;
    }
  }
  ::close(fd);
  if (!ok) text->clear();
  return ok;
}

bool FileId::operator==(const FileId &o) const {
  if (exists != o.exists) return false;
  return exists ? dev == o.dev && ino == o.ino : resolved == o.resolved;
}

FileId IdentifyFile(const std::string &path) {
  FileId id;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  // A new name is known by its folder's real path and its own name.
  const std::string folder = FolderOf(path);
  char *real = ::realpath(folder.c_str(), nullptr);
  id.resolved = (real != nullptr ? std::string(real) : folder) + "/" +
                path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  std::free(real);
  return id;
}

bool CheckOutputPath(const std::string &path, std::string *error) {
  std::string target;
  bool exists = false;
  struct stat st {};
  if (!ResolveOutput(path, &target, &exists, &st, error)) return false;
  return CheckFolder(path, FolderOf(target), error);
}

bool CheckOutputFolder(const std::string &path, std::string *error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *error = path + ": " + Reason();
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = path + ": is " + FileKind(st.st_mode) + ", not a folder";
    return false;
  }
  return true;
}

bool CheckOutputs(const std::vector<std::string> &scenarioFiles,
                  const std::vector<NamedOutput> &outputs, std::vector<std::string> *errors,
                  const InputKind &inputs) {
  const size_t before = errors->size();
  std::vector<FileId> scenarios;
  scenarios.reserve(scenarioFiles.size());
  for (const std::string &f : scenarioFiles) scenarios.push_back(IdentifyFile(f));
  std::vector<FileId> seen;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const NamedOutput &o = outputs[i];
    std::string error;
    if (!CheckOutputPath(o.path, &error)) {
      errors->push_back(o.option + " " + error);
      seen.emplace_back();
      continue;
    }
    const FileId id = IdentifyFile(o.path);
    for (size_t s = 0; s < scenarios.size(); ++s)
      if (id.exists && id == scenarios[s]) {
        errors->push_back(o.option + " " + o.path + ": is " + inputs.the + " " + scenarioFiles[s] +
                          " itself");
        break;
      }
    for (size_t k = 0; k < seen.size(); ++k)
      if ((id.exists || !id.resolved.empty()) && id == seen[k]) {
        errors->push_back(o.option + " " + o.path + ": names the same file as " +
                          outputs[k].option + " " + outputs[k].path);
        break;
      }
    seen.push_back(id);
  }
  return errors->size() == before;
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const std::string &path, std::string *error, mode_t mode) {
  Discard();
  failed_ = false;
  bool exists = false;
  struct stat st {};
  if (!ResolveOutput(path, &path_, &exists, &st, error)) return false;
  const std::string folder = FolderOf(path_);
  if (!CheckFolder(path, folder, error)) return false;
  const std::string base = path_.substr(path_.rfind('/') + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp =
        (folder == "/" ? "" : folder) + "/.vovsim-" + RandomName() + "-" + base.substr(0, 200);
    slot_ = TakeSlot(temp);
    if (slot_ < 0) {
      *error = path + ": too many files being written at once";
      return false;
    }
    g_pending[slot_].state.store(2);
    // O_EXCL: a name that is already there, a link too, is never opened.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      const int e = errno;
      g_pending[slot_].state.store(1);
      FreeSlot(slot_);
      slot_ = -1;
      if (e == EEXIST) continue;
      *error = path + ": cannot create a file in " + folder + ": " + std::strerror(e);
      return false;
    }
    temp_ = temp;
    // The replaced file's permissions stay; a new file gets `mode` under the umask.
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      ::close(fd);
      Discard();
      *error = path + ": " + Reason();
      return false;
    }
    return true;
  }
  *error = path + ": cannot find a free temporary name in " + folder;
  return false;
}

bool OutputFile::Write(const void *data, size_t size) {
  if (stream_ == nullptr) return false;
  if (size > 0 && std::fwrite(data, 1, size, stream_) != size) failed_ = true;
  return !failed_;
}

bool OutputFile::Finish(std::string *error) {
  if (stream_ == nullptr) {
    *error = path_ + ": the file was not opened";
    return false;
  }
  int e = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) e = errno != 0 ? errno : EIO;
  if (e == 0 && ::fsync(::fileno(stream_)) != 0 && errno != EINVAL) e = errno;
  if (std::fclose(stream_) != 0 && e == 0) e = errno;
  stream_ = nullptr;
  if (failed_ && e == 0) e = EIO;
  if (e != 0) {
    *error = path_ + ": writing failed: " + std::strerror(e);
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::CommitNew(std::string *error, bool *taken) {
  *taken = false;
  if (!Finish(error)) return false;
  // The rename that never replaces; where the file system has none, a second name for
  // the finished file, which link() gives only where no file has it.
  int e = 0;
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
    FreeSlot(slot_);
    slot_ = -1;
    temp_.clear();
    return true;
  }
  e = errno;
  if (e == EINVAL || e == ENOSYS || e == ENOTSUP)
    e = ::link(temp_.c_str(), path_.c_str()) == 0 ? 0 : errno;
  Discard();  // the temporary name goes; a linked file stays under its own
  if (e == 0) return true;
  *taken = e == EEXIST;
  *error = path_ + (*taken ? std::string(": is taken")
                           : ": cannot create the file: " + std::string(std::strerror(e)));
  return false;
}

bool OutputFile::Commit(std::string *error) {
  if (!Finish(error)) return false;
  // Whatever took the name meanwhile: a link is replaced itself, not written through; a
  // folder, a device or a FIFO is left alone.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    *error = path_ + ": is now " + FileKind(st.st_mode) + ", so it was not replaced";
    Discard();
    return false;
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    *error = path_ + ": cannot replace the file: " + Reason();
    Discard();
    return false;
  }
  FreeSlot(slot_);
  slot_ = -1;
  temp_.clear();
  return true;
}

void OutputFile::Discard() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  FreeSlot(slot_);
  slot_ = -1;
}

bool WriteOutput(const std::string &path, const std::string &data, std::string *error,
                 mode_t mode) {
  OutputFile out;
  if (!out.Open(path, error, mode)) return false;
  out.Write(data.data(), data.size());
  return out.Commit(error);
}

bool WriteOutputFromFiles(const std::string &path, const std::vector<std::string> &parts,
                          std::string *error, mode_t mode) {
  OutputFile out;
  if (!out.Open(path, error, mode)) return false;
  for (const std::string &part : parts) {
    const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = "cannot read " + part + ": " + Reason();
      return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      if (!out.Write(buffer, static_cast<size_t>(n))) break;
    }
    ::close(fd);
    if (!ok) {
      *error = "cannot read " + part;
      return false;
    }
  }
  return out.Commit(error);
}

bool WriteNewOutput(const std::string &path, const std::string &data, std::string *error,
                    bool *taken, mode_t mode) {
  *taken = false;
  OutputFile out;
  if (!out.Open(path, error, mode)) return false;
  out.Write(data.data(), data.size());
  return out.CommitNew(error, taken);
}

void RemovePendingOutputs() {
  for (Pending &p : g_pending)
    if (p.state.load() == 2) ::unlink(p.path);
}

bool IsTimeZoneName(const std::string &name, std::string *why) {
  if (name.empty() || name[0] == '/') {
    *why = "`" + name + "` is not a zone name like Europe/Berlin (no absolute path)";
    return false;
  }
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") {
      *why = "`" + name + "` is not a zone name like Europe/Berlin (no empty, . or .. parts)";
      return false;
    }
    start = end + 1;
  }
  const char *dir = std::getenv("TZDIR");
  const std::string folder = dir != nullptr && dir[0] == '/' ? dir : "/usr/share/zoneinfo";
  const std::string path = folder + "/" + name;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "no time zone named " + name + " in " + folder;
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  char magic[4] = {};
  const bool zone = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::read(fd, magic, sizeof magic) == static_cast<ssize_t>(sizeof magic) &&
                    std::memcmp(magic, "TZif", 4) == 0;
  if (fd >= 0) ::close(fd);
  if (!zone) {
    *why = name + " in " + folder + " is not a time zone (no time zone data in the file)";
    return false;
  }
  return true;
}

}  // namespace vovsim
