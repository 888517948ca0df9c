// Vcd.h - a value change dump (IEEE 1364 VCD, as waveform viewers read it) of the
// simulated controller's ports 0 to 2, PWM channels 0 and 1 and analog channel 0, and
// beside them the same run decoded: the sixteen lamps as the panel shows them, the
// beeper pin of port 0, the two temperatures in degrees Celsius, the moon light's and
// the second PWM output's levels and the operating mode.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "SafeFiles.h"

namespace vovsim {

class VcdWriter {
 public:
  enum Signal {
    // The raw signals, as the firmware writes them.
    PORT0,
    PORT1,
    PORT2,
    PWM0,
    PWM1,
    ADC0,
    RAW_COUNT,
    // Decoded: lamps 0..15 in face::LampNames order (1 lit), then the rest.
    LAMP0 = RAW_COUNT,
    BEEPER = LAMP0 + 16,  // port 0 bit 5; follows PORT0 by itself
    WATER,                // tenths of a degree (signed), dumped as a real in degrees
    AIR,
    MOON_LEVEL,        // the moon light's PWM duty; follows PWM0 by itself
    MAIN_LIGHT_LEVEL,  // the second PWM output's duty; follows PWM1 by itself
    MODE,              // 0 startup, 1 automatic, 2 stop, 3 pause, 4 off
    SIGNAL_COUNT
  };

  VcdWriter() = default;
  ~VcdWriter();
  VcdWriter(const VcdWriter &) = delete;
  VcdWriter &operator=(const VcdWriter &) = delete;

  // Starts the file and writes the header with the initial values at time 0; false (with
  // the reason) when the file cannot be created. The decoded signals that follow a raw
  // one start from it, whatever `initial` says.
  bool Open(const std::string &path, const std::string &title, const uint32_t initial[SIGNAL_COUNT],
            std::string *error);
  bool IsOpen() const { return file_ != nullptr; }
  // A new value at `us` microseconds of virtual time; times never go backwards (an earlier
  // time is taken as the latest one written) and unchanged values write nothing.
  void Change(Signal signal, uint32_t value, int64_t us);
  uint32_t Value(Signal signal) const { return values_[signal]; }
  // Marks the end of the run at `endUs` and finishes the file; false when a write failed.
  bool Close(int64_t endUs, std::string *error);

  // The name a signal has in the dump ("port0", "lamp_Sens_1", "water_temp_C", ...).
  static std::string Name(Signal signal);

 private:
  void Set(Signal signal, uint32_t value, int64_t us);
  void WriteValue(Signal signal, uint32_t value);

  OutputFile out_;  // the file appears, whole, when it is closed
  std::FILE *file_ = nullptr;
  std::string path_;
  uint32_t values_[SIGNAL_COUNT] = {};
  int64_t lastTime_ = 0;
  bool failed_ = false;
};

}  // namespace vovsim
