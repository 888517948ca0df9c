// Vcd.cpp - writing the value change dump: the header, one value per signal and time stamp,
// formatted by hand into a buffer that goes to the file as it is or through zlib's deflate.
#include "Vcd.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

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

// The identifier codes are the printable characters from '!' on, in signal order, whatever
// signals a dump holds.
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

using SignalSet = VcdWriter::SignalSet;
constexpr SignalSet Bits(int from, int count) { return ((SignalSet{1} << count) - 1) << from; }

// The groups --vcd-signals knows, besides the signals' own names.
struct Group {
  const char *name;
  SignalSet signals;
};
constexpr Group GROUPS[] = {
    {"all", VcdWriter::ALL_SIGNALS},
    {"raw", Bits(VcdWriter::PORT0, VcdWriter::RAW_COUNT)},
    {"decoded", Bits(VcdWriter::LAMP0, VcdWriter::SIGNAL_COUNT - VcdWriter::LAMP0)},
    {"ports", Bits(VcdWriter::PORT0, 3)},
    {"pwm", Bits(VcdWriter::PWM0, 2)},
    {"adc", Bits(VcdWriter::ADC0, 1)},
    {"lamps", Bits(VcdWriter::LAMP0, 16)},
    {"beeper", Bits(VcdWriter::BEEPER, 1)},
    {"temps", Bits(VcdWriter::WATER, 2)},
    {"levels", Bits(VcdWriter::MOON_LEVEL, 2)},
    {"mode", Bits(VcdWriter::MODE, 1)},
};

// PORT0, signal 0, gets '!' and MODE, signal 27, gets '<'. One character is enough for 94 signals,
// as '~' is the last printable one.
char Code(int signal) { return static_cast<char>('!' + signal); }

// "00" to "99": two decimal digits a division, for the time stamps of every tick.
struct DigitPairs {
  char pairs[100][2];
  constexpr DigitPairs() : pairs() {
    for (int v = 0; v < 100; ++v) {
      pairs[v][0] = static_cast<char>('0' + v / 10);
      pairs[v][1] = static_cast<char>('0' + v % 10);
    }
  }
};
constexpr DigitPairs DIGIT_PAIRS;

// Decimal digits of v at the end of `end`; returns where they start.
char *Digits(uint64_t v, char *end) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, DIGIT_PAIRS.pairs[v % 100], 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, DIGIT_PAIRS.pairs[v], 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

// The buffer is drained once it holds BUFFER_BYTES; above them ROOM_BYTES are always free,
// so that a line is written in place.
constexpr size_t BUFFER_BYTES = 1 << 18;
constexpr size_t ROOM_BYTES = 4096;

// The eight binary digits of each byte, most significant first.
struct ByteDigits {
  char digits[256][8];
  constexpr ByteDigits() : digits() {
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b) digits[v][b] = ((v >> (7 - b)) & 1) != 0 ? '1' : '0';
  }
};
constexpr ByteDigits BYTE_DIGITS;

// The `width` low bits of `value` as binary digits at `p`; returns the end.
char *BinaryDigits(char *p, uint32_t value, int width) {
  if (width == 8) {  // the ports, nearly every value of a dump
    std::memcpy(p, BYTE_DIGITS.digits[value & 0xFF], 8);
    return p + 8;
  }
  int b = width;
  for (; b % 8 != 0; --b) *p++ = ((value >> (b - 1)) & 1) != 0 ? '1' : '0';
  for (; b > 0; b -= 8) {
    std::memcpy(p, BYTE_DIGITS.digits[(value >> (b - 8)) & 0xFF], 8);
    p += 8;
  }
  return p;
}

}  // namespace

// Where the dump's bytes go: the output file, as they are or deflated into gzip's format
// (without a name or a time in its header, so that two runs give the same bytes).
class VcdWriter::Sink {
 public:
  ~Sink() {
    if (deflating_) deflateEnd(&z_);
  }
  bool Open(const std::string &path, std::string *error) {
    if (!out_.Open(path, error)) return false;
    const bool gz = path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
    if (gz) {
      if (deflateInit2(&z_, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        out_.Discard();
        *error = path + ": cannot start the compression";
        return false;
      }
      deflating_ = true;
      zout_.resize(BUFFER_BYTES);
    }
    buffer_ = std::make_unique<char[]>(BUFFER_BYTES + ROOM_BYTES);
    used_ = 0;
    return true;
  }
  void Put(const char *text, size_t size) {
    while (size > 0) {
      const size_t n = std::min(size, ROOM_BYTES);
      std::memcpy(Room(), text, n);
      Added(n);
      text += n;
      size -= n;
    }
  }
  // Where the next bytes go: ROOM_BYTES of them at least; Added(n) takes n of them.
  char *Room() { return buffer_.get() + used_; }
  void Added(size_t size) {
    used_ += size;
    if (used_ >= BUFFER_BYTES) Drain(false);
  }
  // Everything written to the file and the file made whole; false when a write failed.
  bool Finish(std::string *error, const std::string &path) {
    Drain(true);
    if (failed_) {
      out_.Discard();
      *error = path + ": writing failed";
      return false;
    }
    return out_.Commit(error);
  }
  void Discard() { out_.Discard(); }

 private:
  void Drain(bool last) {
    if (!deflating_) {
      if (used_ > 0 && !out_.Write(buffer_.get(), used_)) failed_ = true;
      used_ = 0;
      return;
    }
    z_.next_in = reinterpret_cast<Bytef *>(buffer_.get());
    z_.avail_in = static_cast<uInt>(used_);
    int rc = Z_OK;
    do {
      z_.next_out = reinterpret_cast<Bytef *>(zout_.data());
      z_.avail_out = static_cast<uInt>(zout_.size());
      rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) failed_ = true;
      const size_t have = zout_.size() - z_.avail_out;
      if (have > 0 && !out_.Write(zout_.data(), have)) failed_ = true;
    } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END && rc != Z_STREAM_ERROR));
    used_ = 0;
  }

  OutputFile out_;  // the file appears, whole, when it is committed
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool deflating_ = false;
  z_stream z_{};
  std::string zout_;
  bool failed_ = false;
};

