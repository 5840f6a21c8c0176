#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "formats/PopLA.h"
#include "measured/Gauge.h"
#include "measured/PoleFigureStore.h"
#include "measured/Render.h"
#include "raster/Picture.h"

namespace {

constexpr double kDeg = 0.017453292;
constexpr double kCx = 120, kCy = 110;
const Color kMarker{10, 200, 30};  // never a grey: tells the pixels left alone

// ---- The straightforward renderers, written from the description line by line: cos and sin
// at every sample, every pixel through SetGrey. The fast renderers must match them pixel for
// pixel.

void RefStep(double r, double& dr, double& dtheta) {
  struct Row {
    double from, dr, dtheta;
  };
  static const Row rows[] = {
      {90, 0.48, 0.01}, {80, 0.5375, 0.01}, {70, 0.665, 0.01},  {60, 0.7, 0.01},   {50, 0.8, 0.01},
      {40, 0.85, 0.01}, {30, 0.95, 0.01},   {20, 1.0, 0.01125}, {10, 1.0, 0.0175}, {5, 1.0, 0.035}};
  for (const Row& row : rows)
    if (r >= row.from) {
      dr = row.dr;
      dtheta = row.dtheta;
      return;
    }
  dr = 1.0;
  dtheta = 0.086;
}

uint8_t RefLow8(double v) {
  return static_cast<uint8_t>(static_cast<long long>(std::trunc(v)));
}

void RefCirclePole(Picture& pic, uint8_t grey, double aF, double aT, double bF, double bT,
                   double cx, double cy) {
  double rEnd = StereoRadius(aT), r = StereoRadius(aF), dr, dtheta;
  RefStep(r, dr, dtheta);
  const double theta0 = (90 - bT) * kDeg, theta1 = (90 - bF) * kDeg;
  while (r <= rEnd) {
    for (double theta = theta0; theta <= theta1; theta += dtheta)
      pic.SetGrey(static_cast<int>(std::trunc(cx + r * std::cos(theta))),
                  static_cast<int>(std::trunc(cy + r * std::sin(theta))), grey);
    r += dr;
    RefStep(r, dr, dtheta);
  }
}

void RefCirclePoleTex(Picture& pic, double aF, double aT, double bF, double bT, double g1,
                      double g2, double g3, double g4, double cx, double cy) {
  const double r0 = StereoRadius(aF), rEnd = StereoRadius(aT);
  double r = r0, dr, dtheta;
  RefStep(r, dr, dtheta);
  const double theta0 = (90 - bT) * kDeg, theta1 = (90 - bF) * kDeg;
  while (r <= rEnd) {
    const double u = rEnd > r0 ? (r - r0) / (rEnd - r0) : 0.0;
    const double cStart = g2 + (g4 - g2) * u, cEnd = g1 + (g3 - g1) * u;
    double cur = cStart;
    const double step = (cEnd - cStart) * dtheta / (theta1 - theta0);
    for (double theta = theta0; theta <= theta1; theta += dtheta) {
      pic.SetGrey(static_cast<int>(std::trunc(cx + r * std::cos(theta))),
                  static_cast<int>(std::trunc(cy + r * std::sin(theta))), RefLow8(cur));
      cur += step;
    }
    r += dr;
    RefStep(r, dr, dtheta);
  }
}

double RefScale(const PoleFigureStore& s, int f) {
  return s.PFMax[f] > 0 ? 255.0 / s.PFMax[f] : 0;
}

// Ring and value counts: a quotient a rounding below a whole number is that number.
int RefCount(double extent, double step) {
  return static_cast<int>(std::floor(extent / step + 1e-6));
}

// Each value's cell centred on its own tilt and azimuth: ring i from i * step - step / 2 (ring 0
// from the centre) to i * step + step / 2, none beyond 90 degrees.
void RefDrawCells(Picture& pic, const PoleFigureStore& st, int f, double cx, double cy) {
  const double sc = RefScale(st, f), aS = st.AlphaStep[f], bS = st.BetaStep[f];
  const int nA = RefCount(st.AlphaMax[f], aS), nB = RefCount(st.BetaMax[f], bS);
  for (int i = 0; i <= nA; ++i) {
    const double from = i == 0 ? 0.0 : std::min(i * aS - aS / 2, 90.0);
    const double to = std::min(i * aS + aS / 2, 90.0);
    if (from >= to) continue;
    for (int j = 0; j < nB; ++j)
      RefCirclePole(pic, RefLow8(255.0 - st.PFData[f][i][j] * sc), from, to, j * bS - bS / 2,
                    j * bS + bS / 2, cx, cy);
  }
}

// The same patch, its samples beyond the equator's radius left out.
void RefPatchInDisc(Picture& pic, double aF, double aT, double bF, double bT, double g1, double g2,
                    double g3, double g4, double cx, double cy) {
  const double r0 = StereoRadius(aF), rEnd = StereoRadius(aT), rim = StereoRadius(90);
  double r = r0, dr, dtheta;
  RefStep(r, dr, dtheta);
  const double theta0 = (90 - bT) * kDeg, theta1 = (90 - bF) * kDeg;
  while (r <= rEnd && r <= rim) {
    const double u = rEnd > r0 ? (r - r0) / (rEnd - r0) : 0.0;
    const double cStart = g2 + (g4 - g2) * u, cEnd = g1 + (g3 - g1) * u;
    double cur = cStart;
    const double step = (cEnd - cStart) * dtheta / (theta1 - theta0);
    for (double theta = theta0; theta <= theta1; theta += dtheta) {
      pic.SetGrey(static_cast<int>(std::trunc(cx + r * std::cos(theta))),
                  static_cast<int>(std::trunc(cy + r * std::sin(theta))), RefLow8(cur));
      cur += step;
    }
    r += dr;
    RefStep(r, dr, dtheta);
  }
}

// Nodes at the measured values themselves: patches between neighbouring rings and azimuths, the
// turn closed from the last azimuth to 360 when the ring goes round, and beyond the last ring its
// values out to the edge of its band.
void RefDrawInterpolated(Picture& pic, const PoleFigureStore& st, int f, double cx, double cy) {
  const double sc = RefScale(st, f), aS = st.AlphaStep[f], bS = st.BetaStep[f];
  const int nA = RefCount(st.AlphaMax[f], aS), nB = RefCount(st.BetaMax[f], bS);
  const bool wraps = st.BetaMax[f] >= 360.0 - 1e-6 || nB * bS >= 360.0 - 1e-6;
  auto G = [&](int i, int j) { return 255.0 - st.PFData[f][i][j % nB] * sc; };
  auto bTo = [&](int j) { return j + 1 < nB ? (j + 1) * bS : 360.0; };
  const int columns = wraps ? nB : nB - 1;
  for (int i = 0; i < nA; ++i) {
    if (i * aS >= 90) continue;
    for (int j = 0; j < columns; ++j)
      RefPatchInDisc(pic, i * aS, (i + 1) * aS, j * bS, bTo(j), G(i, j), G(i, j + 1), G(i + 1, j),
                     G(i + 1, j + 1), cx, cy);
  }
  const double from = nA * aS, to = std::min(nA * aS + aS / 2, 90.0);
  if (from < to)
    for (int j = 0; j < columns; ++j)
      RefPatchInDisc(pic, from, to, j * bS, bTo(j), G(nA, j), G(nA, j + 1), G(nA, j), G(nA, j + 1),
                     cx, cy);
}

// What the straightforward renderers leave inside figure f's square only: the fast renderers
// clip every figure to its own 220 x 220 square.
void KeepSquare(Picture& pic, int f) {
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x)
      if (x < 220 * f || x >= 220 * f + 220) pic.SetPixel(x, y, kMarker);
}

