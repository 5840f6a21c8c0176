/*
 * Reads a UXD text line by line and gathers its ranges into pole figures, stopping at the first
 * error. Read hands trimmed lines to Line, which sorts them into keys, data keywords and counts. A
 * range has no end mark: the next line starting with an underscore, or the end of the text, closes
 * it through End_Range, which checks it and adds it as one tilt to the open figure or begins
 * another. End_Figure then completes the gathered figure and looks for missing tilts. The shared
 * error_ ends the reading loop, and no figures are returned once it is set.
 */
#include "formats/BrukerUxd.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/TextFields.h"

using namespace text_fields;

namespace {

// A file whose leading comments fill these bytes is not recognised, because the first line that
// counts must begin within them.
constexpr size_t kSniffBytes = 4096;
// A file holds a few figures (one per reflection); thousands of one-range figures are damage,
// and each would cost memory out of proportion to its bytes.
constexpr size_t kMostFigures = 100;

// The keys of the range being read.
struct RangeKeys {
  std::string drive;               // carries over
  std::optional<double> twoTheta;  // carries over
  std::optional<double> khi, start, step, stepCount;
  bool anyOwn = false;  // whether the range has set a key of its own yet

  // Clears what belongs to one range alone, so that a following range lacking _KHI or _START is
  // refused instead of taking over the old value. drive and twoTheta stay.
  void Next_Range() {
    khi.reset();
    start.reset();
    step.reset();
    stepCount.reset();
    anyOwn = false;
  }
};

// The figure being gathered from consecutive ranges.
struct Gathering {
  // While false, the other members are leftovers of a finished figure and must not be read.
  bool open = false;
  std::optional<double> twoTheta;
  double start = 0.0, step = 0.0;
  size_t firstRange = 0;
  RawFigure figure;
};

// Trims outside and inside the quotes, so "' PHI '" gives "PHI". A single quote character alone is
// kept, since a pair needs two characters.
std::string_view Unquoted(std::string_view value) {
  value = Trim(value);
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    value = value.substr(1, value.size() - 2);
  return Trim(value);
}

class UxdReader {
 public:
  UxdReader(const uint8_t* data, size_t size) : lines_(data, size) {}

  RawReadResult Read() {
    std::string_view line;
    while (error_.empty() && lines_.Next(line)) Line(Trim(line));
    if (error_.empty()) {
      // The last range has no key line after it to close it, so it is closed here. Otherwise, keys
      // of a range's own without counts mean a truncated range, while a trailing _2THETA or _DRIVE
      // alone is accepted.
      if (inData_)
        End_Range();
      else if (keys_.anyOwn || ranges_ == 0)
        Fail("range " + std::to_string(ranges_ + 1) + " has no counts");
    }
    if (error_.empty()) End_Figure();
    RawReadResult result;
    if (error_.empty())
      result.figures = std::move(figures_);
    else
      result.error = error_;  // the loader puts the layout's name before it
    return result;
  }

 private:
  // Keeps the first reason, so later failures on the same line cannot hide the cause. It returns
  // nothing, which lets void methods leave with "return Fail(...)".
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }

  std::string Range_Name() const { return "range " + std::to_string(ranges_ + 1); }

