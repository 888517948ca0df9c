// Annotations.cpp - GitHub Actions error lines.
#include "Annotations.h"

#include <cstdlib>
#include <cstring>

#include "TextEscape.h"

namespace vovsim {
namespace {

// A workflow command's message: % and line ends as %25, %0D, %0A; a property's value
// also its separators : and , as %3A and %2C.
std::string Escaped(const std::string &text, bool property) {
  std::string out;
  for (const char c : Printable(text, true)) {
    if (c == '%')
      out += "%25";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else if (property && c == ':')
      out += "%3A";
    else if (property && c == ',')
      out += "%2C";
    else
      out += c;
  }
  return out;
}

}  // namespace

bool InGitHubActions() {
  const char *v = std::getenv("GITHUB_ACTIONS");
  return v != nullptr && std::strcmp(v, "true") == 0;
}

std::string GitHubError(const std::string &file, int line, const std::string &title,
                        const std::string &message) {
  std::string command = "::error file=" + Escaped(file, true);
  if (line > 0) command += ",line=" + std::to_string(line);
  if (!title.empty()) command += ",title=" + Escaped(title, true);
  return command + "::" + Escaped(message, false);
}

}  // namespace vovsim
