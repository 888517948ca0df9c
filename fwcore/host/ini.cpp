// ini.cpp - the configuration file's reader and writer and its atomic replacement.
#include "host/ini.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host_state.h"

namespace ini {
namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// One line of the text: content [begin, end), the line ending [end, next).
struct Line {
  size_t begin = 0;
  size_t end = 0;
  size_t next = 0;
};

enum class Kind { BLANK, COMMENT, HEADER, KEY, OTHER };

struct Parsed {
  Kind kind = Kind::OTHER;
  std::string_view name;   // section name or key
  std::string_view value;  // value of a key line
  size_t valueStart = 0;   // offset in the text where a key's value begins
};

size_t TextStart(std::string_view text) {
  return text.substr(0, BOM.size()) == BOM ? BOM.size() : 0;
}

// The line starting at pos; false at the end of the text.
bool NextLine(std::string_view text, size_t pos, Line *line) {
  if (pos >= text.size()) return false;
  const char *data = text.data();
  const size_t size = text.size();
  size_t e = pos;
  while (e < size && data[e] != '\n' && data[e] != '\r') ++e;
  size_t n = e;
  if (n < size) n += (data[n] == '\r' && n + 1 < size && data[n + 1] == '\n') ? 2 : 1;
  line->begin = pos;
  line->end = e;
  line->next = n;
  return true;
}

Parsed Classify(std::string_view text, const Line &line) {
  Parsed p;
  const std::string_view raw = text.substr(line.begin, line.end - line.begin);
  const std::string_view t = Trim(raw);
  if (t.empty()) {
    p.kind = Kind::BLANK;
    return p;
  }
  if (t[0] == ';') {
    p.kind = Kind::COMMENT;
    return p;
  }
  if (t[0] == '[') {
    const size_t close = t.rfind(']');
    if (close != std::string_view::npos && close > 0) {
      p.kind = Kind::HEADER;
      p.name = Trim(t.substr(1, close - 1));
      return p;
    }
  }
  const size_t eq = raw.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Kind::KEY;
  p.name = Trim(raw.substr(0, eq));
  size_t v = eq + 1;
  while (v < raw.size() && IsBlank(raw[v])) ++v;
  p.valueStart = line.begin + v;
  p.value = Trim(raw.substr(v));
  return p;
}

// Calls each(line, parsed) for every line of the first section named section after its
// header; header receives the header line. Returns false when there is no such section.
template <typename Header, typename Each>
bool ScanSection(std::string_view text, std::string_view section, Header header, Each each) {
  size_t pos = TextStart(text);
  Line line;
  bool inside = false;
  while (NextLine(text, pos, &line)) {
    pos = line.next;
    const Parsed p = Classify(text, line);
    if (p.kind == Kind::HEADER) {
      if (inside) return true;
      if (SameName(p.name, section)) {
        inside = true;
        header(line);
      }
      continue;
    }
    if (inside) each(line, p);
  }
  return inside;
}

// The line ending new lines get when nothing nearer decides: the text's first, else LF.
std::string_view DefaultEol(std::string_view text) {
  const size_t i = text.find_first_of("\r\n");
  if (i == std::string_view::npos) return "\n";
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return "\r\n";
  return text.substr(i, 1);
}

struct Slot {
  std::string_view key;
  std::string_view value;
  bool found = false;
};

struct Replacement {
  size_t from;
  size_t to;
  size_t slot;
};

// Cancellation of the calling thread waits until the file operation is over, so that no
// temporary file or half-written state is left behind.
class CancelGuard {
 public:
  CancelGuard() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &old_); }
  ~CancelGuard() { pthread_setcancelstate(old_, nullptr); }
  CancelGuard(const CancelGuard &) = delete;
  CancelGuard &operator=(const CancelGuard &) = delete;

 private:
  int old_ = PTHREAD_CANCEL_ENABLE;
};

// The file a chain of symbolic links ends at (the path itself when it is no link).
std::string ResolveLinks(const char *path) {
  std::string p = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char buf[PATH_MAX];
    const ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return p;
    buf[n] = '\0';
    const size_t slash = p.rfind('/');
    if (buf[0] == '/' || slash == std::string::npos) {
      p = buf;
    } else {
      p = p.substr(0, slash + 1) + buf;
    }
  }
  return p;
}

