/*
 * Corrects measured pole figures in place: counts become rates, background is taken off, and each
 * tilt ring is divided by a defocusing factor. Correct_Figures runs these steps in that order for
 * each figure and records them in the figure's text. Background and defocusing files come in
 * through Read_Raw, which first brings them to rates with their own background removed, so both
 * sides are in like units. Matching picks the figure to use from such a file, and Value_At
 * interpolates an off-peak figure at the measured directions. Grids of tilts and azimuths must be
 * ascending throughout.
 */
#include "formats/Corrections.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/Layouts.h"
#include "formats/TextFields.h"

namespace {

using text_fields::Real_Text;

// Position of x among ascending grid points: the index below and the weight of the one above,
// clamped to the ends.
void Locate(const std::vector<double>& grid, double x, size_t& below, double& weight) {
  // With fewer than two points there is no neighbour above, so callers must handle a single point
  // themselves before reading below + 1.
  if (grid.size() < 2 || x <= grid.front()) {
    below = 0;
    weight = 0.0;
    return;
  }
  if (x >= grid.back()) {
    // Points at the last interval with full weight on its upper end, so that below + 1 stays a
    // valid index.
    below = grid.size() - 2;
    weight = 1.0;
    return;
  }
  // In the grid 0, 5, 10 the value 7 finds 10 as the first larger point, giving below = 1 and
  // weight 0.4.
  below = static_cast<size_t>(std::upper_bound(grid.begin(), grid.end(), x) - grid.begin()) - 1;
  weight = (x - grid[below]) / (grid[below + 1] - grid[below]);
}

// The value of a scan at an azimuth, linear between its points and around the turn.
double Along_Ring(const std::vector<double>& azimuths, const std::vector<double>& scan, double a) {
  const size_t n = azimuths.size();
  if (n == 1) return scan[0];
  // Brings the angle into the turn that starts at the first azimuth. fmod keeps the sign, hence
  // the added turn: with a first azimuth of 0, -10 becomes 350.
  a = azimuths.front() + std::fmod(std::fmod(a - azimuths.front(), 360.0) + 360.0, 360.0);
  if (a <= azimuths.back()) {
    size_t j;
    double w;
    Locate(azimuths, a, j, w);
    return (1.0 - w) * scan[j] + w * scan[j + 1];
  }
  // Between the last azimuth and the first one a turn later.
  const double gap = azimuths.front() + 360.0 - azimuths.back();
  // With azimuths 0 to 355 and a = 358 the gap is 5 and w is 0.6, so the first point weighs more
  // than the last. A scan reaching the full turn never gets here, so the gap is not zero.
  const double w = (a - azimuths.back()) / gap;
  return (1.0 - w) * scan[n - 1] + w * scan[0];
}

// Weighs all azimuths equally and needs at least one value, as an empty scan would give 0/0.
double Ring_Mean(const std::vector<double>& scan) {
  double sum = 0.0;
  for (double v : scan) sum += v;
  return sum / static_cast<double>(scan.size());
}

std::string Name_Of(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string Lower(std::string s) {
  // The cast matters for bytes above 127: tolower is undefined for negative values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The figures of a file of any layout, each per counting time with its own background taken off.
std::string Read_Raw(const std::string& path, std::vector<RawFigure>& figures) {
  RawFileRead read = Read_Raw_Figure_File(path);
  if (!read.file.opened)
    return path + ": " + (read.file.error.empty() ? "cannot be opened" : read.file.error);
  if (!read.raw.error.empty()) return path + ": " + read.layout + ": " + read.raw.error;
  for (RawFigure& f : read.raw.figures) {
    // Time first, then background: the two may have been counted for different times and can only
    // be subtracted as rates.
    Per_Counting_Time(f);
    std::string what;
    Subtract_Background(f, nullptr, false, 0.0, what);
  }
  figures = std::move(read.raw.figures);
  return {};
}

// The figure of a file that fits figure: the only one, or the one of its 2-theta or label.
const RawFigure* Matching(const std::vector<RawFigure>& candidates, const RawFigure& figure) {
  // A lone candidate is returned without any comparison, so callers must check its 2-theta
  // themselves. Otherwise the first fitting angle in file order wins, then an equal label. The
  // pointer refers into candidates and lasts only as long as that vector is unchanged.
  if (candidates.size() == 1) return &candidates[0];
  for (const RawFigure& c : candidates)
    if (c.twoTheta > 0 && figure.twoTheta > 0 &&
        std::fabs(c.twoTheta - figure.twoTheta) <= kDefocusTwoThetaTolerance)
      return &c;
  for (const RawFigure& c : candidates)
    if (!c.label.empty() && c.label == figure.label) return &c;
  return nullptr;
}

}  // namespace

double Value_At(const RawFigure& f, double tilt, double azimuth) {
  // One tilt leaves nothing to interpolate between, so its ring serves for any tilt. With more, a
  // tilt outside the grid takes the nearest end ring.
  if (f.tilts.size() == 1) return Along_Ring(f.azimuths, f.values[0], azimuth);
  size_t i;
  double w;
  Locate(f.tilts, tilt, i, w);
  return (1.0 - w) * Along_Ring(f.azimuths, f.values[i], azimuth) +
         w * Along_Ring(f.azimuths, f.values[i + 1], azimuth);
}

void Per_Counting_Time(RawFigure& figure) {
  // A time no instrument counts for is damage, not a time: the counts are left as they are.
  auto sane = [](double t) { return t >= kShortestCount && t <= kLongestCount; };
  if (!sane(figure.countTime)) figure.countTime = 0.0;
  if (!sane(figure.backgroundTime)) figure.backgroundTime = 0.0;
  if (figure.countTime > 0.0)
    for (auto& scan : figure.values)
      for (double& v : scan) v /= figure.countTime;
  // A background without a time of its own is taken to have been counted as long as the figure.
  // For example, 500 counts in 10 s and 100 background counts in 20 s become 50 and 5.
  const double backgroundTime =
      figure.backgroundTime > 0.0 ? figure.backgroundTime : figure.countTime;
  // Without a usable counting time the counts stay unscaled, and the background must then stay
  // unscaled too.
  if (figure.countTime > 0.0 && backgroundTime > 0.0) {
    for (auto& scan : figure.background)
      for (double& v : scan) v /= backgroundTime;
    for (double& v : figure.backgroundLow) v /= backgroundTime;
    for (double& v : figure.backgroundHigh) v /= backgroundTime;
  }
  figure.countTime = figure.backgroundTime = 0.0;  // done: the values are per second now
}

// Returns how many values fell below the background and were set to zero. An empty what means
// there was no background to take off, which a return of 0 alone does not tell.
long long Subtract_Background(RawFigure& figure, const RawFigure* offPeak, bool useConstant,
                              double constant, std::string& what) {
  what.clear();
  const size_t nt = figure.tilts.size(), na = figure.azimuths.size();
  // The background under each value, by the first source there is.
  auto under = [&](size_t i, size_t j) -> double {
    if (useConstant) return constant;
    if (offPeak) return Value_At(*offPeak, figure.tilts[i], figure.azimuths[j]);
    if (!figure.background.empty()) return figure.background[i][j];
    const double low = figure.backgroundLow[i], high = figure.backgroundHigh[i];
    const double span = figure.twoThetaHigh - figure.twoThetaLow;
    // Interpolates between the scans on both sides of the peak: 10 at 40 degrees and 20 at 44 give
    // 12.5 under a peak at 41. Without usable angles the plain average is taken.
    if (figure.twoTheta > 0.0 && span > 0.0)
      return low + (high - low) * (figure.twoTheta - figure.twoThetaLow) / span;
    return 0.5 * (low + high);
  };
  if (useConstant)
    what = "background " + Real_Text(constant);
  else if (offPeak)
    what = "background from a figure off the peak";
  else if (figure.background.size() == nt)
    what = "background from file";
  else if (figure.backgroundLow.size() == nt && figure.backgroundHigh.size() == nt)
    what = "background from the file's background scans";
  else
    return 0;
  long long clipped = 0;
  for (size_t i = 0; i < nt; ++i)
    for (size_t j = 0; j < na; ++j) {
      double& v = figure.values[i][j];
      v -= under(i, j);
      if (v < 0.0) {
        v = 0.0;
        ++clipped;
      }
    }
  // The file's own background is dropped even when a constant or another figure was used, so a
  // later call cannot take it off as well.
  figure.background.clear();
  figure.backgroundLow.clear();
  figure.backgroundHigh.clear();
  return clipped;
}

// Gives one factor per tilt of the figure: the random sample's ring mean relative to its first
// tilt. Means of 200 and 150 give 1 and 0.75. The returned reason is a phrase meant to follow the
// file's name, and factors may be partly filled when there is one.
std::string Defocus_Factors(const RawFigure& figure, const RawFigure& random,
                            std::vector<double>& factors) {
  factors.clear();
  if (figure.twoTheta > 0.0 && random.twoTheta > 0.0 &&
      std::fabs(figure.twoTheta - random.twoTheta) > kDefocusTwoThetaTolerance)
    return "measured at 2-theta " + Real_Text(random.twoTheta) + ", the figure at " +
           Real_Text(figure.twoTheta) + " (more than " + Real_Text(kDefocusTwoThetaTolerance) +
           " degrees apart)";
  if (random.tilts.empty() || figure.tilts.empty()) return "holds no values";
  constexpr double kTolerance = 1e-6;
  // Locate clamps to the end rings, so without this check a tilt outside the measured range would
  // silently get the factor of the last ring.
  if (random.tilts.back() < figure.tilts.back() - kTolerance ||
      random.tilts.front() > figure.tilts.front() + kTolerance)
    return "covers tilts " + Real_Text(random.tilts.front()) + " to " +
           Real_Text(random.tilts.back()) + ", the figure " + Real_Text(figure.tilts.front()) +
           " to " + Real_Text(figure.tilts.back());
  std::vector<double> means;
  for (const auto& scan : random.values) means.push_back(Ring_Mean(scan));
  // This mean divides all the others, so it must be positive. The negated comparison also refuses
  // NaN, which "<= 0" would let through.
  if (!(means[0] > 0.0)) return "has no intensity at tilt " + Real_Text(random.tilts[0]);
  for (double t : figure.tilts) {
    double mean = means[0];
    if (means.size() > 1) {
      size_t i;
      double w;
      Locate(random.tilts, t, i, w);
      mean = (1.0 - w) * means[i] + w * means[i + 1];
    }
    if (!(mean > 0.0)) return "has no intensity at tilt " + Real_Text(t);
    factors.push_back(mean / means[0]);
  }
  return {};
}

// Expects positive factors, as Defocus_Factors delivers on success. Rings beyond the shorter of
// the two lists are left alone.
void Divide_Rings(RawFigure& figure, const std::vector<double>& factors) {
  for (size_t i = 0; i < figure.values.size() && i < factors.size(); ++i)
    for (double& v : figure.values[i]) v /= factors[i];
}

// Returns an empty string or the reason for stopping. Figures are changed one after another, so
// after an error those before the failing one are already corrected.
std::string Correct_Figures(std::vector<RawFigure>& figures, const std::string& path,
                            const PFCorrections& corrections, std::vector<std::string>& applied) {
  applied.clear();
  std::vector<RawFigure> offPeak;
  if (corrections.background == PFCorrections::Background::Figure) {
    const std::string why = Read_Raw(corrections.backgroundPath, offPeak);
    if (!why.empty()) return "background " + why;
  }
  // The defocusing files: the one given, or each file beside this one named for it.
  std::vector<std::pair<std::string, std::vector<RawFigure>>> randoms;
  const bool automatic = corrections.defocusPath == "auto";
  if (automatic) {
    std::error_code ec;
    const std::filesystem::path self(path);
    // A bare file name has an empty parent path, which cannot be listed as a folder, so the
    // current folder is named instead.
    const std::filesystem::path folder =
        self.has_parent_path() ? self.parent_path() : std::filesystem::path(".");
    std::vector<std::string> names;
    // With the error code a folder that cannot be opened yields no entries instead of throwing,
    // and the search ends in the message that no defocusing file was found.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = Lower(entry.path().filename().string());
      if ((name.find("defocus") != std::string::npos || name.find("random") != std::string::npos) &&
          entry.path() != self && entry.is_regular_file(ec))
        names.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the outcome and the file names in messages
    // repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::vector<RawFigure> figs;
      // A file found by its name alone may be something else, so one that cannot be read is passed
      // over. A file the user named reports its error instead.
      if (Read_Raw(name, figs).empty()) randoms.emplace_back(name, std::move(figs));
    }
  } else if (!corrections.defocusPath.empty()) {
    std::vector<RawFigure> figs;
    const std::string why = Read_Raw(corrections.defocusPath, figs);
    if (!why.empty()) return "defocusing " + why;
    randoms.emplace_back(corrections.defocusPath, std::move(figs));
  }

  for (size_t n = 0; n < figures.size(); ++n) {
    RawFigure& f = figures[n];
    const std::string name = f.label.empty() ? "figure " + std::to_string(n + 1) : f.label;
    std::vector<std::string> steps;
    // Must be taken before Per_Counting_Time, which resets countTime to zero. It also decides
    // whether the constant is scaled: 20 counts over 10 s are subtracted as 2 per second.
    const bool perTime = f.countTime >= kShortestCount && f.countTime <= kLongestCount;
    // The constant is a count as the file states its counts, over the figure's counting time.
    const double constant = corrections.backgroundValue / (perTime ? f.countTime : 1.0);
    // No detector counts below zero: a negative count (or a negative factor of one) is damage,
    // set to zero and counted, in every layout, as values below the background are.
    long long negative = 0;
    for (auto& scan : f.values)
      for (double& v : scan)
        if (v < 0.0) {
          v = 0.0;
          ++negative;
        }
    if (negative > 0) steps.push_back(std::to_string(negative) + " negative counts set to 0");
    Per_Counting_Time(f);
    std::string what;
    const RawFigure* off = nullptr;
    if (!offPeak.empty()) {
      off = Matching(offPeak, f);
      if (!off) return name + ": no figure of " + Name_Of(corrections.backgroundPath) + " fits it";
      // Measured beside the peak, a few degrees off at most: another reflection's figure would
      // take that reflection's intensity off this one.
      if (off->twoTheta > 0.0 && f.twoTheta > 0.0 &&
          std::fabs(off->twoTheta - f.twoTheta) > kBackgroundTwoThetaTolerance)
        return name + ": the background " + Name_Of(corrections.backgroundPath) +
               " is measured at 2-theta " + Real_Text(off->twoTheta) + ", the figure at " +
               Real_Text(f.twoTheta) + " (more than " + Real_Text(kBackgroundTwoThetaTolerance) +
               " degrees apart)";
    }
    const long long clipped = Subtract_Background(
        f, off, corrections.background == PFCorrections::Background::Value, constant, what);
    // Subtract_Background has described the constant as scaled to a rate; the record shows the
    // number the user gave, 20 and not 2.
    if (corrections.background == PFCorrections::Background::Value)
      what = "background " + text_fields::Real_Text(corrections.backgroundValue);
    if (off) what = "background from " + Name_Of(corrections.backgroundPath);
    if (!what.empty()) {
      if (clipped > 0) what += " (" + std::to_string(clipped) + " values below it set to 0)";
      steps.push_back(what);
    }
    if (perTime) steps.push_back("per second");
    // The automatic search enters even with no file found, so that it fails below instead of
    // silently leaving the defocusing out.
    if (automatic || !randoms.empty()) {
      std::string why, used;
      std::vector<double> factors;
      // All files are tried even after one fits, since a second fit has to be reported. why keeps
      // the latest refusal, which for a named file is the only one.
      for (const auto& [file, figs] : randoms) {
        const RawFigure* random = Matching(figs, f);
        if (!random) {
          why = "no figure of it fits";
          continue;
        }
        std::vector<double> these;
        why = Defocus_Factors(f, *random, these);
        if (!why.empty()) continue;
        // Two random measurements that fit alike: taking the first by its name would be a guess.
        if (!used.empty())
          return name + ": two defocusing files beside it fit it, " + Name_Of(used) + " and " +
                 Name_Of(file) + "; name one with --defocus FILE";
        used = file;
        factors = std::move(these);
      }
      if (automatic && used.empty())
        return name +
               ": no defocusing file beside it (a name with \"defocus\" or \"random\") "
               "whose 2-theta and tilts match";
      if (used.empty())
        return name + ": the defocusing measurement " + Name_Of(corrections.defocusPath) + " " +
               why;
      // Comes after the background on purpose of the arithmetic: a rate of 500 with background 50
      // and factor 0.75 gives 600, while dividing first would give about 617.
      Divide_Rings(f, factors);
      steps.push_back("defocusing from " + Name_Of(used));
    }
    // A very small factor can push values far up, so the results are checked once all steps are
    // done.
    for (const auto& scan : f.values)
      for (double v : scan)
        if (!std::isfinite(v) || v > 1e15)
          return name + ": the corrections give values out of range";
    // A figure that no step touched gets no entry in applied, so that list can be shorter than
    // figures.
    if (steps.empty()) continue;
    for (size_t k = 0; k < steps.size(); ++k) f.corrected += (k ? ", " : "") + steps[k];
    applied.push_back(name + ": " + f.corrected);
  }
  return {};
}
