#include <algorithm>
#include <cmath>

#include "measured/Render.h"

using namespace render_detail;

void Circle_Pole_Tex(Picture& pic, double alphaFrom, double alphaTo, double betaFrom, double betaTo,
                     double g1, double g2, double g3, double g4, double cx, double cy,
                     const PixelBox& clip) {
  SingleArc a;
  if (PrepareSingleArc(pic, alphaFrom, alphaTo, betaFrom, betaTo, cx, cy, clip, a))
    FillPatch(pic, a.reach, a.walk, a.arc, a.pool, SafeGrey(g1), SafeGrey(g2), SafeGrey(g3),
              SafeGrey(g4));
}

void Draw_Interpolated(Picture& pic, const PoleFigureStore& store, int figure, double cx, double cy,
                       Gauge& gauge, Projection projection) {
  if (!HeaderUsable(store, figure)) return;
  const double aStep = store.AlphaStep[figure], bStep = store.BetaStep[figure];
  const int nA = PF_Last_Ring(store, figure);
  const int nB = PF_Ring_Values(store, figure);
  if (nA < 0 || nB <= 0) return;
  // Nodes of rings 0 .. nA, values 0 .. nB - 1 of each.
  const std::vector<std::vector<double>>& rings = store.PFData[figure];
  if (rings.size() < static_cast<size_t>(nA) + 1) return;
  for (int i = 0; i <= nA; ++i)
    if (rings[i].size() < static_cast<size_t>(nB)) return;
  Reach reach = ReachOf(pic, cx, cy, FigureSquare(figure));
  if (!reach.usable) return;
  reach.projection = projection;

  // No intensity above zero (or no sensible maximum): the whole figure at zero intensity.
  const double pfMax = store.PFMax[figure];
  const double s = (pfMax > 0 && std::isfinite(pfMax)) ? 255.0 / pfMax : 0.0;
  std::vector<double> grey(static_cast<size_t>(nA + 1) * nB);
  for (int i = 0; i <= nA; ++i)
    for (int j = 0; j < nB; ++j) grey[i * nB + j] = SafeGrey(255.0 - rings[i][j] * s);
  auto G = [&](int i, int j) { return grey[i * nB + j]; };

  // The nodes are the measured values at their own tilt and azimuth. Between the last azimuth
  // and the first the ring closes only when it was measured round a whole turn.
  const bool wraps = store.BetaMax[figure] >= 360.0 - 1e-6 || nB * bStep >= 360.0 - 1e-6;
  const int columns = wraps ? nB : nB - 1;
  std::vector<ArcAngles> arcs(std::max(columns, 0));
  for (int j = 0; j < columns; ++j)
    arcs[j] = ArcOf(j * bStep, j + 1 < nB ? (j + 1) * bStep : 360.0);
  auto next = [&](int j) { return j + 1 < nB ? j + 1 : 0; };
  AnglePool pool;
  RingWalk walk;
  // Nothing is shaded beyond the equator: a ring measured past it only bends the shading toward
  // its values up to the rim.
  const double rimRadius = ProjectedRadius(90.0, projection);
  auto clipAtRim = [&](RingWalk& w) {
    while (!w.steps.empty() && w.steps.back().r > rimRadius) w.steps.pop_back();
  };

  for (int i = 0; i < nA; ++i) {
    if (i * aStep < 90.0) {
      WalkRing(reach, i * aStep, (i + 1) * aStep, walk);
      clipAtRim(walk);
      for (int j = 0; j < columns; ++j)
        FillPatch(pic, reach, walk, arcs[j], pool, G(i, j), G(i, next(j)), G(i + 1, j),
                  G(i + 1, next(j)));
    }
    gauge.AddProgress(1);
  }

  // The last ring's band beyond its own tilt holds that ring's values, as in the cells.
  const PFBand band = PF_Ring_Band(aStep, nA);
  const double from = nA * aStep;
  if (from < band.to) {
    WalkRing(reach, from, band.to, walk);
    for (int j = 0; j < columns; ++j)
      FillPatch(pic, reach, walk, arcs[j], pool, G(nA, j), G(nA, next(j)), G(nA, j),
                G(nA, next(j)));
  }
}

void Draw_Interpolated(Picture& pic, const PoleFigureStore& store, int figure, double cx, double cy,
                       Gauge& gauge) {
  Draw_Interpolated(pic, store, figure, cx, cy, gauge, Projection::Stereographic);
}
