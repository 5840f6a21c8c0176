#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "PoleSynth.h"
#include "geometry/CrystalState.h"
#include "poles/Figures.h"
#include "poles/Frames.h"
#include "poles/Poles.h"

namespace {

constexpr Color White{255, 255, 255}, Black{0, 0, 0}, Red{255, 0, 0}, Green{0, 128, 0},
    Blue{0, 0, 255}, Ground{191, 191, 191};

struct Disc {
  int x1, y1, x2, y2;
};

struct Plot {
  Picture pic;
  Canvas canvas{pic};
  CrystalState state;
  Plot(double phi1, double Phi, double phi2, bool hideLower = true, bool symmetric = false) {
    pic.SetSize(PictureWidth, PictureHeight);
    canvas.pen.color = canvas.brush.color = White;
    canvas.Rectangle(0, 0, PictureWidth, PictureHeight);
    state.ProjectionRadius = 99.5;
    BuildCell(state, 1, 1, 1, 90, 90, 90);
    OrientCell(state, phi1, Phi, phi2);
    PlotPoles(canvas, state, hideLower, symmetric);
  }
  std::set<std::pair<int, int>> Pixels(Color c, int xFrom = 0, int xTo = PictureWidth) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < PictureHeight; ++y)
      for (int x = xFrom; x < xTo; ++x)
        if (pic.Pixel(x, y) == c) s.insert({x, y});
    return s;
  }
};

// The pixels a red disc in the box covers (a 4 x 4 box with its corners cut).
std::set<std::pair<int, int>> DiscPixels(const std::vector<Disc>& discs) {
  std::set<std::pair<int, int>> s;
  for (Disc d : discs)
    for (int y = d.y1; y < d.y2; ++y)
      for (int x = d.x1; x < d.x2; ++x) {
        const bool corner = (x == d.x1 || x == d.x2 - 1) && (y == d.y1 || y == d.y2 - 1);
        if (!corner && x >= 0 && y >= 0 && x < PictureWidth && y < PictureHeight) s.insert({x, y});
      }
  return s;
}

}  // namespace

TEST(Poles, DiscBoxesOfTheCubicCell) {
  struct Case {
    double phi1, Phi, phi2;
    int xFrom, xTo;  // the part of the picture the listed discs cover completely
    std::vector<Disc> discs;
  };
  const std::vector<Case> cases{
      {0,
       0,
       0,
       0,
       680,
       {{154, 144, 158, 148},
        {81, 71, 85, 75},
        {81, 144, 85, 148},
        {154, 71, 158, 75},
        {267, 37, 271, 41},
        {408, 178, 412, 182},
        {408, 37, 412, 41},
        {267, 178, 271, 182},
        {338, 66, 342, 70},
        {338, 149, 342, 153},
        {379, 108, 383, 112},
        {296, 108, 300, 112},
        {657, 108, 661, 112},
        {458, 108, 462, 112},
        {558, 207, 562, 211},
        {558, 8, 562, 12},
        {558, 108, 562, 112}}},
      {30,
       40,
       50,
       0,
       230,
       {{127, 98, 131, 102}, {126, 165, 130, 169}, {62, 72, 66, 76}, {194, 56, 198, 60}}},
      {30, 40, 50, 450, 680, {{561, 43, 565, 47}, {613, 125, 617, 129}, {526, 126, 530, 130}}},
  };
  for (const Case& c : cases) {
    Plot p(c.phi1, c.Phi, c.phi2);
    std::set<std::pair<int, int>> want;
    for (auto px : DiscPixels(c.discs))
      if (px.first >= c.xFrom && px.first < c.xTo) want.insert(px);
    EXPECT_EQ(p.Pixels(Red, c.xFrom, c.xTo), want) << "Euler " << c.phi1 << "," << c.Phi;
  }
}

