// EepromCopy.cpp - the EEPROM image in memory, into a configuration file's text.
#include "EepromCopy.h"

#include <cstring>
#include <string_view>

#include "fwcore.h"

namespace play {
namespace {

// Counts the first read too: one fills the image and at most seven more check it.
constexpr int MAX_READS = 8;

std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Folds ASCII letters only, by adding 32 ('E' 69 becomes 'e' 101), so the result does not depend
// on the locale.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whether `line` is a section header "[name]", and its name.
bool SectionOf(std::string_view line, std::string_view *name) {
  const std::string_view t = Trimmed(line);
  if (t.size() < 2 || t.front() != '[') return false;
  // Text after the bracket is ignored: "[EEProm] x" still gives the name "EEProm".
  const size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  *name = Trimmed(t.substr(1, close - 1));
  return true;
}

}  // namespace

void ReadEepromImage(uint8_t (&image)[EEPROM_BYTES]) {
  uint8_t again[EEPROM_BYTES];
  for (int i = 0; i < EEPROM_BYTES; ++i) image[i] = static_cast<uint8_t>(fwcore_GetEeByte(i));
  for (int read = 1; read < MAX_READS; ++read) {
    for (int i = 0; i < EEPROM_BYTES; ++i) again[i] = static_cast<uint8_t>(fwcore_GetEeByte(i));
    if (std::memcmp(image, again, sizeof image) == 0) return;
    // The newer read becomes the one to compare with. If no two reads in a row agree, the caller
    // gets the last one, with no sign of it.
    std::memcpy(image, again, sizeof image);
  }
}

std::string WithEepromImage(const std::string &config, const uint8_t (&image)[EEPROM_BYTES]) {
  const std::string_view eol = config.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::string out;
  out.reserve(config.size() + EEPROM_BYTES * 12 + 16);
  bool inEeprom = false;
  for (size_t at = 0; at < config.size();) {
    size_t end = config.find('\n', at);
    // One past the newline, so a kept line carries its own ending; a last line without one runs to
    // the end of the text.
    end = end == std::string::npos ? config.size() : end + 1;
    const std::string_view line(config.data() + at, end - at);
    at = end;
    std::string_view name;
    // Only a header changes the flag, so the section's own header is dropped with its lines, and a
    // second [EEProm] section goes too.
    if (SectionOf(line, &name)) inEeprom = SameName(name, "EEProm");
    if (inEeprom) continue;
    out.append(line);
  }
  // Without this the new header would join an unterminated last line.
  if (!out.empty() && out.back() != '\n') out.append(eol);
  out.append("[EEProm]").append(eol);
  for (int i = 0; i < EEPROM_BYTES; ++i)
    out.append("Addr")
        .append(std::to_string(i))
        .append("=")
        .append(std::to_string(image[i]))
        .append(eol);
  return out;
}

}  // namespace play
