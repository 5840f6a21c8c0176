#include "geometry/PlaneFamily.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

PlaneFamily Family_Of_Indices(long long h, long long k, long long l) {
  std::array<long long, 3> v{std::llabs(h), std::llabs(k), std::llabs(l)};
  const long long g = std::gcd(std::gcd(v[0], v[1]), v[2]);
  if (g == 0) return PlaneFamily::Unreadable;
  for (long long& x : v) x /= g;
  std::sort(v.begin(), v.end());
  if (v == std::array<long long, 3>{1, 1, 1}) return PlaneFamily::F111;
  if (v == std::array<long long, 3>{0, 1, 1}) return PlaneFamily::F110;
  if (v == std::array<long long, 3>{0, 0, 1}) return PlaneFamily::F100;
  return PlaneFamily::Other;
}

namespace {

bool Is_Digit(char c) {
  return c >= '0' && c <= '9';
}
bool Is_Separator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

// Indices larger than this are no reflection anyone measures; refusing them keeps the sums small.
constexpr long long kLargestIndex = 999;

// Separated indices: each an optional sign and up to three digits.
bool Separated_Indices(std::string_view s, std::vector<long long>& out) {
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && Is_Separator(s[i])) ++i;
    if (i == s.size()) break;
    bool negative = false;
    if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
    long long value = 0;
    size_t digits = 0;
    while (i < s.size() && Is_Digit(s[i])) {
      value = value * 10 + (s[i++] - '0');
      if (++digits > 3) return false;
    }
    if (digits == 0 || (i < s.size() && !Is_Separator(s[i]))) return false;
    out.push_back(negative ? -value : value);
  }
  return true;
}

// Compact indices: one digit each, a minus sign before a negative one.
bool Compact_Indices(std::string_view s, std::vector<long long>& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    bool negative = false;
    if (s[i] == '-') {
      negative = true;
      if (++i == s.size()) return false;
    }
    if (!Is_Digit(s[i])) return false;
    out.push_back(negative ? -(s[i] - '0') : s[i] - '0');
  }
  return true;
}

}  // namespace

namespace {

// The three indices a label names; false when it names none.
bool Label_Indices(std::string_view label, std::vector<long long>& indices) {
  const size_t first = label.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  label = label.substr(first, label.find_last_not_of(" \t") - first + 1);
  static constexpr std::string_view kOpen = "({[", kClose = ")}]";
  const size_t bracket = kOpen.find(label.front());
  if (bracket != std::string_view::npos) {
    if (label.size() < 2 || label.back() != kClose[bracket]) return false;
    label = label.substr(1, label.size() - 2);
  }
  const bool separated = label.find_first_of(" \t,") != std::string_view::npos;
  if (!(separated ? Separated_Indices(label, indices) : Compact_Indices(label, indices)) ||
      indices.size() != 3)
    return false;
  for (long long v : indices)
    if (std::llabs(v) > kLargestIndex) return false;
  return true;
}

}  // namespace

PlaneFamily Family_Of_Label(std::string_view label) {
  std::vector<long long> indices;
  if (!Label_Indices(label, indices)) return PlaneFamily::Unreadable;
  return Family_Of_Indices(indices[0], indices[1], indices[2]);
}

std::vector<std::string> Coinciding_Reflections(std::string_view label) {
  std::vector<long long> v;
  std::vector<std::string> out;
  if (!Label_Indices(label, v)) return out;
  for (long long& x : v) x = std::llabs(x);
  std::sort(v.begin(), v.end(), std::greater<>());
  const long long n = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (n == 0) return out;
  // In a cubic crystal d = a / sqrt(h^2 + k^2 + l^2): every other (h k l), h >= k >= l >= 0,
  // of the same sum diffracts at the same angle.
  for (long long h = 0; h * h <= n; ++h)
    for (long long k = 0; k <= h && h * h + k * k <= n; ++k) {
      const long long rest = n - h * h - k * k;
      const long long l = std::llround(std::sqrt(static_cast<double>(rest)));
      if (l > k || l * l != rest || (h == v[0] && k == v[1] && l == v[2])) continue;
      const std::string gap = h > 9 ? " " : "";
      out.push_back("(" + std::to_string(h) + gap + std::to_string(k) + gap + std::to_string(l) +
                    ")");
    }
  return out;
}

int Family_Slot(PlaneFamily family) {
  switch (family) {
    case PlaneFamily::F111:
      return 0;
    case PlaneFamily::F110:
      return 1;
    case PlaneFamily::F100:
      return 2;
    default:
      return -1;
  }
}

std::string Slot_Family_Name(int slot) {
  static const char* const kNames[3] = {"{111}", "{110}", "{100}"};
  return slot >= 0 && slot < 3 ? kNames[slot] : "";
}