VcdWriter::VcdWriter() = default;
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

bool VcdWriter::ParseSignals(const std::string &list, SignalSet *set, std::string *problem) {
  *set = 0;
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string word = list.substr(at, end - at);
    while (!word.empty() && word.front() == ' ') word.erase(0, 1);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    SignalSet found = 0;
    for (const Group &g : GROUPS)
      if (word == g.name) found = g.signals;
    for (int s = 0; s < SIGNAL_COUNT && found == 0; ++s)
      if (word == Name(static_cast<Signal>(s))) found = SignalSet{1} << s;
    if (found == 0) {
      *problem = word.empty() ? "an empty name in the list"
                              : "`" + word + "` is neither a group (" + GroupNames() +
                                    ") nor a signal's name (port0, lamp_Heater, water_temp_C, ...)";
      return false;
    }
    *set |= found;
    at = end + 1;
  }
  return true;
}

std::string VcdWriter::GroupNames() {
  std::string names;
  for (const Group &g : GROUPS) names += (names.empty() ? "" : ", ") + std::string(g.name);
  return names;
}

// No date in the header: two runs of one scenario give the same file byte for byte. The
// raw signals come first, as they always have; the decoded ones are a scope of their own.
bool VcdWriter::Open(const std::string &path, const std::string &title,
                     const uint32_t initial[SIGNAL_COUNT], std::string *error, SignalSet signals) {
  auto sink = std::make_unique<Sink>();
  if (!sink->Open(path, error)) return false;
  sink_ = std::move(sink);
  open_ = true;
  path_ = path;
  selected_ = signals & ALL_SIGNALS;
  // The title is the scenario's name: nothing in it may end the comment.
  Put("$comment\n  " + VcdCommentText(title) + "\n$end\n");
  Put("$version\n  vovsim 1.0\n$end\n");
  Put("$comment\n  Virtual time. The 15 timer ticks of one timer-1 expiry are 1 us apart.\n$end\n");
  Put("$timescale 1us $end\n$scope module vovororu $end\n");
  for (int i = 0; i < RAW_COUNT; ++i)
    if (Wants(static_cast<Signal>(i)))
      Put("$var wire " + std::to_string(SIGNALS[i].width) + " " + Code(i) + " " + SIGNALS[i].name +
          " [" + std::to_string(SIGNALS[i].width - 1) + ":0] $end\n");
  if ((selected_ & ~Bits(PORT0, RAW_COUNT)) != 0) {
    Put("$scope module decoded $end\n");
    for (int i = RAW_COUNT; i < SIGNAL_COUNT; ++i) {
      if (!Wants(static_cast<Signal>(i))) continue;
      const SignalDef &s = SIGNALS[i];
      const std::string name = Name(static_cast<Signal>(i));
      const std::string width = std::to_string(s.width);
      if (s.kind == Kind::Real)
        Put("$var real 64 " + std::string(1, Code(i)) + " " + name + " $end\n");
      else if (s.width == 1)
        Put("$var wire 1 " + std::string(1, Code(i)) + " " + name + " $end\n");
      else
        Put("$var wire " + width + " " + Code(i) + " " + name + " [" + std::to_string(s.width - 1) +
            ":0] $end\n");
    }
    Put("$upscope $end\n");
  }
  Put("$upscope $end\n$enddefinitions $end\n");
  for (int i = 0; i < SIGNAL_COUNT; ++i) values_[i] = initial[i];
  values_[BEEPER] = (values_[PORT0] & BEEPER_BIT) != 0 ? 1 : 0;
  values_[MOON_LEVEL] = values_[PWM0];
  values_[MAIN_LIGHT_LEVEL] = values_[PWM1];
  pendingTime_ = 0;
  dirty_ = 0;
  dumped_ = false;
  stampValue_ = 0;
  stampStart_ = STAMP_DIGITS - 1;
  stampDigits_[stampStart_] = '0';
  return true;
}

