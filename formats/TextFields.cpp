/*
 * Cuts instrument text into lines, fields and numbers independently of the locale, and brings a
 * finished figure into one common order. Lines walks the bytes, and the split and parse functions
 * work on the lines it yields. Lines and fields are views into the caller's buffer, which must
 * outlive them. Finish_Figure comes last, once the figure's rows are complete, and returns its
 * reason as text, empty on success.
 */
#include "formats/TextFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

#include "measured/FigureHeader.h"

namespace text_fields {

namespace {

// Line ends need no test here, since Lines has already taken them off.
bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// Only ASCII letters change, so bytes of any other encoding compare as they stand.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Angles closer than this are one angle: files write them with at most a few decimals.
constexpr double kAngleTolerance = 1e-6;

}  // namespace

Lines::Lines(const uint8_t* data, size_t size)
    : text_(reinterpret_cast<const char*>(data), data ? size : 0) {
  // substr shortens itself to the text there is, so a buffer of fewer than three bytes compares
  // unequal and is not overrun.
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

// A line end at the very end of the text does not start a further, empty line. At the end line
// keeps its previous value.
bool Lines::Next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const char* start = text_.data() + pos_;
  const size_t rest = text_.size() - pos_;
  const void* lf = std::memchr(start, '\n', rest);
  size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : rest;
  // The search for CR stops at the LF already found, so it covers this line and not the rest of
  // the text.
  if (const void* cr = std::memchr(start, '\r', length))
    length = static_cast<size_t>(static_cast<const char*>(cr) - start);
  line = text_.substr(pos_, length);
  pos_ += length;
  // CR is tried before LF so that the pair counts as one line end: in "a", CR, LF, "b" the
  // position goes from 1 to 3. Two LFs in a row still give an empty line, as one LF is skipped per
  // call.
  if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  ++number_;
  return true;
}

std::string_view Trim(std::string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && Blank(s[first])) ++first;
  while (last > first && Blank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

bool Starts_With_No_Case(std::string_view s, std::string_view prefix) {
  // The length is tested first, because a shorter s would otherwise be compared with a prefix of
  // another size.
  return s.size() >= prefix.size() && Equal_No_Case(s.substr(0, prefix.size()), prefix);
}

bool Equal_No_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

namespace {

// Fields stand apart by blanks and tabs, and in some layouts by commas.
template <bool kCommas>
constexpr bool Separator(char c) {
  return c == ' ' || c == '\t' || (kCommas && c == ',');
}

// A run of separators counts as one, so with commas "1,,2" gives two fields and no empty one
// between them. The comma choice is a template argument, which spares the inner loops a test at
// run time.
template <bool kCommas>
void Split(std::string_view line, std::vector<std::string_view>& fields) {
  constexpr auto separator = Separator<kCommas>;
  const char* p = line.data();
  const char* const end = p + line.size();
  while (true) {
    while (p != end && separator(*p)) ++p;
    if (p == end) return;
    const char* const start = p;
    while (p != end && !separator(*p)) ++p;
    fields.emplace_back(start, static_cast<size_t>(p - start));
  }
}

}  // namespace

// The fields are views into line; fields is emptied first, so one vector can serve many lines.
void Split_Fields(std::string_view line, std::vector<std::string_view>& fields, bool commas) {
  fields.clear();
  if (commas)
    Split<true>(line, fields);
  else
    Split<false>(line, fields);
}

bool Parse_Real(std::string_view field, double& value) {
  // from_chars takes no leading '+', and takes "nan" and "inf", which no count or angle is.
  const bool plus = !field.empty() && field[0] == '+';
  if (plus) field.remove_prefix(1);
  // With the '+' gone, a second sign must be refused here, or "+-5" would be read as -5.
  if (field.empty() || field[0] == '+' || (plus && field[0] == '-')) return false;
  const char* first = field.data();
  const char* last = first + field.size();
  double v = 0.0;
  const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  // Stopping short of the field's end means trailing characters, as in "12abc". value is written
  // only on success.
  if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
  value = v;
  return true;
}

namespace {

// Most fields are plain decimals of a few digits ("2436.0", "-12.5"), read here while they are
// found. Their digits as a whole number and the power of ten they are divided by are both exact
// doubles, so one division gives the correctly rounded value, the one Parse_Real gives; any
// other field goes to Parse_Real.
template <bool kCommas>
bool Reals(std::string_view line, std::vector<double>& values, std::string_view& bad,
           double largest) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr auto separator = Separator<kCommas>;
  const char* p = line.data();
  const char* const end = p + line.size();
  while (true) {
    while (p != end && separator(*p)) ++p;
    if (p == end) return true;
    const char* const start = p;
    const bool negative = *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false, plain = true;
    for (; p != end && !separator(*p); ++p) {
      const auto digit = static_cast<unsigned>(*p - '0');
      // Characters below '0' wrap round to large unsigned values, so one comparison tests both
      // ends of the digit range.
      if (digit < 10) {
        digits = digits * 10 + digit;  // wraps only past 19 digits, which are not plain
        ++count;
        // Adds 1 once the point has been seen: "-12.5" ends with digits 125 and decimals 1, hence
        // 125 / 10, negated.
        decimals += point;
      } else if (*p == '.' && !point) {
        point = true;
      } else {
        plain = false;
      }
    }
    const std::string_view field(start, static_cast<size_t>(p - start));
    double v;
    // Fifteen digits stay below 2^53, so the conversion to double is exact. As decimals never
    // exceeds count, the index stays within the sixteen powers. A lone "-" or "." has no digits
    // and goes to Parse_Real, which refuses it.
    if (plain && count > 0 && count <= 15) {
      v = static_cast<double>(digits) / kPowers[decimals];
      if (negative) v = -v;
    } else if (!Parse_Real(field, v)) {
      // An infinite value lets the one limit test below catch fields that are no numbers as well
      // as numbers that are too large.
      v = HUGE_VAL;
    }
    if (!(std::fabs(v) <= largest)) {
      bad = field;
      return false;
    }
    values.push_back(v);
  }
}

}  // namespace

// A blank line succeeds with no values. After a failure values holds the fields before the bad
// one, so it is of no use as a row.
bool Parse_Reals(std::string_view line, std::vector<double>& values, std::string_view& bad,
                 bool commas, double largest) {
  values.clear();
  return commas ? Reals<true>(line, values, bad, largest)
                : Reals<false>(line, values, bad, largest);
}

std::string Quoted(std::string_view field) {
  constexpr size_t kShown = 20;
  std::string text = "\"";
  for (size_t i = 0; i < field.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    // File bytes go into messages, so control characters and bytes outside ASCII are replaced.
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
    // The size limit comes before the cast to int below, and NaN fails the whole-number test
    // because it equals nothing.
    if (std::fabs(i) > 999.0 || i != std::trunc(i)) return {};
    if (std::fabs(i) > 9.0) allSmall = false;
  }
  if (h == 0.0 && k == 0.0 && l == 0.0) return {};
  std::string label = "(";
  for (int n = 0; n < 3; ++n) {
    // Single digits can stand together, but with a larger index the spaces are needed to tell
    // where each one ends.
    if (n > 0 && !allSmall) label += ' ';
    label += std::to_string(static_cast<int>(indices[n]));
  }
  return label + ")";
}

bool Within_Value_Limit(size_t scans, size_t valuesPerScan) {
  const auto limit = static_cast<size_t>(kPFMaxValuesPerFigure);
  // Dividing the limit avoids a product that could overflow size_t, and the test for 0 guards the
  // division.
  return valuesPerScan == 0 || scans <= limit / valuesPerScan;
}

// Expects one row of values for each tilt and one value for each azimuth in every row. The figure
// is changed in place, so after an error it may be partly reordered and should be dropped.
std::string Finish_Figure(RawFigure& figure) {
  if (figure.tilts.empty() || figure.azimuths.empty()) return "no values";
  for (double& t : figure.tilts) {
    if (!(t >= -kAngleTolerance && t <= 90.0 + kAngleTolerance))
      return "tilt " + Real_Text(t) + " lies outside 0 to 90 degrees";
    t = std::clamp(t, 0.0, 90.0);  // within the tolerance: the centre or the rim itself
  }

  // Indices are sorted instead of the data, so that one order rearranges every parallel vector:
  // tilts 10, 0, 5 give the order 1, 2, 0.
  std::vector<size_t> order(figure.tilts.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return figure.tilts[a] < figure.tilts[b]; });
  // After sorting, equal tilts are neighbours, so comparing adjacent pairs finds them all.
  for (size_t i = 1; i < order.size(); ++i)
    if (figure.tilts[order[i]] - figure.tilts[order[i - 1]] < kAngleTolerance)
      return "two scans at tilt " + Real_Text(figure.tilts[order[i]]);
  // The background, where the file gives one, follows its values through every reordering.
  const bool perValue = figure.background.size() == figure.values.size();
  // A background that does not match the figure in size is dropped, as it could not be paired with
  // the scans.
  const bool perTilt = figure.backgroundLow.size() == figure.tilts.size() &&
                       figure.backgroundHigh.size() == figure.tilts.size();
  if (!perValue) figure.background.clear();
  if (!perTilt) figure.backgroundLow.clear(), figure.backgroundHigh.clear();
  std::vector<double> tilts, low, high;
  std::vector<std::vector<double>> values, background;
  tilts.reserve(order.size());
  values.reserve(order.size());
  // Each index occurs once in order, so no row is read again after it was moved from.
  for (size_t i : order) {
    tilts.push_back(figure.tilts[i]);
    values.push_back(std::move(figure.values[i]));
    if (perValue) background.push_back(std::move(figure.background[i]));
    if (perTilt) low.push_back(figure.backgroundLow[i]), high.push_back(figure.backgroundHigh[i]);
  }
  figure.tilts = std::move(tilts);
  figure.values = std::move(values);
  figure.background = std::move(background);
  figure.backgroundLow = std::move(low);
  figure.backgroundHigh = std::move(high);

