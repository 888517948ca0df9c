// DeviceFace.h - what the device's face shows, decoded from the firmware's multiplexed
// port writes: port 1 carries a segment or lamp byte, and a select pin of port 2 rising
// (bits 4..7 digits 0..3, bit 3 indicator group A, bit 0 group B) latches it.
#pragma once

#include <cstdint>
#include <string>

namespace face {

// The select pins of port 2: one rising latches port 1's byte into its position, and
// one rises at the end of each tick's multiplexing step.
constexpr uint8_t SELECT_DIGIT[4] = {0x10, 0x20, 0x40, 0x80};  // digits 0..3
constexpr uint8_t SELECT_GROUP_A = 0x08;                       // lamps of group A
constexpr uint8_t SELECT_GROUP_B = 0x01;                       // lamps of group B
constexpr uint8_t SELECT_ANY = 0xF9;                           // every select pin
// The six positions in multiplexing order: digits 0..3, group A, group B.
constexpr uint8_t SELECT_POSITIONS[6] = {0x10, 0x20, 0x40, 0x80, SELECT_GROUP_A, SELECT_GROUP_B};

// Segment bits of a digit byte.
constexpr uint8_t SEG_E = 0x01, SEG_D = 0x02, SEG_POINT = 0x04, SEG_A = 0x08, SEG_F = 0x10,
                  SEG_B = 0x20, SEG_C = 0x40, SEG_G = 0x80;

// The segment byte of a label character ("LIGh", "25.3" without the point, ...);
// 0xFF for a character the display cannot show.
uint8_t SegmentsOf(char c);
// A character that shows these segments (the point ignored); '~' for none.
// Shared pictures decode to one of their characters: 0/O as '0', 5/S as '5', 2/Z as '2',
// H/X as 'H', C/[ as 'C'.
char CharOf(uint8_t segments);
// Four characters for four digit bytes, points ignored.
std::string TextOf(const uint8_t digits[4]);
// True when the four digit bytes (points ignored) show text (4 characters).
bool Shows(const uint8_t digits[4], const std::string &text);

// Lamp names in the order of their bits: group A bits 0..7, then group B bits 0..7.
extern const char *const LampNames[16];
// Index 0..15 of a lamp name ("Light", "Heater", "Stop", "Sens 1", ...), -1 if unknown.
int LampIndex(const std::string &name);

class DeviceFace {
 public:
  // One port notification; port1 is port 1's byte at that moment. Returns the select
  // pins it raised (0: nothing latched).
  uint8_t OnPortWrite(int port, int value, int mask, uint8_t port1);
  // The same for a write already known to raise the select pins `raised`.
  void Latch(uint8_t raised, uint8_t port1);
  // The digits as a decoder that keeps its latches elsewhere has them: the bytes now, and
  // every byte latched per position (added to what was seen).
  void ShowDigits(const uint8_t digits[4], const uint8_t seen[4]) {
    for (int d = 0; d < 4; ++d) {
      digits_[d] = digits[d];
      seenDigits_[d] |= seen[d];
    }
  }

  uint8_t Digit(int position) const { return digits_[position & 3]; }
  const uint8_t *Digits() const { return digits_; }
  uint8_t GroupA() const { return groupA_; }
  uint8_t GroupB() const { return groupB_; }
  bool Lamp(int index) const;  // 0..15 as LampNames
  std::string Text() const { return TextOf(digits_); }

  // Accumulates every digit and lamp byte shown since the last ResetSeen(): the lit
  // picture of a blinking display, and which lamps were on or off at some moment.
  void ResetSeen();
  const uint8_t *SeenDigits() const { return seenDigits_; }
  std::string SeenText() const { return TextOf(seenDigits_); }
  uint8_t SeenOnA() const { return seenOnA_; }
  uint8_t SeenOffA() const { return seenOffA_; }
  uint8_t SeenOnB() const { return seenOnB_; }
  uint8_t SeenOffB() const { return seenOffB_; }

 private:
  uint8_t digits_[4] = {};
  uint8_t groupA_ = 0;
  uint8_t groupB_ = 0;
  uint8_t seenDigits_[4] = {};
  uint8_t seenOnA_ = 0, seenOffA_ = 0, seenOnB_ = 0, seenOffB_ = 0;
};

// In the header: the panel decodes every port write of every tick through it.
inline void DeviceFace::Latch(uint8_t raised, uint8_t port1) {
  if (raised >= SELECT_DIGIT[0] && (raised & (raised - 1)) == 0) {  // one digit: the usual
    const int d = __builtin_ctz(raised) - 4;
    digits_[d] = port1;
    seenDigits_[d] |= port1;
    return;
  }
  if (raised & 0xF0) {
    for (int d = 0; d < 4; ++d) {
      if (raised & SELECT_DIGIT[d]) {
        digits_[d] = port1;
        seenDigits_[d] |= port1;
      }
    }
  }
  if (raised & SELECT_GROUP_A) {
    groupA_ = port1;
    seenOnA_ |= port1;
    seenOffA_ |= static_cast<uint8_t>(~port1);
  }
  if (raised & SELECT_GROUP_B) {
    groupB_ = port1;
    seenOnB_ |= port1;
    seenOffB_ |= static_cast<uint8_t>(~port1);
  }
}

inline uint8_t DeviceFace::OnPortWrite(int port, int value, int mask, uint8_t port1) {
  if (port != 2) return 0;
  const auto raised = static_cast<uint8_t>(value & mask & SELECT_ANY);
  if (raised != 0) Latch(raised, port1);
  return raised;
}

}  // namespace face
