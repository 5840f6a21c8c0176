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
                       Gauge& gauge) {
  if (!HeaderUsable(store, figure)) return;
  const double aStep = store.AlphaStep[figure], bStep = store.BetaStep[figure];
  const int m = PF_Last_Ring(store, figure) - 1;
  const int n = PF_Ring_Values(store, figure) - 1;
  // AlphaMax 0 (one measured ring) gives m = -1 and a beta extent below two steps n = 0: the
  // passes that loop over them draw nothing, the others still draw the outer band, the seams and
  // the centre block from node ring 0 and value 0.
  if (m < -1 || n < 0) return;
  // Nodes of rings 0 .. m + 1, values 0 .. n of each.
  const std::vector<std::vector<double>>& rings = store.PFData[figure];
  if (rings.size() < static_cast<size_t>(m + 2)) return;
  for (int i = 0; i <= m + 1; ++i)
    if (rings[i].size() < static_cast<size_t>(n) + 1) return;
  const PixelBox square = FigureSquare(figure);
  const Reach reach = ReachOf(pic, cx, cy, square);
  const Reach seamReach = ReachOf(pic, cx, cy + 1, square);
  if (!reach.usable || !seamReach.usable) return;

  // No intensity above zero (or no sensible maximum): the whole figure at zero intensity.
  const double pfMax = store.PFMax[figure];
  const double s = (pfMax > 0 && std::isfinite(pfMax)) ? 255.0 / pfMax : 0.0;
  const int stride = n + 1;
  std::vector<double> grey(static_cast<size_t>(m + 2) * stride);
  for (int i = 0; i <= m + 1; ++i)
    for (int j = 0; j <= n; ++j) grey[i * stride + j] = SafeGrey(255.0 - rings[i][j] * s);
  auto G = [&](int i, int j) { return grey[i * stride + j]; };

  // The nodes sit half an alpha step out from the measured rings, at the measured azimuths.
  const int hA = static_cast<int>(aStep * 0.5);
  const int hB = static_cast<int>(-1.0 * bStep);

  std::vector<ArcAngles> arcs(n);
  for (int j = 0; j < n; ++j) arcs[j] = ArcOf(j * bStep, (j + 1) * bStep);
  ArcAngles seam = ArcOf(hB, 0);
  AnglePool pool;
  RingWalk walk;

  for (int i = 0; i <= m; ++i) {
    WalkRing(reach, i * aStep + hA, (i + 1) * aStep + hA, walk);
    for (int j = 0; j < n; ++j)
      FillPatch(pic, reach, walk, arcs[j], pool, G(i, j), G(i, j + 1), G(i + 1, j),
                G(i + 1, j + 1));
    gauge.AddProgress(1);
  }

  // The wedge between the last azimuth and the first, one pixel lower than the rest.
  for (int i = 0; i <= m; ++i) {
    WalkRing(seamReach, i * aStep + hA, (i + 1) * aStep + hA, walk);
    FillPatch(pic, seamReach, walk, seam, pool, G(i, n), G(i, 0), G(i + 1, n), G(i + 1, 0));
  }

  // Beyond the last node ring the band repeats that ring's values outward.
  const double a = (m + 1) * aStep + hA;
  const double b = (m + 1) * aStep + 2 * hA * (1 + 0.2857142857142857);
  WalkRing(reach, a, b, walk);
  for (int j = 0; j < n; ++j)
    FillPatch(pic, reach, walk, arcs[j], pool, G(m + 1, j), G(m + 1, j + 1), G(m + 1, j),
              G(m + 1, j + 1));
  FillPatch(pic, reach, walk, seam, pool, G(m + 1, n), G(m + 1, 0), G(m + 1, n), G(m + 1, 0));

  // The small disc inside the innermost nodes: a 2 x 2 block just above and left of the centre.
  const uint8_t k = LowByte(G(0, 0));
  auto put = [&](int x, int y) {
    if (x >= square.left && x < square.right && y >= square.top && y < square.bottom)
      pic.SetGrey(x, y, k);
  };
  put(static_cast<int>(cx), static_cast<int>(cy));
  put(static_cast<int>(cx - 1), static_cast<int>(cy));
  put(static_cast<int>(cx), static_cast<int>(cy) - 1);
  put(static_cast<int>(cx - 1), static_cast<int>(cy - 1));
}
