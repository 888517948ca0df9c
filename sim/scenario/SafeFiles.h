// SafeFiles.h - the runner's files as they must be. A scenario is read only from a regular
// file of a bounded size, without ever blocking on a FIFO or a device. Every output (the
// kept configuration file, the event log, the value change dump, the JUnit report, the
// screenshots) is written into a fresh temporary file of a unique name in the output's
// folder, created exclusively and never through a link, and renamed over the output once
// it is complete: a reader, an interruption or a full disk never leaves half a file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vovsim {

// The largest scenario file read: a day of clicks with an expectation after each (about
// 1.3 MB) fits six times over.
constexpr uint64_t MAX_SCENARIO_BYTES = 8u << 20;

// What a file of this type is, for messages: "a directory", "a FIFO", "a socket", ...
std::string FileKind(mode_t mode);

// The largest event log `vovsim plot` reads: a year of the window's busiest logging
// (about 9 MB) fits more than twenty-five times over, and reading it takes seconds.
constexpr uint64_t MAX_EVENT_LOG_BYTES = 256u << 20;

// What an input file is, for its checks and messages.
struct InputKind {
  const char *a;    // "a scenario file"
  const char *the;  // "the scenario file"
  uint64_t maxBytes;
};
inline constexpr InputKind SCENARIO_FILE{"a scenario file", "the scenario file",
                                         MAX_SCENARIO_BYTES};
inline constexpr InputKind EVENT_LOG{"an event log", "the event log", MAX_EVENT_LOG_BYTES};
// The window's configuration file, as a recording copies it.
inline constexpr InputKind CONFIG_FILE{"a configuration file", "the configuration file",
                                       MAX_SCENARIO_BYTES};

// Opens an input for reading: refused, with "PATH: what it is", unless it is a regular
// file of at most kind.maxBytes. A FIFO or a device is never opened, so nothing blocks.
// The open file (close it), or -1 with the reason in *error.
int OpenInputFile(const std::string &path, const InputKind &kind, std::string *error);
// Reads a whole input file, checked as OpenInputFile does.
bool ReadInputFile(const std::string &path, const InputKind &kind, std::string *text,
                   std::string *error);
inline bool ReadScenarioFile(const std::string &path, std::string *text, std::string *error) {
  return ReadInputFile(path, SCENARIO_FILE, text, error);
}

// A file's identity, to find two names of one file; `exists` false for a name not taken.
struct FileId {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string resolved;  // the name with its links resolved (for a new file: its folder's)
  bool operator==(const FileId &o) const;
};
FileId IdentifyFile(const std::string &path);

// Whether an output may be written at `path`: a new name in an existing folder, an
// existing regular file, or a link of the user's own (or root's) to a regular file, which
// is then replaced at the link's target. False with "PATH: why not".
bool CheckOutputPath(const std::string &path, std::string *error);
// Whether `path` can be the folder of the screenshots: a folder, or a name not taken.
bool CheckOutputFolder(const std::string &path, std::string *error);

// One output the run will write: the option that names it and its path.
struct NamedOutput {
  std::string option;  // "--log", "--junit", ...
  std::string path;
};
// Checks every output before anything runs: each may be written (CheckOutputPath), none
// is one of the input files (scenario files, or what `inputs` names), and no two name the
// same file. False with one line per problem in *errors.
bool CheckOutputs(const std::vector<std::string> &scenarioFiles,
                  const std::vector<NamedOutput> &outputs, std::vector<std::string> *errors,
                  const InputKind &inputs = SCENARIO_FILE);

// One output being written. Nothing appears at the output's name until Commit.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted temporary file is removed
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Creates the temporary file next to the output; false with "PATH: why". A new file
  // gets `mode` under the umask; a replaced one keeps its own permissions.
  bool Open(const std::string &path, std::string *error, mode_t mode = 0666);
  bool IsOpen() const { return stream_ != nullptr; }
  std::FILE *Stream() const { return stream_; }
  bool Write(const void *data, size_t size);
  // Flushes the file to the disk and renames it over the output; false with the reason.
  bool Commit(std::string *error);
  // Flushes the file to the disk and gives it the output's name only if no file has that
  // name, even one made meanwhile: false with *taken set when one has (nothing replaced).
  bool CommitNew(std::string *error, bool *taken);
  // Removes the temporary file; the output stays as it was.
  void Discard();

 private:
  // Flushes, syncs and closes the temporary file; false (and discarded) on failure.
  bool Finish(std::string *error);

  std::string path_;  // the output, links resolved
  std::string temp_;
  std::FILE *stream_ = nullptr;
  int slot_ = -1;
  bool failed_ = false;
};

// The mode of a new configuration file, which holds the user's settings: the window
// creates its own so, and so do the outputs that copy one.
constexpr mode_t PRIVATE_FILE_MODE = 0600;

// The whole output at once: `data`, or the files `parts` one after the other; `mode` as
// for OutputFile::Open.
bool WriteOutput(const std::string &path, const std::string &data, std::string *error,
                 mode_t mode = 0666);
bool WriteOutputFromFiles(const std::string &path, const std::vector<std::string> &parts,
                          std::string *error, mode_t mode = 0666);

// `data` at `path` only where no file has that name: false with *taken set when one has.
bool WriteNewOutput(const std::string &path, const std::string &data, std::string *error,
                    bool *taken, mode_t mode = 0666);

// Removes the temporary files of every output still being written, in this process.
// Safe in a signal handler.
void RemovePendingOutputs();

// Whether `name` is a time zone of the system's zone folder ($TZDIR, or
// /usr/share/zoneinfo): a relative name without `.` or `..` parts naming a file that holds
// time zone data (it starts with "TZif"). False with why not.
bool IsTimeZoneName(const std::string &name, std::string *why);

}  // namespace vovsim
