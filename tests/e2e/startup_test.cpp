// startup_test.cpp - a powered-up firmware in virtual time, seen from the panel's side of
// the wires: the 3-second lamp test, the U120 picture after it, a restart requested
// during it, and one key event per press of a key level on the keypad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DeviceFace.h"
#include "fw_harness.h"
#include "fwcore.h"

namespace {

constexpr int KEY_DOWN = 9;
constexpr int SELECT_BITS[6] = {0x10, 0x20, 0x40, 0x80, 0x08, 0x01};

// A select pin of port 2 rose: the position latched port 1's byte at that millisecond.
struct Latch {
  int64_t ms;
  int position;
  int value;
};

std::vector<Latch> LatchesOf(const std::vector<fwtest::PortEvent> &ports) {
  std::vector<Latch> latches;
  int port1 = 0;
  for (const fwtest::PortEvent &e : ports) {
    if (e.port == 1) port1 = e.value;
    if (e.port != 2) continue;
    for (int p = 0; p < 6; ++p) {
      if ((e.mask & SELECT_BITS[p]) != 0 && (e.value & SELECT_BITS[p]) != 0) {
        latches.push_back({e.ms, p, port1});
      }
    }
  }
  return latches;
}

// The latches that changed what a position shows (every position starts dark).
std::vector<Latch> ChangesOf(const std::vector<Latch> &latches) {
  std::vector<Latch> changes;
  int shown[6] = {};
  for (const Latch &l : latches) {
    if (l.value == shown[l.position]) continue;
    shown[l.position] = l.value;
    changes.push_back(l);
  }
  return changes;
}

// The 48 steps of the lamp test: position, byte, and the millisecond it is written.
struct Step {
  int position;
  int value;
  int64_t writtenAt;
};
std::vector<Step> LampTest(int64_t start) {
  const int fill[8] = {0x80, 0xC0, 0xC2, 0xC3, 0xD3, 0xDB, 0xFB, 0xFF};
  const int lamps[16][2] = {{4, 0x01}, {4, 0x03}, {4, 0x07}, {4, 0x0F}, {4, 0x1F}, {4, 0x3F},
                            {5, 0x01}, {5, 0x03}, {5, 0x07}, {5, 0x0F}, {5, 0x1F}, {5, 0x3F},
                            {5, 0x7F}, {4, 0x7F}, {4, 0xFF}, {5, 0xFF}};
  std::vector<Step> steps;
  int64_t t = start;
  for (int digit = 0; digit < 4; ++digit) {
    for (int value : fill) {
      steps.push_back({digit, value, t});
      t += 30;
    }
  }
  for (const auto &lamp : lamps) {
    steps.push_back({lamp[0], lamp[1], t});
    t += 90;
  }
  return steps;
}

// One multiplexer round takes six ticks: a byte written at ms w is on the wire by w + 6.
void ExpectLatchedSoonAfter(const Latch &latch, int64_t writtenAt) {
  EXPECT_GT(latch.ms, writtenAt);
  EXPECT_LE(latch.ms, writtenAt + 6);
}

TEST(Startup, LampTestPlays48StepsInThreeSecondsThenShowsU120WithBlinkingPoints) {
  fwtest::FwHarness h;
  h.recordPorts = true;
  h.PowerOn(3400);

  const std::vector<Latch> latches = LatchesOf(h.ports);
  std::vector<Latch> animation;
  for (const Latch &c : ChangesOf(latches))
    if (c.ms <= 3000) animation.push_back(c);
  const std::vector<Step> steps = LampTest(0);
  ASSERT_EQ(animation.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(animation[i].position, steps[i].position);
    EXPECT_EQ(animation[i].value, steps[i].value);
    ExpectLatchedSoonAfter(animation[i], steps[i].writtenAt);
  }

  // From the first tick after 3 s: U, 1, 2, 0, each point lit half of the time.
  const char *text = "U120";
  for (int digit = 0; digit < 4; ++digit) {
    SCOPED_TRACE(digit);
    const int glyph = face::SegmentsOf(text[digit]);
    bool withPoint = false;
    bool withoutPoint = false;
    for (const Latch &l : latches) {
      if (l.position != digit || l.ms <= 3000) continue;
      ASSERT_LE(l.ms, 3006 + 400);
      if (l.value == (glyph | face::SEG_POINT)) {
        withPoint = true;
      } else {
        EXPECT_EQ(l.value, glyph) << "at " << l.ms;
        withoutPoint = true;
      }
    }
    EXPECT_TRUE(withPoint);
    EXPECT_TRUE(withoutPoint);
  }
  EXPECT_EQ(h.Text(), "U120");
}

TEST(Startup, RestartRequestedDuringTheLampTestWaitsForTheFirstPass) {
  fwtest::FwHarness h;
  h.recordPorts = true;
  h.PowerOn(1000);
  fwcore_ResetCPU();
  h.Advance(5400);

  // Digit 0 fills completely, fills again from 3 s on, and shows U only after the second
  // lamp test.
  std::vector<Latch> digit0;
  for (const Latch &c : ChangesOf(LatchesOf(h.ports)))
    if (c.position == 0) digit0.push_back(c);
  const int fill[8] = {0x80, 0xC0, 0xC2, 0xC3, 0xD3, 0xDB, 0xFB, 0xFF};
  ASSERT_GE(digit0.size(), 17u);
  for (int run = 0; run < 2; ++run) {
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(run * 8 + i);
      EXPECT_EQ(digit0[run * 8 + i].value, fill[i]);
      ExpectLatchedSoonAfter(digit0[run * 8 + i], run * 3000 + i * 30);
    }
  }
  EXPECT_EQ(digit0[16].value & ~face::SEG_POINT, face::SegmentsOf('U'));
  ExpectLatchedSoonAfter(digit0[16], 6000);
}

TEST(Startup, KeyLevelHeldFor200MsGivesExactlyOneKeyEvent) {
  fwtest::FwHarness h;
  h.recordPorts = true;
  h.PowerOn(3100);
  h.ClearRecords();

  // On the status screen Down answers each key event with a 10-tick beep.
  const int64_t pressedAt = h.Now();
  h.Press(KEY_DOWN, 200);
  h.Advance(800);

  std::vector<fwtest::PortEvent> beeper;
  for (const fwtest::PortEvent &e : h.ports)
    if (e.port == 0) beeper.push_back(e);
  ASSERT_EQ(beeper.size(), 10u);
  // The sixth pass that reads the key (5 ms after the level) gives the event; the beep
  // sounds from the next tick on.
  EXPECT_EQ(beeper.front().ms, pressedAt + 6);
  EXPECT_EQ(beeper.back().ms, pressedAt + 15);
  for (size_t i = 0; i < beeper.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(beeper[i].mask, 0x20);
    EXPECT_EQ(beeper[i].value & 0x20, i % 2 == 0 ? 0x20 : 0);
  }
}

}  // namespace
