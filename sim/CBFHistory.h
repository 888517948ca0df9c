// CBFHistory.h - the event log: one text file per power-on with a line per selected
// firmware event, each event's line dropped while its values repeat.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "LogLine.h"

constexpr uint32_t LOG_MASK_ALL = 0x3FFFF;
// The events the selection dialog has a box for: all but "LogON" and "LogOFF".
constexpr uint32_t LOG_MASK_BOXES = LOG_MASK_ALL & ~3u;

// Sees every event the panel offers to the log, before the log's own tests: whatever the
// selection, also while no file is open. Called on the offering thread (GUI or firmware).
class ILogObserver {
 public:
  virtual void OnLogEvent(int event, uint16_t value1, uint16_t value2) = 0;

 protected:
  ~ILogObserver() = default;
};

class CBFHistory {
 public:
  // A closed log writing into `folder`, all eighteen events selected.
  explicit CBFHistory(std::string folder);
  // Closes an open file without a "LogOFF" line.
  ~CBFHistory();
  CBFHistory(const CBFHistory &) = delete;
  CBFHistory &operator=(const CBFHistory &) = delete;

  // Forgets the last values of every event and marks the log closed.
  void Reset();
  // Selects the events to write; "LogON" and "LogOFF" are always written.
  void SetMask(uint32_t mask) { mask_.store(mask | 3u, std::memory_order_relaxed); }
  uint32_t Mask() const { return mask_.load(std::memory_order_relaxed); }

  // Starts a new file "BF_yyyymmdd_hhmmss.txt" named after the local wall clock ("_1",
  // "_2", ... added when the name is taken), created exclusively, and writes "LogON".
  // An open file is closed first. False when no file could be created: nothing is
  // written then, and the failure is recorded (ProblemCount).
  bool Open();
  // Writes "LogOFF" and ends the current file, if one is open.
  void Close();
  // Offers one event: false when no file is open, the event is not selected or not an
  // event; true when its line was written or dropped because both values equal the
  // event's last line. Safe from any thread; lines never interleave.
  bool Write(int event, uint16_t value1, uint16_t value2);

  // One observer of every offered event, or none (nullptr); it must outlive the offers.
  void SetObserver(ILogObserver *observer) { observer_.store(observer, std::memory_order_release); }

  bool IsOpen() const { return open_.load(std::memory_order_relaxed) != 0; }
  const std::string &Folder() const { return folder_; }
  // The current (or last attempted) file's path.
  std::string FileName() const;

  // Failures so far: each file that could not be created and the first failed write of
  // each file count one. The text describes the latest.
  uint32_t ProblemCount() const { return problems_.load(std::memory_order_relaxed); }
  std::string ProblemText() const;
  // The latest failure in a few words that lead with what failed ("log not created:
  // folder is read-only").
  std::string ProblemSummary() const;

 private:
  [[gnu::noinline]] void WriteChanged(int event, uint32_t values);
  void RecordProblemLocked(const char *what, int error);
  void WriteLineLocked(const char *line, size_t length);
  const LocalDateTime &StampLocked(int64_t seconds);

  mutable std::mutex lock_;
  // Value 1 in the high half, value 2 in the low half of each event's last line; changed
  // only under the lock, read without it by the repeat test.
  std::atomic<uint32_t> last_[LOG_EVENT_COUNT] = {};
  // The local time of the latest line's simulated second, converted once per second.
  bool stampValid_ = false;
  int64_t stampSecond_ = 0;
  LocalDateTime stamp_;
  std::string folder_;
  std::string fileName_;
  std::atomic<uint8_t> open_{0};
  int fd_ = -1;
  std::atomic<uint32_t> mask_{LOG_MASK_ALL};
  std::atomic<ILogObserver *> observer_{nullptr};
  bool writeFailed_ = false;
  std::atomic<uint32_t> problems_{0};
  std::string problem_;
  std::string problemSummary_;
};
