// Vcd.cpp - writing the value change dump: the header, one value per signal and time stamp,
// formatted by hand into a buffer that goes to the file as it is or through zlib's deflate.
#include "Vcd.h"

#include <zlib.h>

#include <cstring>

#include "DeviceFace.h"
#include "TextEscape.h"

namespace vovsim {
namespace {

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

constexpr uint32_t BEEPER_BIT = 0x20;  // port 0 bit 5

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

char Code(int signal) { return static_cast<char>('!' + signal); }

// Decimal digits of v at the end of `end`; returns where they start.
char *Digits(uint64_t v, char *end) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

constexpr size_t BUFFER_BYTES = 1 << 18;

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
    buffer_.reserve(BUFFER_BYTES + 4096);
    return true;
  }
  void Put(const char *text, size_t size) {
    buffer_.append(text, size);
    if (buffer_.size() >= BUFFER_BYTES) Drain(false);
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
      if (!buffer_.empty() && !out_.Write(buffer_.data(), buffer_.size())) failed_ = true;
      buffer_.clear();
      return;
    }
    z_.next_in = reinterpret_cast<Bytef *>(buffer_.data());
    z_.avail_in = static_cast<uInt>(buffer_.size());
    int rc = Z_OK;
    do {
      z_.next_out = reinterpret_cast<Bytef *>(zout_.data());
      z_.avail_out = static_cast<uInt>(zout_.size());
      rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) failed_ = true;
      const size_t have = zout_.size() - z_.avail_out;
      if (have > 0 && !out_.Write(zout_.data(), have)) failed_ = true;
    } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END && rc != Z_STREAM_ERROR));
    buffer_.clear();
  }

  OutputFile out_;  // the file appears, whole, when it is committed
  std::string buffer_;
  bool deflating_ = false;
  z_stream z_{};
  std::string zout_;
  bool failed_ = false;
};

VcdWriter::VcdWriter() = default;
VcdWriter::~VcdWriter() = default;

std::string VcdWriter::Name(Signal signal) {
  if (signal >= LAMP0 && signal < LAMP0 + 16) {
    std::string name = std::string("lamp_") + face::LampNames[signal - LAMP0];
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
  return true;
}

void VcdWriter::Put(const char *text, size_t size) { sink_->Put(text, size); }

void VcdWriter::WriteValue(Signal signal, uint32_t value) {
  const SignalDef &s = SIGNALS[signal];
  char line[96];
  char *p = line;
  if (s.kind == Kind::Real) {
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
  } else if (s.width == 1) {
    *p++ = (value & 1) != 0 ? '1' : '0';
  } else {
    *p++ = 'b';
    for (int b = s.width - 1; b >= 0; --b) *p++ = ((value >> b) & 1) != 0 ? '1' : '0';
    *p++ = ' ';
  }
  *p++ = Code(signal);
  *p++ = '\n';
  Put(line, static_cast<size_t>(p - line));
}

void VcdWriter::PutStamp(int64_t us) {
  char stamp[24];
  char *end = stamp + sizeof stamp;
  *--end = '\n';
  char *from = Digits(static_cast<uint64_t>(us), end);
  *--from = '#';
  Put(from, static_cast<size_t>(stamp + sizeof stamp - from));
  lastStamp_ = us;
}

// The values as they stand at the end of time 0.
void VcdWriter::WriteDumpvars() {
  Put("#0\n$dumpvars\n");
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    const auto s = static_cast<Signal>(i);
    if (Wants(s)) WriteValue(s, values_[i]);
    written_[i] = values_[i];
  }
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
  bool stamped = false;
  for (SignalSet d = dirty_; d != 0; d &= d - 1) {
    const int i = __builtin_ctz(d);
    if (values_[i] == written_[i]) continue;
    if (!stamped) {
      PutStamp(pendingTime_);
      stamped = true;
    }
    WriteValue(static_cast<Signal>(i), values_[i]);
    written_[i] = values_[i];
  }
  dirty_ = 0;
}

void VcdWriter::Set(Signal signal, uint32_t value) {
  values_[signal] = value;
  if ((selected_ >> signal) & 1u) dirty_ |= SignalSet{1} << signal;
}

void VcdWriter::Change(Signal signal, uint32_t value, int64_t us) {
  if (!open_) return;
  if (us > pendingTime_) {
    Flush();
    pendingTime_ = us;
  }
  if (values_[signal] == value && ((dirty_ >> signal) & 1u) == 0) return;
  Set(signal, value);
  switch (signal) {
    case PORT0: Set(BEEPER, (value & BEEPER_BIT) != 0 ? 1 : 0); break;
    case PWM0: Set(MOON_LEVEL, value); break;
    case PWM1: Set(MAIN_LIGHT_LEVEL, value); break;
    default: break;
  }
}

bool VcdWriter::Close(int64_t endUs, std::string *error) {
  if (!open_) return true;
  Flush();
  if (endUs > lastStamp_) PutStamp(endUs);
  open_ = false;
  const bool ok = sink_->Finish(error, path_);
  sink_.reset();
  return ok;
}

}  // namespace vovsim
