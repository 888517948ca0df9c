// LampTrack.h - one lamp's blink judgement, shared by the day chart, a run's timeline and the
// window's accessible lamp states: toggles closer than a gap make the lamp blink, lit or dark
// by the state it spends more time in, and a blink that goes quiet ends at its last toggle.
// Times are in the user's own unit (simulated seconds, virtual or wall milliseconds); the
// track keeps no history of its own but writes its spans where its user keeps them.
#pragma once

#include <cstdint>

namespace chart {

enum LampState : uint8_t { LAMP_DARK, LAMP_LIT, LAMP_BLINK_LIT, LAMP_BLINK_DARK };

struct LampSpan {
  int64_t from;  // the state holds from here until the next span's from
  LampState state;
};

// Where a track writes its spans, each holding until the next one starts.
class LampSpans {
 public:
  // The start of the last span; only asked while there is one.
  virtual int64_t LastFrom() const = 0;
  // The last span now holds `state`.
  virtual void Restate(LampState state) = 0;
  // A span from t; one of the state the last one holds is no new span.
  virtual void Add(int64_t t, LampState state) = 0;

 protected:
  ~LampSpans() = default;
};

class LampTrack {
 public:
  // Toggles within `gap` of each other make a blink, which goes on while the lamp toggled
  // within `gap` of now.
  explicit LampTrack(int64_t gap, bool lit = false) : LampTrack(gap, 2 * gap, lit) {}
  // As above, and the blink goes on only while the last two toggles lie within `window` of
  // now: a lamp is blinking while it changed twice within the window.
  static LampTrack Windowed(int64_t window, bool lit) { return LampTrack(window, window, lit); }

  bool Lit() const { return lit_; }
  // Changes between lit and dark so far.
  uint64_t Changes() const { return changes_; }

  // The lamp is `lit` from t on (nothing when it already was): a toggle within the gap of
  // the one before makes the last span a blink; any other starts a steady span, ending a
  // blink at its last toggle.
  void Set(int64_t t, bool lit, LampSpans &spans);
  // The same for a user that keeps no spans.
  void Set(int64_t t, bool lit);
  // From t the lamp is dark and steady (power on or off): a blink ends at its last toggle
  // and the toggles before t are forgotten.
  void PowerChange(int64_t t, LampSpans &spans);

  // The state at `now`, no earlier than the last toggle.
  LampState StateAt(int64_t now) const;
  // The steady span that ends a blink gone quiet by `now`, to follow spans whose last one
  // starts at `lastFrom`; false when there is none.
  bool QuietSpan(int64_t now, int64_t lastFrom, LampSpan &out) const;

 private:
  LampTrack(int64_t gap, int64_t window, bool lit) : gap_(gap), window_(window), lit_(lit) {}
  bool BlinkingAt(int64_t now) const;
  // A blink going on ends at its last toggle, unless the last span starts there already.
  void EndBlink(LampSpans &spans) const;

  int64_t gap_;
  int64_t window_;  // two gaps: no limit beyond the gap's own
  bool lit_;
  bool toggled_ = false;  // last_ is a real toggle
  bool blinking_ = false;
  int64_t last_ = 0, before_ = 0;       // the last toggle and the one before it
  int64_t litTime_ = 0, darkTime_ = 0;  // within the current blink
  uint64_t changes_ = 0;
};

}  // namespace chart