bool WriteAll(int fd, std::string_view text) {
  const char *data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::atomic<unsigned> TempCounter{0};

// The prefix of the temporary files that replace base: "." base ".tmp-", then the
// writer's process id, "-" and a counter.
std::string TempPrefix(const std::string &base) { return "." + base + ".tmp-"; }

// Removes the temporary files that writers of base killed in the middle of a replacement
// left in dir. A file whose writer still runs (or whose process id now names another
// process) is left alone.
void RemoveOrphans(const std::string &dir, const std::string &base) {
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return;
  const std::string prefix = TempPrefix(base);
  while (const dirent *e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string_view::npos)
      continue;
    pid_t pid = 0;
    for (size_t i = 0; i < dash; ++i) pid = pid * 10 + (rest[i] - '0');
    if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

}  // namespace

bool Find(std::string_view text, std::string_view section, std::string_view key,
          std::string_view *value) {
  key = Trim(key);
  bool found = false;
  size_t pos = TextStart(text);
  Line line;
  bool inside = false;
  while (NextLine(text, pos, &line)) {
    pos = line.next;
    const Parsed p = Classify(text, line);
    if (p.kind == Kind::HEADER) {
      if (inside) break;
      inside = SameName(p.name, section);
    } else if (inside && p.kind == Kind::KEY && SameName(p.name, key)) {
      *value = p.value;
      found = true;
      break;
    }
  }
  return found;
}

void ForEachKey(std::string_view text, std::string_view section, KeyVisitor visit, void *ctx) {
  ScanSection(
      text, section, [](const Line &) {},
      [&](const Line &, const Parsed &p) {
        if (p.kind == Kind::KEY) visit(ctx, p.name, p.value);
      });
}

int32_t ParseInt(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
    negative = value[i] == '-';
    ++i;
  }
  uint32_t acc = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
    acc = acc * 10u + static_cast<uint32_t>(value[i] - '0');
    ++i;
  }
  if (negative) acc = 0u - acc;
  return static_cast<int32_t>(acc);
}

std::string Apply(std::string_view text, std::string_view section, const Assignment *items,
                  size_t count) {
  // One slot per distinct key: the first spelling names a new line, the last value wins.
  std::vector<Slot> slots;
  std::unordered_map<std::string, size_t> index;
  std::string lowered;
  auto lower = [&lowered](std::string_view s) -> const std::string & {
    lowered.assign(s.begin(), s.end());
    for (char &c : lowered) c = Lower(c);
    return lowered;
  };
  for (size_t i = 0; i < count; ++i) {
    const std::string_view key = Trim(items[i].key);
    const auto [it, fresh] = index.try_emplace(lower(key), slots.size());
    if (fresh) {
      slots.push_back({key, items[i].value, false});
    } else {
      slots[it->second].value = items[i].value;
    }
  }

  std::vector<Replacement> replacements;
  Line lastNonBlank;
  const bool haveSection = ScanSection(
      text, section, [&](const Line &header) { lastNonBlank = header; },
      [&](const Line &line, const Parsed &p) {
        if (p.kind == Kind::BLANK) return;
        lastNonBlank = line;
        if (p.kind != Kind::KEY) return;
        const auto it = index.find(lower(p.name));
        if (it == index.end() || slots[it->second].found) return;
        slots[it->second].found = true;
        replacements.push_back({p.valueStart, line.end, it->second});
      });

  std::string out;
  out.reserve(text.size() + 32 * slots.size() + section.size() + 8);
  size_t cursor = 0;
  for (const Replacement &r : replacements) {
    out.append(text.substr(cursor, r.from - cursor));
    out.append(slots[r.slot].value);
    cursor = r.to;
  }
  const std::string_view fallbackEol = DefaultEol(text);
  auto appendNew = [&](std::string_view eol) {
    for (const Slot &s : slots) {
      if (s.found) continue;
      out.append(s.key);
      out.push_back('=');
      out.append(s.value);
      out.append(eol);
    }
  };
  if (replacements.size() == slots.size()) {
    out.append(text.substr(cursor));
  } else if (haveSection) {
    // New keys follow the section's last non-blank line, with that line's ending.
    out.append(text.substr(cursor, lastNonBlank.next - cursor));
    cursor = lastNonBlank.next;
    std::string_view eol = text.substr(lastNonBlank.end, lastNonBlank.next - lastNonBlank.end);
    if (eol.empty()) {
      eol = fallbackEol;
      out.append(eol);
    }
    appendNew(eol);
    out.append(text.substr(cursor));
  } else {
    out.append(text.substr(cursor));
    const char last = text.size() > TextStart(text) ? text.back() : '\n';
    if (last != '\n' && last != '\r') out.append(fallbackEol);
    out.push_back('[');
    out.append(section);
    out.push_back(']');
    out.append(fallbackEol);
    appendNew(fallbackEol);
  }
  return out;
}

ReadResult ReadFile(const char *path, std::string *text) {
  CancelGuard noCancel;
  text->clear();
  // Non-blocking, so that a FIFO at the path cannot hang the caller; it is refused below.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? ReadResult::MISSING : ReadResult::FAILED;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::FAILED;
  }
  text->reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      text->clear();
      return ReadResult::FAILED;
    }
    text->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ReadResult::OK;
}

