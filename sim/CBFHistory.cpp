// CBFHistory.cpp - event log file creation, the per-event repeat test and the writing of lines.
#include "CBFHistory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "SimPaths.h"
#include "fwcore.h"

namespace {

// Attempts at a free file name: the plain name, then _1 .. _999.
constexpr int NAME_ATTEMPTS = 1000;
// Lines gathered in blocks are written once they reach this size.
constexpr size_t BLOCK_BYTES = 64 * 1024;

std::tm LocalTime(int64_t seconds) {
  std::tm tm{};
  const time_t t = static_cast<time_t>(seconds);
  if (localtime_r(&t, &tm) == nullptr) tm = std::tm{};
  return tm;
}

}  // namespace

CBFHistory::CBFHistory(std::string folder) : folder_(std::move(folder)) { Reset(); }

CBFHistory::~CBFHistory() {
  std::lock_guard<std::mutex> guard(lock_);
  FlushLocked();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void CBFHistory::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  for (std::atomic<uint32_t> &last : last_) last.store(0, std::memory_order_relaxed);
  stampValid_ = false;
  open_.store(0, std::memory_order_relaxed);
  UpdateQuiet();
}

std::string CBFHistory::FileName() const {
  std::lock_guard<std::mutex> guard(lock_);
  return fileName_;
}

std::string CBFHistory::ProblemText() const {
  std::lock_guard<std::mutex> guard(lock_);
  return problem_;
}

std::string CBFHistory::ProblemSummary() const {
  std::lock_guard<std::mutex> guard(lock_);
  return problemSummary_;
}

void CBFHistory::RecordProblemLocked(const char *what, int error) {
  problem_ = std::string("Log: ") + what + " " + fileName_;
  if (error != 0) problem_ += ": " + std::error_code(error, std::generic_category()).message();
  const bool created = open_.load(std::memory_order_relaxed) != 0;
  problemSummary_ = created ? "log not written: " : "log not created: ";
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: problemSummary_ += "folder is read-only"; break;
    case ENOSPC:
    case EDQUOT: problemSummary_ += "disk full"; break;
    case EFBIG: problemSummary_ += "file too large"; break;
    case ENOENT:
    case ENOTDIR: problemSummary_ += "no log folder"; break;
    default: problemSummary_ += std::error_code(error, std::generic_category()).message(); break;
  }
  problems_.fetch_add(1, std::memory_order_relaxed);
}

bool CBFHistory::Open() {
  if (IsOpen()) Close();

  const std::tm now = LocalTime(static_cast<int64_t>(std::time(nullptr)));
  char base[64];
  std::snprintf(base, sizeof base, "BF_%04d%02d%02d_%02d%02d%02d", now.tm_year + 1900,
                now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
  Reset();

  // Created exclusively: an existing file or a planted link is never opened or truncated.
  int fd = -1;
  int error = ENOENT;
  std::string path;
  if (!folder_.empty()) {
    MakePrivateFolder(folder_);
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
      path = folder_ + "/" + base;
      if (attempt > 0) path += "_" + std::to_string(attempt);
      path += ".txt";
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      error = fd < 0 ? errno : 0;
      if (fd >= 0 || error != EEXIST) break;
    }
  } else {
    path = std::string(base) + ".txt";
  }

  {
    std::lock_guard<std::mutex> guard(lock_);
    fileName_ = path;
    if (fd < 0) {
      RecordProblemLocked(folder_.empty() ? "no log folder for" : "cannot create", error);
      return false;
    }
    FlushLocked();
    if (fd_ >= 0) ::close(fd_);  // left behind by a Reset of an open log
    fd_ = fd;
    length_ = 0;
    writeFailed_ = false;
  }
  open_.store(1, std::memory_order_relaxed);
  UpdateQuiet();
  Write(LOG_ON, 1, 0);
  return true;
}

void CBFHistory::Close() {
  if (!IsOpen()) return;
  Write(LOG_OFF, 1, 0);
  open_.store(0, std::memory_order_relaxed);
  UpdateQuiet();
  std::lock_guard<std::mutex> guard(lock_);
  FlushLocked();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void CBFHistory::SetWriting(LogWriting writing) {
  std::lock_guard<std::mutex> guard(lock_);
  FlushLocked();
  writing_ = writing;
  if (writing == LogWriting::Blocks) gathered_.reserve(BLOCK_BYTES + LOG_LINE_BUFFER);
}

void CBFHistory::Flush() {
  std::lock_guard<std::mutex> guard(lock_);
  FlushLocked();
}

void CBFHistory::FlushLocked() {
  if (gathered_.empty()) return;
  WriteOutLocked(gathered_.data(), gathered_.size());
  gathered_.clear();
}

uint64_t CBFHistory::Length() const {
  std::lock_guard<std::mutex> guard(lock_);
  return length_;
}

void CBFHistory::WriteLineLocked(const char *line, size_t length) {
  if (fd_ < 0) return;
  length_ += length;
  if (writing_ == LogWriting::Blocks) {
    gathered_.append(line, length);
    if (gathered_.size() >= BLOCK_BYTES) FlushLocked();
    return;
  }
  WriteOutLocked(line, length);
}

void CBFHistory::WriteOutLocked(const char *line, size_t length) {
  if (fd_ < 0) return;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd_, line + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (!writeFailed_) {
      writeFailed_ = true;
      RecordProblemLocked("writing failed:", n < 0 ? errno : ENOSPC);
    }
    return;
  }
}

// Lines of one second share one local-time conversion: a power-up reads close to two
// hundred EEPROM bytes within the same simulated second.
const LocalDateTime &CBFHistory::StampLocked(int64_t seconds) {
  if (!stampValid_ || seconds != stampSecond_) {
    const std::tm tm = LocalTime(seconds);
    stamp_ = LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                           tm.tm_hour,        tm.tm_min,     tm.tm_sec};
    stampSecond_ = seconds;
    stampValid_ = true;
  }
  return stamp_;
}

bool CBFHistory::Offer(int event, uint32_t values) {
  const auto value1 = static_cast<uint16_t>(values >> 16);
  const auto value2 = static_cast<uint16_t>(values & 0xFFFF);
  if (ILogObserver *observer = observer_.load(std::memory_order_acquire))
    observer->OnLogEvent(event, value1, value2);
  if (!IsOpen()) return false;
  if (event < 0 || event >= LOG_EVENT_COUNT) return false;
  if (((mask_.load(std::memory_order_relaxed) >> event) & 1u) == 0) return false;

  // A repeat is recognised from one atomic read and costs no lock: it drops exactly as it
  // would have under the lock, placed just before the write that stored those values,
  // whose line is then the last one of its event.
  if (last_[event].load(std::memory_order_relaxed) == values) return true;
  WriteChanged(event, values);
  return true;
}

// Kept apart from Offer, so that a dropped repeat never sets up the line buffers.
void CBFHistory::WriteChanged(int event, uint32_t values) {
  const auto value1 = static_cast<uint16_t>(values >> 16);
  const auto value2 = static_cast<uint16_t>(values & 0xFFFF);
  std::lock_guard<std::mutex> guard(lock_);
  if (last_[event].load(std::memory_order_relaxed) == values) return;
  last_[event].store(values, std::memory_order_relaxed);
  if (writing_ == LogWriting::None) return;

  const char *eeName = event == LOG_EERD || event == LOG_EEWR ? fwcore_GetEeName(value1) : nullptr;
  char line[LOG_LINE_BUFFER];
  const size_t length =
      FormatLogLine(line, StampLocked(fwcore_GetRtcTime()), event, value1, value2, eeName);
  WriteLineLocked(line, length);
}
