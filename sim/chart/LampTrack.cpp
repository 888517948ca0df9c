// LampTrack.cpp - the blink judgement of one lamp.
#include "LampTrack.h"

namespace chart {
namespace {

LampState Steady(bool lit) { return lit ? LAMP_LIT : LAMP_DARK; }

// The spans of a user that keeps none.
class NoSpans final : public LampSpans {
 public:
  int64_t LastFrom() const override { return 0; }
  void Restate(LampState) override {}
  void Add(int64_t, LampState) override {}
};

}  // namespace

void LampTrack::Set(int64_t t, bool lit, LampSpans &spans) {
  if (lit == lit_) return;
  ++changes_;
  if (toggled_ && t - last_ <= gap_) {
    if (!blinking_) {
      blinking_ = true;
      litTime_ = darkTime_ = 0;
    }
    (lit_ ? litTime_ : darkTime_) += t - last_;
    spans.Restate(litTime_ >= darkTime_ ? LAMP_BLINK_LIT : LAMP_BLINK_DARK);
  } else {
    EndBlink(spans);
    blinking_ = false;
    spans.Add(t, Steady(lit));
  }
  lit_ = lit;
  before_ = last_;
  last_ = t;
  toggled_ = true;
}

void LampTrack::Set(int64_t t, bool lit) {
  NoSpans none;
  Set(t, lit, none);
}

void LampTrack::PowerChange(int64_t t, LampSpans &spans) {
  EndBlink(spans);
  spans.Add(t, LAMP_DARK);
  const uint64_t changes = changes_;
  *this = LampTrack(gap_, window_, false);
  changes_ = changes;
}

bool LampTrack::BlinkingAt(int64_t now) const {
  return blinking_ && now - last_ <= gap_ && now - before_ <= window_;
}

LampState LampTrack::StateAt(int64_t now) const {
  if (!BlinkingAt(now)) return Steady(lit_);
  return litTime_ >= darkTime_ ? LAMP_BLINK_LIT : LAMP_BLINK_DARK;
}

void LampTrack::EndBlink(LampSpans &spans) const {
  if (blinking_ && spans.LastFrom() < last_) spans.Add(last_, Steady(lit_));
}

bool LampTrack::QuietSpan(int64_t now, int64_t lastFrom, LampSpan &out) const {
  if (BlinkingAt(now) || !blinking_ || lastFrom >= last_) return false;
  out = LampSpan{last_, Steady(lit_)};
  return true;
}

}  // namespace chart
