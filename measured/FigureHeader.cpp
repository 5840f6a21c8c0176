#include "measured/FigureHeader.h"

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
  if (!(rings >= 0.0 && rings < kLimit && values >= 1.0 && values < kLimit)) return false;
  const long long nA = static_cast<long long>(rings), nB = static_cast<long long>(values);
  return (nA + 2) * (nB + 1) <= kPFMaxValuesPerFigure;
}
