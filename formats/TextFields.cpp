#include "formats/TextFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "measured/FigureHeader.h"

namespace text_fields {

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Angles closer than this are one angle: files write them with at most a few decimals.
constexpr double kAngleTolerance = 1e-6;

}  // namespace

Lines::Lines(const uint8_t* data, size_t size)
    : text_(reinterpret_cast<const char*>(data), data ? size : 0) {
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

bool Lines::Next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  size_t end = text_.find_first_of("\r\n", pos_);
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(pos_, end - pos_);
  pos_ = end;
  if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  ++number_;
  return true;
}

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

bool Starts_With_No_Case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && Equal_No_Case(s.substr(0, prefix.size()), prefix);
}

bool Equal_No_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

void Split_Fields(std::string_view line, std::vector<std::string_view>& fields, bool commas) {
  fields.clear();
  const char* separators = commas ? " \t," : " \t";
  size_t pos = 0;
  while (true) {
    const size_t start = line.find_first_not_of(separators, pos);
    if (start == std::string_view::npos) return;
    size_t end = line.find_first_of(separators, start);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    pos = end;
  }
}

bool Parse_Real(std::string_view field, double& value) {
  // from_chars takes no leading '+', and takes "nan" and "inf", which no count or angle is.
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  if (field.empty() || field[0] == '+') return false;
  const char* first = field.data();
  const char* last = first + field.size();
  double v = 0.0;
  const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string Quoted(std::string_view field) {
  constexpr size_t kShown = 20;
  std::string text = "\"";
  for (size_t i = 0; i < field.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    text += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  }
  if (field.size() > kShown) text += "...";
  return text + "\"";
}

std::string Real_Text(double v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string Hkl_Label(double h, double k, double l) {
  const double indices[3] = {h, k, l};
  bool allSmall = true;
  for (double i : indices) {
    if (std::fabs(i) > 999.0 || i != std::trunc(i)) return {};
    if (std::fabs(i) > 9.0) allSmall = false;
  }
  if (h == 0.0 && k == 0.0 && l == 0.0) return {};
  std::string label = "(";
  for (int n = 0; n < 3; ++n) {
    if (n > 0 && !allSmall) label += ' ';
    label += std::to_string(static_cast<int>(indices[n]));
  }
  return label + ")";
}

bool Within_Value_Limit(size_t scans, size_t valuesPerScan) {
  const auto limit = static_cast<size_t>(kPFMaxValuesPerFigure);
  return valuesPerScan == 0 || scans <= limit / valuesPerScan;
}

std::string Finish_Figure(RawFigure& figure) {
  if (figure.tilts.empty() || figure.azimuths.empty()) return "no values";
  for (double t : figure.tilts)
    if (!(t >= -kAngleTolerance && t <= 90.0 + kAngleTolerance))
      return "tilt " + Real_Text(t) + " lies outside 0 to 90 degrees";

  std::vector<size_t> order(figure.tilts.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return figure.tilts[a] < figure.tilts[b]; });
  for (size_t i = 1; i < order.size(); ++i)
    if (figure.tilts[order[i]] - figure.tilts[order[i - 1]] < kAngleTolerance)
      return "two scans at tilt " + Real_Text(figure.tilts[order[i]]);
  std::vector<double> tilts;
  std::vector<std::vector<double>> values;
  tilts.reserve(order.size());
  values.reserve(order.size());
  for (size_t i : order) {
    tilts.push_back(figure.tilts[i]);
    values.push_back(std::move(figure.values[i]));
  }
  figure.tilts = std::move(tilts);
  figure.values = std::move(values);

  auto& az = figure.azimuths;
  if (az.size() > 1 && az.front() > az.back()) {
    std::reverse(az.begin(), az.end());
    for (auto& scan : figure.values) std::reverse(scan.begin(), scan.end());
  }
  for (size_t j = 1; j < az.size(); ++j)
    if (!(az[j] - az[j - 1] >= kAngleTolerance))
      return "azimuths are not in order at " + Real_Text(az[j]);
  if (az.size() > 1 && std::fabs(az.back() - (az.front() + 360.0)) < kAngleTolerance) {
    az.pop_back();
    for (auto& scan : figure.values) scan.pop_back();
  }
  if (az.back() - az.front() >= 360.0)
    return "azimuths " + Real_Text(az.front()) + " to " + Real_Text(az.back()) +
           " span more than one turn";
  return {};
}

}  // namespace text_fields
