/*
 * Recognises and parses a text export into a single RawFigure. One Lines cursor makes a single
 * forward pass: header lines fill the Psi and Phi ranges and the figure's metadata until the table
 * head is met, and the same cursor then delivers the rows. The tilts and azimuths come from the
 * table itself; the ranges only check its dimensions and row spacing. Rows arrive by azimuth, are
 * transposed to one list per tilt and go through Finish_Figure before the figure is handed over.
 */
#include "formats/XpertText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "formats/TextFields.h"

using namespace text_fields;

namespace {

constexpr size_t kSniffBytes = 4096;

// Start, end and step of a "Psi:" or "Phi:" line.
struct Range {
  bool seen = false;
  double start = 0.0, end = 0.0, step = 0.0;
  // Steps from start to end, or -1 when the line cannot be a scan range.
  long long Steps() const {
    // Written as a negation so that a NaN step fails too, and a zero step never reaches the
    // division.
    if (!(step > 0.0) || end < start) return -1;
    // Rounding absorbs binary fractions: 0 to 0.3 by 0.1 divides to just under 3 and must count as
    // 3.
    const double steps = std::round((end - start) / step);
    // The bound is tested on the double, since converting one too large for the integer type is
    // undefined.
    return steps <= 1e7 ? static_cast<long long>(steps) : -1;
  }
};

// Whether the line is the "Key:" line asked for, and if so the text after the key.
bool Key_Value(std::string_view line, std::string_view key, std::string_view& value) {
  if (!Starts_With_No_Case(line, key)) return false;
  value = line.substr(key.size());
  return true;
}

// Fields is the caller's scratch vector. The range is already overwritten when its step count
// proves unusable, so a caller must give up on false.
bool Read_Range(std::string_view value, Range& range, std::vector<std::string_view>& fields) {
  Split_Fields(value, fields, false);
  double v[3];
  if (fields.size() != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (!Parse_Real(fields[i], v[i]) || std::fabs(v[i]) > kLargestAngle) return false;
  range = {true, v[0], v[1], v[2]};
  return range.Steps() >= 0;
}

}  // namespace

bool Looks_Like_Xpert_Text(const uint8_t* data, size_t size) {
  Lines lines(data, std::min(size, kSniffBytes));
  std::string_view line, value;
  // The first "Type:" line decides; later ones are not consulted.
  while (lines.Next(line))
    if (Key_Value(Trim(line), "Type:", value)) return Equal_No_Case(Trim(value), "Raw pole figure");
  return false;
}

RawReadResult Read_Xpert_Text(const uint8_t* data, size_t size) {
  RawReadResult result;
  auto fail = [&result](const std::string& why) {
    result.figures.clear();
    result.error = why;  // the loader puts the layout's name before it
    return result;
  };

  Lines lines(data, size);
  std::string_view line, value;
  std::vector<std::string_view> fields;
  Range psi, phi;
  RawFigure figure;
  bool tableHead = false;
  double anode = 0.0;  // the K-alpha1 of the tube's anode, where the file names one
  // Testing tableHead first matters: another call to Next after the head would swallow the first
  // row.
  while (!tableHead && lines.Next(line)) {
    line = Trim(line);
    if (Key_Value(line, "Psi:", value)) {
      if (!Read_Range(value, psi, fields))
        return fail("the Psi line " + Quoted(line) + " is not a start, end and step");
    } else if (Key_Value(line, "Phi:", value)) {
      if (!Read_Range(value, phi, fields))
        return fail("the Phi line " + Quoted(line) + " is not a start, end and step");
    } else if (Key_Value(line, "hkl:", value)) {
      Split_Fields(value, fields, false);
      double hkl[3];
      if (fields.size() != 3 || !Parse_Real(fields[0], hkl[0]) || !Parse_Real(fields[1], hkl[1]) ||
          !Parse_Real(fields[2], hkl[2]))
        return fail("the hkl line " + Quoted(line) + " is not three indices");
      figure.label = Hkl_Label(hkl[0], hkl[1], hkl[2]);
    } else if (Key_Value(line, "Wavelength (A):", value)) {
      double v;
      // An unreadable or implausible value is ignored, not refused, which leaves room for the
      // anode's wavelength after the loop.
      if (Parse_Real(Trim(value), v) && Plausible_Wavelength(v)) figure.wavelength = v;
    } else if (Key_Value(line, "X-ray tube anode:", value)) {
      anode = Anode_K_Alpha1(value);
    } else if (Starts_With_No_Case(line, "2Theta (")) {
      // "2Theta (°):", the degree sign in whatever encoding the export used.
      const size_t colon = line.find(':');
      double v;
      if (colon != std::string_view::npos && Parse_Real(Trim(line.substr(colon + 1)), v) &&
          v > 0.0 && v < 180.0)
        figure.twoTheta = v;
    } else if (Starts_With_No_Case(line, "Phi\\Psi")) {
      tableHead = true;
      // 7 is the length of Phi\Psi, whose backslash is escaped in the literal above.
      Split_Fields(line.substr(7), fields, false);
      for (auto field : fields) {
        double tilt;
        if (!Parse_Real(field, tilt) || std::fabs(tilt) > kLargestAngle)
          return fail("the table head gives the tilt " + Quoted(field));
        figure.tilts.push_back(tilt);
      }
    }
  }
  if (!psi.seen || !phi.seen) return fail("no Psi and Phi ranges before the table");
  // Done after the header loop so that a stated wavelength wins over the anode whichever line
  // comes first.
  if (figure.wavelength == 0.0) figure.wavelength = anode;
  if (!tableHead) return fail("the file ends before the table of values");
  const size_t columns = figure.tilts.size();
  const auto psiSteps = static_cast<size_t>(psi.Steps());
  // A Psi range of 0 to 80 by 1 has 80 steps, so 80 or 81 columns pass.
  if (columns != psiSteps && columns != psiSteps + 1)
    return fail("the table has " + std::to_string(columns) + " Psi columns, " +
                std::to_string(psiSteps + 1) + " expected");
  if (!Within_Value_Limit(1, columns)) return fail("too many Psi columns");

  // Rows in the file's order: one azimuth each, its values at every tilt.
  std::vector<std::vector<double>> rows;
  std::vector<double> numbers;
  std::string_view bad;
  while (lines.Next(line)) {
    line = Trim(line);
    if (line.empty()) break;  // the table ends at the first blank line
    const auto rowName = [&rows] { return "row " + std::to_string(rows.size() + 1); };
    // The failure is held back until the first number has been looked at, so that a bad value
    // later in the row can be reported with its Phi angle.
    const bool read = Parse_Reals(line, numbers, bad, false, kLargestValue);
    if (numbers.empty() || std::fabs(numbers[0]) > kLargestAngle)
      return fail(rowName() + " starts with " + Quoted(read ? line : bad) + ", not a Phi angle");
    const double azimuth = numbers[0];
    const auto rowAt = [&] { return rowName() + " (Phi " + Real_Text(azimuth) + ")"; };
    if (!read) return fail(rowAt() + ": " + Quoted(bad) + " is not a count");
    if (numbers.size() - 1 != columns)
      return fail(rowAt() + " has " + std::to_string(numbers.size() - 1) + " values, " +
                  std::to_string(columns) + " expected");
    if (!figure.azimuths.empty()) {
      // Each row is measured against the one before it, not against the header's start, so a table
      // of cell centres beginning at 0.5 passes. With a step of 5, the row after 10 must lie
      // within 0.005 of 15.
      const double expected = figure.azimuths.back() + phi.step;
      if (std::fabs(azimuth - expected) > 1e-3 * phi.step)
        return fail(rowAt() + " follows Phi " + Real_Text(figure.azimuths.back()) + ", Phi " +
                    Real_Text(expected) + " expected");
    }
    // Checked before the row is kept, so storage never grows past the limit.
    if (!Within_Value_Limit(rows.size() + 1, columns))
      return fail("more values than one figure may hold");
    figure.azimuths.push_back(azimuth);
    rows.emplace_back(numbers.begin() + 1, numbers.end());
  }
  const auto phiSteps = static_cast<size_t>(phi.Steps());
  if (rows.size() != phiSteps && rows.size() != phiSteps + 1)
    return fail("the table has " + std::to_string(rows.size()) + " rows of Phi, " +
                std::to_string(phiSteps) + " expected");

  // From rows[azimuth][column] to values[tilt][azimuth]; the column check on each row keeps
  // rows[j][i] in range.
  figure.values.assign(columns, std::vector<double>(rows.size()));
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t i = 0; i < columns; ++i) figure.values[i][j] = rows[j][i];
  const std::string why = Finish_Figure(figure);
  if (!why.empty()) return fail(why);
  result.figures.push_back(std::move(figure));
  return result;
}
