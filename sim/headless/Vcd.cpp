// Vcd.cpp - writing the value change dump.
#include "Vcd.h"

#include "TextEscape.h"

namespace vovsim {
namespace {

struct SignalDef {
  const char *name;
  int width;
  char code;
};
constexpr SignalDef SIGNALS[VcdWriter::SIGNAL_COUNT] = {
    {"port0", 8, '!'}, {"port1", 8, '"'}, {"port2", 8, '#'},
    {"pwm0", 16, '$'}, {"pwm1", 16, '%'}, {"adc0", 10, '&'},
};

}  // namespace

VcdWriter::~VcdWriter() = default;

// No date in the header: two runs of one scenario give the same file byte for byte.
bool VcdWriter::Open(const std::string &path, const std::string &title,
                     const uint32_t initial[SIGNAL_COUNT], std::string *error) {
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
  for (const SignalDef &s : SIGNALS)
    std::fprintf(file_, "$var wire %d %c %s [%d:0] $end\n", s.width, s.code, s.name, s.width - 1);
  std::fprintf(file_, "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    values_[i] = initial[i];
    WriteValue(static_cast<Signal>(i), initial[i]);
  }
  std::fprintf(file_, "$end\n");
  lastTime_ = 0;
  return true;
}

void VcdWriter::WriteValue(Signal signal, uint32_t value) {
  char bits[24];
  const int width = SIGNALS[signal].width;
  for (int b = 0; b < width; ++b) bits[b] = (value >> (width - 1 - b)) & 1 ? '1' : '0';
  bits[width] = '\0';
  if (std::fprintf(file_, "b%s %c\n", bits, SIGNALS[signal].code) < 0) failed_ = true;
}

void VcdWriter::Change(Signal signal, uint32_t value, int64_t us) {
  if (file_ == nullptr || values_[signal] == value) return;
  values_[signal] = value;
  if (us > lastTime_) {
    lastTime_ = us;
    std::fprintf(file_, "#%lld\n", static_cast<long long>(us));
  }
  WriteValue(signal, value);
}

bool VcdWriter::Close(int64_t endUs, std::string *error) {
  if (file_ == nullptr) return true;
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
