/*
 * Turns mrd pole figures into text for other programs, in two layouts built in memory. The popLA
 * path first puts each figure on a grid its header can state, then fits the label and picks one
 * divisor per figure from its largest value; only then does it write, since the header carries
 * that divisor ahead of the data. The text path writes each figure on its own grid, neither
 * resampled nor scaled.
 */
#include "formats/FigureWriters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/Corrections.h"
#include "geometry/Crystal.h"

namespace {

constexpr int kFieldsPerLine = 18;
constexpr double kResampleStep = 5.0;

// A single position has no step and gives 0, which the callers test for. Only the first pair is
// looked at, so the grid must be regular.
double Step_Of(const std::vector<double>& grid) {
  return grid.size() > 1 ? grid[1] - grid[0] : 0.0;
}

// Whether the header's ddd.d field states a step exactly: whole tenths from 0.1 to 999.9.
bool Tenths(double v) {
  // 3.6 is 36 tenths and passes; 1.25 is 12.5 and fails. The tolerances absorb the binary error of
  // a step got by subtraction.
  return v >= 0.1 - 1e-9 && v <= 999.9 + 1e-9 && std::fabs(v * 10 - std::round(v * 10)) < 1e-6;
}

// The figure on a grid popLA's header can state: its own, or 5 degrees.
RawFigure Popla_Grid(const RawFigure& f) {
  const double tiltStep = Step_Of(f.tilts), azStep = Step_Of(f.azimuths);
  const bool ownTilts = f.tilts.size() == 1 || Tenths(tiltStep);
  const bool ownAzimuths = f.azimuths.size() > 1 && Tenths(azStep);
  if (ownTilts && ownAzimuths) return f;
  const bool fullTurn =
      f.azimuths.size() > 1 && f.azimuths.back() - f.azimuths.front() + azStep >= 360.0 - 1e-6;
  RawFigure g;
  g.label = f.label;
  for (long long i = 0; i * kResampleStep <= f.tilts.back() + 1e-9; ++i)
    g.tilts.push_back(static_cast<double>(i) * kResampleStep);
  // A full turn stops at 355, since 360 would repeat azimuth 0. A partial one stops at the last
  // multiple of 5 it reaches: 0 to 91.25 gives 90.
  const double lastAzimuth = fullTurn ? 360.0 - kResampleStep : f.azimuths.back();
  for (long long j = 0; j * kResampleStep <= lastAzimuth + 1e-9; ++j)
    g.azimuths.push_back(static_cast<double>(j) * kResampleStep);
  for (double t : g.tilts) {
    g.values.emplace_back();
    for (double a : g.azimuths) g.values.back().push_back(Value_At(f, t, a));
  }
  return g;
}

// The label in the five label columns: "(111)" as it is, four indices without parentheses.
bool Label_Columns(const std::string& label, std::string& columns) {
  std::string text = label;
  if (text.size() > 5 && text.front() == '(' && text.back() == ')')
    text = text.substr(1, text.size() - 2);
  // "(10-11)" has seven characters and becomes "10-11", which fits. Reading both forms back makes
  // sure that the shortened one still names the same plane.
  if (text.size() > 5 || Read_Plane_Label(text) != Read_Plane_Label(label)) return false;
  columns = text + std::string(5 - text.size(), ' ');
  return true;
}

std::string Field(const char* format, double v) {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// An angle as people write it: "356.4", not the 356.40000000000003 that 99 steps of 3.6 make.
std::string Angle_Text(double degrees) {
  return Field("%.10g", degrees);
}

}  // namespace

bool Write_Popla_Figures(const std::vector<ExportFigure>& figures, std::string& out,
                         std::string& error) {
  out.clear();
  for (const ExportFigure& e : figures) {
    const RawFigure f = Popla_Grid(e.figure);
    std::string label;
    if (!Label_Columns(f.label, label)) {
      error = f.label + ": the label does not fit popLA's five label columns";
      return false;
    }
    // The largest value sets the scale of the whole figure: 99.99 still fits x 100, while 150
    // would need 15000 and takes x 10. The limit of 9999.4 below stays under the edge where
    // rounding makes a fifth digit.
    double largest = 0.0;
    for (const auto& ring : f.values)
      for (double v : ring) largest = std::max(largest, v);
    // Four columns hold up to 9999: mrd x 100 as popLA writes it, x 10 for a sharper texture.
    const int divisor = largest * 100 <= 9999.4 ? 100 : largest * 10 <= 9999.4 ? 10 : 1;
    const double tiltStep = f.tilts.size() > 1 ? Step_Of(f.tilts) : kResampleStep;
    // A lone azimuth stands for the whole turn. The extent is count times step, so 72 azimuths by
    // 5 state 360 and not the last azimuth, 355.
    const double azStep = Step_Of(f.azimuths) > 0 ? Step_Of(f.azimuths) : 360.0;
    const double lastTilt = f.tilts.back();
    const double extent = static_cast<double>(f.azimuths.size()) * azStep;
    out += "pole-figures export: " + f.label + ", mrd x " + std::to_string(divisor) +
           ", normalised by " + e.normalisation + "\r\n";
    out += label + Field("%5.1f", tiltStep) + Field("%5.1f", lastTilt) + Field("%5.1f", azStep) +
           Field("%5.1f", extent) + " 1 1 2 1 3" + Field("%5.0f", divisor) + "    0\r\n";
    for (const auto& ring : f.values) {
      for (size_t j = 0; j < ring.size(); j += kFieldsPerLine) {
        out += ' ';
        for (size_t k = j; k < std::min(ring.size(), j + kFieldsPerLine); ++k) {
          // Negative values become 0, and at x 1 whatever lies above 9999 is held there, so that a
          // value cannot push the later columns out of place.
          const double field = std::clamp(std::round(ring[k] * divisor), 0.0, 9999.0);
          out += Field("%4.0f", field);
        }
        out += "\r\n";
      }
    }
    out += "\r\n";
  }
  return true;
}

std::string Write_Text_Figures(const std::vector<ExportFigure>& figures) {
  std::string out;
  const auto Real_Text = Angle_Text;
  for (const ExportFigure& e : figures) {
    const RawFigure& f = e.figure;
    const double tiltStep = Step_Of(f.tilts), azStep = Step_Of(f.azimuths);
    out += "# " + f.label + " tilt " + Real_Text(f.tilts.front()) + " to " +
           Real_Text(f.tilts.back()) + (tiltStep > 0 ? " by " + Real_Text(tiltStep) : "") +
           ", azimuth " + Real_Text(f.azimuths.front()) + " to " + Real_Text(f.azimuths.back()) +
           (azStep > 0 ? " by " + Real_Text(azStep) : "") + "; mrd, normalised by " +
           e.normalisation + "; corrected: " + (e.corrected.empty() ? "nothing" : e.corrected) +
           "; columns alpha beta mrd\n";
    char line[96];
    for (size_t i = 0; i < f.tilts.size(); ++i)
      for (size_t j = 0; j < f.azimuths.size(); ++j) {
        // Ten significant digits an angle and five a value keep the longest line well within the
        // buffer.
        std::snprintf(line, sizeof line, "%s %s %.5g\n", Real_Text(f.tilts[i]).c_str(),
                      Real_Text(f.azimuths[j]).c_str(), f.values[i][j]);
        out += line;
      }
  }
  return out;
}
