// RunInfo.cpp - the run's own description for its reports.
#include "RunInfo.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "ProgramInfo.h"

namespace vovsim {

RunInfo StartRunInfo(int argc, char *const *argv) {
  RunInfo info;
  info.version = PackageVersion();
  info.started = std::time(nullptr);
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) info.host = host;
  for (int i = 0; i < argc; ++i)
    info.commandLine += (i == 0 ? "" : " ") + ShellWord(i == 0 ? "vovsim" : argv[i]);
  return info;
}

std::string IsoLocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  return text;
}

std::string LocalTimeText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &tm);
  return text;
}

std::string ShellWord(const std::string &word) {
  bool plain = !word.empty();
  for (const char c : word) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == '/' || c == '=' || c == ',' ||
                    c == ':' || c == '+' || c == '@' || c == '%';
    plain = plain && ok;
  }
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int FirstProblemLine(const std::string &file, const std::string &message) {
  const std::string lead = file + ":";
  if (message.compare(0, lead.size(), lead) != 0) return 0;
  int line = 0;
  for (size_t i = lead.size(); i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i) {
    line = line * 10 + (message[i] - '0');
    if (line > 100000000) return 0;
  }
  return line;
}

}  // namespace vovsim