// ---- Fixtures

Picture MarkedPicture() {
  Picture pic;
  pic.SetSize(PictureWidth, PictureHeight);
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) pic.SetPixel(x, y, kMarker);
  return pic;
}

bool SamePixels(const Picture& a, const Picture& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Bits(), b.Bits(), static_cast<size_t>(a.BytesPerLine()) * a.Height()) == 0;
}

uint8_t GreyAt(const Picture& pic, int x, int y) {
  return pic.Pixel(x, y).r;
}

// A slot laid out as the reader leaves it: nA + 2 rings of nB + 1 values, all `value`.
void SetFigure(PoleFigureStore& st, int f, double aStep, double aMax, double bStep, double bMax,
               double pfMax, double value = 0.0) {
  st.PFLoaded[f] = 1;
  st.AlphaStep[f] = aStep;
  st.AlphaMax[f] = aMax;
  st.BetaStep[f] = bStep;
  st.BetaMax[f] = bMax;
  st.PFDivisor[f] = 100;
  st.PFMax[f] = pfMax;
  const int nA = static_cast<int>(aMax / aStep), nB = static_cast<int>(bMax / bStep);
  st.PFData[f].assign(nA + 2, std::vector<double>(nB + 1, 0.0));
  for (int i = 0; i <= nA; ++i)
    for (int j = 0; j < nB; ++j) st.PFData[f][i][j] = value;
}

void SetUsual(PoleFigureStore& st, int f, double pfMax = 10.0, double value = 0.0) {
  SetFigure(st, f, 5.0, 90.0, 5.0, 360.0, pfMax, value);
}

void FillRandom(PoleFigureStore& st, int f, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(0.0, st.PFMax[f]);
  const int nA = static_cast<int>(st.AlphaMax[f] / st.AlphaStep[f]);
  const int nB = static_cast<int>(st.BetaMax[f] / st.BetaStep[f]);
  for (int i = 0; i <= nA; ++i)
    for (int j = 0; j < nB; ++j) st.PFData[f][i][j] = dist(rng);
}

// Point at tilt alpha, azimuth beta around the centre.
void Place(double alpha, double beta, double cx, double cy, int& x, int& y) {
  const double r = StereoRadius(alpha), theta = (90 - beta) * kDeg;
  x = static_cast<int>(cx + r * std::cos(theta));
  y = static_cast<int>(cy + r * std::sin(theta));
}

