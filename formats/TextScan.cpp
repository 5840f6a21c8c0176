/*
 * Cuts a byte buffer into lines and words and reads numbers from them. Lines and words are views
 * into the caller's buffer, which must outlive them.
 */
#include "formats/TextScan.h"

#include <charconv>
#include <cmath>

// The caller keeps pos between calls, starting from 0.
bool Next_Line(const uint8_t* data, size_t size, size_t& pos, std::string_view& line) {
  if (pos >= size) return false;
  const size_t start = pos;
  while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
  line = std::string_view(reinterpret_cast<const char*>(data) + start, pos - start);
  if (pos < size) {
    // CR and LF together are stepped over as one end, or each such line would be followed by an
    // empty one.
    if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n') ++pos;
    ++pos;
  }
  return true;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool Parse_Number(std::string_view word, double& value) {
  // from_chars accepts no leading '+', so it is removed first.
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return false;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // value may already be overwritten when this is false, for instance by "inf", so use it only on
  // true.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::string_view Head(const uint8_t* data, size_t size, size_t limit) {
  if (!data) return {};
  return std::string_view(reinterpret_cast<const char*>(data), size < limit ? size : limit);
}
