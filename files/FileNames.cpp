#include "files/FileNames.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 character at text[i], or 0 when the byte there starts none
// (overlong forms, surrogates and values past U+10FFFF are no characters).
size_t Character_Length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b = byte(i);
  if (b < 0x80) return 1;
  size_t n;
  uint32_t min;
  uint32_t c;
  if ((b & 0xE0) == 0xC0) {
    n = 2, min = 0x80, c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, min = 0x800, c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, min = 0x10000, c = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string Shown_Name(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Character_Length(bytes, i);
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (n == 0 || b < 0x20 || b == 0x7F) {
      shown += "\\x";
      shown += hex[b >> 4];
      shown += hex[b & 0xF];
      ++i;
    } else {
      shown.append(bytes.substr(i, n));
      i += n;
    }
  }
  return shown;
}