struct DarkPixels {
  int count = 0;
  double sumX = 0, sumY = 0, maxDist = 0;
};

DarkPixels DarkOf(const Picture& pic, int below, double cx, double cy) {
  DarkPixels d;
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) {
      const Color c = pic.Pixel(x, y);
      if (c == kMarker || c.r >= below) continue;
      ++d.count;
      d.sumX += x + 0.5;
      d.sumY += y + 0.5;
      d.maxDist = std::max(d.maxDist, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
    }
  return d;
}

// ---- The gauge

TEST(RenderGauge, RangeOfOneComposition) {
  struct Case {
    const char* what;
    std::array<bool, 3> loaded;
    bool contour;
    int max;
  };
  const Case cases[] = {
      {"one usual figure, cells", {true, false, false}, false, 18},
      {"three usual figures, contours", {true, true, true}, true, 654},
      {"three usual figures, shading", {true, true, true}, false, 54},
      {"slot 1 alone (70 / 5)", {false, true, false}, false, 14},
      {"slot 2 alone (80 / 2.5)", {false, false, true}, false, 32},
      {"slot 2 alone, contours", {false, false, true}, true, 232},
      {"nothing loaded, contours", {false, false, false}, true, 0},
  };
  for (const Case& c : cases) {
    PoleFigureStore st;
    SetUsual(st, 0);
    const bool allThree = c.loaded == std::array<bool, 3>{true, true, true};
    if (allThree) {
      SetUsual(st, 1);
      SetUsual(st, 2);
    } else {
      SetFigure(st, 1, 5.0, 70.0, 5.0, 360.0, 1.0);
      SetFigure(st, 2, 2.5, 80.0, 5.0, 360.0, 1.0);
    }
    for (int f = 0; f < 3; ++f) st.PFLoaded[f] = c.loaded[f] ? 1 : 0;
    CountingGauge gauge;
    gauge.SetMaxValue(1000);
    gauge.SetProgress(500);
    Setup_Progress_for_PF(st, c.contour, gauge);
    EXPECT_EQ(gauge.MaxValue(), c.max) << c.what;
    EXPECT_EQ(gauge.Progress(), 0) << c.what;
  }
}

TEST(RenderGauge, OneStepPerRingAndClampedAtTheMaximum) {
  PoleFigureStore st;
  SetUsual(st, 0, 10.0, 3.0);
  Picture pic = MarkedPicture();
  CountingGauge cells;
  Setup_Progress_for_PF(st, false, cells);
  Draw_NoInterpolated(pic, st, 0, kCx, kCy, cells);
  EXPECT_EQ(cells.advances, 19);  // rings 0 .. 18
  EXPECT_EQ(cells.Progress(), 18);

  CountingGauge shading;
  Setup_Progress_for_PF(st, false, shading);
  Draw_Interpolated(pic, st, 0, kCx, kCy, shading);
  EXPECT_EQ(shading.advances, 18);  // main pass only: node rings 0 .. 17
  EXPECT_EQ(shading.Progress(), 18);
}

TEST(RenderGauge, ZeroStepCountsNothing) {
  PoleFigureStore st;
  SetUsual(st, 0);
  SetUsual(st, 1);
  st.AlphaStep[1] = 0.0;
  CountingGauge gauge;
  Setup_Progress_for_PF(st, true, gauge);
  EXPECT_EQ(gauge.MaxValue(), 18 + 200);  // the undrawable figure counts no contour share either
}

TEST(RenderGauge, FillsInEveryModeWhateverTheQuotients) {
  struct Case {
    const char* what;
    double aStep, aMax;
  };
  // Fractional quotients used to add up to more steps than the figures advance.
  const Case cases[] = {{"usual", 5, 90},   {"18.5 rings", 4, 74}, {"0.5 rings", 10, 5},
                        {"one ring", 5, 0}, {"7.9 rings", 10, 79}, {"beyond the equator", 5, 180}};
  for (const Case& c : cases)
    for (int mode = 0; mode < 2; ++mode) {
      PoleFigureStore st;
      for (int f = 0; f < 3; ++f) SetFigure(st, f, c.aStep, c.aMax, 5.0, 360.0, 10.0, 4.0);
      Picture pic = MarkedPicture();
      CountingGauge gauge;
      Setup_Progress_for_PF(st, false, gauge);
      for (int f = 0; f < 3; ++f)
        if (mode == 0)
          Draw_NoInterpolated(pic, st, f, 120 + 220 * f, 110, gauge);
        else
          Draw_Interpolated(pic, st, f, 120 + 220 * f, 110, gauge);
      EXPECT_EQ(gauge.Progress(), gauge.MaxValue()) << c.what << (mode ? " shading" : " cells");
      EXPECT_GE(gauge.advances, gauge.MaxValue()) << c.what;
    }
}

// ---- Geometry shared by both renderers

