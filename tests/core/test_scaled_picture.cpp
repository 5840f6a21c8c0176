// The picture drawn again at a larger scale: every pixel takes what the figures show at the point
// of the 680 x 220 picture it stands for, worked out here by the stereographic projection's own
// inverse (r = 99.5 tan(alpha / 2), azimuth 0 below the centre and 90 to its right).

#include <gtest/gtest.h>

#include <cmath>

#include "compose/ScaledPicture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Color kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGround{191, 191, 191}, kRed{255, 0, 0};

// Figure 0 measured in 5 degree rings round the whole turn; value(i, j) of ring i, azimuth j.
template <class Value>
PoleFigureStore Measured(Value value, double max) {
  PoleFigureStore store;
  store.PFLoaded[0] = 1;
  store.AlphaStep[0] = store.BetaStep[0] = 5;
  store.AlphaMax[0] = 90;
  store.BetaMax[0] = 360;
  store.PFDivisor[0] = 1;
  store.PFMax[0] = max;
  store.PFData[0].assign(20, std::vector<double>(73, 0.0));
  for (int i = 0; i <= 18; ++i)
    for (int j = 0; j < 72; ++j) store.PFData[0][i][j] = value(i, j);
  return store;
}

// Tilt and azimuth (degrees) of pixel (u, v) of the picture at scale s, in figure 0.
void Angles(int u, int v, double s, double& alpha, double& beta) {
  const double dx = (u + 0.5) / s - 120, dy = (v + 0.5) / s - 110;
  alpha = 2 * std::atan(std::hypot(dx, dy) / 99.5) * 180 / kPi;
  beta = std::fmod(std::atan2(dx, dy) * 180 / kPi + 360, 360);
}

uint8_t Grey(double value, double max) {
  return static_cast<uint8_t>(255 - value * 255 / max);
}

TEST(ScaledPicture, CellsAreTheCellsAtThePointEachPixelStandsFor) {
  const auto value = [](int i, int j) { return (i * 5 + j * 3) % 40 + 1.0; };
  const PoleFigureStore store = Measured(value, 40);
  ComposeSettings cells;
  for (double s : {1.5, 2.0, 3.0}) {
    SCOPED_TRACE(s);
    Picture pic;
    Compose_Scaled_Figures(pic, s, &store, cells);
    ASSERT_EQ(pic.Width(), int(std::lround(680 * s)));
    int checked = 0;
    for (int v = 0; v < pic.Height(); v += 7)
      for (int u = int(35 * s); u < int(205 * s); u += 5) {
        double alpha = 0, beta = 0;
        Angles(u, v, s, alpha, beta);
        const double ring = alpha / 5 + 0.5, azimuth = beta / 5 + 0.5;
        // Away from the cells' edges, the diameters and beyond 85 degrees.
        const auto nearEdge = [](double x) { return std::abs(x - std::round(x)) < 0.15; };
        if (alpha > 85 || nearEdge(ring) || nearEdge(azimuth)) continue;
        const double dx = (u + 0.5) / s - 120, dy = (v + 0.5) / s - 110;
        if (std::abs(dx) < 2 || std::abs(dy) < 2) continue;
        const uint8_t g = Grey(value(int(ring), int(azimuth) % 72), 40);
        EXPECT_EQ(pic.Pixel(u, v), (Color{g, g, g})) << u << "," << v;
        ++checked;
      }
    EXPECT_GT(checked, 300);
  }
}

