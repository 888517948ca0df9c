// RunTimeline.h - what a scenario run did, kept as changes in virtual time, and drawn as a
// timeline: the sixteen lamps (lit, dark, blinking), the pins of port 0 by name, the
// display's text, the operating mode, the water and air temperatures, the PWM levels, the
// steps as marks, and the device clock's time of day on a second axis.
//
// The recorder listens to the run (RunListener) in the scenario's own process. Lamps that
// toggle quickly are kept as blinking spans and a sounding beeper as one span, so that a
// long run keeps its real changes only; a row that still grows past a bound folds its
// shortest spans (or its points, keeping each bucket's extremes) at a coarser time step, so
// memory stays bounded however long the run. Drawing folds once more whatever is shorter
// than a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LampTrack.h"
#include "RunResult.h"
#include "SvgTimeline.h"

namespace vovsim {

// Toggles of a lamp closer than this make it blink (the slowest flasher's period is 3.1 s).
constexpr int64_t BLINK_GAP_MS = 4000;
// How long a dark digit or point still counts as showing (the display's blink phases are
// 300 and 200 ms), as expect-display judges it.
constexpr int64_t DIGIT_HOLD_MS = 350, POINT_HOLD_MS = 250;
// Toggles of a pin closer than this are one tone (the beeper's pin toggles every tick).
constexpr int64_t TONE_GAP_MS = 50;
// A row folds when it holds this many spans or points (memory stays bounded: a vector of
// them never grows past this power of two).
constexpr size_t MAX_ROW_ENTRIES = 1u << 16;

// An on/off signal as spans; toggles closer than `gap` join into one blinking span.
class OnOffTrack : private chart::LampSpans {
 public:
  using Span = chart::LampSpan;

  explicit OnOffTrack(int64_t gap = BLINK_GAP_MS) : track_(gap) {}
  void Set(int64_t t, bool on) {
    setAt_ = t;
    track_.Set(t, on, *this);
  }
  // The spans up to `end` (a blink with no toggle for longer than the gap ended at its
  // last toggle); each holds until the next one's `from`, the last until `end`.
  std::vector<Span> SpansTo(int64_t end) const;
  uint64_t Changes() const { return track_.Changes(); }
  bool Any() const { return Changes() > 0; }

 private:
  int64_t LastFrom() const override { return spans_.back().from; }
  void Restate(chart::LampState state) override;
  void Add(int64_t t, chart::LampState state) override;

  chart::LampTrack track_;
  std::vector<Span> spans_;
  int64_t fold_ = 1;  // spans shorter than this have been folded
  // The last span's toggles (its start counts one): a "blink" of two toggles is a lamp
  // that changed twice, and stays two steady spans, the second from `secondToggle_`.
  int lastToggles_ = 0;
  int64_t secondToggle_ = 0, setAt_ = 0;
  chart::LampState firstState_ = chart::LAMP_DARK;
};

// Values that hold until the next one, as the text of the display.
class TextTrack {
 public:
  struct Span {
    int64_t from;
    uint32_t value;    // the value shown longest within the span
    uint32_t changes;  // changes folded into it (0: a value of its own)
    int64_t major;     // how long `value` was shown within it
  };
  void Set(int64_t t, uint32_t value);
  const std::vector<Span> &Spans() const { return spans_; }
  uint64_t Changes() const { return changes_; }
  // The spans with every run of spans shorter than `step` folded into spans of about
  // `step`; the last one ends at `end`.
  std::vector<Span> Folded(int64_t step, int64_t end) const;

 private:
  std::vector<Span> spans_;
  uint64_t changes_ = 0;
  int64_t fold_ = 1;
};

// A value over time; past the bound, each bucket of a coarser step keeps its first, lowest,
// highest and last point.
class PointTrack {
 public:
  void Set(int64_t t, double value);
  // The value at the start, which is no change.
  void Start(double value) { points_.assign(1, timeline::Point{0, value}); }
  const std::vector<timeline::Point> &Points() const { return points_; }
  uint64_t Changes() const { return changes_; }