TEST(Poles, StereographicDistanceAndHemispheres) {
  CrystalState s;
  s.ProjectionRadius = 99.5;
  BuildCell(s, 1, 1, 1, 90, 90, 90);
  OrientCell(s, 0, 0, 0);
  ASSERT_TRUE(SelectPole111(s, 1));
  EXPECT_NEAR(s.PoleX, 99.5 * 0.57735 / 1.57735, 1e-3);
  EXPECT_NEAR(s.PoleY, 36.42, 5e-3);
  EXPECT_EQ(s.PoleUpper, 1);
  ASSERT_TRUE(SelectPole111(s, 9));  // the opposite normal: lower, but the same place
  EXPECT_EQ(s.PoleUpper, 0);
  EXPECT_NEAR(s.PoleX, -36.42, 5e-3);
  ASSERT_TRUE(SelectPole110(s, 2));  // normal in the equator counts as upper, on the rim
  EXPECT_EQ(s.PoleUpper, 1);
  EXPECT_NEAR(std::hypot(s.PoleX, s.PoleY), 99.5, 1e-9);
  EXPECT_FALSE(SelectPole100(s, 0));
  EXPECT_FALSE(SelectPole100(s, 13));
}

// A direction in the equator is drawn at both of its ends with the lower hemisphere hidden,
// whatever sign the turn's rounding leaves on its z: at (35, 45, 90) the planes (1 1 -1),
// (1 -1 -1), (1 0 -1) and (0 -1 0) lie there and used to go missing. Where the poles belong is
// worked out here from the test's own Bunge matrix and projection.
TEST(Poles, BothEndsOfAnEquatorialDirectionAreDrawn) {
  const double orientations[][3] = {{35, 45, 90}, {0, 0, 0},    {0, 90, 45}, {45, 90, 0},
                                    {30, 40, 50}, {90, 90, 90}, {0, 45, 0},  {270, 90, 180}};
  for (const auto& e : orientations) {
    SCOPED_TRACE(::testing::Message() << e[0] << ", " << e[1] << ", " << e[2]);
    CrystalState state;
    state.ProjectionRadius = 99.5;
    BuildCell(state, 1, 1, 1, 90, 90, 90);
    OrientCell(state, e[0], e[1], e[2]);
    const std::vector<PlottedPole> drawn = ListPoles(state, true);
    const synth::Component o{e[0], e[1], e[2]};
    const synth::Texture cube;
    const char* const families[3] = {"(111)", "(110)", "(100)"};
    for (int f = 0; f < 3; ++f) {
      std::vector<std::pair<double, double>> want;
      for (const synth::Vec& n : synth::Family_Normals(families[f], cube)) {
        const synth::Vec v = synth::Sample_Direction(o, n);
        if (v[2] < -1e-12) continue;  // exact angles: an equatorial z is a rounding residue
        want.push_back({FigureCentre[f].x + 99.5 * v[1] / (1 + std::fabs(v[2])),
                        FigureCentre[f].y + 99.5 * v[0] / (1 + std::fabs(v[2]))});
      }
      // Every pole drawn is one of them, and each of them is drawn.
      std::vector<bool> found(want.size(), false);
      for (const PlottedPole& p : drawn) {
        if (p.figure != f) continue;
        bool known = false;
        for (size_t k = 0; k < want.size(); ++k)
          if (std::hypot(p.x - want[k].first, p.y - want[k].second) < 1e-3) known = found[k] = true;
        EXPECT_TRUE(known) << "figure " << f << " pole at " << p.x << ", " << p.y;
      }
      for (size_t k = 0; k < want.size(); ++k)
        EXPECT_TRUE(found[k]) << "figure " << f << " no pole at " << want[k].first << ", "
                              << want[k].second;
    }
  }
  CrystalState state;
  state.ProjectionRadius = 99.5;
  BuildCell(state, 1, 1, 1, 90, 90, 90);
  OrientCell(state, 35, 45, 90);
  std::set<std::array<int, 3>> planes;
  for (const PlottedPole& p : ListPoles(state, true)) planes.insert(p.plane);
  for (const std::array<int, 3>& p :
       std::initializer_list<std::array<int, 3>>{{1, 1, -1}, {1, -1, -1}, {1, 0, -1}, {0, -1, 0}})
    EXPECT_TRUE(planes.count(p)) << p[0] << " " << p[1] << " " << p[2];
}

TEST(Poles, ShowingTheLowerHemisphereAddsNoPositionForTheCube) {
  Plot upper(0, 0, 0, true), all(0, 0, 0, false);
  EXPECT_EQ(upper.Pixels(Red), all.Pixels(Red));
  // At a general orientation the lower hemisphere does add poles.
  Plot upper2(30, 40, 50, true), all2(30, 40, 50, false);
  EXPECT_GT(all2.Pixels(Red).size(), upper2.Pixels(Red).size());
}

