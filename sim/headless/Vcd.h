// Vcd.h - a value change dump (IEEE 1364 VCD, as waveform viewers read it) of the
// simulated controller's ports 0 to 2, PWM channels 0 and 1 and analog channel 0, and
// beside them the same run decoded: the sixteen lamps as the panel shows them, the
// beeper pin of port 0, the two temperatures in degrees Celsius, the moon light's and
// the second PWM output's levels and the operating mode. The user may choose the signals;
// a name ending in ".gz" is written gzip-compressed.
#pragma once

#include <cstdint>
#include <memory>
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
  // A set of signals, one bit per Signal.
  using SignalSet = uint32_t;
  static constexpr SignalSet ALL_SIGNALS = (SignalSet{1} << SIGNAL_COUNT) - 1;
  static_assert(SIGNAL_COUNT <= 32);

  VcdWriter();
  ~VcdWriter();
  VcdWriter(const VcdWriter &) = delete;
  VcdWriter &operator=(const VcdWriter &) = delete;

  // Starts the file and writes the header; false (with the reason) when the file cannot
  // be created. The values at time 0 are `initial` with every change made at time 0; the
  // decoded signals that follow a raw one start from it, whatever `initial` says. Only
  // the signals of `signals` are in the file; the others are kept but not written.
  bool Open(const std::string &path, const std::string &title, const uint32_t initial[SIGNAL_COUNT],
            std::string *error, SignalSet signals = ALL_SIGNALS);
  bool IsOpen() const { return open_; }
  // Whether the file holds the signal (a feeder may leave out the work for the others).
  bool Wants(Signal signal) const { return open_ && ((selected_ >> signal) & 1u) != 0; }
  // A new value at `us` microseconds of virtual time; times never go backwards (an earlier
  // time is taken as the latest one given). Within one time stamp only the last value of
  // each signal counts, and a signal back at the value the file holds writes nothing.
  // Inline: the port callback gives one for every port write of every tick.
  void Change(Signal signal, uint32_t value, int64_t us) {
    if (!open_) return;
    if (us > pendingTime_) {
      if (dirty_ != 0 || !dumped_) Flush();
      pendingTime_ = us;
    }
    if (values_[signal] == value && ((dirty_ >> signal) & 1u) == 0) return;
    Set(signal, value);
    if (signal == PORT0) Set(BEEPER, (value & BEEPER_BIT) != 0 ? 1 : 0);
    if (signal == PWM0) Set(MOON_LEVEL, value);
    if (signal == PWM1) Set(MAIN_LIGHT_LEVEL, value);
  }
  uint32_t Value(Signal signal) const { return values_[signal]; }
  // Marks the end of the run at `endUs` and finishes the file; false when a write failed.
  bool Close(int64_t endUs, std::string *error);

  // The name a signal has in the dump ("port0", "lamp_Sens_1", "water_temp_C", ...).
  static std::string Name(Signal signal);
  // Reads a list such as "lamps,temps,port0" (group names and signal names, separated by
  // commas); false with the problem.
  static bool ParseSignals(const std::string &list, SignalSet *set, std::string *problem);
  // The group names, "ports, pwm, adc, raw, lamps, ..." for the help.
  static std::string GroupNames();

 private:
  class Sink;
  static constexpr uint32_t BEEPER_BIT = 0x20;  // port 0 bit 5
  void Set(Signal signal, uint32_t value) {
    values_[signal] = value;
    if ((selected_ >> signal) & 1u) dirty_ |= SignalSet{1} << signal;
  }
  void Flush();
  // The longest line: a stamp, or a value of up to 64 bits.
  static constexpr int LINE_BYTES = 72;
  char *WriteValue(char *p, Signal signal, uint32_t value);
  [[gnu::noinline]] static char *WriteReal(char *p, Signal signal, uint32_t value);
  void WriteDumpvars();
  char *PutStamp(char *p, int64_t us);
  void Put(const char *text, size_t size);
  void Put(const std::string &text) { Put(text.data(), text.size()); }

  std::unique_ptr<Sink> sink_;
  std::string path_;
  bool open_ = false;
  SignalSet selected_ = ALL_SIGNALS;
  uint32_t values_[SIGNAL_COUNT] = {};   // the latest values
  uint32_t written_[SIGNAL_COUNT] = {};  // as the file holds them
  SignalSet dirty_ = 0;                  // changed at pendingTime_
  int64_t pendingTime_ = 0;
  int64_t lastStamp_ = 0;  // the latest time stamp in the file
  bool dumped_ = false;    // the values at time 0 are written
  // The decimal digits of stampValue_ (the latest stamp written) end at STAMP_DIGITS and
  // start at stampStart_; the slack after them lets a stamp copy a fixed length.
  static constexpr int STAMP_DIGITS = 20;
  char stampDigits_[2 * STAMP_DIGITS] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                                         '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  int stampStart_ = STAMP_DIGITS - 1;
  uint64_t stampValue_ = 0;
};

}  // namespace vovsim
