/*
 * Formats numbers, pads table cells and quotes JSON strings for text output, with both padding
 * functions sharing one character count.
 */
#include "cli/TextOut.h"

#include <cstdio>

namespace {

size_t Characters(const std::string& text) {
  size_t chars = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the five bytes of "φ₁"
  // count as 2.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return chars;
}

}  // namespace

std::string Format(const char* format, double v) {
  char text[64];
  // snprintf cuts a longer result to 63 characters and still terminates it.
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string Right(const std::string& text, size_t width) {
  const size_t chars = Characters(text);
  return std::string(width > chars ? width - chars : 0, ' ') + text;
}

std::string Left(const std::string& text, size_t width) {
  const size_t chars = Characters(text);
  return text + std::string(width > chars ? width - chars : 0, ' ');
}

std::string Json_String(const std::string& text) {
  std::string s = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      s += esc;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + "\"";
}
