// BeepLog.h - the beeps of a run, heard from the beeper's pin (port 0 bit 5): the timer
// tick toggles the pin once a tick while a beep lasts and leaves it low, so a beep is a run
// of pin changes on consecutive ticks, and its length is counted in ticks (one a
// millisecond). Each host feeds it the pin's changes and the ticks, counted by the select
// pin that the display multiplexer raises once in every tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vovsim {

// The beeper's pin: port 0 bit 5.
constexpr uint8_t BEEPER_PIN = 0x20;

// One beep: when its first toggle came (the host's clock, milliseconds) and how many ticks
// it toggled the pin for. A beep of an odd number of ticks leaves its last tick silent and
// counts one less; the device's own beeps are all of an even number.
struct Tone {
  int64_t start = 0;
  int64_t ticks = 0;
};

class BeepLog {
 public:
  // A tick's multiplexing step (the select pin rose).
  void Tick() { ++ticks_; }
  // The beeper's pin was written at `now`, in the tick in progress: a change of its level
  // is a toggle of a beep.
  void Pin(int64_t now, bool level);
  // The ticks stopped (the power command): a beep still sounding ends where it stands.
  void TicksStopped();

  // The beeps that have ended, in order.
  const std::vector<Tone> &Ended() const { return Close(), ended_; }
  // A beep is sounding: its pin changed in the last tick, or in the one in progress.
  bool Sounding() const { return Close(), open_; }
  // When the beep now sounding began (only while Sounding).
  int64_t SoundingSince() const { return tone_.start; }

 private:
  // Ends the beep in progress once a whole tick has passed without a change.
  void Close() const;

  uint64_t ticks_ = 0;  // ticks completed
  uint64_t first_ = 0;  // the beep's first change, in ticks_ at that moment
  uint64_t last_ = 0;   // its latest change
  bool level_ = false;  // the pin's level
  mutable bool open_ = false;
  mutable Tone tone_;
  mutable std::vector<Tone> ended_;
};

// "a beep of 0:00:00.500" for a length in ticks; "any beep" for none.
std::string BeepText(const int64_t *ticks);
// The beeps as a report lists them: "500ms at 0:00:03.215, 10ms at ..."; at most the
// last `most`, with how many came before.
std::string TonesText(const std::vector<Tone> &tones, size_t most);

}  // namespace vovsim
