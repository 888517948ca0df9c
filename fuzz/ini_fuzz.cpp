// ini_fuzz.cpp - feeds arbitrary file texts to the configuration reader and writer and
// checks what must hold for any text: a written key reads back, other keys are untouched,
// one batch equals successive single writes, and a second identical write changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/ini.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

int ReadInt(std::string_view text, std::string_view section, std::string_view key, int def) {
  std::string_view value;
  return ini::Find(text, section, key, &value) ? ini::ParseInt(value) : def;
}

void CountKey(void *ctx, std::string_view key, std::string_view value) {
  *static_cast<size_t *>(ctx) += key.size() + value.size() + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);

  size_t seen = 0;
  ini::ForEachKey(text, "EEProm", &CountKey, &seen);
  Check(seen <= size + size);
  const int otherUser = ReadInt(text, "UserData", "Other", -12345);
  const int eeByte = ReadInt(text, "EEProm", "Addr7", -12345);

  const ini::Assignment one{"Key", "-42"};
  const std::string written = ini::Apply(text, "UserData", &one, 1);
  Check(ReadInt(written, "UserData", "KEY", 0) == -42);
  Check(ReadInt(written, "UserData", "Other", -12345) == otherUser);
  Check(ReadInt(written, "EEProm", "Addr7", -12345) == eeByte);
  Check(ini::Apply(written, "UserData", &one, 1) == written);

  const ini::Assignment batch[] = {{"Addr7", "1"}, {"Addr300", "2"}, {"addr7", "3"}};
  std::string stepwise(text);
  for (const auto &a : batch) stepwise = ini::Apply(stepwise, "EEProm", &a, 1);
  const std::string together = ini::Apply(text, "EEProm", batch, 3);
  Check(together == stepwise);
  Check(ReadInt(together, "EEProm", "Addr7", 0) == 3);
  Check(ReadInt(together, "UserData", "Other", -12345) == otherUser);
  return 0;
}
