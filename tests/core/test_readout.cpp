#include <gtest/gtest.h>

#include <cmath>

#include "compose/Readout.h"
#include "geometry/CrystalState.h"
#include "geometry/Stereo.h"
#include "measured/Gauge.h"
#include "measured/Render.h"
#include "poles/Figures.h"
#include "poles/Poles.h"
#include "raster/Picture.h"

namespace {

// A loaded figure whose neighbouring cells all differ in grey.
PoleFigureStore Patchwork(int figure, double aStep, double aMax, double bStep, double bMax) {
  PoleFigureStore store;
  const int nA = static_cast<int>(aMax / aStep), nB = static_cast<int>(bMax / bStep);
  store.PFLoaded[figure] = 1;
  store.AlphaStep[figure] = aStep;
  store.AlphaMax[figure] = aMax;
  store.BetaStep[figure] = bStep;
  store.BetaMax[figure] = bMax;
  store.PFDivisor[figure] = 100;
  store.PFData[figure].assign(nA + 2, std::vector<double>(nB + 1, 0.0));
  for (int i = 0; i <= nA; ++i)
    for (int j = 0; j < nB; ++j) store.PFData[figure][i][j] = ((i * 7 + j * 13) % 250 + 1) / 100.0;
  store.PFMax[figure] = 2.5;
  return store;
}

}  // namespace

TEST(StereoInverse, RoundTripsTiltAndAzimuth) {
  for (double alpha = 0; alpha <= 100; alpha += 2.5)
    for (double beta = 0; beta < 360; beta += 7.5) {
      const StereoOffset p = StereoPoint(alpha, beta);
      const StereoAngles a = StereoAnglesAt(p.dx, p.dy);
      EXPECT_NEAR(a.alpha, alpha, 1e-9) << alpha << " " << beta;
      if (alpha > 0) {
        const double d = std::remainder(a.beta - beta, 360.0);
        EXPECT_NEAR(d, 0.0, 1e-9) << alpha << " " << beta;
        EXPECT_GE(a.beta, 0.0);
        EXPECT_LT(a.beta, 360.0);
      }
    }
  for (double r = 0; r <= 110; r += 0.25) EXPECT_NEAR(StereoRadius(StereoTilt(r)), r, 1e-9) << r;
}

TEST(StereoInverse, AxesOfTheMeasuredFigures) {
  struct Case {
    double dx, dy, alpha, beta;
  };
  const Case cases[] = {
      {0, 99.5, 90, 0},     // straight below: azimuth 0, the equator at the poles' 99.5
      {99.5, 0, 90, 90},    // to the right
      {0, -99.5, 90, 180},  // above
      {-99.5, 0, 90, 270},  // to the left
      {0, 0, 0, 0},         // the centre
  };
  for (const Case& c : cases) {
    const StereoAngles a = StereoAnglesAt(c.dx, c.dy);
    EXPECT_NEAR(a.alpha, c.alpha, 1e-5) << c.dx << " " << c.dy;
    EXPECT_NEAR(a.beta, c.beta, 1e-5) << c.dx << " " << c.dy;
  }
  EXPECT_NEAR(StereoAnglesAt(-1e-9, 50).beta, 0.0, 1e-5);  // just left of below, not 360
}

TEST(MeasuredCell, EdgesAndWrapOfTheCellLayout) {
  const PoleFigureStore store = Patchwork(1, 5, 90, 5, 360);
  struct Case {
    double alpha, beta;
    bool found;
    int ring, value;
  };
  const Case cases[] = {
      // Cells centred on their own tilt and azimuth; a shared edge belongs to the later cell.
      {0.0, 0.0, true, 0, 0},      {2.49, 2.49, true, 0, 0},    {2.5, 2.5, true, 1, 1},
      {47.0, 357.4, true, 9, 71},  {47.0, 357.5, true, 9, 0},   {47.0, 359.9, true, 9, 0},
      {52.4, 182.4, true, 10, 36}, {90.0, 180.0, true, 18, 36}, {90.1, 180.0, false, 0, 0},
  };
  for (const Case& c : cases) {
    int ring = -1, value = -1;
    EXPECT_EQ(FindMeasuredCell(store, 1, c.alpha, c.beta, ring, value), c.found)
        << c.alpha << " " << c.beta;
    if (!c.found) continue;
    EXPECT_EQ(ring, c.ring) << c.alpha << " " << c.beta;
    EXPECT_EQ(value, c.value) << c.alpha << " " << c.beta;
  }
  int ring, value;
  EXPECT_FALSE(FindMeasuredCell(store, 0, 10, 10, ring, value));  // slot not loaded
  // Azimuths past the last measured one have no cell.
  const PoleFigureStore half = Patchwork(2, 5, 90, 10, 180);
  EXPECT_TRUE(FindMeasuredCell(half, 2, 30, 174.9, ring, value));
  EXPECT_EQ(value, 17);
  EXPECT_FALSE(FindMeasuredCell(half, 2, 30, 175.1, ring, value));
  EXPECT_FALSE(FindMeasuredCell(half, 2, 30, 200, ring, value));
}

