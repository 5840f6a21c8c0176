#include <algorithm>
#include <climits>
#include <cmath>

#include "measured/FigureHeader.h"
#include "measured/Render.h"

using namespace render_detail;

namespace render_detail {

// Finer steps near the centre, where an arc of one angular step is short, and a radial step
// below half a pixel in the outer band so that neighbouring arcs leave no gaps.
FillStep FillStepFor(double r) {
  if (r >= 90) return {0.48, 0.01, 0};
  if (r >= 80) return {0.5375, 0.01, 0};
  if (r >= 70) return {0.665, 0.01, 0};
  if (r >= 60) return {0.7, 0.01, 0};
  if (r >= 50) return {0.8, 0.01, 0};
  if (r >= 40) return {0.85, 0.01, 0};
  if (r >= 30) return {0.95, 0.01, 0};
  if (r >= 20) return {1.0, 0.01125, 1};
  if (r >= 10) return {1.0, 0.0175, 2};
  if (r >= 5) return {1.0, 0.035, 3};
  return {1.0, 0.086, 4};
}

bool PrepareSingleArc(const Picture& pic, double alphaFrom, double alphaTo, double betaFrom,
                      double betaTo, double cx, double cy, const PixelBox& clip, SingleArc& out) {
  if (!ArcUsable(alphaFrom, alphaTo, betaFrom, betaTo)) return false;
  out.reach = ReachOf(pic, cx, cy, clip);
  WalkRing(out.reach, alphaFrom, alphaTo, out.walk);
  out.arc = ArcOf(betaFrom, betaTo);
  return true;
}

ArcAngles ArcOf(double betaFrom, double betaTo) {
  ArcAngles arc;
  arc.theta0 = (90 - betaTo) * Deg;
  arc.theta1 = (90 - betaFrom) * Deg;
  return arc;
}

const double* AnglePool::Table(ArcAngles& arc, const RadialStep& step, size_t& n) {
  if (arc.start[step.row] < 0) {
    const size_t start = cs.size();
    for (double theta = arc.theta0; theta <= arc.theta1; theta += step.dtheta) {
      cs.push_back(std::cos(theta));
      cs.push_back(std::sin(theta));
    }
    arc.start[step.row] = static_cast<int>(start);
    arc.count[step.row] = static_cast<int>((cs.size() - start) / 2);
  }
  n = static_cast<size_t>(arc.count[step.row]);
  return cs.data() + arc.start[step.row];
}

Reach ReachOf(const Picture& pic, double cx, double cy, const PixelBox& box) {
  Reach reach;
  // A centre far from the picture could only reach it at tilts next to 180 degrees; such a
  // centre is no figure's and is left out rather than stepped through for ever.
  if (pic.Empty() || !(std::fabs(cx) < 1.0e4 && std::fabs(cy) < 1.0e4)) return reach;
  const int left = std::max(box.left, 0), top = std::max(box.top, 0);
  const int right = std::min(box.right, pic.Width()), bottom = std::min(box.bottom, pic.Height());
  if (left >= right || top >= bottom) return reach;
  reach.cx = cx;
  reach.cy = cy;
  // Truncation goes toward zero, so -0.5 lands in column 0 but 219.5 in column 219: a box at the
  // picture's edge takes everything above -1, one inside it everything from its first pixel on.
  auto lowBound = [](int first) {
    return first == 0 ? -1.0 : std::nextafter(static_cast<double>(first), -INFINITY);
  };
  reach.left = lowBound(left);
  reach.top = lowBound(top);
  reach.right = right;
  reach.bottom = bottom;
  const double fx = std::max(cx - reach.left, reach.right - cx);
  const double fy = std::max(cy - reach.top, reach.bottom - cy);
  reach.rMax = std::sqrt(fx * fx + fy * fy) + 1.0;
  const double nx = cx < reach.left ? reach.left - cx : (cx > reach.right ? cx - reach.right : 0.0);
  const double ny = cy < reach.top ? reach.top - cy : (cy > reach.bottom ? cy - reach.bottom : 0.0);
  reach.rMin = std::max(0.0, std::sqrt(nx * nx + ny * ny) - 1.0);
  reach.usable = true;
  return reach;
}

double SafeGrey(double g) {
  constexpr double limit = 4611686018427387904.0;  // 2^62
  if (std::isnan(g)) return 255.0;
  return std::clamp(g, -limit, limit);
}

bool HeaderUsable(const PoleFigureStore& store, int figure) {
  if (figure < 0 || figure > 2) return false;
  return PF_Header_Drawable(store.AlphaStep[figure], store.AlphaMax[figure], store.BetaStep[figure],
                            store.BetaMax[figure]);
}

bool ArcUsable(double alphaFrom, double alphaTo, double betaFrom, double betaTo) {
  return std::isfinite(alphaFrom) && std::isfinite(alphaTo) && std::isfinite(betaFrom) &&
         std::isfinite(betaTo) && betaTo - betaFrom <= 1440.0;
}

void WalkRing(const Reach& reach, double alphaFrom, double alphaTo, RingWalk& walk) {
  walk.steps.clear();
  walk.r0 = ProjectedRadius(alphaFrom, reach.projection);
  walk.rEnd = ProjectedRadius(alphaTo, reach.projection);
  if (std::isnan(walk.rEnd)) walk.rEnd = INFINITY;  // cos exactly -1: the radius of 180 degrees
  if (!reach.usable) return;
  // Beyond rMax nothing lands in the picture; this also bounds the walk next to 180 degrees.
  const double stop = walk.rEnd <= reach.rMax ? walk.rEnd : reach.rMax;
  double r = walk.r0;
  FillStep step = FillStepFor(r);
  while (r <= stop) {
    if (r >= reach.rMin) {
      const bool inside = reach.cx - r > reach.left && reach.cx + r < reach.right &&
                          reach.cy - r > reach.top && reach.cy + r < reach.bottom;
      walk.steps.push_back({r, step.dtheta, step.row, inside});
    }
    r += step.dr;
    step = FillStepFor(r);
  }
}

void FillCell(Picture& pic, const Reach& reach, const RingWalk& walk, ArcAngles& arc,
              AnglePool& pool, uint8_t grey) {
  if (!reach.usable || !(arc.theta0 <= arc.theta1)) return;
  uint8_t* const* rows = pic.ScanLines.data();
  const double cx = reach.cx, cy = reach.cy;
  for (const RadialStep& step : walk.steps) {
    size_t n;
    const double* cs = pool.Table(arc, step, n);
    const double r = step.r;
    if (step.inside) {
      for (size_t k = 0; k < n; ++k) {
        const int x = static_cast<int>(cx + r * cs[2 * k]);
        const int y = static_cast<int>(cy + r * cs[2 * k + 1]);
        uint8_t* p = rows[y] + 3 * x;
        p[0] = p[1] = p[2] = grey;
      }
    } else {
      for (size_t k = 0; k < n; ++k) {
        const double x = cx + r * cs[2 * k], y = cy + r * cs[2 * k + 1];
        if (x > reach.left && x < reach.right && y > reach.top && y < reach.bottom) {
          uint8_t* p = rows[static_cast<int>(y)] + 3 * static_cast<int>(x);
          p[0] = p[1] = p[2] = grey;
        }
      }
    }
  }
}

void FillPatch(Picture& pic, const Reach& reach, const RingWalk& walk, ArcAngles& arc,
               AnglePool& pool, double g1, double g2, double g3, double g4) {
  if (!reach.usable || !(arc.theta0 <= arc.theta1)) return;
  const double r0 = walk.r0, span = walk.rEnd - walk.r0;
  const double width = arc.theta1 - arc.theta0;
  uint8_t* const* rows = pic.ScanLines.data();
  const double cx = reach.cx, cy = reach.cy;
  for (const RadialStep& step : walk.steps) {
    const double r = step.r;
    // Linear in the projected radius along both beta edges, then along the arc in theta. A band
    // of no width (the outer band when half an alpha step truncates to 0 degrees) is walked at
    // its one radius only: there u is taken as 0, the inner corners' greys, where the fraction
    // would be 0 / 0.
    const double u = span > 0 ? (r - r0) / span : 0.0;
    const double cStart = g2 + (g4 - g2) * u;
    const double cEnd = g1 + (g3 - g1) * u;
    const double dc = (cEnd - cStart) * step.dtheta / width;
    size_t n;
    const double* cs = pool.Table(arc, step, n);
    double cur = cStart;
    if (step.inside) {
      for (size_t k = 0; k < n; ++k) {
        const int x = static_cast<int>(cx + r * cs[2 * k]);
        const int y = static_cast<int>(cy + r * cs[2 * k + 1]);
        uint8_t* p = rows[y] + 3 * x;
        p[0] = p[1] = p[2] = LowByte(cur);
        cur += dc;
      }
    } else {
      for (size_t k = 0; k < n; ++k) {
        const double x = cx + r * cs[2 * k], y = cy + r * cs[2 * k + 1];
        if (x > reach.left && x < reach.right && y > reach.top && y < reach.bottom) {
          uint8_t* p = rows[static_cast<int>(y)] + 3 * static_cast<int>(x);
          p[0] = p[1] = p[2] = LowByte(cur);
        }
        cur += dc;
      }
    }
  }
}

}  // namespace render_detail