TEST(RenderGeometry, StereoRadius) {
  // The poles' projection: 99.5 tan(alpha / 2), the equator at 99.5 pixels.
  EXPECT_NEAR(StereoRadius(0), 0.0, 1e-9);
  EXPECT_NEAR(StereoRadius(5), 4.345, 0.001);
  EXPECT_NEAR(StereoRadius(90), 99.5, 1e-4);
  EXPECT_NEAR(StereoRadius(54.7356), 51.50, 0.01);
  EXPECT_NEAR(StereoRadius(60), 99.5 * std::tan(30 * kDeg), 1e-6);
}

// ---- Cells

TEST(CellRender, GreyLevelOfAValue) {
  struct Case {
    double value;
    uint8_t grey;
  };
  // PFMax 10: the maximum black, zero white, half 127 (127.5 truncated), and a negative value
  // from a malformed field 280 whose low 8 bits are 24.
  const Case cases[] = {{10.0, 0}, {0.0, 255}, {5.0, 127}, {2.5, 191}, {-1.0, 24}};
  PoleFigureStore st;
  SetUsual(st, 0, 10.0, 7.0);
  for (size_t k = 0; k < std::size(cases); ++k) st.PFData[0][10][4 * k + 2] = cases[k].value;
  Picture pic = MarkedPicture();
  CountingGauge gauge;
  Draw_NoInterpolated(pic, st, 0, kCx, kCy, gauge);
  for (size_t k = 0; k < std::size(cases); ++k) {
    int x, y;  // middle of the cell: ring 10 spans 47.5..52.5 degrees, value j 5j-2.5..5j+2.5
    Place(50, 5.0 * (4 * k + 2), kCx, kCy, x, y);
    const Color c = pic.Pixel(x, y);
    EXPECT_EQ(c, (Color{cases[k].grey, cases[k].grey, cases[k].grey})) << cases[k].value;
  }
}

TEST(CellRender, BetaZeroBelowTheCentreAndNinetyToTheRight) {
  struct Case {
    int j;
    double dx, dy;  // direction in which the dark cells must lie
  };
  const Case cases[] = {{0, 0, 1}, {18, 1, 0}, {36, 0, -1}, {54, -1, 0}};
  for (const Case& c : cases) {
    PoleFigureStore st;
    SetUsual(st, 0, 10.0);
    for (int i = 0; i <= 18; ++i) st.PFData[0][i][c.j] = 10.0;
    Picture pic = MarkedPicture();
    CountingGauge gauge;
    Draw_NoInterpolated(pic, st, 0, kCx, kCy, gauge);
    const DarkPixels d = DarkOf(pic, 1, kCx, kCy);
    ASSERT_GT(d.count, 100) << c.j;
    // The spoke runs out to 99 pixels and widens outward, so its mean lies about 2/3 along it;
    // across the spoke the mean stays on the axis (the cells are centred on it).
    const double mx = d.sumX / d.count - kCx, my = d.sumY / d.count - kCy;
    const double along = mx * c.dx + my * c.dy, across = mx * c.dy - my * c.dx;
    EXPECT_GT(along, 55) << c.j;
    EXPECT_NEAR(across, 0, 2) << c.j;
  }
}

TEST(CellRender, InnermostRingAndOuterBand) {
  PoleFigureStore st;
  SetUsual(st, 0, 10.0);
  for (int j = 0; j < 72; ++j) st.PFData[0][0][j] = 10.0;
  Picture pic = MarkedPicture();
  CountingGauge gauge;
  Draw_NoInterpolated(pic, st, 0, kCx, kCy, gauge);
  DarkPixels inner = DarkOf(pic, 1, kCx, kCy);
  EXPECT_GT(inner.count, 9);
  // Ring 0 is the disc of half a step around the centre: r(2.5) = 4.345, centred on it.
  EXPECT_LE(inner.maxDist, 4.345 + 1.5);  // a pixel's corner may lie 1.4 beyond its sample
  EXPECT_NEAR(inner.sumX / inner.count, kCx, 0.5);
  EXPECT_NEAR(inner.sumY / inner.count, kCy, 0.5);
  EXPECT_EQ(GreyAt(pic, 120, 110), 0);  // the cells meet at the centre
  EXPECT_EQ(GreyAt(pic, 119, 109), 0);

  // The whole figure: the last ring (90 degrees) ends at the equator, 99.5 pixels out.
  SetUsual(st, 0, 10.0, 10.0);
  pic = MarkedPicture();
  Draw_NoInterpolated(pic, st, 0, kCx, kCy, gauge);
  const DarkPixels all = DarkOf(pic, 1, kCx, kCy);
  EXPECT_LE(all.maxDist, 99.5 + 1.5);
  EXPECT_GE(all.maxDist, 99.5 - 1.0);
  int x, y;
  Place(89, 200, kCx, kCy, x, y);
  EXPECT_EQ(GreyAt(pic, x, y), 0);
  Place(91.5, 200, kCx, kCy, x, y);
  EXPECT_EQ(pic.Pixel(x, y), kMarker);
  // No gap in the disc: every pixel within 98 pixels of the centre is written.
  for (int py = 0; py < pic.Height(); ++py)
    for (int px = 0; px < 240; ++px)
      if (std::hypot(px + 0.5 - kCx, py + 0.5 - kCy) < 98) {
        ASSERT_EQ(GreyAt(pic, px, py), 0) << px << "," << py;
      }
}