TEST(MeasuredCell, LookupAgreesWithTheCellRenderer) {
  struct Header {
    double aStep, aMax, bStep, bMax;
  };
  for (const Header& h : {Header{5, 90, 5, 360}, Header{5, 80, 5, 360}, Header{10, 60, 15, 270},
                          Header{3, 30, 7, 360}}) {
    SCOPED_TRACE(testing::Message() << h.aStep << " " << h.aMax << " " << h.bStep << " " << h.bMax);
    const PoleFigureStore store = Patchwork(0, h.aStep, h.aMax, h.bStep, h.bMax);
    Picture pic;
    pic.SetSize(PictureWidth, PictureHeight);
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = 0; x < PictureWidth; ++x) pic.SetPixel(x, y, {1, 2, 3});
    CountingGauge gauge;
    Draw_NoInterpolated(pic, store, 0, FigureCentre[0].x, FigureCentre[0].y, gauge);
    // The cell whose geometry holds a point of the picture, -1 for none.
    auto cellAt = [&](double x, double y) {
      const StereoAngles a = StereoAnglesAt(x - FigureCentre[0].x, y - FigureCentre[0].y);
      int ring, value;
      return FindMeasuredCell(store, 0, a.alpha, a.beta, ring, value) ? ring * 1000 + value : -1;
    };
    // Pixels wholly inside one cell must show that cell's grey; pixels cut by an edge take the
    // cell drawn last there and are left out.
    int agree = 0, interior = 0, blankInside = 0;
    for (int y = 10; y < 210; ++y)
      for (int x = 20; x < 220; ++x) {
        const int cell = cellAt(x + 0.5, y + 0.5);
        if (cellAt(x, y) != cell || cellAt(x + 1, y) != cell || cellAt(x, y + 1) != cell ||
            cellAt(x + 1, y + 1) != cell)
          continue;
        const Readout r = ReadAt(store, {}, x, y);
        const Color c = pic.Pixel(x, y);
        if (cell < 0) {
          if (r.inside) blankInside += c != Color{1, 2, 3};
          continue;
        }
        ASSERT_TRUE(r.measured);
        ++interior;
        const auto grey = static_cast<uint8_t>(static_cast<int>(255.0 - r.intensity * 255.0 / 2.5));
        agree += c == Color{grey, grey, grey};
      }
    EXPECT_GT(interior, 300);
    EXPECT_GE(agree, interior * 998 / 1000);
    EXPECT_EQ(blankInside, 0);
  }
}

