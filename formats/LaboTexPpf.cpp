/*
 * Reads the table of figures into rows, turning each alf and bet range into a count of positions,
 * then deals out the numbers that follow to the figures in table order. A line of numbers may run
 * over the end of a scan or a figure: the line's numbers and the position among them outlive both,
 * and the next scan goes on where the last one stopped. Too few or too many numbers refuse the
 * whole file, figures already read included.
 */
#include "formats/LaboTexPpf.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "formats/TextFields.h"
#include "measured/FigureHeader.h"

using namespace text_fields;

namespace {

constexpr size_t kSniffBytes = 4096;
constexpr int kMaxFigures = 64;

bool Is_Table_Header(std::string_view line) {
  return line.find("alf-s") != std::string_view::npos &&
         line.find("alf-e") != std::string_view::npos &&
         line.find("d-bet") != std::string_view::npos;
}

// Index 0 of the arrays is the alf range (tilts), index 1 the bet range (azimuths); n counts
// positions, both ends included.
struct Row {
  double twoTheta, start[2], end[2], step[2];
  double h, k, l;
  long long n[2];
};

}  // namespace

bool Looks_Like_LaboTex_Ppf(const uint8_t* data, size_t size) {
  Lines lines(data, std::min(size, kSniffBytes));
  std::string_view line;
  while (lines.Next(line))
    if (Is_Table_Header(line)) return true;
  return false;
}