  void Line(std::string_view line) {
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '_') {
      const size_t equals = line.find('=');
      // The range must be closed before the new key is stored: End_Range clears the range's own
      // keys, and would wipe a _KHI that already belongs to the next range.
      if (inData_) End_Range();
      if (equals == std::string_view::npos)
        Data_Keyword(line);
      else
        Key(Trim(line.substr(0, equals)), Unquoted(line.substr(equals + 1)));
      return;
    }
    if (!inData_)
      return Fail("line " + std::to_string(lines_.Number()) + ": " + Quoted(line) +
                  " is neither a key nor in a range's counts");
    Counts(line);
  }

  void Data_Keyword(std::string_view keyword) {
    // The ending alone decides, so one test covers the plain and the _2THETA forms of both
    // keywords.
    const bool counts = keyword.ends_with("COUNTS") || keyword.ends_with("CPS");
    if (!counts) return;  // a flag of the instrument's software
    inData_ = true;
    pairs_ = keyword.starts_with("_2THETA");
  }

  void Key(std::string_view key, std::string_view value) {
    // The wavelength a figure's 2-theta is indexed with: stated, else the anode's K-alpha1.
    if (key == "_WL1" || key == "_RANGE_WL") {
      double v;
      // An unreadable or implausible wavelength is ignored, not refused, which leaves any earlier
      // value or the anode's in use.
      if (Parse_Real(value, v) && Plausible_Wavelength(v)) wavelength_ = v;
      return;
    }
    if (key == "_ANODE") {
      anodeWavelength_ = Anode_K_Alpha1(value);
      return;
    }
    if (key == "_DRIVE") {
      keys_.drive = std::string(value);
      return;
    }
    std::optional<double>* target = nullptr;
    bool own = true;
    if (key == "_2THETA") {
      target = &keys_.twoTheta;
      // 2-theta carries over, so setting it does not by itself open a range that would need
      // counts.
      own = false;
    } else if (key == "_KHI") {
      target = &keys_.khi;
    } else if (key == "_START") {
      target = &keys_.start;
    } else if (key == "_STEPSIZE") {
      target = &keys_.step;
    } else if (key == "_STEPCOUNT") {
      target = &keys_.stepCount;
    } else {
      return;
    }
    double v;
    if (!Parse_Real(value, v) || std::fabs(v) > kLargestValue)
      return Fail(Range_Name() + ": " + std::string(key) + " is " + Quoted(value) +
                  ", not a number");
    *target = v;
    if (own) keys_.anyOwn = true;
  }

  void Counts(std::string_view line) {
    const auto where = [this] {
      return Range_Name() + ", line " + std::to_string(lines_.Number()) + ": ";
    };
    std::string_view bad;
    if (!Parse_Reals(line, numbers_, bad, false, kLargestValue))
      return Fail(where() + Quoted(bad) + " is not a count");
    if (pairs_ && numbers_.size() != 2)
      return Fail(where() + Quoted(line) + " is not an angle and a count");
    // Checked before the insertion, so a damaged file cannot grow counts_ past the limit.
    if (!Within_Value_Limit(1, counts_.size() + numbers_.size()))
      return Fail(Range_Name() + " has more counts than one figure may hold");
    // In pair mode "30.0 512" adds only 512. The angles are dropped, as the azimuths come from
    // _START and _STEPSIZE.
    counts_.insert(counts_.end(), numbers_.begin() + (pairs_ ? 1 : 0), numbers_.end());
  }

  void End_Range() {
    inData_ = false;
    // Taken before ranges_ goes up, because Range_Name adds one to the ranges already ended.
    // Afterwards ranges_ is this range's own number, which a new figure stores as firstRange.
    const std::string name = Range_Name();
    ++ranges_;
    std::vector<double> counts = std::move(counts_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before the next
    // range appends to it.
    counts_.clear();
    if (!Equal_No_Case(keys_.drive, "PHI"))
      return Fail(name + " drives " + (keys_.drive.empty() ? "no axis" : Quoted(keys_.drive)) +
                  ", not PHI: not a pole figure");
    if (!keys_.khi) return Fail(name + " has no _KHI");
    if (!keys_.start || !keys_.step || *keys_.step == 0.0)
      return Fail(name + " has no _START and nonzero _STEPSIZE");
    if (counts.empty()) return Fail(name + " has no counts");
    // A stated count must match exactly: _STEPCOUNT=73 with 72 counts read is refused as
    // truncated.
    if (keys_.stepCount && *keys_.stepCount != static_cast<double>(counts.size()))
      return Fail(name + " has " + std::to_string(counts.size()) + " counts, " +
                  Real_Text(*keys_.stepCount) + " expected");
    const double khi = *keys_.khi, start = *keys_.start, step = *keys_.step;

    const auto& tilts = figure_.figure.tilts;
    // Tilts 0, 5, 10 and then 0 again begin a second figure at the repeated 0, even with 2-theta
    // unchanged. A 2-theta missing on either side cannot separate figures.
    const bool newFigure = !figure_.open ||
                           (keys_.twoTheta && figure_.twoTheta &&
                            std::fabs(*keys_.twoTheta - *figure_.twoTheta) > 1e-6) ||
                           std::any_of(tilts.begin(), tilts.end(),
                                       [khi](double t) { return std::fabs(t - khi) < 1e-6; });
    if (newFigure) {
      End_Figure();
      if (!error_.empty()) return;
      if (figures_.size() == kMostFigures)
        return Fail(name + " would begin figure " + std::to_string(kMostFigures + 1) +
                    "; more figures than one file may hold");
      // For start 0, step 5 and 73 counts the last azimuth is 360. Only the two ends need
      // checking, as the scan runs evenly between them.
      const double last = start + step * static_cast<double>(counts.size() - 1);
      if (std::fabs(start) > kLargestAngle || std::fabs(last) > kLargestAngle)
        return Fail(name + " scans PHI from " + Real_Text(start) + " to " + Real_Text(last));
      figure_ = Gathering{true, keys_.twoTheta, start, step, ranges_, {}};
      for (size_t j = 0; j < counts.size(); ++j)
        figure_.figure.azimuths.push_back(start + step * static_cast<double>(j));
    } else {
      const size_t expected = figure_.figure.azimuths.size();
      if (counts.size() != expected)
        return Fail(name + " has " + std::to_string(counts.size()) + " counts, " +
                    std::to_string(expected) + " expected");
      // Exact comparison, so ranges of one figure must state equal numbers; even a small
      // difference is refused.
      if (start != figure_.start || step != figure_.step)
        return Fail(name + " scans PHI from " + Real_Text(start) + " by " + Real_Text(step) +
                    ", range " + std::to_string(figure_.firstRange) + " from " +
                    Real_Text(figure_.start) + " by " + Real_Text(figure_.step));
      if (!Within_Value_Limit(tilts.size() + 1, counts.size()))
        return Fail("the figure of " + name + " has more values than one figure may hold");
    }
    figure_.figure.tilts.push_back(khi);
    figure_.figure.values.push_back(std::move(counts));
    keys_.Next_Range();
  }

  void End_Figure() {
    // Makes the call harmless when no figure is open, as when the first range of a file begins
    // one.
    if (!figure_.open) return;
    figure_.open = false;
    const std::string name = "figure " + std::to_string(figures_.size() + 1) + " (from range " +
                             std::to_string(figure_.firstRange) + ")";
    RawFigure& figure = figure_.figure;
    // Zero stands for an unstated 2-theta; the corrections compare angles only when they are above
    // zero.
    figure.twoTheta = figure_.twoTheta.value_or(0.0);
    figure.wavelength = wavelength_ > 0 ? wavelength_ : anodeWavelength_;
    const std::string why = Finish_Figure(figure);
    if (!why.empty()) return Fail(name + ": " + why);
    // The tilt step is the smallest one; a wider gap is a range left out.
    const auto& t = figure.tilts;
    // Relies on ascending tilts. For 0, 5, 10, 20 the step is 5 and the last gap of 10 exceeds
    // 5.005, so the message names KHI 15 as missing. A single tilt passes both loops untouched.
    double step = 0.0;
    for (size_t i = 1; i < t.size(); ++i)
      if (i == 1 || t[i] - t[i - 1] < step) step = t[i] - t[i - 1];
    for (size_t i = 1; i < t.size(); ++i)
      if (t[i] - t[i - 1] > step * 1.001 + 1e-6)
        return Fail(name + ": no range at KHI " + Real_Text(t[i - 1] + step) +
                    " (its ranges step KHI by " + Real_Text(step) + ")");
    figures_.push_back(std::move(figure));
  }

  Lines lines_;
  std::vector<double> numbers_;
  RangeKeys keys_;
  bool inData_ = false, pairs_ = false;
  std::vector<double> counts_;
  size_t ranges_ = 0;  // ranges ended so far
  // Zero means not given. Neither is reset between ranges, so a wavelength stated once serves
  // later figures too.
  double wavelength_ = 0.0, anodeWavelength_ = 0.0;
  Gathering figure_;
  std::vector<RawFigure> figures_;
  std::string error_;
};

}  // namespace

bool Looks_Like_Bruker_Uxd(const uint8_t* data, size_t size) {
  Lines lines(data, std::min(size, kSniffBytes));
  std::string_view line;
  while (lines.Next(line)) {
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    // The first line that is neither empty nor a comment decides alone; a _FILEVERSION further
    // down does not count.
    return line.starts_with("_FILEVERSION");
  }
  return false;
}

RawReadResult Read_Bruker_Uxd(const uint8_t* data, size_t size) {
  return UxdReader(data, size).Read();
}
