// DecimalText.h - integers written in decimal as printf's "%d" and "%0<width>d" write
// them, for texts made again and again on the hot path (the status texts every 100 ms,
// the event log's lines), where a formatted print cost more than the work it reports.
#pragma once

// Writes value at out (a sign counts in the width), ends the text with '\0' and returns
// the end; out needs room for the width or 11 characters, whichever is more, and the '\0'.
inline char *PutDecimal(char *out, int value, int width = 1) {
  char digits[12];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    *out++ = '-';
    --width;
  }
  for (int i = count; i < width; ++i) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
  return out;
}

// Copies the text at out, ends it with '\0' and returns the end.
inline char *PutText(char *out, const char *text) {
  while (*text != '\0') *out++ = *text++;
  *out = '\0';
  return out;
}
