/*
 * Reads the text of a Rigaku ASC pole figure into a single RawFigure. Lines are taken one at a
 * time and sent to the header, to the open scan's keys or to its counts; each scan is checked
 * against the first when its *END arrives. Only when reading stops are the scans joined with an
 * alpha range from the header, which gives each its tilt by its place in the file. The first
 * failure is kept in error_ and ends the reading, so a result holds either one figure or an error.
 */
#include "formats/RigakuAsc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/TextFields.h"

using namespace text_fields;

namespace {

constexpr size_t kSniffBytes = 8192;

// "*KEY = value" split into its key and value; false for a line that is no key.
bool Key_Line(std::string_view line, std::string_view& key, std::string_view& value) {
  if (line.empty() || line.front() != '*') return false;
  const size_t equals = line.find('=');
  // Without an equals sign the length is npos, so the whole line becomes the key: "*BEGIN" gives
  // that key and an empty value.
  key = Trim(line.substr(0, equals));
  value = equals == std::string_view::npos ? std::string_view() : Trim(line.substr(equals + 1));
  return true;
}

// One measuring method's alpha range from the header.
struct Method {
  // Optional, because a missing entry and a stated 0 differ: count 0 rules a method out, no count
  // does not.
  std::optional<double> start, stop, step, count, twoTheta;
};

// One *BEGIN ... *END group.
struct Scan {
  // Start, stop and step are beta in degrees. Alpha is only compared with the header's range and
  // never sets the tilt.
  std::optional<double> start, stop, step, count, alpha;
  std::optional<std::array<double, 3>> index;
  std::vector<double> counts;
};

class AscReader {
 public:
  AscReader(const uint8_t* data, size_t size) : lines_(data, size) {}

  RawReadResult Read() {
    std::string_view line;
    while (error_.empty() && !ended_ && lines_.Next(line)) Line(Trim(line));
    // A scan still open here, at the end of the text or at *EOF, has not passed End_Scan and must
    // not be dropped silently.
    if (error_.empty() && inScan_)
      Fail("scan " + std::to_string(scans_.size() + 1) + " is cut short (no *END)");
    // A file without any *BEGIN has not had its class checked yet; checking here reports a wrong
    // class before the lack of scans.
    if (error_.empty() && !classChecked_) Check_Class();
    RawFigure figure;
    if (error_.empty()) Make_Figure(figure);
    RawReadResult result;
    if (error_.empty())
      result.figures.push_back(std::move(figure));
    else
      result.error = error_;  // the loader puts the layout's name before it
    return result;
  }

 private:
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }

  // Counts the scans already stored, so with 11 stored the open one is "scan 12". After the push
  // in End_Scan it would name the next scan.
  std::string Scan_Name() const { return "scan " + std::to_string(scans_.size() + 1); }

  // Reads a number, failing with a message naming the key and where it stands.
  bool Number(std::string_view key, std::string_view text, double& v) {
    // A NaN fails the comparison too, so no such value gets past this line.
    if (Parse_Real(text, v) && std::fabs(v) <= kLargestValue) return true;
    Fail((inScan_ ? Scan_Name() + ": " : std::string()) + std::string(key) + " is " + Quoted(text) +
         ", not a number");
    return false;
  }

  void Line(std::string_view line) {
    if (line.empty()) return;
    std::string_view key, value;
    if (!Key_Line(line, key, value)) {
      if (!inScan_)
        return Fail("line " + std::to_string(lines_.Number()) + ": " + Quoted(line) +
                    " is neither a key nor in a scan");
      return Counts(line);
    }
    if (key == "*BEGIN") {
      if (inScan_) return Fail(Scan_Name() + " has no *END");
      // The class is judged once, at the first *BEGIN, so *CLASS has to stand before the first
      // scan.
      if (!classChecked_) Check_Class();
      inScan_ = true;
      scan_ = Scan{};
    } else if (key == "*END") {
      if (!inScan_)
        return Fail("line " + std::to_string(lines_.Number()) + ": *END without *BEGIN");
      inScan_ = false;
      End_Scan();
    } else if (key == "*EOF") {
      ended_ = true;
    } else if (inScan_) {
      // Inside a scan the header keys have no effect, and outside one the scan keys have none;
      // unknown keys are passed over in both.
      Scan_Key(key, value);
    } else {
      Header_Key(key, value);
    }
  }