RawReadResult Read_LaboTex_Ppf(const uint8_t* data, size_t size) {
  RawReadResult result;
  auto fail = [&](const std::string& why) {
    result.figures.clear();  // a refused file gives no figure, not the ones before the fault
    result.error = why;
    return result;
  };
  Lines lines(data, data ? size : 0);
  std::string_view line, previous;
  bool found = false;
  while (lines.Next(line)) {
    if (Is_Table_Header(line)) {
      found = true;
      break;
    }
    // Blank lines are passed over, so they may stand between the count and the table's header.
    if (!Trim(line).empty()) previous = line;
  }
  if (!found) return fail("no table of figures (the line with alf-s ... d-bet)");
  // The line before the table's header: "N number of Pole Figures".
  double count = 0;
  const auto countWords = Fields(previous);
  if (countWords.empty() || !Parse_Real(countWords[0], count) || count < 1 || count > kMaxFigures ||
      count != std::floor(count))
    return fail("no number of figures before the table of figures");

  std::vector<Row> rows(static_cast<size_t>(count));
  for (size_t n = 0; n < rows.size(); ++n) {
    if (!lines.Next(line))
      return fail("the table of figures ends after " + std::to_string(n) + " of " +
                  std::to_string(rows.size()) + " rows");
    const std::string where = "line " + std::to_string(lines.Number()) + ": row " +
                              std::to_string(n + 1) + " of the table of figures";
    const auto words = Fields(line);
    double v[11];
    bool ok = words.size() >= 11;
    for (size_t w = 0; ok && w < 11; ++w) ok = Parse_Real(words[w], v[w]);
    if (!ok) return fail(where + " is not 2theta, the alf and bet ranges, indx and H K L");
    Row& r = rows[n];
    r.twoTheta = v[0];
    for (int a = 0; a < 2; ++a) {
      r.start[a] = v[1 + 3 * a];
      r.end[a] = v[2 + 3 * a];
      r.step[a] = v[3 + 3 * a];
      // The division comes before the test of the step: a step of 0 gives infinity or NaN here,
      // and the condition below refuses it.
      const double steps = (r.end[a] - r.start[a]) / r.step[a];
      // The last position must fall on the grid: 0 to 72 by 5 is 14.4 steps and is refused. The
      // slack grows with the number of steps, so that a rounded step passes: 0 to 90 by 3.333 is
      // 27.0027 steps, counts as 27 and gives 28 positions.
      if (!(r.step[a] > 0.0) || !(steps >= -1e-6) || steps > 1e5 ||
          std::fabs(r.start[a]) > kLargestAngle || std::fabs(r.end[a]) > kLargestAngle ||
          std::fabs(steps - std::round(steps)) > 1e-3 * std::max(1.0, steps))
        return fail(where + ": its " + (a == 0 ? "alf" : "bet") + " range " +
                    Real_Text(r.start[a]) + " to " + Real_Text(r.end[a]) + " by " +
                    Real_Text(r.step[a]) + " is no grid");
      r.n[a] = std::llround(steps) + 1;
    }
    // Tested here, before the row's counts are used to reserve memory.
    if (!Within_Value_Limit(static_cast<size_t>(r.n[0]), static_cast<size_t>(r.n[1])))
      return fail(where + ": more values than one figure may hold");
    r.h = v[8];
    r.k = v[9];
    r.l = v[10];
  }

  // The values follow figure after figure.
  std::vector<double> numbers;
  // Index of the first unused number of the current line; it equals the size once the line is used
  // up, and also at the start, which makes the first value fetch a line.
  size_t next = 0;
  std::string_view bad;
  for (size_t n = 0; n < rows.size(); ++n) {
    const Row& r = rows[n];
    RawFigure figure;
    figure.label = Hkl_Label(r.h, r.k, r.l);
    // An angle out of range is not passed on, but it does not refuse the file.
    if (r.twoTheta > 0.0 && r.twoTheta < 180.0) figure.twoTheta = r.twoTheta;
    for (long long i = 0; i < r.n[0]; ++i) figure.tilts.push_back(r.start[0] + r.step[0] * i);
    for (long long j = 0; j < r.n[1]; ++j) figure.azimuths.push_back(r.start[1] + r.step[1] * j);
    const std::string name =
        "figure " + std::to_string(n + 1) + (figure.label.empty() ? "" : " " + figure.label);
    // One empty scan a tilt from the start, so that the number of values read before a sudden end
    // of the file is the sum of the scans' sizes.
    figure.values.assign(static_cast<size_t>(r.n[0]), {});
    for (auto& scan : figure.values) {
      scan.reserve(static_cast<size_t>(r.n[1]));
      while (scan.size() < static_cast<size_t>(r.n[1])) {
        while (next == numbers.size()) {
          if (!lines.Next(line)) {
            long long got = 0;
            for (const auto& s : figure.values) got += static_cast<long long>(s.size());
            return fail(name + " has " + std::to_string(got) + " values, " +
                        std::to_string(r.n[0] * r.n[1]) + " expected");
          }
          if (!Parse_Reals(line, numbers, bad, false, kLargestValue))
            return fail("line " + std::to_string(lines.Number()) + ": " + Quoted(bad) +
                        " is not a number");
          next = 0;
        }
        scan.push_back(numbers[next++]);
      }
    }
    const std::string why = Finish_Figure(figure);
    if (!why.empty()) return fail(name + ": " + why);
    result.figures.push_back(std::move(figure));
  }
  // Values the table does not account for mean a damaged step or figure count: taken as they
  // come, they would move values from one figure into the next.
  long long accounted = 0;
  // Taken from the rows, since Finish_Figure may have changed the figures' own grids.
  for (const Row& r : rows) accounted += r.n[0] * r.n[1];
  // Has to come before the loop, which refills numbers: a line of 8 with 5 used leaves 3.
  long long extra = static_cast<long long>(numbers.size() - next);
  while (lines.Next(line)) {
    if (!Parse_Reals(line, numbers, bad, false, kLargestValue))
      return fail("line " + std::to_string(lines.Number()) + ": " + Quoted(bad) +
                  " is not a number");
    extra += static_cast<long long>(numbers.size());
  }
  if (extra > 0)
    return fail("the table of figures accounts for " + std::to_string(accounted) +
                " values, the file holds " + std::to_string(accounted + extra));
  return result;
}
