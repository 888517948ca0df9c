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

// How a log's lines reach its file: each with a write of its own, so that the file is
// whole at every moment (the window's log, which the user may open at any time); gathered
// and written in blocks, whenever Flush is called and at the end (a run whose log is read
// only at its checks and at its end); or not at all (a run whose log nobody reads). The
// repeat test and what the observer sees are the same in each.
enum class LogWriting : uint8_t { EachLine, Blocks, None };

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
  void SetMask(uint32_t mask) {
    mask_.store(mask | 3u, std::memory_order_relaxed);
    UpdateQuiet();
  }
  uint32_t Mask() const { return mask_.load(std::memory_order_relaxed); }

  // Starts a new file "BF_yyyymmdd_hhmmss.txt" named after the local wall clock ("_1",
  // "_2", ... added when the name is taken), created exclusively, and writes "LogON".
  // An open file is closed first. False when no file could be created: nothing is
  // written then, and the failure is recorded (ProblemCount).
  bool Open();
  // Writes "LogOFF" and ends the current file, if one is open.
  void Close();
  // How lines are written from now on (EachLine at first); lines gathered so far are
  // written first.
  void SetWriting(LogWriting writing);
  // Writes the lines gathered in blocks; nothing in the other ways.
  void Flush();
  // The bytes of lines given to the current file so far, written or still gathered: where
  // the next line will start once everything is written.
  uint64_t Length() const;
  // Offers one event: false when no file is open, the event is not selected or not an
  // event; true when its line was written or dropped because both values equal the
  // event's last line. Safe from any thread; lines never interleave.
  // Inline: the firmware offers its alarm code, sensor inputs and temperatures several
  // times per pass, nearly always unchanged, and such a repeat costs a few comparisons at
  // the caller.
  bool Write(int event, uint16_t value1, uint16_t value2) {
    const uint32_t values = (static_cast<uint32_t>(value1) << 16) | value2;
    if (Repeats(event, values)) return true;
    return Offer(event, values);
  }

  // True for an offer nobody observes whose line would be dropped as a repeat: the log is
  // open, the event selected and both values equal its last line's.
  bool Repeats(int event, uint16_t value1, uint16_t value2) const {
    return Repeats(event, (static_cast<uint32_t>(value1) << 16) | value2);
  }

  // One observer of every offered event, or none (nullptr); it must outlive the offers.
  void SetObserver(ILogObserver *observer) {
    observer_.store(observer, std::memory_order_release);
    UpdateQuiet();
  }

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
  bool Repeats(int event, uint32_t values) const {
    return static_cast<unsigned>(event) < LOG_EVENT_COUNT &&
           ((quiet_.load(std::memory_order_relaxed) >> event) & 1u) != 0 &&
           last_[event].load(std::memory_order_relaxed) == values;
  }
  // The events whose repeats Repeats may drop: the selected ones while the log is open
  // and nobody observes the offers; none otherwise.
  void UpdateQuiet() {
    const bool quiet = open_.load(std::memory_order_relaxed) != 0 &&
                       observer_.load(std::memory_order_relaxed) == nullptr;
    quiet_.store(quiet ? mask_.load(std::memory_order_relaxed) : 0u, std::memory_order_relaxed);
  }
  // The whole of Write: the observer told, the tests made, the line written.
  [[gnu::noinline]] bool Offer(int event, uint32_t values);
  void WriteChanged(int event, uint32_t values);
  void RecordProblemLocked(const char *what, int error);
  void WriteLineLocked(const char *line, size_t length);
  void WriteOutLocked(const char *text, size_t length);
  void FlushLocked();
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
  LogWriting writing_ = LogWriting::EachLine;
  std::string gathered_;  // lines not yet written, in blocks
  uint64_t length_ = 0;   // bytes of lines given to the current file
  std::atomic<uint32_t> mask_{LOG_MASK_ALL};
  std::atomic<ILogObserver *> observer_{nullptr};
  std::atomic<uint32_t> quiet_{0};
  bool writeFailed_ = false;
  std::atomic<uint32_t> problems_{0};
  std::string problem_;
  std::string problemSummary_;
};
