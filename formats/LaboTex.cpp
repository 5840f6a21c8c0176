/*
 * Recognises and reads text files that hold several pole figures behind one table of their ranges.
 * Reading goes strictly forward through one line reader: the table's header, with the count taken
 * from the line above it, the rows, then the values as one stream that takes no notice of line or
 * figure borders. Only the grid in a figure's row tells where its values end, so what is left over
 * at the end is counted, and a surplus refuses the whole file.
 */
#include "formats/LaboTex.h"

#include <cmath>
#include <string>
#include <string_view>

#include "formats/TextFields.h"
#include "measured/FigureHeader.h"

namespace {

// The table's header line; the sniff looks for it in the first lines only.
constexpr size_t kSniffBytes = 4096;
constexpr int kMaxFigures = 64;

bool Is_Table_Header(std::string_view line) {
  return line.find("A-first") != std::string_view::npos &&
         line.find("A-last") != std::string_view::npos &&
         line.find("B-step") != std::string_view::npos;
}

// Number of positions first, first + step, ... up to last, or 0 when that is no usable range.
long long Positions(double first, double last, double step) {
  // Written as negations so that NaN fails too. The cap bounds the cast below and, in the caller,
  // the product of two such counts.
  if (!(step > 0.0) || !(last >= first) || (last - first) / step > 100000.0) return 0;
  // 0 to 80 by 5 gives 17. The small addend is needed because 0.3 / 0.1 comes out just under 3 and
  // would lose a position.
  return static_cast<long long>(std::floor((last - first) / step + 1e-6)) + 1;
}

struct TableRow {
  double aFirst, aLast, aStep, bFirst, bLast, bStep;
  long long h, k, l;
};

bool Parse_Row(std::string_view line, TableRow& row) {
  const auto words = text_fields::Fields(line);
  if (words.size() < 11) return false;
  double v[11];
  for (int n = 0; n < 11; ++n)
    if (!text_fields::Parse_Real(words[static_cast<size_t>(n)], v[n])) return false;
  for (int n = 8; n < 11; ++n)
    if (v[n] != std::floor(v[n]) || std::fabs(v[n]) > 999) return false;
  // Words 0 (2-theta) and 7 must be numbers but are not kept, and words after the eleventh are
  // ignored. The order here has to follow the struct's fields.
  row = {v[1],
         v[2],
         v[3],
         v[4],
         v[5],
         v[6],
         static_cast<long long>(v[8]),
         static_cast<long long>(v[9]),
         static_cast<long long>(v[10])};
  return true;
}

}  // namespace

bool Looks_Like_LaboTex(const uint8_t* data, size_t size) {
  const std::string_view head = text_fields::Head(data, size, kSniffBytes);
  text_fields::Lines lines(reinterpret_cast<const uint8_t*>(head.data()), head.size());
  std::string_view line;
  while (lines.Next(line))
    if (Is_Table_Header(line)) return true;
  return false;
}

