// ini.h - reader and writer of the INI-style configuration file: sections in square
// brackets and key=value lines, read and changed without disturbing anything else.
//
// Names match without regard to case; lines end at LF, CR or CRLF; lines and names are
// trimmed of blanks; a header runs from '[' to the last ']' of its line; a line whose first
// non-blank character is ';' is a comment; a line without '=' is no key; the first matching
// section and, in it, the first matching key win. A leading byte-order mark is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ini {

// The value text (trimmed) of key in the first section named section; false when missing.
bool Find(std::string_view text, std::string_view section, std::string_view key,
          std::string_view *value);

// Calls visit(ctx, key, value) for every key line of the first section named section, in
// file order.
using KeyVisitor = void (*)(void *ctx, std::string_view key, std::string_view value);
void ForEachKey(std::string_view text, std::string_view section, KeyVisitor visit, void *ctx);

// Optional leading blanks, an optional sign, then decimal digits up to the first other
// character, wrapping modulo 2^32: "12abc" is 12, "abc" and "" are 0.
int32_t ParseInt(std::string_view value);

struct Assignment {
  std::string_view key;
  std::string_view value;
};

// The text after writing each assignment in turn to section, exactly as that many single
// writes would leave it: an existing key keeps its line with the value replaced, a new key
// goes after the last non-blank line of its section, a new section at the end of the text.
std::string Apply(std::string_view text, std::string_view section, const Assignment *items,
                  size_t count);

enum class ReadResult { OK, MISSING, FAILED };

// Reads the whole file; MISSING (and an empty text) when it does not exist.
ReadResult ReadFile(const char *path, std::string *text);

// Replaces the file with text atomically: a temporary file in the same folder, flushed to
// disk, renamed over it. A symbolic link is followed and the file it names replaced; the
// permission bits of an existing file are kept, and a file they forbid the process to write
// is not replaced. On failure the old file stays whole. A successful replacement removes
// the temporary files that writers killed in the middle of one left behind.
bool ReplaceFile(const char *path, std::string_view text);

// An advisory lock (flock) that writers of the file at path hold around their read,
// change and replacement, so that writers in other processes take turns and none loses
// another's keys. The lock is taken on path + ".lock" beside the file the path names (links
// followed), created 0600; a lock file that is a link, no regular file or another user's
// is never used. The lock is waited for at most waitMs.
class WriterLock {
 public:
  static constexpr int LOCK_WAIT_MS = 5000;
  enum class Failure {
    NONE,      // held
    NO_FILE,   // the path names no regular file, or the folder takes no lock file
               // (missing, read-only): nothing can be written there
    HELD,      // another process held it for the whole wait
    UNUSABLE,  // the lock file cannot be used (Problem() says why)
  };
  explicit WriterLock(const char *path, int waitMs = LOCK_WAIT_MS);
  ~WriterLock();
  WriterLock(const WriterLock &) = delete;
  WriterLock &operator=(const WriterLock &) = delete;
  bool Held() const { return failure_ == Failure::NONE; }
  Failure Why() const { return failure_; }
  // After HELD: the process that holds the lock, as the system tells (0 when it does not).
  long Holder() const { return holder_; }
  // After UNUSABLE: what is wrong, like "/home/a/.config/x.cfg.lock is a symbolic link".
  const std::string &Problem() const { return problem_; }
  // How long the lock was waited for.
  int WaitedMs() const { return waitedMs_; }

 private:
  int fd_ = -1;
  Failure failure_ = Failure::NONE;
  long holder_ = 0;
  int waitedMs_ = 0;
  std::string problem_;
};

// The process holding an flock() lock on the file (device, inode), from /proc/locks; 0
// when none does or the system does not tell.
long FlockHolder(uint64_t device, uint64_t inode);

}  // namespace ini