 private:
  std::vector<timeline::Point> points_;
  uint64_t changes_ = 0;
  int64_t fold_ = 1;
};

struct StepMark {
  int64_t start = 0, end = 0;
  int64_t startClock = -1, endClock = -1;  // the device clock then, seconds since 1970; -1 unknown
  int line = 0;
  std::string source;
  bool action = false;  // acts on the device (power, press, set, wait, ...)
  bool passed = true;
  bool ended = false;   // the step came to its end (passed or failed)
  std::string message;  // why it failed
};

class RunRecorder : public RunListener {
 public:
  static constexpr int LAMPS = 16;
  static constexpr int PINS = 8;

  RunRecorder();

  void StepStarted(const Step &step, int64_t now) override;
  void StepEnded(const Step &step, int64_t now, bool passed, const std::string &message) override;
  void DisplayChanged(int64_t now, const uint8_t digits[4]) override;
  void LampChanged(int64_t now, int lamp, bool lit) override;
  void PortWritten(int64_t now, int port, int value, int mask) override;
  void TemperatureChanged(int64_t now, int sensor, int tenths) override;
  void PwmChanged(int64_t now, int channel, int duty) override;
  void ModeChanged(int64_t now, int mode) override;
  void ShotTaken(int64_t now, const ShotPictures &shot) override;

  // Applies what the display's blinking hides until `end` (the run's end): call once,
  // before drawing.
  void Finish(int64_t end);

  // The device clock, sampled as the run goes: seconds since 1970 UTC at a virtual time.
  // The recorder reads the library's clock itself; tests may feed it.
  void ClockSample(int64_t now, int64_t deviceSeconds);
  bool readsLibraryClock = true;

  // ---- What it kept ----
  OnOffTrack lamps[LAMPS];
  OnOffTrack pins[PINS];  // port 0 bits 0..7
  // Four digit bytes, digit 0 in the low byte, as expect-display judges them: a digit
  // dark for a blink counts as showing what it showed, and so does a point.
  TextTrack display;
  TextTrack mode;
  PointTrack water, air;       // degrees
  PointTrack moon, mainLight;  // percent of the moon's full duty, 1020
  std::vector<StepMark> steps;
  std::vector<ShotPictures> shots;  // each with its step's line
  struct Sample {
    int64_t t, deviceMs;
  };
  std::vector<Sample> clock;
  int64_t latest = 0;  // the latest virtual time heard

 private:
  void Heard(int64_t now);
  uint32_t ShownAt(int64_t t) const;
  void HoldsEndingBefore(int64_t now);

  uint8_t raw_[4] = {};          // the digit bytes now
  uint8_t lastPicture_[4] = {};  // each position's last lit picture (point left out)
  int64_t pictureAt_[4] = {-1, -1, -1, -1}, pointAt_[4] = {-1, -1, -1, -1};  // when last lit
  int64_t lastSample_ = -1;
  // The clock's samples are compacted once they reach this many.
  static constexpr size_t CLOCK_SAMPLES_KEPT = 4096;
  size_t compactAt_ = CLOCK_SAMPLES_KEPT;
  void CompactClock();
};

// The names of port 0's pins ("Beeper" for bit 5; nullptr for a pin without a use).
const char *Port0PinName(int bit);

// The line of a failure's message that says what was expected and what was seen.
std::string FailureLine(const std::string &message, const std::string &source = "");

// The display's text for four digit bytes: the characters, a '.' after a lit point.
std::string DisplayText(uint32_t digits);

// The clock's second axis from the samples: a new anchor wherever the clock jumped or its
// rate changed.
std::vector<timeline::ClockAnchor> ClockAnchors(const std::vector<RunRecorder::Sample> &samples);

// What a run's picture shows and how it came out.
struct TimelineTitle {
  std::string name;     // the scenario's name
  std::string verdict;  // "PASS", "FAIL", "TIME"
  std::string detail;   // steps, virtual and wall time, speed
};

// The run as a timeline document `width` pixels wide, from virtual time 0 to `end`.
timeline::Document BuildRunTimeline(const RunRecorder &r, int64_t end, const TimelineTitle &title,
                                    double width);

// One row of the table of changes under a picture: what a row was drawn from.
struct SeriesCount {
  std::string name;
  uint64_t changes;
};
std::vector<SeriesCount> SeriesCounts(const RunRecorder &r);

}  // namespace vovsim