TEST(ScaledPicture, ShadingIsLinearInTheProjectedRadiusBetweenRings) {
  // Every ring one value round its turn: between two rings the grey follows the radius.
  const auto value = [](int i, int) { return double(i); };
  const PoleFigureStore store = Measured(value, 18);
  ComposeSettings shaded;
  shaded.mode = DisplayMode::Shaded;
  Picture pic;
  Compose_Scaled_Figures(pic, 2, &store, shaded);
  // Along the ray at 30 degrees of azimuth, clear of the diameters.
  for (double r = 8; r < 95; r += 3.7) {
    const double x = 120 + r * std::sin(30 * kPi / 180), y = 110 + r * std::cos(30 * kPi / 180);
    const int u = int(x * 2), v = int(y * 2);
    double alpha = 0, beta = 0;
    Angles(u, v, 2, alpha, beta);
    const int i = int(alpha / 5);
    const double r0 = 99.5 * std::tan(i * 2.5 * kPi / 180),
                 r1 = 99.5 * std::tan((i + 1) * 2.5 * kPi / 180);
    const double rp = 99.5 * std::tan(alpha / 2 * kPi / 180);
    const double grey = 255 - (i + (rp - r0) / (r1 - r0)) * 255 / 18;
    EXPECT_NEAR(pic.Pixel(u, v).r, grey, 1.0) << r;
  }
}

TEST(ScaledPicture, FramesAreScaledAndRoundSPixelsWide) {
  Picture pic;
  Compose_Scaled_Figures(pic, 2, nullptr, ComposeSettings{});
  // The vertical diameter of the first figure: columns 240 and 241, rows 20 .. 419.
  for (int v : {20, 100, 300, 419}) {
    EXPECT_EQ(pic.Pixel(240, v), kBlack) << v;
    EXPECT_EQ(pic.Pixel(241, v), kBlack) << v;
  }
  for (int v : {100, 300}) {  // away from the rim, which meets the diameter at its ends
    EXPECT_EQ(pic.Pixel(242, v), kWhite) << v;
    EXPECT_EQ(pic.Pixel(239, v), kWhite) << v;
  }
  // The rim at radius 200 about (240, 220): black just inside, ground outside, white within.
  for (double angle : {0.3, 1.2, 2.5, 4.0, 5.5}) {
    const auto at = [&](double r) {
      return pic.Pixel(int(240 + r * std::cos(angle)), int(220 + r * std::sin(angle)));
    };
    EXPECT_EQ(at(199), kBlack) << angle;
    EXPECT_EQ(at(202), kGround) << angle;
    EXPECT_EQ(at(195), kWhite) << angle;
  }
  EXPECT_EQ(pic.Pixel(1359, 439), kGround);  // beyond the third square too
}

TEST(ScaledPicture, ContourLinesCrossEachLevelOnce) {
  // Rising from nothing at the centre to the maximum at the rim: five levels, their ends (white
  // and black) draw nothing, the three between one ring each.
  const PoleFigureStore store = Measured([](int i, int) { return double(i); }, 18);
  ComposeSettings contours;
  contours.mode = DisplayMode::Contours;
  contours.levels = 5;
  Picture pic;
  Compose_Scaled_Figures(pic, 2, &store, contours);
  int runs = 0;
  bool inside = false;
  // Along the diagonal from the centre to just inside the rim.
  for (int k = 2; k < 136; ++k) {
    const bool black = pic.Pixel(240 + k, 220 + k) == kBlack;
    runs += black && !inside;
    inside = black;
  }
  EXPECT_EQ(runs, 3);
}

// A pole's disc, 4 pixels across at 100 %, centred on the pole's point at every scale.
TEST(ScaledPicture, APolesDiscIsCentredOnThePole) {
  for (double s : {1.5, 2.0, 3.0}) {
    SCOPED_TRACE(s);
    Picture pic;
    Compose_Scaled_Figures(pic, s, nullptr, ComposeSettings{});
    PlottedPole pole;
    pole.figure = 0;
    pole.x = 150.3;
    pole.y = 60.7;
    Plot_Scaled_Poles(pic, s, {pole}, false);
    double sx = 0, sy = 0;
    int red = 0;
    for (int v = 0; v < pic.Height(); ++v)
      for (int u = 0; u < int(230 * s); ++u)
        if (pic.Pixel(u, v) == kRed) {
          sx += u + 0.5;
          sy += v + 0.5;
          ++red;
        }
    ASSERT_GT(red, 0);
    EXPECT_NEAR(sx / red, 150.3 * s, 0.5);
    EXPECT_NEAR(sy / red, 60.7 * s, 0.5);
    EXPECT_NEAR(red, kPi * 4 * s * s, 0.35 * kPi * 4 * s * s);
  }
}

}  // namespace