// ---- Interpolated shading

TEST(InterpolatedRender, FlatPatchIsOneGrey) {
  Picture pic = MarkedPicture();
  Circle_Pole_Tex(pic, 20, 60, 30, 120, 100, 100, 100, 100, kCx, kCy);
  int written = 0;
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x)
      if (!(pic.Pixel(x, y) == kMarker)) {
        ++written;
        ASSERT_EQ(pic.Pixel(x, y), (Color{100, 100, 100}));
      }
  EXPECT_GT(written, 500);
}

TEST(InterpolatedRender, RadialShadingIsLinearInPixelRadius) {
  // White at alpha 10, black at alpha 90; at alpha 50 linear-in-radius gives about 149, linear
  // in alpha would give 127.
  Picture pic = MarkedPicture();
  const double r0 = StereoRadius(10), r1 = StereoRadius(90);
  Circle_Pole_Tex(pic, 10, 90, 0, 90, 255, 255, 0, 0, kCx, kCy);
  int written = 0;
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) {
      if (pic.Pixel(x, y) == kMarker) continue;
      ++written;
      const double d = std::hypot(x + 0.5 - kCx, y + 0.5 - kCy);
      const double expected = 255.0 * (1.0 - (d - r0) / (r1 - r0));
      ASSERT_NEAR(GreyAt(pic, x, y), std::clamp(expected, 0.0, 255.0), 5.0) << x << "," << y;
    }
  EXPECT_GT(written, 1000);
  int x, y;
  Place(50, 45, kCx, kCy, x, y);
  EXPECT_NEAR(GreyAt(pic, x, y), 149, 5);
}

TEST(InterpolatedRender, AzimuthalShadingRunsFromEdgeToEdge) {
  // Black on the betaFrom edge (0, below the centre), white on the betaTo edge (90, right).
  Picture pic = MarkedPicture();
  Circle_Pole_Tex(pic, 40, 80, 0, 90, 0, 255, 0, 255, kCx, kCy);
  int x, y;
  Place(60, 45, kCx, kCy, x, y);
  EXPECT_NEAR(GreyAt(pic, x, y), 127, 6);
  Place(60, 2, kCx, kCy, x, y);
  EXPECT_LT(GreyAt(pic, x, y), 15);
  Place(60, 88, kCx, kCy, x, y);
  EXPECT_GT(GreyAt(pic, x, y), 240);
}

TEST(InterpolatedRender, RingZeroShadesFromTheCentre) {
  // Ring 0 black, the rest white: the dark pixels sit round the centre itself, within ring 1's
  // radius r(5) = 4.345, and the centre pixels are the darkest.
  PoleFigureStore st;
  SetUsual(st, 0, 10.0, 0.0);
  for (int j = 0; j < 72; ++j) st.PFData[0][0][j] = 10.0;
  Picture pic = MarkedPicture();
  CountingGauge gauge;
  Draw_Interpolated(pic, st, 0, kCx, kCy, gauge);
  const DarkPixels d = DarkOf(pic, 200, kCx, kCy);
  ASSERT_GT(d.count, 4);
  EXPECT_NEAR(d.sumX / d.count, kCx, 0.5);
  EXPECT_NEAR(d.sumY / d.count, kCy, 0.5);
  EXPECT_LE(d.maxDist, 4.345 + 1.5);
  EXPECT_LT(GreyAt(pic, 120, 110), 64);
}

TEST(InterpolatedRender, DiscReachesTheOuterBand) {
  PoleFigureStore st;
  SetUsual(st, 0, 10.0, 10.0);
  Picture pic = MarkedPicture();
  CountingGauge gauge;
  Draw_Interpolated(pic, st, 0, kCx, kCy, gauge);
  const DarkPixels d = DarkOf(pic, 1, kCx, kCy);
  EXPECT_LE(d.maxDist, 99.5 + 1.5);
  EXPECT_GE(d.maxDist, 99.5 - 1.0);
}

TEST(InterpolatedRender, SeamClosesTheTurnAroundTheTrueCentre) {
  // Values 71 (beta 355) and 0 (beta 360) black, the rest white: the wedge between them is
  // solid black, drawn round the same centre as the rest, so it meets beta 0 on the centre's
  // column 120 and ends at the equator's 99.5 pixels.
  PoleFigureStore st;
  SetUsual(st, 0, 10.0, 0.0);
  for (int i = 0; i <= 18; ++i) st.PFData[0][i][71] = st.PFData[0][i][0] = 10.0;
  Picture pic = MarkedPicture();
  CountingGauge gauge;
  Draw_Interpolated(pic, st, 0, kCx, kCy, gauge);
  // Nearer the centre a wedge is narrower than a pixel: the neighbouring patch's white edge
  // shares column 120 there.
  for (int y = 115; y < 209; ++y) ASSERT_EQ(GreyAt(pic, 119, y), 0) << y;
  for (int y = 125; y < 209; ++y) ASSERT_LT(GreyAt(pic, 120, y), 64) << y;
  EXPECT_EQ(pic.Pixel(120, 210), kMarker);
  // Mirrored across the column, the wedge's neighbour on the other side (beta 0 to 5) shades
  // away from black: the seam adds no dark column of its own.
  EXPECT_GT(GreyAt(pic, 125, 160), 100);
}