bool ReplaceFile(const char *path, std::string_view text) {
  CancelGuard noCancel;
  const std::string target = ResolveLinks(path);
  if (target.empty() || target.back() == '/') return false;
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  // A file its permissions keep from being written is not replaced behind their back.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + (slash == std::string::npos ? "/" : "") + TempPrefix(base) +
           std::to_string(getpid()) + "-" + std::to_string(TempCounter.fetch_add(1));
    // 0666 under the umask, as the file would get if it were created directly.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  if (exists) {
    // Best effort: the replacement keeps the old file's permission bits and, where the
    // process may, its owner.
    const int owned = fchown(fd, st.st_uid, st.st_gid);
    const int moded = fchmod(fd, st.st_mode & 07777);
    (void)owned;
    (void)moded;
  }
  const bool flush = Host.life.configFlush.load(std::memory_order_relaxed) != 0;
  bool ok = WriteAll(fd, text) && (!flush || fsync(fd) == 0);
  ok = (close(fd) == 0) && ok;
  // A scratch file (no flush) loses its old version first: renamed over an existing file,
  // ext4 allocates and starts writing the new one's blocks at once (about 0.4 ms), for a
  // file that its run removes unread.
  if (ok && exists && !flush) unlink(target.c_str());
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dirFd = flush ? open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  RemoveOrphans(dir, base);
  return true;
}

namespace {

// What a file of this type is, for the lock file's problem.
const char *KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no regular file";
}

// Why a lock file of this status is not used; "" when it is.
std::string LockFileProblem(const std::string &lockPath, const struct stat &st) {
  if (!S_ISREG(st.st_mode)) return lockPath + " is " + KindOf(st.st_mode);
  if (st.st_uid != geteuid())
    return lockPath + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  return "";
}

int64_t MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

long FlockHolder(uint64_t device, uint64_t inode) {
  const int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text;
  char buf[8192];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0 && text.size() < (1u << 20);)
    text.append(buf, static_cast<size_t>(n));
  close(fd);
  // "1: FLOCK  ADVISORY  WRITE 1234 08:01:56789 0 EOF"; a waiter's line has "->" after
  // the number and is skipped.
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    char kind[16] = {}, mode[16] = {}, access[16] = {};
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long long ino = 0;
    if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid,
                    &major, &minor, &ino) != 7)
      continue;
    if (std::string_view(kind) != "FLOCK" || ino != inode ||
        makedev(major, minor) != static_cast<dev_t>(device))
      continue;
    return pid > 0 ? pid : 0;
  }
  return 0;
}

WriterLock::WriterLock(const char *path, int waitMs) {
  CancelGuard noCancel;
  const std::string target = ResolveLinks(path);
  // A path that is no file is never written, so it gets no lock file either.
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    failure_ = Failure::NO_FILE;
    return;
  }
  const std::string lockPath = target + ".lock";
  failure_ = Failure::UNUSABLE;
  const bool existed = lstat(lockPath.c_str(), &st) == 0;
  if (existed && !(problem_ = LockFileProblem(lockPath, st)).empty()) return;
  // Non-blocking, so that a FIFO planted at the name meanwhile cannot hang the writer.
  fd_ = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd_ < 0) {
    const int e = errno;
    if (!existed && e != ELOOP) {
      failure_ = Failure::NO_FILE;  // the folder's fault, which the file's write shares
      return;
    }
    problem_ = e == ELOOP ? lockPath + " is a symbolic link"
                          : "cannot open " + lockPath + ": " + strerror(e);
    return;
  }
  if (fstat(fd_, &st) != 0) {
    const int e = errno;
    problem_ = "cannot open " + lockPath + ": " + strerror(e);
    return;
  }
  if (!(problem_ = LockFileProblem(lockPath, st)).empty()) return;
  // Another process holds it only for one read and one replacement; a process stopped
  // while holding it does not hang this one for ever.
  const int64_t start = MonotonicMs();
  timespec pause{0, 1000000L};
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      failure_ = Failure::NONE;
      break;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int e = errno;
      problem_ = "cannot lock " + lockPath + ": " + strerror(e);
      break;
    }
    const int64_t left = waitMs - (MonotonicMs() - start);
    if (left <= 0) {
      failure_ = Failure::HELD;
      holder_ = FlockHolder(st.st_dev, st.st_ino);
      break;
    }
    if (pause.tv_nsec / 1000000L > left) pause.tv_nsec = static_cast<long>(left) * 1000000L;
    nanosleep(&pause, nullptr);
    if (pause.tv_nsec < 8000000L) pause.tv_nsec *= 2;
  }
  waitedMs_ = static_cast<int>(MonotonicMs() - start);
}

WriterLock::~WriterLock() {
  if (fd_ >= 0) close(fd_);  // closing gives the lock up
}

}  // namespace ini
