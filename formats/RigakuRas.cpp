/*
 * Reads a Rigaku RAS pole figure, in which every block of points is one phi scan at one chi, into
 * a single RawFigure. Read_Blocks goes through the text as a small state machine (outside, header,
 * points) and stores a block once its points end. Make_Figure then takes the azimuths and
 * measuring conditions from block 1, holds the later blocks to the same phis and adds one tilt for
 * each. The first failure is kept in error_ and the later steps run only while there is none.
 */
#include "formats/RigakuRas.h"

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/TextFields.h"
#include "measured/FigureHeader.h"

using namespace text_fields;

namespace {

constexpr size_t kSniffBytes = 16384;
constexpr size_t kMaxBlocks = 100000;

// '*KEY "value"' into key and value (quotes removed); false for a line that is no key.
bool Key_Line(std::string_view line, std::string_view& key, std::string_view& value) {
  if (line.empty() || line.front() != '*') return false;
  const size_t blank = line.find_first_of(" \t");
  key = line.substr(0, blank);
  value = blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank));
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return true;
}

// The few of a block's hundreds of keys that the figure needs.
bool Wanted(std::string_view key) {
  // Other header keys are dropped while reading. A key that Make_Figure is to use has to be let
  // through here, or Get finds it empty.
  return key == "*FILE_DATA_TYPE" || key == "*HW_XG_WAVE_LENGTH_ALPHA1" ||
         key == "*HW_XG_TARGET_NAME" || key.starts_with("*MEAS_SCAN_") ||
         key.starts_with("*MEAS_COND_AXIS_NAME-") || key.starts_with("*MEAS_COND_AXIS_POSITION-");
}

struct Block {
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> keys;
  // Filled in step, one entry each per point, so both have the same length.
  std::vector<double> phis, counts;
};

class RasReader {
 public:
  RasReader(const uint8_t* data, size_t size) : lines_(data, size) {}

  RawReadResult Read() {
    RawReadResult result;
    RawFigure figure;
    Read_Blocks();
    if (error_.empty()) Make_Figure(figure);
    if (error_.empty()) {
      const std::string why = Finish_Figure(figure);
      if (!why.empty()) Fail(why);
    }
    if (error_.empty())
      result.figures.push_back(std::move(figure));
    else
      result.error = error_;
    return result;
  }

 private:
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  // Names the block being read, which is not yet in blocks_: with two stored it is "block 3".
  std::string Block_Name() const { return "block " + std::to_string(blocks_.size() + 1); }

  void Read_Blocks() {
    enum { kOutside, kHeader, kPoints } where = kOutside;
    std::string_view line, key, value, bad;
    bool started = false;
    while (error_.empty() && lines_.Next(line)) {
      line = Trim(line);
      if (line.empty()) continue;
      if (!started) {
        if (line != "*RAS_DATA_START") return Fail("no *RAS_DATA_START at the start");
        started = true;
        continue;
      }
      // Handled before any key, so among the points only *RAS_INT_END is understood and every
      // other line must hold numbers.
      if (where == kPoints) {
        if (line == "*RAS_INT_END") {
          where = kOutside;
          blocks_.push_back(std::move(block_));
          block_ = Block{};
          continue;
        }
        if (!Parse_Reals(line, numbers_, bad, false, kLargestValue))
          return Fail(Block_Name() + ", line " + std::to_string(lines_.Number()) + ": " +
                      Quoted(bad) + " is not a number");
        if (numbers_.size() < 2 || numbers_.size() > 3)
          return Fail(Block_Name() + ", line " + std::to_string(lines_.Number()) +
                      " is not phi, count and factor");
        if (!Within_Value_Limit(blocks_.size() + 1, block_.counts.size() + 1))
          return Fail(Block_Name() + " brings the figure beyond the values one figure may hold");
        block_.phis.push_back(numbers_[0]);
        // The third number scales the count: 1200 with factor 2.5 is stored as 3000. A line of two
        // numbers has factor 1.
        block_.counts.push_back(numbers_[1] * (numbers_.size() == 3 ? numbers_[2] : 1.0));
        // Both numbers passed the limit on their own, but their product can still exceed it.
        if (!std::isfinite(block_.counts.back()) || std::fabs(block_.counts.back()) > kLargestValue)
          return Fail(Block_Name() + ", line " + std::to_string(lines_.Number()) +
                      ": the count times its factor is out of range");
        continue;
      }
      if (!Key_Line(line, key, value))
        return Fail("line " + std::to_string(lines_.Number()) + ": " + Quoted(line) +
                    " is neither a key nor in a block of points");
      // Reading ends here whatever follows. A block whose header or points are still open counts
      // as cut short.
      if (key == "*RAS_DATA_END") return End_Check(where != kOutside);
      if (key == "*RAS_HEADER_START") {
        if (where != kOutside) return Fail(Block_Name() + " has no *RAS_INT_END");
        if (blocks_.size() == kMaxBlocks) return Fail("more blocks than one figure may hold");
        where = kHeader;
      } else if (key == "*RAS_HEADER_END") {
        if (where != kHeader)
          return Fail("line " + std::to_string(lines_.Number()) +
                      ": *RAS_HEADER_END without *RAS_HEADER_START");
      } else if (key == "*RAS_INT_START") {
        if (where != kHeader) return Fail(Block_Name() + " has points but no header");
        where = kPoints;
      } else if (where == kHeader && Wanted(key)) {
        // A key repeated within one header keeps its last value.
        block_.keys[std::string(key)] = std::string(value);
      }
    }
    // Text that ends without *RAS_DATA_END is accepted as long as no block is open and at least
    // one was stored.
    if (error_.empty()) End_Check(where != kOutside);
  }

