// Vcd.cpp - writing the value change dump.
#include "Vcd.h"

#include "DeviceFace.h"
#include "TextEscape.h"

namespace vovsim {
namespace {

// Writes signal changes out as value change dump text. Opening the dump declares each signal under
// a one-character code and gives a full set of values at time 0. After that, a change is compared
// with the signal's last value, and only a real change writes a line, preceded by a time stamp if
// time has moved on. One table, indexed by the Signal enum, settles both how a signal is declared
// and how its values are formatted, so its rows must keep the enum's order. Closing stamps the end
// time and commits or discards the output.
enum class Kind { Wire, Real };

struct SignalDef {
  const char *name;  // nullptr: the lamp's name comes from face::LampNames
  int width;
  Kind kind;
};

// The identifier codes are the printable characters from '!' on, in signal order.
constexpr SignalDef SIGNALS[VcdWriter::SIGNAL_COUNT] = {
    {"port0", 8, Kind::Wire},         {"port1", 8, Kind::Wire},
    {"port2", 8, Kind::Wire},         {"pwm0", 16, Kind::Wire},
    {"pwm1", 16, Kind::Wire},         {"adc0", 10, Kind::Wire},
    {nullptr, 1, Kind::Wire},  // 16 lamps
    {nullptr, 1, Kind::Wire},         {nullptr, 1, Kind::Wire},
    {nullptr, 1, Kind::Wire},         {nullptr, 1, Kind::Wire},
    {nullptr, 1, Kind::Wire},         {nullptr, 1, Kind::Wire},
    {nullptr, 1, Kind::Wire},         {nullptr, 1, Kind::Wire},
    {nullptr, 1, Kind::Wire},         {nullptr, 1, Kind::Wire},
    {nullptr, 1, Kind::Wire},         {nullptr, 1, Kind::Wire},
    {nullptr, 1, Kind::Wire},         {nullptr, 1, Kind::Wire},
    {nullptr, 1, Kind::Wire},         {"beeper", 1, Kind::Wire},
    {"water_temp_C", 64, Kind::Real}, {"air_temp_C", 64, Kind::Real},
    {"moon_level", 16, Kind::Wire},   {"main_light_level", 16, Kind::Wire},
    {"mode", 3, Kind::Wire},
};

constexpr uint32_t BEEPER_BIT = 0x20;  // port 0 bit 5

// PORT0, signal 0, gets '!' and MODE, signal 27, gets '<'. One character is enough for 94 signals,
// as '~' is the last printable one.
char Code(int signal) { return static_cast<char>('!' + signal); }

}  // namespace

VcdWriter::~VcdWriter() = default;

std::string VcdWriter::Name(Signal signal) {
  // Lamps have to be caught here: their table rows hold nullptr, from which no std::string may be
  // built.
  if (signal >= LAMP0 && signal < LAMP0 + 16) {
    std::string name = std::string("lamp_") + face::LampNames[signal - LAMP0];
    // Blanks separate the words of a $var line, so a name must not contain one.
    for (char &c : name)
      if (c == ' ') c = '_';
    return name;
  }
  return SIGNALS[signal].name;
}

// No date in the header: two runs of one scenario give the same file byte for byte. The
// raw signals come first, as they always have; the decoded ones are a scope of their own.
bool VcdWriter::Open(const std::string &path, const std::string &title,
                     const uint32_t initial[SIGNAL_COUNT], std::string *error) {
  // On failure file_ stays null, and Change and Close then do nothing.
  if (!out_.Open(path, error)) return false;
  file_ = out_.Stream();
  path_ = path;
  // The title is the scenario's name: nothing in it may end the comment.
  std::fprintf(file_, "$comment\n  %s\n$end\n", VcdCommentText(title).c_str());
  std::fprintf(file_, "$version\n  vovsim 1.0\n$end\n");
  std::fprintf(
      file_,
      "$comment\n  Virtual time. The 15 timer ticks of one timer-1 expiry are 1 us apart.\n$end\n");
  std::fprintf(file_, "$timescale 1us $end\n$scope module vovororu $end\n");
  for (int i = 0; i < RAW_COUNT; ++i)
    std::fprintf(file_, "$var wire %d %c %s [%d:0] $end\n", SIGNALS[i].width, Code(i),
                 SIGNALS[i].name, SIGNALS[i].width - 1);
  std::fprintf(file_, "$scope module decoded $end\n");
  for (int i = RAW_COUNT; i < SIGNAL_COUNT; ++i) {
    const SignalDef &s = SIGNALS[i];
    const std::string name = Name(static_cast<Signal>(i));
    if (s.kind == Kind::Real)
      std::fprintf(file_, "$var real 64 %c %s $end\n", Code(i), name.c_str());
    else if (s.width == 1)
      std::fprintf(file_, "$var wire 1 %c %s $end\n", Code(i), name.c_str());
    else
      std::fprintf(file_, "$var wire %d %c %s [%d:0] $end\n", s.width, Code(i), name.c_str(),
                   s.width - 1);
  }
  std::fprintf(file_, "$upscope $end\n$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
  for (int i = 0; i < SIGNAL_COUNT; ++i) values_[i] = initial[i];
  // These three derivations repeat the ones in Change and must stay in step with them.
  values_[BEEPER] = (values_[PORT0] & BEEPER_BIT) != 0 ? 1 : 0;
  values_[MOON_LEVEL] = values_[PWM0];
  values_[MAIN_LIGHT_LEVEL] = values_[PWM1];
  // Goes straight to WriteValue: Set would find each value unchanged and write nothing.
  for (int i = 0; i < SIGNAL_COUNT; ++i) WriteValue(static_cast<Signal>(i), values_[i]);
  std::fprintf(file_, "$end\n");
  lastTime_ = 0;
  return true;
}

void VcdWriter::WriteValue(Signal signal, uint32_t value) {
  const SignalDef &s = SIGNALS[signal];
  int written = 0;
  if (s.kind == Kind::Real) {
    // The value carries signed tenths in unsigned bits. The sign is printed apart from the digits
    // because the whole part can lose it: -5 gives whole 0 and tenth -5, printed as "-0.5".
    const auto tenths = static_cast<int32_t>(value);
    const int32_t whole = tenths / 10, tenth = tenths % 10;
    written = std::fprintf(file_, "r%s%d.%d %c\n", tenths < 0 ? "-" : "",
                           whole < 0 ? -whole : whole, tenth < 0 ? -tenth : tenth, Code(signal));
  } else if (s.width == 1) {
    written = std::fprintf(file_, "%c%c\n", (value & 1) != 0 ? '1' : '0', Code(signal));
  } else {
    // Room for the widest wire, 16 bits, and the terminator; a wider signal needs a larger buffer.
    char bits[24];
    // Highest bit first: mode 4 with width 3 becomes "b100".
    for (int b = 0; b < s.width; ++b) bits[b] = (value >> (s.width - 1 - b)) & 1 ? '1' : '0';
    bits[s.width] = '\0';
    written = std::fprintf(file_, "b%s %c\n", bits, Code(signal));
  }
  if (written < 0) failed_ = true;
}

void VcdWriter::Set(Signal signal, uint32_t value, int64_t us) {
  if (values_[signal] == value) return;
  values_[signal] = value;
  // A change at the same or an earlier time goes under the stamp already written, so stamps only
  // increase.
  if (us > lastTime_) {
    lastTime_ = us;
    std::fprintf(file_, "#%lld\n", static_cast<long long>(us));
  }
  WriteValue(signal, value);
}

void VcdWriter::Change(Signal signal, uint32_t value, int64_t us) {
  if (file_ == nullptr) return;
  Set(signal, value, us);
  // Each follower is compared on its own: port 0 going from 0x00 to 0x21 writes port0 and beeper,
  // then going to 0x20 writes port0 alone.
  switch (signal) {
    case PORT0: Set(BEEPER, (value & BEEPER_BIT) != 0 ? 1 : 0, us); break;
    case PWM0: Set(MOON_LEVEL, value, us); break;
    case PWM1: Set(MAIN_LIGHT_LEVEL, value, us); break;
    default: break;
  }
}

bool VcdWriter::Close(int64_t endUs, std::string *error) {
  if (file_ == nullptr) return true;
  // Without this stamp the dump would end at the last change instead of at the end of the run.
  if (endUs > lastTime_) std::fprintf(file_, "#%lld\n", static_cast<long long>(endUs));
  file_ = nullptr;
  if (failed_) {
    out_.Discard();
    *error = path_ + ": writing failed";
    return false;
  }
  return out_.Commit(error);
}

}  // namespace vovsim
