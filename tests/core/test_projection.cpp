// One projection for measured values and simulated poles: a sharp single-component texture drawn
// with its own orientation shows every pole on the peak it belongs to, in the window's picture
// and in a paper PNG. The expected places come from this test's own stereographic projection
// (r = 99.5 tan(alpha / 2) window pixels, azimuth 0 straight below the centre, 90 to its right)
// and its own pole directions (PoleSynth), not from the renderers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PoleSynth.h"
#include "compose/Compose.h"
#include "compose/ScaledPicture.h"
#include "formats/FigureFile.h"
#include "measured/Gauge.h"
#include "measured/Render.h"
#include "poles/Figures.h"
#include "publish/PaperFigure.h"
#include "raster/Picture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
  double x = 0, y = 0;
};

// Offset from a figure's centre, in window pixels, of the direction at tilt alpha, azimuth beta:
// stereographic, or Schmidt's equal-area projection (the equator at the same radius).
Point Projected(double alpha, double beta, bool equalArea = false) {
  const double r = equalArea ? 99.5 * std::sqrt(2.0) * std::sin(alpha * kPi / 360)
                             : 99.5 * std::tan(alpha * kPi / 360);
  return {r * std::sin(beta * kPi / 180), r * std::cos(beta * kPi / 180)};
}

// A pole of the texture that lies on a node of the grid (so that the grid has a value at the
// peak itself) and inside the measured range, away from the rim.
struct NodePole {
  int figure;
  double alpha, beta;
};

std::vector<NodePole> PolesOnNodes(const synth::Texture& t) {
  std::vector<NodePole> out;
  const char* const labels[3] = {"(111)", "(220)", "(200)"};
  for (int f = 0; f < 3; ++f)
    for (const synth::Vec& n : synth::Family_Normals(labels[f], t)) {
      const synth::Vec d = synth::Sample_Direction(t.components[0], n);
      if (d[2] < 1e-9) continue;  // the upper hemisphere only
      const double alpha = std::acos(std::min(1.0, d[2])) * 180 / kPi;
      double beta = std::atan2(d[1], d[0]) * 180 / kPi;
      if (beta < 0) beta += 360;
      const double ia = alpha / t.alphaStep, ib = beta / t.betaStep;
      if (std::abs(ia - std::round(ia)) > 1e-6 || alpha > 82) continue;
      if (alpha > 1e-6 && std::abs(ib - std::round(ib)) > 1e-6) continue;
      out.push_back({f, alpha, beta});
    }
  return out;
}

// The centroid of the darkest pixels within `radius` of `around` (the peak of the grey scale),
// as pixel middles. grey(x, y) gives 0 .. 255, or a negative value for a pixel to leave out.
template <typename Grey>
Point DarkestAround(Point around, double radius, Grey grey) {
  int lowest = 256;
  for (int y = static_cast<int>(around.y - radius); y <= around.y + radius; ++y)
    for (int x = static_cast<int>(around.x - radius); x <= around.x + radius; ++x)
      if (std::hypot(x + 0.5 - around.x, y + 0.5 - around.y) <= radius) {
        const int g = grey(x, y);
        if (g >= 0) lowest = std::min(lowest, g);
      }
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = static_cast<int>(around.y - radius); y <= around.y + radius; ++y)
    for (int x = static_cast<int>(around.x - radius); x <= around.x + radius; ++x)
      if (std::hypot(x + 0.5 - around.x, y + 0.5 - around.y) <= radius) {
        const int g = grey(x, y);
        if (g >= 0 && g <= lowest + 2) {
          sx += x + 0.5;
          sy += y + 0.5;
          ++n;
        }
      }
  return n ? Point{sx / n, sy / n} : Point{-1e9, -1e9};
}

// The centroid of the pure red pixels within `radius` of `around`: a pole's disc.
template <typename Red>
Point RedAround(Point around, double radius, Red red) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = static_cast<int>(around.y - radius); y <= around.y + radius; ++y)
    for (int x = static_cast<int>(around.x - radius); x <= around.x + radius; ++x)
      if (red(x, y)) {
        sx += x + 0.5;
        sy += y + 0.5;
        ++n;
      }
  return n ? Point{sx / n, sy / n} : Point{-1e9, -1e9};
}

// The peak of a window picture's grey data within 5 pixels of `at`, leaving out what frames (when
// given) draws black there: its rims and diameters over the data.
Point GreyPeak(const Picture& figures, Point at, const Picture* frames = nullptr) {
  return DarkestAround(at, 5, [&](int x, int y) {
    if (frames && frames->Pixel(x, y) == Color{0, 0, 0}) return -1;
    const Color px = figures.Pixel(x, y);
    return px.r == px.g && px.g == px.b ? static_cast<int>(px.r) : -1;
  });
}