  void End_Check(bool open) {
    if (open) return Fail(Block_Name() + " is cut short");
    if (blocks_.empty()) return Fail("no block of points");
  }

  // The value of key in block b, or empty.
  static std::string_view Get(const Block& b, std::string_view key) {
    const auto it = b.keys.find(key);
    return it == b.keys.end() ? std::string_view() : std::string_view(it->second);
  }

  // The position of the axis a block names name, or false.
  bool Axis(const Block& b, std::string_view name, double& v) {
    for (const auto& [key, value] : b.keys) {
      if (key.rfind("*MEAS_COND_AXIS_NAME-", 0) != 0 || !Equal_No_Case(value, name)) continue;
      // Name and position share the ending of their keys: if "*MEAS_COND_AXIS_NAME-3" is Chi, its
      // angle is under "*MEAS_COND_AXIS_POSITION-3".
      const std::string position = "*MEAS_COND_AXIS_POSITION-" +
                                   key.substr(std::string_view("*MEAS_COND_AXIS_NAME-").size());
      const std::string_view text = Get(b, position);
      // The first axis of that name decides, even if its position cannot be used; no later one is
      // tried.
      return Parse_Real(text, v) && std::fabs(v) <= kLargestAngle;
    }
    return false;
  }

  void Make_Figure(RawFigure& figure) {
    for (size_t n = 0; n < blocks_.size(); ++n) {
      const Block& b = blocks_[n];
      const std::string name = "block " + std::to_string(n + 1);
      const std::string_view type = Get(b, "*FILE_DATA_TYPE");
      if (type != "RAS_3DE_POLEFIG")
        return Fail(name + " is not a pole figure (*FILE_DATA_TYPE is " +
                    (type.empty() ? std::string("missing") : Quoted(type)) + ")");
      const std::string_view axis = Get(b, "*MEAS_SCAN_AXIS_X");
      if (!Equal_No_Case(axis, "Phi")) return Fail(name + " scans " + Quoted(axis) + ", not Phi");
      double chi;
      if (!Axis(b, "Chi", chi)) return Fail(name + " gives no position of the axis Chi");
      if (b.phis.empty()) return Fail(name + " has no points");
      if (n == 0) {
        // Block 1 sets the azimuths for the whole figure, and the 2-theta, wavelength and counting
        // time below are read from it alone.
        figure.azimuths = b.phis;
        double twoTheta;
        // Without a usable 2-theta the figure keeps 0, which stands for not stated; this is no
        // error, unlike a missing Chi.
        if (Axis(b, "2-Theta", twoTheta) && twoTheta > 0.0 && twoTheta < 180.0)
          figure.twoTheta = twoTheta;
        // The tube's K-alpha1 as the header states it, else its anode's.
        double wavelength;
        if (Parse_Real(Get(b, "*HW_XG_WAVE_LENGTH_ALPHA1"), wavelength) &&
            Plausible_Wavelength(wavelength))
          figure.wavelength = wavelength;
        else
          figure.wavelength = Anode_K_Alpha1(Get(b, "*HW_XG_TARGET_NAME"));
        double speed, step;
        // Both speed and step are needed, otherwise the time stays 0. At 6 degrees a minute and a
        // step of 3 degrees, each value took 60 * 3 / 6 = 30 seconds.
        if (Parse_Real(Get(b, "*MEAS_SCAN_SPEED"), speed) && speed > 0.0 &&
            Parse_Real(Get(b, "*MEAS_SCAN_STEP"), step) && step > 0.0 && step < 360.0)
          figure.countTime = 60.0 * step / speed;  // deg/min: seconds over one step
        for (size_t j = 0; j < b.phis.size(); ++j)
          if (std::fabs(b.phis[j]) > kLargestAngle)
            return Fail(name + ": phi " + Real_Text(b.phis[j]) + " is out of range");
      } else if (b.phis.size() != figure.azimuths.size()) {
        return Fail(name + " has " + std::to_string(b.phis.size()) + " points, block 1 " +
                    std::to_string(figure.azimuths.size()));
      } else {
        // Phis may differ from block 1 by up to 0.001 degree; the block's own are then discarded
        // and its counts stand at block 1's azimuths.
        for (size_t j = 0; j < b.phis.size(); ++j)
          if (std::fabs(b.phis[j] - figure.azimuths[j]) > 1e-3)
            return Fail(name + ": point " + std::to_string(j + 1) + " is at phi " +
                        Real_Text(b.phis[j]) + ", " + Real_Text(figure.azimuths[j]) +
                        " in block 1");
      }
      // Chi 90 is the centre of the figure, so chi 60 becomes tilt 30. Tilts are added in block
      // order, not sorted.
      figure.tilts.push_back(90.0 - chi);
      figure.values.push_back(b.counts);
    }
  }

  Lines lines_;
  std::vector<double> numbers_;
  // The block being read; it joins blocks_ only at *RAS_INT_END, so blocks_ holds finished blocks
  // alone.
  Block block_;
  std::vector<Block> blocks_;
  std::string error_;
};

}  // namespace

bool Looks_Like_Rigaku_Ras(const uint8_t* data, size_t size) {
  Lines lines(data, std::min(size, kSniffBytes));
  std::string_view line, key, value;
  bool started = false;
  while (lines.Next(line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (!started) {
      if (line != "*RAS_DATA_START") return false;
      started = true;
      continue;
    }
    // The type has to appear in the header, so reaching the first points without it settles the
    // answer.
    if (!Key_Line(line, key, value) || key == "*RAS_INT_START") return false;
    if (key == "*FILE_DATA_TYPE") return value == "RAS_3DE_POLEFIG";
  }
  return false;
}

RawReadResult Read_Rigaku_Ras(const uint8_t* data, size_t size) {
  return RasReader(data, size).Read();
}
