#include "formats/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "measured/FigureHeader.h"

namespace {

// Mean spacing of ascending positions, or 0 when there is only one.
double Mean_Step(const std::vector<double>& v) {
  return v.size() < 2 ? 0.0 : (v.back() - v.front()) / static_cast<double>(v.size() - 1);
}

// Steps are given to 0.001 degree at best; rounding keeps 3.0000000001 from dropping a ring.
double Round_Step(double step) {
  return std::round(step * 1e6) / 1e6;
}

bool Ascending(const std::vector<double>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (!std::isfinite(v[i])) return false;
    if (i > 0 && !(v[i] > v[i - 1])) return false;
  }
  return true;
}

// Where x falls among ascending positions: the index below and the weight of the one above.
void Bracket(const std::vector<double>& pos, double x, size_t& below, double& weight) {
  const auto above = std::upper_bound(pos.begin(), pos.end(), x);
  if (above == pos.begin()) {
    below = 0;
    weight = 0.0;
  } else if (above == pos.end()) {
    below = pos.size() - 1;
    weight = 0.0;
  } else {
    below = static_cast<size_t>(above - pos.begin()) - 1;
    weight = (x - pos[below]) / (pos[below + 1] - pos[below]);
  }
}

// One scan's values at the store's azimuths j * step, j = 0 .. nB - 1. With a full turn the
// scan wraps (the gap between the last azimuth and the first plus 360 is bridged); without one,
// azimuths outside the scan take its nearest end.
void Azimuth_Row(const std::vector<double>& az, const std::vector<double>& values, bool fullTurn,
                 double step, long long nB, std::vector<double>& out) {
  out.assign(static_cast<size_t>(nB), 0.0);
  const size_t n = az.size();
  for (long long j = 0; j < nB; ++j) {
    double b = static_cast<double>(j) * step;
    if (fullTurn) {
      // Bring b into [az[0], az[0] + 360).
      b = az[0] + std::fmod(std::fmod(b - az[0], 360.0) + 360.0, 360.0);
      if (b > az[n - 1]) {  // between the last azimuth and the first one turn on
        const double gap = az[0] + 360.0 - az[n - 1];
        const double w = gap > 0 ? (b - az[n - 1]) / gap : 0.0;
        out[static_cast<size_t>(j)] = (1 - w) * values[n - 1] + w * values[0];
        continue;
      }
    }
    size_t k;
    double w;
    Bracket(az, b, k, w);
    out[static_cast<size_t>(j)] = w > 0 ? (1 - w) * values[k] + w * values[k + 1] : values[k];
  }
}

}  // namespace

bool Store_Raw_Figure(PoleFigureStore& store, int slot, const RawFigure& figure,
                      std::string& error) {
  store.PFLoaded[slot] = 0;
  const auto& tilts = figure.tilts;
  const auto& az = figure.azimuths;
  if (tilts.empty() || az.empty()) {
    error = "no measured values";
    return false;
  }
  if (figure.values.size() != tilts.size()) {
    error = std::to_string(figure.values.size()) + " scans for " + std::to_string(tilts.size()) +
            " tilts";
    return false;
  }
  for (size_t i = 0; i < figure.values.size(); ++i) {
    if (figure.values[i].size() != az.size()) {
      error = "scan " + std::to_string(i + 1) + " has " + std::to_string(figure.values[i].size()) +
              " values, " + std::to_string(az.size()) + " expected";
      return false;
    }
    for (double v : figure.values[i])
      if (!std::isfinite(v)) {
        error = "scan " + std::to_string(i + 1) + " holds a value that is not a number";
        return false;
      }
  }
  if (!Ascending(tilts) || !Ascending(az)) {
    error = "tilts or azimuths are not in ascending order";
    return false;
  }
  if (tilts.front() < 0.0 || tilts.back() > 90.0 + 1e-6 || az.back() - az.front() >= 360.0) {
    error = "tilts outside 0 to 90 degrees or azimuths over more than a turn";
    return false;
  }

  // One scan alone still needs a step: the ring at its tilt, or a single centre ring.
  double alphaStep = Round_Step(Mean_Step(tilts));
  if (alphaStep <= 0.0) alphaStep = tilts.front() > 0.0 ? tilts.front() : 5.0;
  double betaStep = Round_Step(Mean_Step(az));
  if (betaStep <= 0.0) betaStep = 360.0;
  // A full turn when the scan's span and one more step reach 360 degrees.
  const bool fullTurn = az.back() - az.front() + betaStep >= 360.0 - 1e-6 * 360.0;
  const long long nA = PF_Steps(tilts.back(), alphaStep);
  // A step rounded up from an uneven mean (87 / 14 to 6.214286) carries the last ring past the
  // last tilt: the step is then the one that ends the grid on that tilt.
  if (nA > 0 && static_cast<double>(nA) * alphaStep > tilts.back() + 1e-9)
    alphaStep = tilts.back() / static_cast<double>(nA);
  const double alphaMax = static_cast<double>(nA) * alphaStep;
  const double betaMax =
      fullTurn ? 360.0 : static_cast<double>(PF_Steps(az.back() + betaStep, betaStep)) * betaStep;
  if (!PF_Header_Drawable(alphaStep, alphaMax, betaStep, betaMax)) {
    error = "its grid cannot be drawn (tilt step " + std::to_string(alphaStep) + ", azimuth step " +
            std::to_string(betaStep) + ")";
    return false;
  }
  const long long nB = PF_Steps(betaMax, betaStep);

  std::vector<std::vector<double>> rows(tilts.size());
  for (size_t i = 0; i < tilts.size(); ++i)
    Azimuth_Row(az, figure.values[i], fullTurn, betaStep, nB, rows[i]);

  auto& rings = store.PFData[slot];
  rings.assign(static_cast<size_t>(nA + 2), std::vector<double>(static_cast<size_t>(nB + 1), 0.0));
  double largest = 0.0;
  for (long long i = 0; i <= nA; ++i) {
    size_t k;
    double w;
    Bracket(tilts, static_cast<double>(i) * alphaStep, k, w);
    auto& ring = rings[static_cast<size_t>(i)];
    for (long long j = 0; j < nB; ++j) {
      const size_t jj = static_cast<size_t>(j);
      const double v = w > 0 ? (1 - w) * rows[k][jj] + w * rows[k + 1][jj] : rows[k][jj];
      ring[jj] = v;
      largest = std::max(largest, v);
    }
  }
  store.AlphaStep[slot] = alphaStep;
  store.AlphaMax[slot] = alphaMax;
  store.BetaStep[slot] = betaStep;
  store.BetaMax[slot] = betaMax;
  store.PFDivisor[slot] = 1;
  store.PFMax[slot] = largest;
  store.PFLabel[slot] = figure.label;
  store.PFLoaded[slot] = 1;
  return true;
}