void VcdWriter::Put(const char *text, size_t size) { sink_->Put(text, size); }

// A temperature in tenths as a real number of degrees: "r-1.5 $".
char *VcdWriter::WriteReal(char *p, Signal signal, uint32_t value) {
  const auto tenths = static_cast<int32_t>(value);
  const uint32_t magnitude =
      tenths < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(tenths)) : value;
  *p++ = 'r';
  if (tenths < 0) *p++ = '-';
  char digits[16];
  char *end = digits + sizeof digits;
  char *from = Digits(magnitude / 10, end);
  std::memcpy(p, from, static_cast<size_t>(end - from));
  p += end - from;
  *p++ = '.';
  *p++ = static_cast<char>('0' + magnitude % 10);
  *p++ = ' ';
  *p++ = Code(signal);
  *p++ = '\n';
  return p;
}

// One value's line at p (at most LINE_BYTES); returns its end.
char *VcdWriter::WriteValue(char *p, Signal signal, uint32_t value) {
  const SignalDef &s = SIGNALS[signal];
  if (s.kind == Kind::Real) return WriteReal(p, signal, value);
  if (s.width == 1) {
    *p++ = (value & 1) != 0 ? '1' : '0';
  } else {
    *p++ = 'b';
    p = BinaryDigits(p, value, s.width);
    *p++ = ' ';
  }
  *p++ = Code(signal);
  *p++ = '\n';
  return p;
}

// The stamps only grow, nearly always by a microsecond (the ticks of one expiry are 1 us
// apart) or by the 15 ms to the next expiry: the last stamp's digits are kept and the
// step is added to them. The stamp's line at p (at most LINE_BYTES); returns its end.
char *VcdWriter::PutStamp(char *p, int64_t us) {
  const auto v = static_cast<uint64_t>(us);
  char &last = stampDigits_[STAMP_DIGITS - 1];
  if (v == stampValue_ + 1 && last != '9') {
    ++last;
  } else if (v >= stampValue_) {
    uint64_t carry = v - stampValue_;
    for (int i = STAMP_DIGITS - 1; carry != 0; --i) {
      if (i < stampStart_) {
        stampDigits_[i] = '0';
        stampStart_ = i;
      }
      carry += static_cast<uint64_t>(stampDigits_[i] - '0');
      stampDigits_[i] = static_cast<char>('0' + carry % 10);
      carry /= 10;
    }
  } else {
    stampStart_ = static_cast<int>(Digits(v, stampDigits_ + STAMP_DIGITS) - stampDigits_);
  }
  stampValue_ = v;
  const auto n = static_cast<size_t>(STAMP_DIGITS - stampStart_);
  *p = '#';
  std::memcpy(p + 1, stampDigits_ + stampStart_, STAMP_DIGITS);  // the digits and slack
  p[n + 1] = '\n';
  lastStamp_ = us;
  return p + n + 2;
}

// The values as they stand at the end of time 0.
void VcdWriter::WriteDumpvars() {
  Put("#0\n$dumpvars\n");
  char *const start = sink_->Room();
  char *p = start;
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    const auto s = static_cast<Signal>(i);
    if (Wants(s)) p = WriteValue(p, s, values_[i]);
    written_[i] = values_[i];
  }
  sink_->Added(static_cast<size_t>(p - start));
  Put("$end\n");
  lastStamp_ = 0;
  dumped_ = true;
  dirty_ = 0;
}

// The time stamp pendingTime_ is complete: each signal that changed within it and ends at
// another value than the file holds is written once.
void VcdWriter::Flush() {
  if (!dumped_) {
    WriteDumpvars();
    return;
  }
  if (dirty_ == 0) return;
  // A time stamp and every signal's line fit into the room the sink keeps free.
  static_assert((SIGNAL_COUNT + 1) * LINE_BYTES <= ROOM_BYTES);
  char *const start = sink_->Room();
  char *p = start;
  for (SignalSet d = dirty_; d != 0; d &= d - 1) {
    const int i = __builtin_ctz(d);
    if (values_[i] == written_[i]) continue;
    if (p == start) p = PutStamp(p, pendingTime_);
    p = WriteValue(p, static_cast<Signal>(i), values_[i]);
    written_[i] = values_[i];
  }
  dirty_ = 0;
  if (p != start) sink_->Added(static_cast<size_t>(p - start));
}

bool VcdWriter::Close(int64_t endUs, std::string *error) {
  if (!open_) return true;
  Flush();
  if (endUs > lastStamp_) {
    char *const start = sink_->Room();
    sink_->Added(static_cast<size_t>(PutStamp(start, endUs) - start));
  }
  open_ = false;
  const bool ok = sink_->Finish(error, path_);
  sink_.reset();
  return ok;
}

}  // namespace vovsim