TEST(InterpolatedRender, OneRingOrOneValueIsShadedByTheRemainingPasses) {
  // AlphaMax 0 leaves no band between rings: the last ring's band, the disc of half a step,
  // still shades the figure from its values. One value per ring, not round a whole turn, has no
  // neighbour to shade toward: nothing is shaded (the cells show it).
  struct Case {
    const char* what;
    double aStep, aMax, bStep, bMax;
    double reach;  // pixels from the centre the shading must reach
  };
  const Case cases[] = {{"one ring", 5, 0, 5, 360, StereoRadius(2.5) - 1},
                        {"one ring, coarse", 10, 0, 10, 360, StereoRadius(5) - 1},
                        {"one value per ring", 5, 90, 5, 5, 0}};
  unsigned seed = 300;
  for (const Case& c : cases) {
    PoleFigureStore st;
    SetFigure(st, 1, c.aStep, c.aMax, c.bStep, c.bMax, 7.0);
    FillRandom(st, 1, seed++);
    Picture fast = MarkedPicture(), ref = MarkedPicture();
    CountingGauge gauge;
    Draw_Interpolated(fast, st, 1, 340, 110, gauge);
    RefDrawInterpolated(ref, st, 1, 340, 110);
    EXPECT_TRUE(SamePixels(fast, ref)) << c.what;
    double farthest = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 220; x < 440; ++x)
        if (!(fast.Pixel(x, y) == kMarker))
          farthest = std::max(farthest, std::hypot(x + 0.5 - 340, y + 0.5 - 110));
    EXPECT_GE(farthest, c.reach) << c.what;
  }
}

// ---- Pixel for pixel against the straightforward renderers

struct Header {
  const char* what;
  double aStep, aMax, bStep, bMax;
  double cx, cy;
};
const Header kHeaders[] = {
    {"usual", 5.0, 90.0, 5.0, 360.0, 120, 110},
    {"usual, right figure", 5.0, 90.0, 5.0, 360.0, 560, 110},
    {"popLA range", 5.0, 80.0, 5.0, 360.0, 340, 110},
    {"fine steps", 2.5, 90.0, 2.5, 360.0, 340, 110},
    {"coarse, odd steps", 7.5, 75.0, 10.0, 360.0, 120, 110},
    {"half circle", 5.0, 90.0, 5.0, 180.0, 340, 110},
    {"beyond 100 degrees, clipped", 5.0, 120.0, 5.0, 360.0, 120, 110},
    {"centre by the corner, clipped", 5.0, 90.0, 5.0, 360.0, 5.5, 3.25},
    {"centre just outside, clipped", 5.0, 90.0, 5.0, 360.0, -20.7, 230.2},
};

TEST(RenderReference, BothModesMatchPixelForPixel) {
  using Draw = void (*)(Picture&, const PoleFigureStore&, int, double, double, Gauge&);
  using Ref = void (*)(Picture&, const PoleFigureStore&, int, double, double);
  struct Mode {
    const char* name;
    Draw draw;
    Ref ref;
    unsigned seed;
  };
  for (const Mode& mode : {Mode{"cells", Draw_NoInterpolated, RefDrawCells, 1},
                           Mode{"shading", Draw_Interpolated, RefDrawInterpolated, 100}}) {
    unsigned seed = mode.seed;
    for (const Header& h : kHeaders) {
      const int f = std::clamp(static_cast<int>(h.cx) / 220, 0, 2);  // the square of the centre
      PoleFigureStore st;
      SetFigure(st, f, h.aStep, h.aMax, h.bStep, h.bMax, 7.25);
      FillRandom(st, f, seed++);
      Picture fast = MarkedPicture(), ref = MarkedPicture();
      CountingGauge gauge;
      mode.draw(fast, st, f, h.cx, h.cy, gauge);
      mode.ref(ref, st, f, h.cx, h.cy);
      KeepSquare(ref, f);
      EXPECT_TRUE(SamePixels(fast, ref)) << mode.name << ": " << h.what;
    }
  }
}

TEST(RenderReference, SingleCallsMatch) {
  Picture fast = MarkedPicture(), ref = MarkedPicture();
  Circle_Pole(fast, 77, 0, 35, -2, 93, 300.25, 100.5);
  RefCirclePole(ref, 77, 0, 35, -2, 93, 300.25, 100.5);
  Circle_Pole_Tex(fast, 3, 98, 200, 260, 10, 300, -20, 128.5, 500.75, 120.1);
  RefCirclePoleTex(ref, 3, 98, 200, 260, 10, 300, -20, 128.5, 500.75, 120.1);
  EXPECT_TRUE(SamePixels(fast, ref));
}

// ---- Figures the text leaves open