// The middle of the red disc within 5 pixels of `at` in a window picture.
Point PoleDisc(const Picture& poles, Point at) {
  return RedAround(at, 5, [&](int x, int y) {
    return poles.Contains(x, y) && poles.Pixel(x, y) == (Color{255, 0, 0});
  });
}

double Distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

struct Field {
  double tilt;  // of the component's (001) pole: phi1 = 0, Phi = tilt, phi2 = 0
  double step;  // of the grid in tilt and azimuth
};

synth::Texture SharpTexture(const Field& c) {
  synth::Texture t;
  t.components = {{0, c.tilt, 0, 1, 2.5}};
  t.background = 0.02;
  t.alphaStep = c.step;
  t.alphaMax = 90;
  t.betaStep = c.step;
  return t;
}

bool Load(const synth::Texture& t, PoleFigureStore& store) {
  const std::string text = synth::PopLA(t);
  const FigureLoad load = Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(text.data()),
                                            text.size(), "synthetic.epf");
  return load.error.empty() && Any_PF_Loaded(store);
}

const Field kFields[] = {{20, 1}, {55, 1}, {80, 1}, {20, 5}, {55, 5}, {80, 5}};

TEST(OneProjection, PolesOnTheirPeaksInTheWindow) {
  for (const Field& c : kFields)
    for (DisplayMode mode : {DisplayMode::Cells, DisplayMode::Shaded}) {
      SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << ", grid " << c.step << ", mode "
                                      << static_cast<int>(mode));
      const synth::Texture t = SharpTexture(c);
      PoleFigureStore store;
      ASSERT_TRUE(Load(t, store));
      Picture figures;
      Compose_Frames(figures);
      CountingGauge gauge;
      for (int f = 0; f < 3; ++f) {
        if (mode == DisplayMode::Cells)
          Draw_NoInterpolated(figures, store, f, FigureCentre[f].x, FigureCentre[f].y, gauge);
        else
          Draw_Interpolated(figures, store, f, FigureCentre[f].x, FigureCentre[f].y, gauge);
      }
      Picture poles;
      Compose_Frames(poles);
      CrystalState crystal;
      CellOrientation cell;
      cell.Phi = c.tilt;
      Orient_Crystal(crystal, cell);
      Plot_Simulated_Poles(poles, crystal, false, false);

      const std::vector<NodePole> expected = PolesOnNodes(t);
      ASSERT_GE(expected.size(), 3u);
      for (const NodePole& p : expected) {
        const Point off = Projected(p.alpha, p.beta);
        const Point at{FigureCentre[p.figure].x + off.x, FigureCentre[p.figure].y + off.y};
        const Point peak = GreyPeak(figures, at);
        const Point disc = PoleDisc(poles, at);
        // A cell's pixels quantise each of its edges by up to half a pixel (the pixel on an edge
        // shows the outer cell): its middle may lie that much farther from the true peak.
        const double cellSlack = mode == DisplayMode::Cells ? 0.5 : 0.0;
        EXPECT_LE(Distance(peak, at), 1.0 + cellSlack)
            << "peak of figure " << p.figure << " at alpha " << p.alpha << ", beta " << p.beta;
        EXPECT_LE(Distance(disc, at), 1.0)
            << "pole of figure " << p.figure << " at alpha " << p.alpha << ", beta " << p.beta;
      }
    }
}

TEST(OneProjection, PolesOnTheirPeaksInAPaperPng) {
  for (const Field& c : {kFields[1], kFields[2], kFields[4]}) {
    SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << ", grid " << c.step);
    const synth::Texture t = SharpTexture(c);
    PoleFigureStore store;
    ASSERT_TRUE(Load(t, store));
    ComposeSettings plain;
    plain.mode = DisplayMode::Cells;
    ComposeSettings withPoles = plain;
    withPoles.poles = PoleSettings{};
    withPoles.poles->cell.Phi = c.tilt;
    PaperSettings paper;
    paper.dpi = 300;
    paper.scale = false;
    PaperOutput bare, marked;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Figure(PaperFormat::Png, &store, plain, {}, paper, bare, error))
        << error;
    const std::vector<PlottedPole> poles = Paper_Poles(withPoles);
    ASSERT_TRUE(Draw_Paper_Figure(PaperFormat::Png, &store, withPoles, poles, paper, marked, error))
        << error;
    const PaperLayout L = Build_Paper_Scene(&store, withPoles, poles, paper).layout;
    const double pxPerMm = paper.dpi / 25.4;
    const double k = L.radius / 100 * pxPerMm;  // paper pixels per window pixel
    auto rgb = [](const PaperOutput& o, int x, int y) {
      const uint8_t* p = o.rgb.data() + 3 * (static_cast<size_t>(y) * o.width + x);
      return Color{p[0], p[1], p[2]};
    };
    auto inside = [](const PaperOutput& o, int x, int y) {
      return x >= 0 && y >= 0 && x < o.width && y < o.height;
    };
    for (const NodePole& p : PolesOnNodes(t)) {
      const Point off = Projected(p.alpha, p.beta);
      const Point at{L.cx[p.figure] * pxPerMm + off.x * k, L.cy[p.figure] * pxPerMm + off.y * k};
      const Point peak = DarkestAround(at, 5 * k, [&](int x, int y) {
        if (!inside(bare, x, y)) return -1;
        const Color px = rgb(bare, x, y);
        return px.r == px.g && px.g == px.b ? static_cast<int>(px.r) : -1;
      });
      const Point disc = RedAround(at, 5 * k, [&](int x, int y) {
        if (!inside(marked, x, y)) return false;
        const Color px = rgb(marked, x, y);
        return px.r > 200 && px.g < 60 && px.b < 60;
      });
      EXPECT_LE(Distance(peak, at), k)
          << "peak of figure " << p.figure << " at alpha " << p.alpha << ", beta " << p.beta;
      EXPECT_LE(Distance(disc, at), k)
          << "pole of figure " << p.figure << " at alpha " << p.alpha << ", beta " << p.beta;
    }
  }
}