void Setup_Progress_for_PF(const PoleFigureStore& store, bool contourMode, Gauge& gauge) {
  gauge.SetMaxValue(0);
  // The cells advance nA + 1 times and the shading nA times (once per band between rings): the
  // gauge counts nA per figure, so it fills in either mode.
  long long sum = 0;
  for (int f = 0; f < 3; ++f) {
    if (store.PFLoaded[f] != 1 || !HeaderUsable(store, f)) continue;
    sum += PF_Last_Ring(store, f);
    if (contourMode) sum += 200;
  }
  gauge.SetMaxValue(static_cast<int>(std::min<long long>(sum, INT_MAX)));
  gauge.SetProgress(0);
}

void Circle_Pole(Picture& pic, uint8_t grey, double alphaFrom, double alphaTo, double betaFrom,
                 double betaTo, double cx, double cy, const PixelBox& clip) {
  SingleArc a;
  if (PrepareSingleArc(pic, alphaFrom, alphaTo, betaFrom, betaTo, cx, cy, clip, a))
    FillCell(pic, a.reach, a.walk, a.arc, a.pool, grey);
}

void Draw_NoInterpolated(Picture& pic, const PoleFigureStore& store, int figure, double cx,
                         double cy, Gauge& gauge, Projection projection) {
  if (!HeaderUsable(store, figure)) return;
  const double aStep = store.AlphaStep[figure], bStep = store.BetaStep[figure];
  const int nA = PF_Last_Ring(store, figure);
  const int nB = PF_Ring_Values(store, figure);
  if (nA < 0 || nB <= 0) return;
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
  // Each value's cell is centred on its own azimuth and its ring's band on its own tilt, so the
  // value lies where the poles of the same direction are drawn.
  const double hB = 0.5 * bStep;
  std::vector<ArcAngles> arcs(nB);
  for (int j = 0; j < nB; ++j) arcs[j] = ArcOf(j * bStep - hB, j * bStep + hB);
  AnglePool pool;
  RingWalk walk;

  for (int i = 0; i <= nA; ++i) {
    const PFBand band = PF_Ring_Band(aStep, i);
    if (!(band.from < band.to)) {  // measured beyond the equator: not on this hemisphere's disc
      gauge.AddProgress(1);
      continue;
    }
    WalkRing(reach, band.from, band.to, walk);
    for (int j = 0; j < nB; ++j) {
      const uint8_t grey = LowByte(SafeGrey(255.0 - rings[i][j] * s));
      FillCell(pic, reach, walk, arcs[j], pool, grey);
    }
    gauge.AddProgress(1);
  }
}

void Draw_NoInterpolated(Picture& pic, const PoleFigureStore& store, int figure, double cx,
                         double cy, Gauge& gauge) {
  Draw_NoInterpolated(pic, store, figure, cx, cy, gauge, Projection::Stereographic);
}