TEST(RenderEdge, ZeroMaximumDrawsWhite) {
  for (double pfMax : {0.0, -3.0, std::nan("")}) {
    PoleFigureStore st;
    SetUsual(st, 0, pfMax, 0.0);
    st.PFData[0][4][9] = 3.0;  // a stray value cannot darken it either
    for (bool shading : {false, true}) {
      Picture pic = MarkedPicture();
      CountingGauge gauge;
      if (shading)
        Draw_Interpolated(pic, st, 0, kCx, kCy, gauge);
      else
        Draw_NoInterpolated(pic, st, 0, kCx, kCy, gauge);
      int written = 0;
      for (int y = 0; y < pic.Height(); ++y)
        for (int x = 0; x < pic.Width(); ++x)
          if (!(pic.Pixel(x, y) == kMarker)) {
            ++written;
            ASSERT_EQ(pic.Pixel(x, y), (Color{255, 255, 255})) << pfMax << " " << shading;
          }
      EXPECT_GT(written, 25000) << pfMax << " " << shading;  // the disc, pi * 99^2
    }
  }
}

TEST(RenderEdge, FarReachingHeaderStaysInItsSquare) {
  // A header tilting up to 175 (and to 180) degrees: nothing is drawn past the equator, so the
  // figure stays inside its disc.
  for (double aMax : {120.0, 170.0, 175.0, 178.0}) {
    PoleFigureStore st;
    SetFigure(st, 0, 5.0, aMax, 5.0, 360.0, 10.0);
    FillRandom(st, 0, 7);
    for (bool shading : {false, true}) {
      Picture pic = MarkedPicture();
      CountingGauge gauge;
      if (shading)
        Draw_Interpolated(pic, st, 0, kCx, kCy, gauge);
      else
        Draw_NoInterpolated(pic, st, 0, kCx, kCy, gauge);
      const DarkPixels d = DarkOf(pic, 256, kCx, kCy);
      EXPECT_GT(d.count, 30000) << aMax << " " << shading;
      EXPECT_LE(d.maxDist, 99.5 + 1.5) << aMax << " " << shading;
      if (aMax <= 170) {  // the straightforward walk is still short enough to compare
        Picture ref = MarkedPicture();
        if (shading)
          RefDrawInterpolated(ref, st, 0, kCx, kCy);
        else
          RefDrawCells(ref, st, 0, kCx, kCy);
        KeepSquare(ref, 0);
        EXPECT_TRUE(SamePixels(pic, ref)) << aMax << " " << shading;
      }
    }
  }
}

TEST(RenderEdge, FigureBeyondTheEquatorLeavesItsNeighboursAlone) {
  // AlphaMax 180 in the middle slot: its outer rings lie far beyond its square. The squares of
  // the other two figures must come out as they do without it.
  for (bool shading : {false, true}) {
    PoleFigureStore st;
    SetUsual(st, 0, 10.0);
    SetFigure(st, 1, 5.0, 180.0, 5.0, 360.0, 10.0);
    SetUsual(st, 2, 10.0);
    for (int f = 0; f < 3; ++f) FillRandom(st, f, 40 + f);
    Picture with = MarkedPicture(), without = MarkedPicture();
    CountingGauge gauge;
    for (int f = 0; f < 3; ++f) {
      const double cx = 120 + 220 * f;
      if (shading) {
        Draw_Interpolated(with, st, f, cx, 110, gauge);
        if (f != 1) Draw_Interpolated(without, st, f, cx, 110, gauge);
      } else {
        Draw_NoInterpolated(with, st, f, cx, 110, gauge);
        if (f != 1) Draw_NoInterpolated(without, st, f, cx, 110, gauge);
      }
    }
    int changed = 0, middle = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 680; ++x) {
        if (x >= 220 && x < 440)
          middle += !(with.Pixel(x, y) == kMarker);
        else
          changed += !(with.Pixel(x, y) == without.Pixel(x, y));
      }
    EXPECT_EQ(changed, 0) << shading;
    EXPECT_GT(middle, 30000) << shading;  // its disc, up to the equator
  }
  // The single-cell primitives clip to the box they are given.
  Picture pic = MarkedPicture();
  const PixelBox box{100, 50, 140, 90};
  Circle_Pole(pic, 0, 0, 170, 0, 360, kCx, kCy, box);
  Circle_Pole_Tex(pic, 0, 170, 0, 360, 9, 9, 9, 9, 400, 100, FigureSquare(1));
  int inside = 0, outside = 0;
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 680; ++x) {
      const bool in = (x >= 100 && x < 140 && y >= 50 && y < 90) || (x >= 220 && x < 440);
      (in ? inside : outside) += !(pic.Pixel(x, y) == kMarker);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 40 * 40 + 40000);
}

