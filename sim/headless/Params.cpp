// Params.cpp - `vovsim params`: the parameters of a configuration file, decoded.
#include "Params.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "ParamTable.h"
#include "SafeFiles.h"
#include "TextEscape.h"
#include "fwcore.h"

namespace vovsim {
namespace {

const char *KindName(ParamKind kind) {
  switch (kind) {
    case ParamKind::Number: return "number";
    case ParamKind::Choice: return "choice";
    case ParamKind::Flags: return "flags";
    case ParamKind::Date: return "date";
    case ParamKind::Time: return "time";
    case ParamKind::Days: return "days";
    case ParamKind::Hours: return "hours";
    case ParamKind::Seconds: return "seconds";
    case ParamKind::Temperature: return "temperature";
  }
  return "number";
}

// The image as JSON: the file, whether it was erased, each parameter with its notation.
void PrintJson(const std::string &configPath, const uint8_t image[256], bool erased) {
  std::string out = "{\n  \"file\": " + JsonText(configPath) +
                    ",\n  \"erased\": " + (erased ? "true" : "false") + ",\n  \"parameters\": [\n";
  for (int i = 0; i < PARAM_COUNT; ++i) {
    const auto v = static_cast<uint16_t>(image[2 * i] | image[2 * i + 1] << 8);
    const ParamInfo &p = PARAMS[i];
    out += "    {\"index\": " + std::to_string(i) + ", \"name\": " + JsonText(p.name) +
           ", \"kind\": \"" + KindName(p.kind) + "\", \"value\": " + JsonText(FormatParam(i, v)) +
           ", \"raw\": " + std::to_string(v) + ", \"min\": " + std::to_string(p.min) +
           ", \"max\": " + std::to_string(p.max) + ", \"default\": " + std::to_string(p.def) +
           ", \"range\": " + JsonText(ParamRangeText(i)) +
           ", \"in_range\": " + (ParamInRange(i, v) ? "true" : "false") + "}" +
           (i + 1 < PARAM_COUNT ? ",\n" : "\n");
  }
  out += "  ]\n}\n";
  std::fputs(out.c_str(), stdout);
}

}  // namespace

// The image is loaded by the library itself, so the file reads exactly as the device
// would read it; loading writes nothing.
int PrintParams(const std::string &configPath, bool json) {
  struct stat st {};
  const std::string shown = Printable(configPath);
  if (configPath.empty() || ::stat(configPath.c_str(), &st) != 0) {
    const bool missing = configPath.empty() || errno == ENOENT || errno == ENOTDIR;
    std::fprintf(stderr, "vovsim params: %s: %s\n", shown.c_str(),
                 missing ? "no such configuration file" : std::strerror(errno));
    return 2;
  }
  if (!S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "vovsim params: %s: is %s, not a configuration file\n", shown.c_str(),
                 FileKind(st.st_mode).c_str());
    return 2;
  }
  if (std::ifstream(configPath).fail()) {
    std::fprintf(stderr, "vovsim params: %s: cannot read the file\n", shown.c_str());
    return 2;
  }
  if (fwcore_Open(configPath.c_str()) != 1 || fwcore_Init(0) != 1) {
    std::fprintf(stderr, "vovsim params: %s: the firmware library cannot load it\n", shown.c_str());
    return 2;
  }
  uint8_t image[256];
  bool erased = true;
  for (int a = 0; a < 256; ++a) {
    image[a] = static_cast<uint8_t>(fwcore_GetEeByte(a));
    erased = erased && image[a] == 0xFF;
  }
  fwcore_Close();
  if (json) {
    PrintJson(configPath, image, erased);
    return 0;
  }

  std::printf("Parameters in %s [EEProm]\n", shown.c_str());
  if (erased)
    std::printf("(no EEPROM bytes stored: every byte reads 255, as in an erased EEPROM)\n");
  // Columns: index, name, the value in its kind's notation, the raw word, the remark.
  auto row = [](const char *index, const char *name, const std::string &value, const char *raw,
                const std::string &remark) {
    char text[160];
    std::snprintf(text, sizeof text, "%3s  %-38s %-12s %-7s %s", index, name, value.c_str(), raw,
                  remark.c_str());
    std::string line = text;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  };
  row("#", "parameter", "value", "raw", "");
  int outside = 0;
  for (int i = 0; i < PARAM_COUNT; ++i) {
    const auto v = static_cast<uint16_t>(image[2 * i] | image[2 * i + 1] << 8);
    char raw[16];
    std::snprintf(raw, sizeof raw, "0x%04X", v);
    std::string mark;
    if (!ParamInRange(i, v)) {
      mark = "outside " + ParamRangeText(i);
      ++outside;
    }
    row(std::to_string(i).c_str(), PARAMS[i].name, FormatParam(i, v), raw, mark);
  }
  std::printf("%d of %d values outside their range\n", outside, PARAM_COUNT);
  return 0;
}

}  // namespace vovsim
