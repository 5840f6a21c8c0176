#include "compose/Readout.h"

#include <algorithm>
#include <cmath>

#include "geometry/Stereo.h"
#include "measured/Normalise.h"
#include "measured/Render.h"
#include "poles/Figures.h"

namespace {

constexpr double RimRadius = 100.0;  // the drawn rim of every figure

}  // namespace

bool FindMeasuredCell(const PoleFigureStore& store, int figure, double alpha, double beta,
                      int& ring, int& value) {
  if (figure < 0 || figure > 2 || store.PFLoaded[figure] != 1) return false;
  if (!render_detail::HeaderUsable(store, figure)) return false;
  const double aStep = store.AlphaStep[figure], bStep = store.BetaStep[figure];
  const int nA = PF_Last_Ring(store, figure);
  const int nB = PF_Ring_Values(store, figure);
  if (nA < 0 || nB <= 0) return false;
  const auto& rings = store.PFData[figure];
  if (rings.size() < static_cast<size_t>(nA) + 1) return false;
  for (int i = 0; i <= nA; ++i)
    if (rings[i].size() < static_cast<size_t>(nB)) return false;
  if (!(alpha >= 0)) return false;

  // Ring i covers its band around its own tilt; a shared edge belongs to the outer ring, which is
  // drawn after it.
  const double i = std::floor(alpha / aStep + 0.5);
  if (i > nA) return false;
  const PFBand band = PF_Ring_Band(aStep, static_cast<long long>(i));
  if (!(alpha <= band.to) || !(band.from < band.to)) return false;
  // Value j covers the azimuths within half a step of its own; they repeat every turn, and of
  // the cells drawn at this azimuth the last one drawn shows.
  int best = -1;
  for (int turn = -1; turn <= 2; ++turn) {
    const double j = std::floor((beta + 360.0 * turn) / bStep + 0.5);
    if (j >= 0 && j < nB) best = std::max(best, static_cast<int>(j));
  }
  if (best < 0) return false;
  ring = static_cast<int>(i);
  value = best;
  return true;
}

Readout ReadAt(const PoleFigureStore& store, const std::vector<PlottedPole>& poles, int px,
               int py) {
  return ReadAt(store, poles, px, py, Projection::Stereographic);
}

Readout ReadAt(const PoleFigureStore& store, const std::vector<PlottedPole>& poles, int px, int py,
               Projection projection) {
  Readout out;
  // The pixel's middle stands for it: pixel x covers x .. x + 1, the rule the picture drawn at a
  // scale shares. (At 100 % the data are drawn half a pixel up and left of it, to lie under the
  // poles' discs: compose's DataPixelShift.)
  const double x = px + 0.5, y = py + 0.5;
  for (int f = 0; f < 3; ++f) {
    const double dx = x - FigureCentre[f].x, dy = y - FigureCentre[f].y;
    if (std::hypot(dx, dy) <= RimRadius) {
      out.inside = true;
      out.figure = f;
      const StereoAngles a = ProjectedAnglesAt(dx, dy, projection);
      out.alpha = a.alpha;
      out.beta = a.beta;
      break;
    }
  }
  if (!out.inside) return out;

  if (FindMeasuredCell(store, out.figure, out.alpha, out.beta, out.ring, out.value)) {
    out.measured = true;
    out.intensity = store.PFData[out.figure][out.ring][out.value];
    const double max = store.PFMax[out.figure];
    if (max > 0 && std::isfinite(max)) {
      out.hasPercent = true;
      out.percent = 100.0 * out.intensity / max;
    }
    if (const double factor = PF_Mrd_Factor(store, out.figure); factor > 0) {
      out.hasMrd = true;
      out.mrd = out.intensity * factor;
      out.normalisation = store.PFNormalisation[out.figure];
    }
  }
  for (const PlottedPole& p : poles) {
    if (p.figure != out.figure || !PoleDiscCovers(p, px, py)) continue;
    if (std::find(out.planes.begin(), out.planes.end(), p.plane) == out.planes.end())
      out.planes.push_back(p.plane);
  }
  return out;
}
