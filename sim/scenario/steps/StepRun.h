// StepRun.h - what a step sees of the run it is part of: the virtual clock, the panel on
// its widgets, the event log, the report; and the judgements several kinds share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "BeepLog.h"
#include "LogLine.h"
#include "RunResult.h"
#include "Steps.h"
#include "VirtualWidgets.h"

class CBFSimDlg;

namespace vovsim {

class FaceCamera;

// One line of the panel's event log, split into its fields.
using ::LogLine;

// A click lasts the panel's timer 2.
constexpr int64_t CLICK_MS = 200;
// A blinking glyph is lit for 300 ms and dark for 300 ms: a position dark for a whole
// period is dark, not blinking.
constexpr int64_t BLINK_PERIOD_MS = 600;
// A blinking point is lit for 200 ms and dark for 200 ms.
constexpr int64_t POINT_BLINK_PERIOD_MS = 400;

// What the display shows against a pattern: it shows it, it shows something else, or a
// position the pattern wants lit is dark for less than a blink period (it may be in its
// dark phase).
enum class DisplayVerdict { Shows, Differs, Dark };

// Phases of a lamp over a judging window.
struct LampPhases {
  int changes = 0;
  int64_t litMs = 0, darkMs = 0;
};

class StepRun {
 public:
  virtual ~StepRun() = default;

  // ---- Time ----
  virtual int64_t Now() const = 0;
  virtual int64_t StepStart() const = 0;  // when the step in progress began
  int64_t Elapsed() const { return Now() - StepStart(); }
  // The firmware's main-loop passes, as milliseconds: the keypad and the screens' time-outs
  // count them, so a key's press, hold and release are timed on them, and a wait for the
  // display gives the firmware at least its `within` of them. In virtual time a pass is
  // one millisecond; in real time it lasts a little over one, more on a busy machine, and
  // a host in real time counts them instead.
  virtual int64_t PassNow() const { return Now(); }

  // ---- The device ----
  virtual vhost::VirtualWidgets &Widgets() = 0;
  virtual const vhost::VirtualWidgets &Widgets() const = 0;
  virtual CBFSimDlg &Panel() = 0;
  // The power command while the device is off; the firmware starts before anything else.
  // `heldKey` (1..12, 0 for none) is to be on the keypad before the firmware's first
  // instruction; the step clicks it right after.
  virtual void PowerOn(int heldKey) = 0;
  // The power command while it is on, made once the virtual run has ended.
  virtual void PowerOffBetweenRuns() = 0;
  // A click on key 1..12: its level for a click's 200 ms on the pass clock.
  virtual void Click(int key);
  // A touch of key 1..12 shorter than a click: its level alone on the keypad input for
  // `ms` passes, without the panel's click; TouchEnd when they have passed, on the pass
  // clock. In virtual time the step lets it go; a host in real time lets it go at its
  // exact pass itself.
  virtual void Touch(int key, int64_t ms);
  virtual void TouchEnd();
  // A slider drag; false (and the step failed) when the slider is disabled.
  bool SetSlider(Setting::Field field, int tenths);

  // ---- What the window shows ----
  // Blinking positions are taken in their lit phase: a dark position counts as the glyph
  // it showed moments before, if that was at `since` or later.
  DisplayVerdict JudgeDisplay(const DisplayPattern &p, int64_t since) const;
  bool DisplayShows(const DisplayPattern &p, int64_t since) const {
    return JudgeDisplay(p, since) == DisplayVerdict::Shows;
  }
  std::string ShownText() const;
  // A lamp's changes as a step sees them: Track at the step's start, Look at every look.
  LampTrack Track(int lamp) const;
  void Look(LampTrack &t) const;
  // The lamp's phases over [from, now].
  LampPhases Phases(const LampTrack &t, int64_t from) const;
  // Whether the lamp was in the state over the judging window that ends now; only what
  // it showed from the step's start on counts.
  bool LampIs(const LampTrack &t, LampState state) const;
  // What it showed, in the words of the states, for reports.
  std::string LampSeen(const LampTrack &t, LampState expected) const;

  // ---- The event log and the beeper ----
  // The line of the last action step, whose start an expect-log looks from by default; 0
  // for the start.
  virtual int MarkLine() const = 0;
  // Hands the lines written since `since` to `take` until it returns false.
  virtual void ForEachLogLine(const Since &since,
                              const std::function<bool(const LogLine &)> &take) const = 0;
  // The step at `line` begins, and a later check looks back to it: its place in the log.
  virtual void PlaceLog(int line) = 0;
  // When the look back of `since` begins, on the run's clock.
  virtual int64_t SinceTime(const Since &since) const = 0;
  // "since the step at line 7", "since the start".
  std::string SinceText(const Since &since) const;
  // The beeps heard so far.
  virtual const BeepLog &Beeps() const = 0;

  // ---- The outcome ----
  // The step failed: the scenario ends with this.
  virtual void Fail(const std::string &what) = 0;
  // A remark printed with the result.
  virtual void Note(const std::string &text) = 0;
  // A step this build cannot carry out.
  virtual void Unavailable() = 0;
  // "FILE:LINE" of the step in progress.
  virtual std::string Where() const = 0;
  virtual const std::string &ShotsDir() const = 0;
  // What draws the face for a screenshot; null where the host has no painter.
  virtual FaceCamera *Camera() { return nullptr; }
  // Why Camera() lends none.
  virtual std::string CameraMissing() const { return "vovsim was built without QtGui"; }
  // Whether the host keeps a screenshot's pictures (for a report), and takes them.
  virtual bool KeepsPictures() const { return false; }
  virtual void KeepPictures(const ShotPictures &shot) { (void)shot; }
};

const char *StateName(LampState s);
std::string Quoted(const std::string &s);

}  // namespace vovsim
