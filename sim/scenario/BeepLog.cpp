// BeepLog.cpp - beeps from the beeper pin's changes and the ticks.
#include "BeepLog.h"

#include "Values.h"

namespace vovsim {

void BeepLog::Close() const {
  if (open_ && last_ + 1 < ticks_) {
    tone_.ticks = static_cast<int64_t>(last_ - first_ + 1);
    ended_.push_back(tone_);
    open_ = false;
  }
}

// A change in the tick after the beep's last tick still belongs to it (the pin toggles in
// every tick); one later starts a new beep.
void BeepLog::Pin(int64_t now, bool level) {
  if (level == level_) return;
  level_ = level;
  Close();
  if (!open_) {
    open_ = true;
    first_ = ticks_;
    tone_ = Tone{now, 0};
  }
  last_ = ticks_;
}

// The power command clears the ports with the pin: the next beep starts from low.
void BeepLog::TicksStopped() {
  level_ = false;
  if (!open_) return;
  ticks_ = last_ + 2;
  Close();
}

std::string BeepText(const int64_t *ticks) {
  return ticks == nullptr ? std::string("any beep") : "a beep of " + WriteDuration(*ticks);
}

std::string TonesText(const std::vector<Tone> &tones, size_t most) {
  std::string text;
  const size_t from = tones.size() > most ? tones.size() - most : 0;
  if (from > 0) text = std::to_string(from) + " more before, then ";
  for (size_t i = from; i < tones.size(); ++i)
    text += (i == from ? "" : ", ") + WriteDuration(tones[i].ticks) + " at " +
            FormatDuration(tones[i].start);
  return text;
}

}  // namespace vovsim
