// Progress.cpp - the progress line: shared slots for the scenarios' virtual times, and the
// line drawn with a carriage return and an erase to the line's end.
#include "Progress.h"

#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "TextEscape.h"
#include "Values.h"

namespace vovsim {
namespace {

constexpr auto SHOW_AFTER = std::chrono::seconds(2);
constexpr auto REDRAW_EVERY = std::chrono::milliseconds(200);

size_t TerminalWidth() {
  winsize ws{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20) return ws.ws_col;
  return 80;
}

std::string Stem(const std::string &file) {
  std::string stem = file.substr(file.rfind('/') + 1);
  return stem.substr(0, stem.rfind('.'));
}

}  // namespace

bool Progress::Wanted(bool trace) {
  if (trace || ::isatty(STDERR_FILENO) != 1) return false;
  const char *ci = std::getenv("CI");
  return ci == nullptr || *ci == '\0' || std::strcmp(ci, "false") == 0 || std::strcmp(ci, "0") == 0;
}

Progress::Progress(std::vector<std::string> names, size_t slots)
    : names_(std::move(names)), slots_(slots) {
  void *memory = ::mmap(nullptr, sizeof(std::atomic<int64_t>) * std::max<size_t>(slots, 1),
                        PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory != MAP_FAILED) {
    shared_ = static_cast<std::atomic<int64_t> *>(memory);
    for (size_t i = 0; i < slots; ++i) new (&shared_[i]) std::atomic<int64_t>(0);
  }
}

Progress::~Progress() {
  Clear();
  if (shared_ != nullptr)
    ::munmap(shared_, sizeof(std::atomic<int64_t>) * std::max<size_t>(slots_, 1));
}

std::atomic<int64_t> *Progress::Slot(size_t slot) {
  if (shared_ == nullptr || slot >= slots_) return nullptr;
  shared_[slot].store(0, std::memory_order_relaxed);
  return &shared_[slot];
}

void Progress::Show(size_t done, const std::vector<std::pair<size_t, size_t>> &running) {
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < SHOW_AFTER || now - drawn_ < REDRAW_EVERY) return;
  drawn_ = now;
  std::string line = "vovsim: " + std::to_string(done) + " of " + std::to_string(names_.size()) +
                     " scenarios done";
  const char *between = "; ";
  for (const auto &[k, slot] : running) {
    line += between + (k < names_.size() ? Printable(Stem(names_[k])) : "?");
    between = ", ";
    if (shared_ != nullptr && slot < slots_)
      line += " at " + FormatDuration(shared_[slot].load(std::memory_order_relaxed));
  }
  const size_t width = TerminalWidth() - 1;
  if (line.size() > width) line = line.substr(0, width - 3) + "...";
  const std::string text = "\r" + line + "\x1b[K";
  if (::write(STDERR_FILENO, text.data(), text.size()) >= 0) visible_ = true;
}

void Progress::Clear() {
  if (!visible_) return;
  visible_ = false;
  static const char ERASE[] = "\r\x1b[K";
  if (::write(STDERR_FILENO, ERASE, sizeof ERASE - 1) < 0) return;
}

}  // namespace vovsim