TEST(Poles, MirrorImagesAreGreenCirclesAroundTheReflectedPoints) {
  Plot plain(30, 40, 50, true, false), sym(30, 40, 50, true, true);
  EXPECT_TRUE(plain.Pixels(Green).empty());
  auto green = sym.Pixels(Green);
  ASSERT_FALSE(green.empty());
  // Pole 1 of {111} and its reflection in the horizontal diameter of figure 0.
  CrystalState s = sym.state;
  ASSERT_TRUE(SelectPole111(s, 1));
  const double X = 120 + s.PoleX, Ym = 110 - s.PoleY;
  bool ringTop = false;
  for (int dx = -1; dx <= 1; ++dx)
    ringTop |= green.count({static_cast<int>(X) + dx, static_cast<int>(Ym - 3)}) > 0;
  EXPECT_TRUE(ringTop);
  // No red disc is lost: the discs of the plain plot all show up, or are under a later ring.
  for (auto px : plain.Pixels(Red)) {
    Color c = sym.pic.Pixel(px.first, px.second);
    EXPECT_TRUE(c == Red || c == Green);
  }
  EXPECT_EQ(sym.canvas.pen.color, Red);
  EXPECT_EQ(sym.canvas.brush.color, Red);
  EXPECT_EQ(sym.canvas.brush.style, BrushStyle::Solid);
}

TEST(Poles, FlatCellDrawsNothingForPlanesWithoutNormal) {
  Picture pic;
  pic.SetSize(PictureWidth, PictureHeight);
  Canvas canvas(pic);
  CrystalState s;
  s.ProjectionRadius = 99.5;
  BuildCell(s, 0, 0, 1, 90, 90, 90);  // a line: no plane has a normal
  OrientCell(s, 0, 0, 0);
  PlotPoles(canvas, s, false, true);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) ASSERT_EQ(pic.Pixel(x, y), (Color{0, 0, 0}));
}

TEST(Frames, EmptyFigures) {
  Picture pic;
  pic.SetSize(PictureWidth, PictureHeight);
  Canvas canvas(pic);
  Paint_Clear(canvas);
  EXPECT_EQ(pic.Pixel(0, 0), Ground);
  EXPECT_EQ(pic.Pixel(679, 219), Ground);
  EXPECT_EQ(pic.Pixel(120, 110), Black);
  EXPECT_EQ(pic.Pixel(60, 60), White);
  EXPECT_EQ(pic.Pixel(120, 10), Black);
  EXPECT_EQ(pic.Pixel(21, 11), Ground);
  for (int k = 0; k < 3; ++k) {
    const int cx = 120 + 220 * k;
    for (int y = 10; y < 210; ++y) EXPECT_EQ(pic.Pixel(cx, y), Black) << cx << "," << y;
    for (int x = cx - 100; x < cx + 100; ++x) EXPECT_EQ(pic.Pixel(x, 110), Black);
    EXPECT_NE(pic.Pixel(cx, 210), Black);
    EXPECT_NE(pic.Pixel(cx + 100, 110), Black);
  }
  EXPECT_EQ(canvas.pen.color, Black);
  EXPECT_EQ(canvas.brush.color, White);
}

TEST(Frames, OutlinesOverMeasuredFiguresAndTheMeasuredRangeCircle) {
  auto render = [](std::array<MeasuredRange, 3> ranges) {
    Picture pic;
    pic.SetSize(PictureWidth, PictureHeight);
    Canvas canvas(pic);
    canvas.pen.color = canvas.brush.color = Red;  // stands for a rendered figure
    canvas.Rectangle(0, 0, PictureWidth, PictureHeight);
    Paint_Clear2(canvas, ranges);
    EXPECT_EQ(canvas.pen.style, PenStyle::Solid);
    return pic;
  };
  // Tilt step 5 to 70: the last ring's band ends at 72.5, r = 99.5 tan(36.25) = 72.95.
  Picture pic = render({MeasuredRange{}, MeasuredRange{true, 72.5}, MeasuredRange{true, 90}});
  EXPECT_EQ(pic.Pixel(60, 60), Red);  // nothing filled
  EXPECT_EQ(pic.Pixel(120, 10), Black);
  EXPECT_EQ(pic.Pixel(340, 150), Black);

  Picture ring;
  ring.SetSize(PictureWidth, PictureHeight);
  Canvas rc(ring);
  rc.brush.style = BrushStyle::Clear;
  rc.pen.color = Blue;
  rc.Ellipse(267, 37, 413, 183);
  int blue = 0;
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      if (pic.Pixel(x, y) == Blue) {
        ++blue;
        EXPECT_EQ(ring.Pixel(x, y), Blue) << "dot off the circle at " << x << "," << y;
      }
  EXPECT_GT(blue, 100);

  Picture none = render({MeasuredRange{}, MeasuredRange{false, 72.5}, MeasuredRange{true, 90}});
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) ASSERT_NE(none.Pixel(x, y), Blue);
}

