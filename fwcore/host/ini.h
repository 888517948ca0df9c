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
// followed), created 0600 and never opened through a link; it is waited for at most
// LOCK_WAIT_MS. Readers need no lock: a replacement is one rename.
class WriterLock {
 public:
  static constexpr int LOCK_WAIT_MS = 5000;
  explicit WriterLock(const char *path);
  ~WriterLock();
  WriterLock(const WriterLock &) = delete;
  WriterLock &operator=(const WriterLock &) = delete;
  // False when the lock file could not be opened or the lock not had in time.
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace ini
