// DeviceFace.cpp - decoding of the display wire protocol and of the segment pictures.
#include "DeviceFace.h"

#include <cstring>

namespace face {
namespace {

// The device's glyphs: character and segment byte.
struct GlyphPicture {
  char c;
  uint8_t segments;
};
// Row order matters: CharOf returns the first match, so '5' placed before 'S' decides how their
// common 0xDA reads. No row sets SEG_POINT, because the lookups compare with that bit cleared.
constexpr GlyphPicture GLYPHS[] = {
    {'0', 0x7B}, {'1', 0x60}, {'2', 0xAB}, {'3', 0xEA}, {'4', 0xF0}, {'5', 0xDA}, {'6', 0xDB},
    {'7', 0x68}, {'8', 0xFB}, {'9', 0xFA}, {'b', 0xD3}, {'c', 0x83}, {'d', 0xE3}, {'h', 0xD1},
    {'n', 0xC1}, {'o', 0xC3}, {'q', 0xF8}, {'r', 0x81}, {'t', 0x93}, {'u', 0x43}, {'A', 0xF9},
    {'C', 0x1B}, {'E', 0x9B}, {'F', 0x99}, {'G', 0x5B}, {'H', 0xF1}, {'I', 0x11}, {'J', 0x62},
    {'L', 0x13}, {'O', 0x7B}, {'P', 0xB9}, {'S', 0xDA}, {'U', 0x73}, {'V', 0xB1}, {'X', 0xF1},
    {'Y', 0xF2}, {'Z', 0xAB}, {'-', 0x80}, {'_', 0x02}, {' ', 0x00}, {'?', 0xA9}, {'^', 0x98},
    {'[', 0x1B}, {']', 0x6A},
};

}  // namespace

const char *const LampNames[16] = {"Light",  "User",   "Heater", "Fan",     "Filter", "Air",
                                   "Sens 1", "Sens 2", "Night",  "Morning", "Day",    "Evening",
                                   "Pause",  "Stop",   "Alarm",  "Service"};

uint8_t SegmentsOf(char c) {
  for (const auto &g : GLYPHS)
    if (g.c == c) return g.segments;
  // Cannot collide with a glyph, since 0xFF includes the point bit that no row has.
  return 0xFF;
}

char CharOf(uint8_t segments) {
  // With the point lit, 0xDE becomes 0xDA and still reads as '5'.
  segments &= static_cast<uint8_t>(~SEG_POINT);
  for (const auto &g : GLYPHS)
    if (g.segments == segments) return g.c;
  return '~';
}

std::string TextOf(const uint8_t digits[4]) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = CharOf(digits[i]);
  return s;
}

bool Shows(const uint8_t digits[4], const std::string &text) {
  if (text.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    // Compares segment bytes, not characters: digits showing "StOP" match here although TextOf
    // reads them back as "5t0P".
    uint8_t want = SegmentsOf(text[i]);
    if (want == 0xFF || (digits[i] & static_cast<uint8_t>(~SEG_POINT)) != want) return false;
  }
  return true;
}

int LampIndex(const std::string &name) {
  for (int i = 0; i < 16; ++i)
    if (name == LampNames[i]) return i;
  return -1;
}

bool DeviceFace::Lamp(int index) const {
  if (index < 0 || index > 15) return false;
  // Index 14 ("Alarm") is bit 6 of group B. An index of -1 from LampIndex has already returned
  // false, the same answer as a dark lamp.
  return index < 8 ? (groupA_ >> index) & 1 : (groupB_ >> (index - 8)) & 1;
}

// Clears only the accumulators; the latched digits and lamps stay. Until the next latch SeenText
// is blank, and a lamp has neither its on nor its off bit set.
void DeviceFace::ResetSeen() {
  std::memset(seenDigits_, 0, sizeof seenDigits_);
  seenOnA_ = seenOffA_ = seenOnB_ = seenOffB_ = 0;
}

}  // namespace face