  void Header_Key(std::string_view key, std::string_view value) {
    if (key == "*CLASS") {
      class_ = std::string(value);
      return;
    }
    // The wavelength the figure's 2-theta (*PF_2THANGLE) was measured with.
    if (key == "*WAVE_LENGTH1") {
      double v = 0.0;
      // An unreadable or implausible wavelength is no error: wavelength_ keeps its value, 0 unless
      // an earlier line set it.
      if (Parse_Real(Trim(value), v) && Plausible_Wavelength(v)) wavelength_ = v;
      return;
    }
    // Points at the member to fill, so the parsing below serves all five keys: "*PF_ASTART = 1,
    // 15" ends as methods_[1].start = 15.
    std::optional<double> Method::*field = nullptr;
    if (key == "*PF_ASTART")
      field = &Method::start;
    else if (key == "*PF_ASTOP")
      field = &Method::stop;
    else if (key == "*PF_ASTEP")
      field = &Method::step;
    else if (key == "*PF_PCOUNT")
      field = &Method::count;
    else if (key == "*PF_2THANGLE")
      field = &Method::twoTheta;
    else
      return;
    // "method, value", or the value alone for a file of one method.
    Split_Fields(value, fields_, true);
    // Method stays 0 when the value stands alone, so such a file's range is gathered under method
    // 0.
    double method = 0.0, v = 0.0;
    if (fields_.size() == 2) {
      if (!Number(key, fields_[0], method) || !Number(key, fields_[1], v)) return;
    } else if (fields_.size() == 1) {
      if (!Number(key, fields_[0], v)) return;
    } else {
      return Fail(std::string(key) + " is " + Quoted(value) + ", not a method and a value");
    }
    // Refuses fractions such as 1.5 and keeps the cast to int below within range.
    if (method < 0.0 || method > 99.0 || method != std::trunc(method))
      return Fail(std::string(key) + " names method " + Quoted(fields_[0]));
    methods_[static_cast<int>(method)].*field = v;
  }

  void Scan_Key(std::string_view key, std::string_view value) {
    std::optional<double>* target = nullptr;
    if (key == "*START")
      target = &scan_.start;
    else if (key == "*STOP")
      target = &scan_.stop;
    else if (key == "*STEP")
      target = &scan_.step;
    else if (key == "*COUNT")
      target = &scan_.count;
    else if (key == "*PF_AANGLE")
      target = &scan_.alpha;
    if (target) {
      double v;
      if (Number(key, value, v)) *target = v;
      return;
    }
    if (key == "*INDEX") {
      Split_Fields(value, fields_, true);
      std::array<double, 3> hkl{};
      if (fields_.size() != 3) return Fail(Scan_Name() + ": *INDEX is " + Quoted(value));
      for (int i = 0; i < 3; ++i)
        if (!Number(key, fields_[i], hkl[i])) return;
      // Set only after all three numbers were read, so an index is whole or absent.
      scan_.index = std::move(hkl);
    }
  }

  void Counts(std::string_view line) {
    std::string_view bad;
    if (!Parse_Reals(line, numbers_, bad, true, kLargestValue))
      return Fail(Scan_Name() + ", line " + std::to_string(lines_.Number()) + ": " + Quoted(bad) +
                  " is not a count");
    // Tested before the insert, counting the open scan and this line's numbers, so an oversized
    // file stops before its counts are stored.
    if (!Within_Value_Limit(scans_.size() + 1, scan_.counts.size() + numbers_.size()))
      return Fail(Scan_Name() + " brings the figure beyond the values one figure may hold");
    scan_.counts.insert(scan_.counts.end(), numbers_.begin(), numbers_.end());
  }

  void Check_Class() {
    classChecked_ = true;
    if (!Equal_No_Case(class_, "Polefig"))
      Fail("not a pole figure (*CLASS is " + (class_.empty() ? "missing" : Quoted(class_)) + ")");
  }

  void End_Scan() {
    const std::string name = Scan_Name();
    const Scan& s = scan_;
    if (!s.start || !s.step || *s.step == 0.0)
      return Fail(name + " has no *START and nonzero *STEP");
    double expected;
    if (s.count) {
      // *COUNT takes precedence; *STOP is used only when no count is given.
      expected = *s.count;
    } else if (s.stop) {
      // Both ends are measured, hence the 1: 0 to 355 by 5 is 71 steps and 72 counts. Rounding
      // absorbs the inexact division.
      expected = std::round((*s.stop - *s.start) / *s.step) + 1.0;
    } else {
      return Fail(name + " has neither *COUNT nor *STOP");
    }
    if (s.counts.empty()) return Fail(name + " has no counts");
    if (static_cast<double>(s.counts.size()) != expected)
      return Fail(name + " has " + std::to_string(s.counts.size()) + " counts, " +
                  Real_Text(expected) + " expected");
    // A figure has one list of azimuths for all its scans, so each later scan must repeat the
    // first one's start, step and length exactly. That is also why only the first scan's angles
    // need the range check.
    if (!scans_.empty()) {
      const Scan& first = scans_.front();
      if (*s.start != *first.start || *s.step != *first.step ||
          s.counts.size() != first.counts.size())
        return Fail(name + " scans beta from " + Real_Text(*s.start) + " by " + Real_Text(*s.step) +
                    " (" + std::to_string(s.counts.size()) + " counts), scan 1 from " +
                    Real_Text(*first.start) + " by " + Real_Text(*first.step) + " (" +
                    std::to_string(first.counts.size()) + ")");
    } else {
      const double last = *s.start + *s.step * static_cast<double>(s.counts.size() - 1);
      if (std::fabs(*s.start) > kLargestAngle || std::fabs(last) > kLargestAngle)
        return Fail(name + " scans beta from " + Real_Text(*s.start) + " to " + Real_Text(last));
    }
    // Here s still refers to scan_, so nothing may read s after the move.
    scans_.push_back(std::move(scan_));
    scan_ = Scan{};
  }