TEST(RenderEdge, DamagedHeadersDrawNothing) {
  struct Case {
    const char* what;
    double aStep, aMax, bStep, bMax;
  };
  const Case cases[] = {
      {"beta extent 0", 5, 90, 5, 0},
      {"beta extent negative", 5, 90, 5, -360},
      {"beta extent below one step", 5, 90, 5, 4},
      {"alpha step 0", 0, 90, 5, 360},
      {"beta step 0", 5, 90, 0, 360},
      {"negative alpha step", -5, 90, 5, 360},
      {"alpha extent negative", 5, -90, 5, 360},
      {"NaN", std::nan(""), 90, 5, 360},
      {"infinite extent", 5, INFINITY, 5, 360},
      {"absurdly fine steps", 0.001, 360, 0.001, 360},
      {"tilts beyond one turn", 5, 400, 5, 360},
      // quotients far below any int: truncating them would overflow
      {"hugely negative alpha extent", 5, -1e12, 5, 360},
      {"hugely negative beta extent", 5, 90, 5, -1e12},
      {"hugely negative over a tiny step", 1e-300, -1e-10, 5, 360},
  };
  for (const Case& c : cases) {
    PoleFigureStore st;
    SetUsual(st, 0, 10.0, 5.0);  // rings of the usual size, whatever the header says
    st.AlphaStep[0] = c.aStep;
    st.AlphaMax[0] = c.aMax;
    st.BetaStep[0] = c.bStep;
    st.BetaMax[0] = c.bMax;
    for (bool shading : {false, true}) {
      Picture pic = MarkedPicture();
      const Picture clean = MarkedPicture();
      CountingGauge gauge;
      if (shading)
        Draw_Interpolated(pic, st, 0, kCx, kCy, gauge);
      else
        Draw_NoInterpolated(pic, st, 0, kCx, kCy, gauge);
      EXPECT_TRUE(SamePixels(pic, clean)) << c.what << " " << shading;
    }
  }
}

TEST(RenderEdge, RingsShorterThanTheHeaderDrawNothing) {
  struct Case {
    const char* what;
    int rings, values;
    bool cells, shading;  // whether each renderer has what it reads
  };
  // Cells read rings 0 .. 18, values 0 .. 71; the shading reads rings 0 .. 18, values 0 .. 71.
  const Case cases[] = {
      {"no rings", 0, 0, false, false},  {"18 rings", 18, 73, false, false},
      {"19 rings", 19, 73, true, true},  {"71 values", 20, 71, false, false},
      {"72 values", 20, 72, true, true},
  };
  for (const Case& c : cases) {
    PoleFigureStore st;
    SetUsual(st, 0, 10.0, 5.0);
    st.PFData[0].assign(c.rings, std::vector<double>(c.values, 5.0));
    Picture cells = MarkedPicture(), shading = MarkedPicture();
    const Picture clean = MarkedPicture();
    CountingGauge gauge;
    Draw_NoInterpolated(cells, st, 0, kCx, kCy, gauge);
    Draw_Interpolated(shading, st, 0, kCx, kCy, gauge);
    EXPECT_EQ(!SamePixels(cells, clean), c.cells) << c.what;
    EXPECT_EQ(!SamePixels(shading, clean), c.shading) << c.what;
  }
}

TEST(RenderEdge, FigureIndexOutsideTheSlotsDrawsNothing) {
  PoleFigureStore st;
  SetUsual(st, 0, 10.0, 5.0);
  Picture pic = MarkedPicture();
  const Picture clean = MarkedPicture();
  CountingGauge gauge;
  Draw_NoInterpolated(pic, st, 3, kCx, kCy, gauge);
  Draw_Interpolated(pic, st, -1, kCx, kCy, gauge);
  EXPECT_TRUE(SamePixels(pic, clean));
  EXPECT_EQ(gauge.advances, 0);
}

// ---- The real popLA file, through the reader

TEST(RenderRealFile, PoplaMatchesTheStraightforwardRenderers) {
  const std::string path = std::string(POLE_TEST_DATA) + "/popla.epf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  PoleFigureStore st;
  ASSERT_TRUE(Load_PF_File(st, path).opened);
  const double centres[3] = {120, 340, 560};
  int loaded = 0;
  for (bool shading : {false, true}) {
    Picture fast = MarkedPicture(), ref = MarkedPicture();
    CountingGauge gauge;
    Setup_Progress_for_PF(st, false, gauge);
    for (int f = 0; f < 3; ++f) {
      if (st.PFLoaded[f] != 1) continue;
      ++loaded;
      if (shading) {
        Draw_Interpolated(fast, st, f, centres[f], 110, gauge);
        RefDrawInterpolated(ref, st, f, centres[f], 110);
      } else {
        Draw_NoInterpolated(fast, st, f, centres[f], 110, gauge);
        RefDrawCells(ref, st, f, centres[f], 110);
      }
    }
    EXPECT_TRUE(SamePixels(fast, ref)) << shading;
    EXPECT_EQ(gauge.Progress(), gauge.MaxValue());
    // Alpha up to 80 degrees: cells and shading end at the last ring's band, r(82.5) = 87.4.
    const DarkPixels d = DarkOf(fast, 255, centres[2], 110);
    EXPECT_GT(d.count, 0);
  }
  EXPECT_EQ(loaded, 2 * 2);  // (110) and (200) fill slots 1 and 2; (103), (112) have no circle
}

}  // namespace