  auto& az = figure.azimuths;
  // Comparing the two ends is enough to choose a direction; a mixed order is caught by the check
  // that follows. Values and background turn with the azimuths, while the low and high backgrounds
  // belong to whole scans and stay.
  if (az.size() > 1 && az.front() > az.back()) {
    std::reverse(az.begin(), az.end());
    for (auto& scan : figure.values) std::reverse(scan.begin(), scan.end());
    for (auto& scan : figure.background) std::reverse(scan.begin(), scan.end());
  }
  for (size_t j = 1; j < az.size(); ++j)
    if (!(az[j] - az[j - 1] >= kAngleTolerance))
      return "azimuths are not in order at " + Real_Text(az[j]);
  // For 0 to 360 by 5, the 73 azimuths become 72, ending at 355. This needs the ascending order
  // established above.
  if (az.size() > 1 && std::fabs(az.back() - (az.front() + 360.0)) < kAngleTolerance) {
    // The scan closes on itself: its last azimuth measures its first again. The two are one
    // point of the figure, measured twice; their mean keeps both measurements.
    auto merge = [](std::vector<double>& scan) {
      scan.front() = 0.5 * (scan.front() + scan.back());
      scan.pop_back();
    };
    az.pop_back();
    for (auto& scan : figure.values) merge(scan);
    for (auto& scan : figure.background) merge(scan);
    figure.notes.push_back("azimuth " + Real_Text(az.front() + 360.0) + "° merged with " +
                           Real_Text(az.front()) + "° (their mean)");
  }
  // Runs after the merge, so a scan that closes exactly has already lost its repeated end and
  // passes.
  if (az.back() - az.front() >= 360.0)
    return "azimuths " + Real_Text(az.front()) + " to " + Real_Text(az.back()) +
           " span more than one turn";
  return {};
}

// Bearden's K-alpha1 values (Rev. Mod. Phys. 39, 78, 1967) as International Tables for
// Crystallography vol. C, table 4.2.2.1, lists them.
double Anode_K_Alpha1(std::string_view anode) {
  static constexpr std::pair<std::string_view, double> kAnodes[] = {
      {"Cu", 1.540562}, {"Co", 1.788965}, {"Cr", 2.289700},
      {"Fe", 1.936042}, {"Mo", 0.709300}, {"Ag", 0.559407}};
  anode = Trim(anode);
  for (const auto& [name, wavelength] : kAnodes)
    if (Equal_No_Case(anode, name)) return wavelength;
  return 0.0;
}

}  // namespace text_fields