// One pixel rule for data and discs: composed as the window composes them, in either projection,
// a sharp field's peak lies within a pixel of its pole's disc, and on average neither right of it
// nor below (drawn at trunc(X) the data sat half a pixel right of and below the discs). The
// component is turned 30 degrees about the normal, off the diameters the frames draw over the data.
TEST(OnePixelRule, PeaksWithinAPixelOfTheirDiscs) {
  for (const bool equalArea : {false, true})
    for (DisplayMode mode : {DisplayMode::Cells, DisplayMode::Shaded}) {
      double sumX = 0, sumY = 0;
      int n = 0;
      for (const Field& c : kFields) {
        SCOPED_TRACE(testing::Message()
                     << (equalArea ? "equal-area" : "stereographic") << ", tilt " << c.tilt
                     << ", grid " << c.step << ", mode " << static_cast<int>(mode));
        synth::Texture t = SharpTexture(c);
        t.components[0].phi1 = 30;
        PoleFigureStore store;
        ASSERT_TRUE(Load(t, store));
        ComposeSettings s;
        s.mode = mode;
        s.projection = equalArea ? Projection::EqualArea : Projection::Stereographic;
        ContourWork work;
        CountingGauge gauge;
        Picture figures, poles, frames;
        Compose_Picture(figures, &store, s, work, gauge);
        Compose_Picture(frames, nullptr, s, work, gauge);
        s.poles = PoleSettings{};
        s.poles->cell.phi1 = 30;
        s.poles->cell.Phi = c.tilt;
        Compose_Picture(poles, nullptr, s, work, gauge);
        for (const NodePole& p : PolesOnNodes(t)) {
          const Point off = Projected(p.alpha, p.beta, equalArea);
          const Point at{FigureCentre[p.figure].x + off.x, FigureCentre[p.figure].y + off.y};
          // The rims and diameters drawn over the data are no data.
          const Point peak = GreyPeak(figures, at, &frames);
          const Point disc = PoleDisc(poles, at);
          // A cell's edges are quantised by up to half a pixel as well.
          const double cellSlack = mode == DisplayMode::Cells ? 0.6 : 0.0;
          EXPECT_LE(Distance(peak, disc), 1.0 + cellSlack)
              << "figure " << p.figure << " at alpha " << p.alpha << ", beta " << p.beta;
          // A disc covers the pixels trunc(X - 2) .. trunc(X + 2) - 1: its middle is trunc(X).
          EXPECT_LE(Distance(disc, at), std::sqrt(2.0))
              << "figure " << p.figure << " at alpha " << p.alpha << ", beta " << p.beta;
          sumX += peak.x - disc.x;
          sumY += peak.y - disc.y;
          ++n;
        }
      }
      ASSERT_GT(n, 20);
      EXPECT_LT(std::fabs(sumX / n), 0.25) << "peaks right of their discs on average";
      EXPECT_LT(std::fabs(sumY / n), 0.25) << "peaks below their discs on average";
    }
}

