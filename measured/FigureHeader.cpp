#include "measured/FigureHeader.h"

#include <algorithm>
#include <cmath>

bool PF_Header_Drawable(double alphaStep, double alphaMax, double betaStep, double betaMax) {
  if (!(std::isfinite(alphaStep) && std::isfinite(alphaMax) && std::isfinite(betaStep) &&
        std::isfinite(betaMax)))
    return false;
  // A pole figure tilts at most one turn and turns at most two; bounding the steps as well keeps
  // the half steps the renderers take small integers.
  if (!(alphaStep > 0.0 && alphaStep <= 360.0 && betaStep > 0.0 && betaStep <= 720.0)) return false;
  if (!(alphaMax >= 0.0 && alphaMax <= 360.0 && betaMax <= 720.0)) return false;
  // Both quotients are tested before any truncation to an integer: a tiny step can make them
  // huge, and a negative extent hugely negative.
  const double rings = alphaMax / alphaStep, values = betaMax / betaStep;
  constexpr double kLimit = static_cast<double>(kPFMaxValuesPerFigure);
  if (!(rings >= 0.0 && rings < kLimit && values > 0.0 && values < kLimit)) return false;
  const long long nA = PF_Steps(alphaMax, alphaStep), nB = PF_Steps(betaMax, betaStep);
  return nB >= 1 && (nA + 2) * (nB + 1) <= kPFMaxValuesPerFigure;
}

long long PF_Steps(double extent, double step) {
  return static_cast<long long>(std::floor(extent / step + 1e-6));
}

PFBand PF_Ring_Band(double alphaStep, long long ring) {
  const double at = static_cast<double>(ring) * alphaStep;
  PFBand b;
  b.from = ring == 0 ? 0.0 : std::min(at - 0.5 * alphaStep, 90.0);
  b.to = std::min(at + 0.5 * alphaStep, 90.0);
  return b;
}