namespace {

// The poles of a family found here on their own: edges in the usual frames (cubic and
// orthorhombic along x, y, z; hexagonal a1 along x, c along z), reciprocal vectors by cross
// products, the family as every (h k l) of small indices with its d-spacing and its angle to c,
// Bunge's turn written out, and the stereographic projection from the opposite pole. Planes of the
// family have its reciprocal vector's length and, by the cell's point group, the same magnitudes
// of components in any order (cubic), of the component along c (hexagonal) or of each component
// (orthorhombic).
enum class Same { Sorted, Z, Each };
struct Expected {
  double x, y;
  std::array<int, 3> plane;
};
std::vector<Expected> Independent_Poles(const std::array<Point3, 3>& e, Same same,
                                        std::array<int, 3> family, int figure, double phi1,
                                        double Phi, double phi2) {
  auto cross = [](Point3 p, Point3 q) {
    return Point3{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
  };
  auto dot = [](Point3 p, Point3 q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
  const double V = dot(e[0], cross(e[1], e[2]));
  const Point3 as = cross(e[1], e[2]), bs = cross(e[2], e[0]), cs = cross(e[0], e[1]);
  auto g = [&](std::array<int, 3> p) {
    return Point3{(p[0] * as.x + p[1] * bs.x + p[2] * cs.x) / V,
                  (p[0] * as.y + p[1] * bs.y + p[2] * cs.y) / V,
                  (p[0] * as.z + p[1] * bs.z + p[2] * cs.z) / V};
  };
  const Point3 gf = g(family);
  const double lenF = std::sqrt(dot(gf, gf));
  const double r = DEG;  // the window's degree, short of pi / 180 by 5e-10
  const double c1 = std::cos(phi1 * r), s1 = std::sin(phi1 * r), C = std::cos(Phi * r),
               S = std::sin(Phi * r), c2 = std::cos(phi2 * r), s2 = std::sin(phi2 * r);
  // Crystal to sample: the transpose of Bunge's g = Rz(phi2) Rx(Phi) Rz(phi1).
  const double m[3][3] = {{c1 * c2 - s1 * s2 * C, -c1 * s2 - s1 * c2 * C, s1 * S},
                          {s1 * c2 + c1 * s2 * C, -s1 * s2 + c1 * c2 * C, -c1 * S},
                          {s2 * S, c2 * S, C}};
  std::vector<Expected> out;
  for (int h = -4; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k)
      for (int l = -4; l <= 4; ++l) {
        const Point3 gp = g({h, k, l});
        const double len = std::sqrt(dot(gp, gp));
        std::array<double, 3> a{std::abs(gp.x), std::abs(gp.y), std::abs(gp.z)},
            b{std::abs(gf.x), std::abs(gf.y), std::abs(gf.z)};
        if (same == Same::Sorted) {
          std::sort(a.begin(), a.end());
          std::sort(b.begin(), b.end());
        }
        if (same == Same::Z) a[0] = b[0] = a[1] = b[1] = 0;
        if (std::abs(len - lenF) > 1e-9 * lenF || std::abs(a[0] - b[0]) > 1e-9 ||
            std::abs(a[1] - b[1]) > 1e-9 || std::abs(a[2] - b[2]) > 1e-9)
          continue;
        const Point3 n{gp.x / len, gp.y / len, gp.z / len};
        const double x = m[0][0] * n.x + m[0][1] * n.y + m[0][2] * n.z;
        const double y = m[1][0] * n.x + m[1][1] * n.y + m[1][2] * n.z;
        const double z = m[2][0] * n.x + m[2][1] * n.y + m[2][2] * n.z;
        if (z < -1e-6) continue;  // the lower hemisphere, hidden
        out.push_back({FigureCentre[figure].x + 99.5 * y / (1 + z),
                       FigureCentre[figure].y + 99.5 * x / (1 + z),
                       {h, k, l}});
      }
  return out;
}

TEST(FamilyPoles, AnyFamilyOfAnyCellAgainstAnIndependentProjection) {
  const double s3 = std::sqrt(3.0);
  struct Case {
    UnitCell cell;
    std::array<Point3, 3> edges;
    Same same;
    CircleFamilies families;
    std::array<size_t, 3> counts;  // planes of each family, both hemispheres
  };
  const Case cases[] = {
      {{},
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
       Same::Sorted,
       {{{1, 1, 2}, {3, 1, 1}, {2, 0, 0}}},
       {24, 24, 6}},
      {{3.21, 3.21, 5.21, 90, 90, 120},
       {{{3.21, 0, 0}, {-3.21 / 2, 3.21 * s3 / 2, 0}, {0, 0, 5.21}}},
       Same::Z,
       {{{0, 0, 2}, {1, 0, 0}, {1, 0, 1}}},
       {2, 6, 12}},
      {{2, 3, 4, 90, 90, 90},
       {{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}},
       Same::Each,
       {{{1, 1, 0}, {1, 0, 1}, {1, 1, 1}}},
       {4, 4, 8}},
  };
  const double orientations[][3] = {{0, 0, 0}, {30, 40, 50}, {200, 100, 300}};
  for (const Case& c : cases)
    for (const auto& o : orientations) {
      CrystalState state;
      state.ProjectionRadius = 99.5;
      state.Families = c.families;
      BuildCrystalCell(state, c.cell);
      OrientCell(state, o[0], o[1], o[2]);
      std::vector<PlottedPole> poles = ListPoles(state, true);
      std::array<size_t, 3> all{};
      for (const PlottedPole& p : ListPoles(state, false)) ++all[p.figure];
      EXPECT_EQ(all, c.counts);
      for (int f = 0; f < 3; ++f) {
        const std::vector<Expected> truth =
            Independent_Poles(c.edges, c.same, {c.families[f].h, c.families[f].k, c.families[f].l},
                              f, o[0], o[1], o[2]);
        size_t shown = 0;
        for (const PlottedPole& p : poles) {
          if (p.figure != f) continue;
          ++shown;
          const auto match = std::find_if(truth.begin(), truth.end(), [&](const Expected& t) {
            return t.plane == p.plane && std::abs(t.x - p.x) < 1e-5 && std::abs(t.y - p.y) < 1e-5;
          });
          EXPECT_NE(match, truth.end())
              << "figure " << f << " (" << p.plane[0] << p.plane[1] << p.plane[2] << ") at " << p.x
              << ", " << p.y << " orientation " << o[0] << " " << o[1] << " " << o[2];
        }
        EXPECT_EQ(shown, truth.size()) << "figure " << f;
      }
    }
}

// In an orthorhombic cell {110} is (110) and its three turns, not (101) or (011), which lie at
// other angles; the cube keeps the window's corner planes.
TEST(FamilyPoles, OrthorhombicKeepsItsFamiliesApart) {
  CrystalState state;
  state.ProjectionRadius = 99.5;
  BuildCrystalCell(state, {1, 1.2, 1.5, 90, 90, 90});
  OrientCell(state, 0, 0, 0);
  EXPECT_FALSE(Uses_Corner_Planes(state));
  for (const PlottedPole& p : ListPoles(state, false)) {
    if (p.figure != 1) continue;
    EXPECT_EQ(p.plane[2], 0) << p.plane[0] << p.plane[1] << p.plane[2];
  }
  BuildCrystalCell(state, {2, 2, 2, 90, 90, 90});
  EXPECT_TRUE(Uses_Corner_Planes(state));
  state.Families[2] = {2, 0, 0};
  EXPECT_FALSE(Uses_Corner_Planes(state));
}

}  // namespace