// The equal-area projection of a paper figure: poles at tilts of 20, 54.74 and 80 degrees where
// the test's own Schmidt projection puts them, within half a point; the measured cells' peaks on
// the same radius as the poles of the same directions.
TEST(EqualArea, PolesAndCellsOnSchmidtsRadius) {
  constexpr double MmPerPt = 25.4 / 72.0;
  for (const double tilt : {20.0, 54.74, 80.0}) {
    SCOPED_TRACE(testing::Message() << "tilt " << tilt);
    ComposeSettings s;
    s.projection = Projection::EqualArea;
    s.poles = PoleSettings{};
    s.poles->cell.Phi = tilt;
    const std::vector<PlaneHkl> families{{1, 1, 1}, {1, 1, 0}, {1, 0, 0}};
    const std::vector<PlottedPole> poles = Paper_Circle_Poles(s, families);
    std::vector<PaperCircle> circles;
    for (const PlaneHkl& f : families) circles.push_back({f});
    const PaperScene scene = Build_Paper_Circles(circles, {}, s, poles, {});
    const double mmPerWindowPixel = scene.layout.radius / 100;
    const synth::Component turn{0, tilt, 0, 1, 1};
    int checked = 0;
    for (const PaperFigure& fig : scene.figures)
      for (const PlottedPole& p : fig.poles) {
        // The plane's normal (a cube: along its indices), turned into the sample.
        const double len = std::hypot(p.plane[0], p.plane[1], p.plane[2]);
        const synth::Vec d =
            synth::Sample_Direction(turn, {p.plane[0] / len, p.plane[1] / len, p.plane[2] / len});
        const double alpha = std::acos(std::min(1.0, std::fabs(d[2]))) * 180 / kPi;
        const double beta = std::atan2(d[1], d[0]) * 180 / kPi;
        const Point want = Projected(alpha, beta, true);
        EXPECT_LE(std::hypot(p.x - want.x, p.y - want.y) * mmPerWindowPixel, 0.5 * MmPerPt)
            << "(" << p.plane[0] << p.plane[1] << p.plane[2] << ") at alpha " << alpha;
        ++checked;
      }
    EXPECT_GE(checked, 8);
  }
  // The window's picture drawn again at a scale, in the equal-area projection: each node's
  // peak at Schmidt's radius.
  for (const Field& c : {kFields[1], kFields[4]}) {
    SCOPED_TRACE(testing::Message() << "at a scale, tilt " << c.tilt << ", grid " << c.step);
    const synth::Texture t = SharpTexture(c);
    PoleFigureStore store;
    ASSERT_TRUE(Load(t, store));
    ComposeSettings s;
    s.mode = DisplayMode::Shaded;
    s.projection = Projection::EqualArea;
    const double scale = 3;
    Picture pic;
    Compose_Scaled_Figures(pic, scale, &store, s);
    for (const NodePole& p : PolesOnNodes(t)) {
      const Point off = Projected(p.alpha, p.beta, true);
      const Point at{(FigureCentre[p.figure].x + off.x) * scale,
                     (FigureCentre[p.figure].y + off.y) * scale};
      const Point peak = DarkestAround(at, 4 * scale, [&](int x, int y) {
        if (!pic.Contains(x, y)) return -1;
        const Color px = pic.Pixel(x, y);
        return px.r == px.g && px.g == px.b && px.r > 0 ? static_cast<int>(px.r) : -1;
      });
      EXPECT_LE(Distance(peak, at), scale)
          << "figure " << p.figure << " at alpha " << p.alpha << ", beta " << p.beta;
    }
  }
  for (const Field& c : {kFields[0], kFields[1], kFields[2]}) {
    SCOPED_TRACE(testing::Message() << "cells, tilt " << c.tilt);
    const synth::Texture t = SharpTexture(c);
    PoleFigureStore store;
    ASSERT_TRUE(Load(t, store));
    ComposeSettings s;
    s.mode = DisplayMode::Cells;
    s.projection = Projection::EqualArea;
    PaperSettings paper;
    paper.dpi = 300;
    paper.scale = false;
    PaperOutput png;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Figure(PaperFormat::Png, &store, s, {}, paper, png, error)) << error;
    const PaperLayout L = Build_Paper_Scene(&store, s, {}, paper).layout;
    const double pxPerMm = paper.dpi / 25.4;
    const double k = L.radius / 100 * pxPerMm;
    for (const NodePole& p : PolesOnNodes(t)) {
      const Point off = Projected(p.alpha, p.beta, true);
      const Point at{L.cx[p.figure] * pxPerMm + off.x * k, L.cy[p.figure] * pxPerMm + off.y * k};
      const Point peak = DarkestAround(at, 5 * k, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= png.width || y >= png.height) return -1;
        const uint8_t* px = png.rgb.data() + 3 * (static_cast<size_t>(y) * png.width + x);
        return px[0] == px[1] && px[1] == px[2] ? static_cast<int>(px[0]) : -1;
      });
      const double rPeak =
          std::hypot(peak.x - L.cx[p.figure] * pxPerMm, peak.y - L.cy[p.figure] * pxPerMm);
      EXPECT_NEAR(rPeak, std::hypot(off.x, off.y) * k, k)
          << "figure " << p.figure << " at alpha " << p.alpha << ", beta " << p.beta;
    }
  }
}

}  // namespace
