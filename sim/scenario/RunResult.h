// RunResult.h - what a host of a scenario run tells about it as it goes (the run listener)
// and how it came out (the result), for every host of the steps: the runner in virtual
// time and the window in real time.
#pragma once

#include <cstdint>
#include <string>

#include "Scenario.h"

namespace vovsim {

// What a screenshot step drew, as PNG files' bytes, for a report: the face, and for a
// comparison that failed the reference and the face's differences from it.
struct ShotPictures {
  int line = 0;      // the step's (the listener that records steps knows it)
  std::string name;  // the saved file's name, or the reference's path
  std::string face;
  std::string reference, difference;  // empty unless a comparison failed
  long differing = 0;                 // pixels
};

// Watches a run as it goes, in virtual time (milliseconds since the scenario began):
// the steps as they start and end, and what the device shows and does. Every method
// has an empty default, so that a listener implements only what it needs.
class RunListener {
 public:
  virtual ~RunListener() = default;
  virtual void StepStarted(const Step &step, int64_t now) {
    (void)step;
    (void)now;
  }
  // passed false: the step failed or the time limit ran out; message says why.
  virtual void StepEnded(const Step &step, int64_t now, bool passed, const std::string &message) {
    (void)step;
    (void)now;
    (void)passed;
    (void)message;
  }
  // The display's four digit bytes (segment bits as face::SEG_*) as a redraw shows them.
  virtual void DisplayChanged(int64_t now, const uint8_t digits[4]) {
    (void)now;
    (void)digits;
  }
  // A lamp, 0..15 in face::LampNames order.
  virtual void LampChanged(int64_t now, int lamp, bool lit) {
    (void)now;
    (void)lamp;
    (void)lit;
  }
  // A write to port 0..2 as the firmware makes it (value, and the bits it changes), for
  // the ports whose bits are set in portMask (ports 1 and 2 are written every tick).
  unsigned portMask = 0x7;
  virtual void PortWritten(int64_t now, int port, int value, int mask) {
    (void)now;
    (void)port;
    (void)value;
    (void)mask;
  }
  // A temperature slider: 0 water, 1 air; tenths of a degree.
  virtual void TemperatureChanged(int64_t now, int sensor, int tenths) {
    (void)now;
    (void)sensor;
    (void)tenths;
  }
  // A PWM duty as the firmware changes it: channel 0 the moon light, 1 the second output.
  virtual void PwmChanged(int64_t now, int channel, int duty) {
    (void)now;
    (void)channel;
    (void)duty;
  }
  // A screenshot step's pictures (told only to a host that keeps them, StepRun).
  virtual void ShotTaken(int64_t now, const ShotPictures &shot) {
    (void)now;
    (void)shot;
  }
  // The operating mode: 0 startup, 1 automatic, 2 stop, 3 pause; MODE_OFF while off.
  static constexpr int MODE_OFF = 4;
  virtual void ModeChanged(int64_t now, int mode) {
    (void)now;
    (void)mode;
  }
};

enum class Outcome {
  Passed = 0,
  Failed = 1,    // an expectation did not hold, or the run could not go on
  TimedOut = 3,  // the virtual-time limit ran out first
};

struct RunResult {
  Outcome outcome = Outcome::Passed;
  std::string message;  // what failed: file, line, step, expected, seen, virtual time
  int line = 0;         // the line of the step that failed or ran out of time; 0: none
  int64_t virtualMs = 0;
  double wallSeconds = 0;
  long peakRssKb = 0;   // the peak resident memory of the process the scenario ran in
  int steps = 0;        // steps completed
  int unavailable = 0;  // screenshot steps that this build cannot carry out
  std::string notes;    // remarks printed with the result (pictures not saved, ...)
};

}  // namespace vovsim