RawReadResult Read_LaboTex(const uint8_t* data, size_t size) {
  RawReadResult result;
  if (!data) size = 0;
  text_fields::Lines lines(data, size);
  std::string_view line, previous;
  bool found = false;
  while (lines.Next(line)) {
    if (Is_Table_Header(line)) {
      found = true;
      break;
    }
    // Blank lines are kept as well, so the count has to stand directly above the table's header.
    previous = line;
  }
  if (!found) {
    result.error = "no table of figures (the line with A-first ... B-step)";
    return result;
  }
  // The line before the table's header starts with the number of figures.
  double count = 0;
  const auto countWords = text_fields::Fields(previous);
  if (countWords.empty() || !text_fields::Parse_Real(countWords[0], count) || count < 1 ||
      count > kMaxFigures || count != std::floor(count)) {
    result.error = "no number of figures before the table of figures";
    return result;
  }
  std::vector<TableRow> rows(static_cast<size_t>(count));
  for (size_t n = 0; n < rows.size(); ++n) {
    if (!lines.Next(line)) {
      result.error = "the table of figures ends after " + std::to_string(n) + " of " +
                     std::to_string(rows.size()) + " rows";
      return result;
    }
    if (!Parse_Row(line, rows[n])) {
      result.error = "line " + std::to_string(lines.Number()) + ": row " + std::to_string(n + 1) +
                     " of the table of figures is not 2-theta, the A and B ranges and H K L";
      return result;
    }
  }

  // The values follow figure after figure; each figure takes tilts x azimuths of them.
  std::vector<std::string_view> words;
  size_t nextWord = 0;
  // Hands out the next number, going on to further lines as needed and past blank ones. False with
  // an empty error means the file has ended, false with a text means a word that is no number;
  // both callers tell the two apart, so error must come in empty.
  auto nextValue = [&](double& v, std::string& error) {
    while (nextWord == words.size()) {
      if (!lines.Next(line)) return false;
      words = text_fields::Fields(line);
      nextWord = 0;
    }
    const std::string_view w = words[nextWord++];
    if (!text_fields::Parse_Real(w, v)) {
      error = "line " + std::to_string(lines.Number()) + ": \"" +
              std::string(w.substr(0, std::min<size_t>(w.size(), 20))) + "\" is not a number";
      return false;
    }
    return true;
  };

  for (size_t n = 0; n < rows.size(); ++n) {
    const TableRow& r = rows[n];
    RawFigure fig;
    fig.label = text_fields::Hkl_Label(static_cast<double>(r.h), static_cast<double>(r.k),
                                       static_cast<double>(r.l));
    const long long nT = Positions(r.aFirst, r.aLast, r.aStep);
    const long long nB = Positions(r.bFirst, r.bLast, r.bStep);
    // Checked before the grid is filled, so that a damaged range does not ask for a huge
    // allocation.
    if (nT == 0 || nB == 0 || nT * nB > kPFMaxValuesPerFigure) {
      result.error = "figure " + std::to_string(n + 1) + " " + fig.label +
                     ": its A or B range describes no grid";
      result.figures.clear();  // a refused file gives no figure, not the ones before this
      return result;
    }
    for (long long i = 0; i < nT; ++i) fig.tilts.push_back(r.aFirst + i * r.aStep);
    for (long long j = 0; j < nB; ++j) fig.azimuths.push_back(r.bFirst + j * r.bStep);
    fig.values.reserve(static_cast<size_t>(nT));
    for (long long i = 0; i < nT; ++i) {
      std::vector<double> scan;
      scan.reserve(static_cast<size_t>(nB));
      for (long long j = 0; j < nB; ++j) {
        double v;
        std::string error;
        if (!nextValue(v, error)) {
          // i * nB + j is the number of values already read: with 72 azimuths, a file that ends at
          // i = 2, j = 10 had 154.
          result.error = error.empty() ? "figure " + std::to_string(n + 1) + " " + fig.label +
                                             " has " + std::to_string(i * nB + j) + " values, " +
                                             std::to_string(nT * nB) + " expected"
                                       : error;
          result.figures.clear();
          return result;
        }
        scan.push_back(v);
      }
      fig.values.push_back(std::move(scan));
    }
    // A scan from 0 to 360 inclusive measures its start twice: merged, as in every layout.
    if (const std::string why = text_fields::Finish_Figure(fig); !why.empty()) {
      result.error = "figure " + std::to_string(n + 1) + " " + fig.label + ": " + why;
      result.figures.clear();
      return result;
    }
    result.figures.push_back(std::move(fig));
  }
  // Values the table does not account for mean a damaged step or figure count: taken as they
  // come, they would move values from one figure into the next.
  long long accounted = 0, extra = 0;
  // Counted from the table and not from the figures, whose repeated azimuth may have been merged:
  // 0 to 360 by 5 takes 73 values a tilt from the file.
  for (const TableRow& r : rows)
    accounted += Positions(r.aFirst, r.aLast, r.aStep) * Positions(r.bFirst, r.bLast, r.bStep);
  // Runs to the end of the file or to a word that is no number, which refuses the file even behind
  // complete figures.
  for (double v;; ++extra) {
    std::string error;
    if (!nextValue(v, error)) {
      if (error.empty()) break;
      result.figures.clear();
      result.error = error;
      return result;
    }
  }
  // A last tilt of 75 in the table where the file goes on to 80 leaves one ring over: 72 extra
  // values at 72 azimuths.
  if (extra > 0) {
    result.figures.clear();
    result.error = "the table of figures accounts for " + std::to_string(accounted) +
                   " values, the file holds " + std::to_string(accounted + extra);
  }
  return result;
}
