/*
 * Reads one pole figure from keyed text in a single forward walk over its lines. The header's
 * fields gather in one key map, from which come the tilt and azimuth grids and the optional
 * reflection, peak, anode and counting times; the table is then checked row by row against those
 * grids. The first failure is kept as the reader's error, and a figure is handed on only after
 * Finish_Figure has also accepted it. The reader moves through its lines once, so a reader object
 * serves for one Read.
 */
#include "formats/SeifertNja.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Corrections.h"
#include "formats/TextFields.h"
#include "measured/FigureHeader.h"

using namespace text_fields;

namespace {

// The "&Key=value" fields of one line into keys (a later field of the same key wins).
void Key_Fields(std::string_view line, std::map<std::string, std::string, std::less<>>& keys) {
  size_t at = line.find('&');
  // Text before the first '&' is ignored, and each field runs to the next '&' or the line's end:
  // "&H=1", a tab, "&K=0" gives H = "1" and K = "0", the tab trimmed away.
  while (at != std::string_view::npos) {
    const size_t next = line.find('&', at + 1);
    const std::string_view field = line.substr(
        at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
    const size_t equals = field.find('=');
    // A field without '=' is dropped, while "&H=" is stored with an empty value, which Key later
    // refuses as no number.
    if (equals != std::string_view::npos)
      keys[std::string(Trim(field.substr(0, equals)))] =
          std::string(Trim(field.substr(equals + 1)));
    at = next;
  }
}

class NjaReader {
 public:
  // Lines keeps a view of the bytes, not a copy, so data must stay alive until Read returns.
  NjaReader(const uint8_t* data, size_t size) : lines_(data, size) {}

  RawReadResult Read() {
    RawReadResult result;
    RawFigure figure;
    Read_Figure(figure);
    // Finish_Figure relies on complete rows, so it runs only on a figure read without error; its
    // empty text means success.
    if (error_.empty()) error_ = Finish_Figure(figure);
    if (error_.empty())
      result.figures.push_back(std::move(figure));
    else
      result.error = error_;
    return result;
  }

 private:
  bool Fail(const std::string& why) {
    // The first reason stays, since later failures may only follow from it. The false returned
    // lets a caller fail and leave in one statement.
    if (error_.empty()) error_ = why;
    return false;
  }

  // A key of the header as a number; absent keys fail when required.
  bool Key(std::string_view key, double& v, bool required = true) {
    // An absent optional key returns false without an error and leaves v as it was. A key that is
    // present but malformed sets the error even when optional, so callers that ignore the result
    // must look at error_ afterwards.
    const auto it = keys_.find(key);
    if (it == keys_.end())
      return required ? Fail("no &" + std::string(key) + " in the header") : false;
    if (!Parse_Real(it->second, v) || std::fabs(v) > kLargestValue)
      return Fail("&" + std::string(key) + " is " + Quoted(it->second) + ", not a number");
    return true;
  }

  // Number of positions of a range from its start, end and step.
  bool Range(const char* name, double& start, double& step, long long& n) {
    double end;
    const std::string s(name);
    if (!Key(s + "Start", start) || !Key(s + "End", end) || !Key(s + "Step", step)) return false;
    const double count = (end - start) / step;
    // The negated comparisons also refuse NaN, which 0/0 gives when start equals end and the step
    // is 0. The cap of 1e6 steps keeps the rounding to an integer and the later product of two
    // counts well inside long long. The tolerance grows with the count, as rounding in a written
    // step adds up over the range.
    if (!(step > 0.0) || !(count >= -1e-6) || count > 1e6 || std::fabs(start) > kLargestAngle ||
        std::fabs(end) > kLargestAngle ||
        std::fabs(count - std::round(count)) > 1e-3 * std::max(1.0, count))
      return Fail("the " + s + " range " + Real_Text(start) + " to " + Real_Text(end) + " by " +
                  Real_Text(step) + " is no grid");
    // Both ends are measured, hence the 1 added: 0 to 75 by 5 is 15 steps and 16 positions.
    n = std::llround(count) + 1;
    return true;
  }

  void Read_Figure(RawFigure& figure) {
    std::string_view line;
    bool values = false, first = true;
    while (lines_.Next(line)) {
      line = Trim(line);
      if (first && line.empty()) continue;
      // Only the first line that is not blank is held to this; later section names carry no '&'
      // and so add nothing to the keys.
      if (first && !Starts_With_No_Case(line, "#MeasParameter") &&
          !Starts_With_No_Case(line, "#TextureParameter")) {
        Fail("no #MeasParameter or #TextureParameter section at the start");
        return;
      }
      first = false;
      if (Starts_With_No_Case(line, "#Values")) {
        values = true;
        break;
      }
      Key_Fields(line, keys_);
    }
    if (!values) {
      Fail("no #Values section");
      return;
    }
    double start[2], step[2];
    long long n[2];
    if (!Range("Alpha", start[0], step[0], n[0]) || !Range("Beta", start[1], step[1], n[1])) return;
    // Checked before the vectors are sized, so a header with huge ranges cannot ask for the
    // memory.
    if (!Within_Value_Limit(static_cast<size_t>(n[0]), static_cast<size_t>(n[1]))) {
      Fail("its alpha and beta ranges hold more values than one figure may");
      return;
    }
    double h = 0, k = 0, l = 0, v = 0;
    // The label needs all three indices; if one is absent it stays unset, without an error.
    if (Key("H", h, false) && Key("K", k, false) && Key("L", l, false))
      figure.label = Hkl_Label(h, k, l);
    if (Key("2Theta", v, false) && v > 0.0 && v < 180.0) figure.twoTheta = v;
    // The file names the tube's anode ("&Anode=Cr"), not a wavelength.
    if (const auto anode = keys_.find("Anode"); anode != keys_.end())
      figure.wavelength = Anode_K_Alpha1(anode->second);
    // A counting time of 0 or less is damage: taken as none, the counts would stay raw while
    // the background was still divided by its own time.
    for (const char* key : {"Time", "BGTime"}) {
      if (!Key(key, v, false)) continue;
      if (!(v >= kShortestCount && v <= kLongestCount))
        return (void)Fail("&" + std::string(key) + " is " + Real_Text(v) +
                          "; a counting time is a positive number of seconds");
      (key[0] == 'T' ? figure.countTime : figure.backgroundTime) = v;
    }
    // Malformed optional keys above were noted but did not stop the reading; they end it here.
    if (!error_.empty()) return;

    // "&NoValues=N", then the table.
    double stated = -1.0;
    while (lines_.Next(line)) {
      line = Trim(line);
      if (line.empty()) continue;
      if (line.front() != '&') break;
      // The header's keys are done with, and clearing them makes the NoValues found below come
      // from this line alone.
      keys_.clear();
      Key_Fields(line, keys_);
      if (keys_.count("NoValues") && !Key("NoValues", stated)) return;
      // If the data ends here, Next leaves line untouched; emptied, it is skipped by the table
      // loop instead of being parsed as a row.
      line = {};
    }
    const double expected = static_cast<double>(n[0] * n[1]);
    if (stated >= 0.0 && stated != expected)
      return (void)Fail("&NoValues is " + Real_Text(stated) + ", the alpha and beta ranges hold " +
                        Real_Text(expected));

    // Positions are computed from the start each time rather than by adding up steps, so rounding
    // errors do not build up along the range.
    for (long long i = 0; i < n[0]; ++i) figure.tilts.push_back(start[0] + step[0] * i);
    for (long long j = 0; j < n[1]; ++j) figure.azimuths.push_back(start[1] + step[1] * j);
    figure.values.assign(n[0], std::vector<double>(n[1]));
    std::vector<std::vector<double>> background(n[0], std::vector<double>(n[1]));
    long long read = 0;
    int columns = 0;
    std::string_view bad;
    // The loop above has already fetched the first row, so the body runs before the next line is
    // read. A continue jumps to the condition below, which fetches and trims the next line.
    do {
      if (line.empty()) continue;
      // This must come before the row and column are worked out, as one value too many would index
      // past the last tilt.
      if (read == n[0] * n[1])
        return (void)Fail("line " + std::to_string(lines_.Number()) + ": more than " +
                          Real_Text(expected) + " values");
      if (!Parse_Reals(line, numbers_, bad, false, kLargestValue))
        return (void)Fail("line " + std::to_string(lines_.Number()) + ": " + Quoted(bad) +
                          " is not a number");
      // The first row fixes whether there is a background column; a later row of another width is
      // refused.
      if (columns == 0) columns = static_cast<int>(numbers_.size());
      if (static_cast<int>(numbers_.size()) != columns || columns < 3 || columns > 4)
        return (void)Fail("line " + std::to_string(lines_.Number()) + " has " +
                          std::to_string(numbers_.size()) + " numbers, not alpha, beta, " +
                          "intensity and background");
      // Beta runs fastest: with 72 azimuths, value 100 (counted from 0) belongs to tilt 1, azimuth
      // 28.
      const long long i = read / n[1], j = read % n[1];
      // The row's own angles must match the grid position its order implies, so a missing,
      // repeated or swapped row is found where it occurs.
      if (std::fabs(numbers_[0] - figure.tilts[i]) > 1e-3 ||
          std::fabs(numbers_[1] - figure.azimuths[j]) > 1e-3)
        return (void)Fail("line " + std::to_string(lines_.Number()) + " is at alpha " +
                          Real_Text(numbers_[0]) + ", beta " + Real_Text(numbers_[1]) + "; alpha " +
                          Real_Text(figure.tilts[i]) + ", beta " + Real_Text(figure.azimuths[j]) +
                          " expected");
      figure.values[i][j] = numbers_[2];
      if (columns == 4) background[i][j] = numbers_[3];
      ++read;
    } while (lines_.Next(line) && ((line = Trim(line)), true));
    if (read != n[0] * n[1])
      return (void)Fail("the table has " + std::to_string(read) + " values, " +
                        Real_Text(expected) + " expected");
    // With three columns the background stays empty, rather than a table of zeros that would pass
    // for measured values.
    if (columns == 4) figure.background = std::move(background);
  }

  Lines lines_;
  std::map<std::string, std::string, std::less<>> keys_;
  std::vector<double> numbers_;
  std::string error_;
};

}  // namespace

bool Looks_Like_Seifert_Nja(const uint8_t* data, size_t size) {
  // A few kilobytes suffice to reach the first line with text. The test is the one Read_Figure
  // makes, with leading blank lines skipped in both.
  Lines lines(data, std::min<size_t>(size, 4096));
  std::string_view line;
  while (lines.Next(line)) {
    line = Trim(line);
    if (line.empty()) continue;
    return Starts_With_No_Case(line, "#MeasParameter") ||
           Starts_With_No_Case(line, "#TextureParameter");
  }
  return false;
}

RawReadResult Read_Seifert_Nja(const uint8_t* data, size_t size) {
  return NjaReader(data, size).Read();
}