  // The method whose alpha range the scans follow: one that was measured (a nonzero
  // *PF_PCOUNT, where given), preferring one with as many alpha steps as there are scans.
  const Method* Choose_Method(double& steps) const {
    const Method* chosen = nullptr;
    bool exact = false;
    for (const auto& [number, m] : methods_) {
      if (!m.start || !m.stop || !m.step || *m.step == 0.0 || (m.count && *m.count <= 0.0))
        continue;
      const double n = std::round((*m.stop - *m.start) / *m.step) + 1.0;
      // Written as a negated range so that a NaN is skipped too. A step pointing away from the
      // stop gives n below 1 and is skipped as well.
      if (!(n >= 1.0 && n <= 1e6)) continue;
      const bool matches = n == static_cast<double>(scans_.size());
      // The first usable method is held until one matches the scan count, and after that nothing
      // replaces it. With 15 scans and methods of 4 and 15 alphas, the second wins. If none
      // matches, the first is returned and Make_Figure reports the mismatch with its range.
      if (!chosen || (matches && !exact)) {
        chosen = &m;
        steps = n;
        exact = matches;
      }
    }
    return chosen;
  }

  void Make_Figure(RawFigure& figure) {
    if (scans_.empty()) return Fail("no scan (*BEGIN ... *END)");
    double steps = 0.0;
    const Method* method = Choose_Method(steps);
    if (!method) return Fail("no alpha range (*PF_ASTART, *PF_ASTOP, *PF_ASTEP) in the header");
    if (static_cast<double>(scans_.size()) != steps)
      return Fail(std::to_string(scans_.size()) + " beta scans, " + Real_Text(steps) +
                  " expected for alpha " + Real_Text(*method->start) + " to " +
                  Real_Text(*method->stop) + " by " + Real_Text(*method->step));
    const Scan& first = scans_.front();
    if (first.index)
      figure.label = Hkl_Label((*first.index)[0], (*first.index)[1], (*first.index)[2]);
    // The 2-theta checks the label against the cell's d-spacings.
    if (method->twoTheta && *method->twoTheta > 0.0 && *method->twoTheta < 180.0) {
      figure.twoTheta = *method->twoTheta;
      figure.wavelength = wavelength_;
    }
    // Each beta is computed from the start instead of by repeated adding, so rounding errors do
    // not build up. This has to run before the loop below moves the counts out of scans_, which
    // first refers to.
    for (size_t j = 0; j < first.counts.size(); ++j)
      figure.azimuths.push_back(*first.start + *first.step * static_cast<double>(j));
    for (size_t i = 0; i < scans_.size(); ++i) {
      // With a start of 15 and a step of 5, the third scan (i = 2) is at alpha 25, which is tilt
      // 65.
      const double alpha = *method->start + *method->step * static_cast<double>(i);
      if (scans_[i].alpha && std::fabs(*scans_[i].alpha - alpha) > 1e-3)
        return Fail("scan " + std::to_string(i + 1) + " is at alpha " +
                    Real_Text(*scans_[i].alpha) + ", " + Real_Text(alpha) + " expected");
      figure.tilts.push_back(90.0 - alpha);
      figure.values.push_back(std::move(scans_[i].counts));
    }
    // Tilts are still in the file's order at this point, falling when alpha rises.
    const std::string why = Finish_Figure(figure);
    if (!why.empty()) Fail(why);
  }

  Lines lines_;
  std::vector<std::string_view> fields_;
  std::vector<double> numbers_;
  std::string class_;
  bool classChecked_ = false;
  // Ordered by method number, so Choose_Method tries the lowest first.
  std::map<int, Method> methods_;
  double wavelength_ = 0.0;
  bool inScan_ = false, ended_ = false;
  Scan scan_;
  std::vector<Scan> scans_;
  std::string error_;
};

}  // namespace

bool Looks_Like_Rigaku_Asc(const uint8_t* data, size_t size) {
  // A *CLASS line beyond the first kSniffBytes is not seen, and the file is then not recognised.
  Lines lines(data, std::min(size, kSniffBytes));
  std::string_view line, key, value;
  while (lines.Next(line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (!Key_Line(line, key, value)) return false;  // the header is keys from its first line
    if (key == "*BEGIN") return false;
    if (key == "*CLASS") return Equal_No_Case(value, "Polefig");
  }
  return false;
}

RawReadResult Read_Rigaku_Asc(const uint8_t* data, size_t size) {
  return AscReader(data, size).Read();
}
