// TextEscape.cpp - escaping for the terminal, XML, the value change dump and YAML.
#include "TextEscape.h"

#include <yaml-cpp/emitter.h>
#include <yaml-cpp/emittermanip.h>

#include <cstdint>
#include <cstdio>

namespace vovsim {
namespace {

constexpr uint32_t INVALID = 0xFFFFFFFF;

// The code point of the UTF-8 sequence at text[*i], moving *i past it; kInvalid (and
// one byte on) for a byte that starts no valid sequence: overlong forms, surrogates and
// values above U+10FFFF are invalid.
uint32_t NextCodePoint(std::string_view text, size_t *i) {
  const auto at = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = at(*i);
  if (c < 0x80) {
    ++*i;
    return c;
  }
  int length = 0;
  uint32_t code = 0, least = 0;
  if ((c & 0xE0) == 0xC0) {
    length = 2;
    code = c & 0x1Fu;
    least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3;
    code = c & 0x0Fu;
    least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4;
    code = c & 0x07u;
    least = 0x10000;
  } else {
    ++*i;
    return INVALID;
  }
  if (*i + static_cast<size_t>(length) > text.size()) {
    ++*i;
    return INVALID;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char d = at(*i + static_cast<size_t>(k));
    if ((d & 0xC0) != 0x80) {
      ++*i;
      return INVALID;
    }
    code = code << 6 | (d & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++*i;
    return INVALID;
  }
  *i += static_cast<size_t>(length);
  return code;
}

void AppendHex(std::string *out, const char *format, unsigned value) {
  char esc[8];
  std::snprintf(esc, sizeof esc, format, value);
  *out += esc;
}

bool IsControl(uint32_t code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
}

}  // namespace

std::string Printable(const std::string &text, bool keepLines) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const uint32_t code = NextCodePoint(text, &i);
    if (code == INVALID) {
      AppendHex(&out, "\\x%02X", static_cast<unsigned char>(text[start]));
    } else if (keepLines && code == '\n') {
      out += '\n';
    } else if (code >= 0x80 && code < 0xA0) {
      AppendHex(&out, "\\u%04X", code);
    } else if (IsControl(code)) {
      AppendHex(&out, "\\x%02X", code);
    } else {
      out.append(text, start, i - start);
    }
  }
  return out;
}

std::string XmlText(std::string_view text, bool attribute, bool dropControls) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const uint32_t code = NextCodePoint(text, &i);
    if (code == INVALID || code == 0xFFFE || code == 0xFFFF) {
      out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
      continue;
    }
    switch (code) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&apos;"; continue;
      case '\n':
      case '\t':
        if (!attribute) {
          out += static_cast<char>(code);
          continue;
        }
        break;
      default: break;
    }
    if (code >= 0x20)
      out.append(text, start, i - start);
    else if (!dropControls)
      AppendHex(&out, "\\x%02X", code);
  }
  return out;
}

std::string JsonText(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const uint32_t code = NextCodePoint(text, &i);
    if (code == INVALID) {
      out += "\xEF\xBF\xBD";
    } else if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code == '\n') {
      out += "\\n";
    } else if (code == '\t') {
      out += "\\t";
    } else if (IsControl(code)) {
      AppendHex(&out, "\\u%04X", code);
    } else {
      out.append(text, start, i - start);
    }
  }
  return out + "\"";
}

std::string VcdCommentText(const std::string &text) {
  std::string out;
  for (const char c : Printable(text)) {
    if (c == '$')
      out += "\\x24";
    else
      out += c;
  }
  return out;
}

std::string YamlScalar(const std::string &text) {
  YAML::Emitter out;
  out << text;
  return out.c_str();
}

}  // namespace vovsim
