// The lamp track's blink judgement: spans written for a chart, the state seen live, a blink
// ended by quiet or by power, and the window's rule of two changes within its window.
#include <gtest/gtest.h>

#include <vector>

#include "LampTrack.h"

namespace {

using chart::LAMP_BLINK_DARK;
using chart::LAMP_BLINK_LIT;
using chart::LAMP_DARK;
using chart::LAMP_LIT;
using chart::LampSpan;
using chart::LampState;
using chart::LampTrack;

// Spans kept as a chart keeps them: one per change of state.
class Spans final : public chart::LampSpans {
 public:
  std::vector<LampSpan> all{{0, LAMP_DARK}};
  int64_t LastFrom() const override { return all.back().from; }
  void Restate(LampState state) override { all.back().state = state; }
  void Add(int64_t t, LampState state) override {
    if (all.back().state != state) all.push_back({t, state});
  }
};

// Toggles at the given times, the first lighting the lamp; then the spans as seen at `now`.
std::vector<LampSpan> SpansSeenAt(LampTrack &track, const std::vector<int64_t> &toggles,
                                  int64_t now) {
  Spans spans;
  for (int64_t t : toggles) track.Set(t, !track.Lit(), spans);
  LampSpan quiet{};
  if (track.QuietSpan(now, spans.LastFrom(), quiet)) spans.all.push_back(quiet);
  return spans.all;
}

TEST(LampTrack, TogglesWithinTheGapBlinkUntilTheyGoQuiet) {
  struct Case {
    const char *name;
    std::vector<int64_t> toggles;
    int64_t now;
    std::vector<std::pair<int64_t, LampState>> spans;
    LampState live;
  };
  const Case cases[] = {
      {"toggles further apart than the gap are steady",
       {100, 111},
       200,
       {{0, LAMP_DARK}, {100, LAMP_LIT}, {111, LAMP_DARK}},
       LAMP_DARK},
      {"short dark pulses while lit: blinking lit, ended at the last toggle",
       {100, 120, 121, 130, 131},
       200,
       {{0, LAMP_DARK}, {100, LAMP_LIT}, {120, LAMP_BLINK_LIT}, {131, LAMP_LIT}},
       LAMP_LIT},
      {"short flashes while dark: blinking dark",
       {100, 101, 110, 111},
       200,
       {{0, LAMP_DARK}, {100, LAMP_BLINK_DARK}, {111, LAMP_DARK}},
       LAMP_DARK},
      {"a blink within the gap of now goes on",
       {100, 105, 110},
       115,
       {{0, LAMP_DARK}, {100, LAMP_BLINK_LIT}},
       LAMP_BLINK_LIT},
      {"a blink quiet for just the gap still goes on",
       {100, 105, 110},
       120,
       {{0, LAMP_DARK}, {100, LAMP_BLINK_LIT}},
       LAMP_BLINK_LIT},
      {"a toggle after a long quiet ends the blink and starts a steady span",
       {100, 105, 110, 150},
       200,
       {{0, LAMP_DARK}, {100, LAMP_BLINK_LIT}, {110, LAMP_LIT}, {150, LAMP_DARK}},
       LAMP_DARK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LampTrack track(10);
    const std::vector<LampSpan> got = SpansSeenAt(track, c.toggles, c.now);
    ASSERT_EQ(got.size(), c.spans.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].from, c.spans[i].first) << "span " << i;
      EXPECT_EQ(got[i].state, c.spans[i].second) << "span " << i;
    }
    EXPECT_EQ(track.StateAt(c.now), c.live);
    EXPECT_EQ(track.Changes(), c.toggles.size());
  }
}

TEST(LampTrack, PowerEndsABlinkAtItsLastToggleAndForgetsIt) {
  LampTrack track(10);
  Spans spans;
  for (int64_t t : {100, 104, 108}) track.Set(t, !track.Lit(), spans);
  track.PowerChange(112, spans);
  ASSERT_EQ(spans.all.size(), 4u);
  EXPECT_EQ(spans.all[2].from, 108);
  EXPECT_EQ(spans.all[2].state, LAMP_LIT);
  EXPECT_EQ(spans.all[3].from, 112);
  EXPECT_EQ(spans.all[3].state, LAMP_DARK);
  EXPECT_FALSE(track.Lit());
  // The toggle after power is the first again: a steady span, no blink.
  track.Set(115, true, spans);
  EXPECT_EQ(track.StateAt(115), LAMP_LIT);
  EXPECT_EQ(spans.all.back().state, LAMP_LIT);
}

// The window's rule: blinking while the lamp changed twice within the window, measured from
// the change before the last one (a chart's blink lasts a gap past its last toggle instead).
TEST(LampTrack, WindowedTrackBlinksWhileItChangedTwiceWithinTheWindow) {
  auto word = [](LampState s) {
    return s == LAMP_LIT ? "lit" : s == LAMP_DARK ? "dark" : "blinking";
  };
  struct Case {
    const char *name;
    bool lit;  // before the first change
    std::vector<int64_t> changes;
    int64_t now;
    const char *seen;
  };
  const Case cases[] = {
      {"one change is no blink", true, {1000}, 1000, "dark"},
      {"two changes within the window", false, {1000, 3000}, 4200, "blinking"},
      {"the window passed since the change before the last", false, {1000, 3000}, 4201, "dark"},
      {"two changes further apart than the window", true, {1000, 4201}, 4201, "lit"},
      {"a lamp flashing for 100 ms every 3.1 s",
       false,
       {0, 100, 3100, 3200, 6200},
       6300,
       "blinking"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LampTrack track = LampTrack::Windowed(3200, c.lit);
    for (int64_t t : c.changes) track.Set(t, !track.Lit());
    EXPECT_STREQ(word(track.StateAt(c.now)), c.seen);
  }
}

}  // namespace