TEST(Readout, AnglesValueAndPoles) {
  const PoleFigureStore store = Patchwork(2, 5, 90, 5, 360);
  CrystalState cube;
  cube.ProjectionRadius = 99.5;
  BuildCell(cube, 1, 1, 1, 90, 90, 90);
  OrientCell(cube, 0, 0, 0);
  const std::vector<PlottedPole> poles = ListPoles(cube, true);
  EXPECT_EQ(poles.size(), 8u + 8u + 10u);

  // The {100} pole at the centre of the right figure: (001) reached through two planes.
  Readout r = ReadAt(store, poles, 560, 110);
  ASSERT_TRUE(r.inside);
  EXPECT_EQ(r.figure, 2);
  EXPECT_LT(r.alpha, 1.0);
  ASSERT_TRUE(r.measured);
  EXPECT_EQ(r.ring, 0);
  EXPECT_DOUBLE_EQ(r.intensity, store.PFData[2][0][r.value]);
  EXPECT_TRUE(r.hasPercent);
  EXPECT_DOUBLE_EQ(r.percent, 100.0 * r.intensity / 2.5);
  ASSERT_EQ(r.planes.size(), 1u);
  EXPECT_EQ(r.planes[0], (std::array<int, 3>{0, 0, 1}));

  // The {111} figure has no file: angles and the pole only. Its (111) pole lies right of and
  // below the centre.
  r = ReadAt(store, poles, 156, 146);
  ASSERT_TRUE(r.inside);
  EXPECT_EQ(r.figure, 0);
  EXPECT_FALSE(r.measured);
  EXPECT_NEAR(r.beta, 45.0, 1.5);
  ASSERT_EQ(r.planes.size(), 1u);
  EXPECT_EQ(r.planes[0], (std::array<int, 3>{1, 1, 1}));

  // Over each (111) pole, tilted acos(1 / sqrt 3) = 54.74 degrees, the pointer reads that tilt:
  // poles and readout share one projection.
  const double tilt111 = std::acos(1 / std::sqrt(3.0)) * 180 / 3.14159265358979323846;
  int seen = 0;
  for (const PlottedPole& p : poles) {
    if (p.figure != 0) continue;
    ++seen;
    const Readout over = ReadAt(store, poles, static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_NEAR(over.alpha, tilt111, 0.5) << p.x << "," << p.y;
  }
  EXPECT_EQ(seen, 8);

  // In the equal-area projection a pixel reads the tilt of Schmidt's radius,
  // 2 asin(r / (99.5 sqrt 2)), for the point it stands for: its middle.
  const Readout ea = ReadAt(store, poles, 578, 109, Projection::EqualArea);
  EXPECT_NEAR(ea.alpha, 2 * std::asin(std::hypot(18.5, 0.5) / (99.5 * std::sqrt(2.0))) * 180 / M_PI,
              1e-6);

  // Between the figures and in the corner of a figure's square: outside every rim.
  EXPECT_FALSE(ReadAt(store, poles, 230, 110).inside);
  EXPECT_FALSE(ReadAt(store, poles, 21, 11).inside);
}

TEST(Readout, MrdBesideTheFileValue) {
  // A uniform figure is 1 mrd everywhere, whatever the file's scale; one cell at three times the
  // rest stays near 3 mrd (it moves the mean by its small share of the area only).
  for (double level : {0.37, 250.0}) {
    PoleFigureStore store = Patchwork(1, 5, 80, 5, 360);
    for (auto& ring : store.PFData[1])
      for (double& v : ring) v = level;
    store.PFData[1][10][20] = 3 * level;
    const double r50 = StereoRadius(50), b = 100 * 3.14159265358979323846 / 180;
    const Readout r = ReadAt(store, {}, static_cast<int>(340 + r50 * std::sin(b)),
                             static_cast<int>(110 + r50 * std::cos(b)));
    ASSERT_TRUE(r.measured);
    ASSERT_TRUE(r.hasMrd);
    EXPECT_EQ(r.ring, 10);
    EXPECT_EQ(r.value, 20);
    EXPECT_DOUBLE_EQ(r.intensity, 3 * level);
    EXPECT_NEAR(r.mrd, 3.0, 0.01) << level;
    const Readout plain = ReadAt(store, {}, 340, 150);
    EXPECT_NEAR(plain.mrd, 1.0, 0.005) << level;
  }
  // Nothing to normalise by: no mrd.
  PoleFigureStore zero = Patchwork(1, 5, 80, 5, 360);
  for (auto& ring : zero.PFData[1])
    for (double& v : ring) v = 0;
  const Readout z = ReadAt(zero, {}, 340, 150);
  EXPECT_TRUE(z.measured);
  EXPECT_FALSE(z.hasMrd);
}

TEST(ListedPoles, PlanesOfTheUnturnedCube) {
  CrystalState cube;
  cube.ProjectionRadius = 99.5;
  BuildCell(cube, 1, 1, 1, 90, 90, 90);
  OrientCell(cube, 0, 0, 0);
  for (const PlottedPole& p : ListPoles(cube, false)) {
    const auto& n = p.plane;
    const int sum = std::abs(n[0]) + std::abs(n[1]) + std::abs(n[2]);
    EXPECT_EQ(sum, 3 - p.figure) << p.figure;  // {111}, {110}, {100}
    // The screen's right is the sample's y and its down the sample's x; the cube is unturned,
    // so the plane's first two indices point where the pole lies, in either hemisphere.
    const double cx = FigureCentre[p.figure].x, cy = FigureCentre[p.figure].y;
    auto side = [](double v) { return v > 0.5 ? 1 : (v < -0.5 ? -1 : 0); };
    EXPECT_EQ(side(p.x - cx), side(n[1])) << p.figure << " " << p.x;
    EXPECT_EQ(side(p.y - cy), side(n[0])) << p.figure << " " << p.y;
  }
}
