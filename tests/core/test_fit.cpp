#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PoleSynth.h"
#include "formats/PopLA.h"
#include "geometry/CrystalState.h"
#include "measured/PoleFigureStore.h"
#include "poles/Figures.h"
#include "poles/Poles.h"
#include "texture/Components.h"
#include "texture/Fit.h"
#include "texture/Orientation.h"

namespace {

PoleFigureStore Load(const synth::Texture& t, const std::string& name) {
  const std::string path = synth::Write_PopLA(t, name);
  PoleFigureStore store;
  const PFLoadResult r = Load_PF_File(store, path);
  std::filesystem::remove(path);
  EXPECT_TRUE(r.opened) << r.error;
  return store;
}

double CubicDistance(const FittedOrientation& o, const synth::Component& truth) {
  return Misorientation(Orientation_Matrix(o.angles.phi1, o.angles.Phi, o.angles.phi2),
                        Orientation_Matrix(truth.phi1, truth.Phi, truth.phi2), Cubic_Rotations());
}

TEST(Orientation, EulerAnglesComeBackFromTheMatrix) {
  const EulerAngles cases[] = {{0, 0, 0},        {30, 0, 0},   {10, 20, 30},     {200, 100, 300},
                               {359.5, 90, 0.5}, {45, 180, 0}, {12, 0.00001, 7}, {0, 45, 0}};
  for (const EulerAngles& e : cases) {
    const Matrix3 m = Orientation_Matrix(e.phi1, e.Phi, e.phi2);
    const EulerAngles back = Euler_Of(m);
    EXPECT_GE(back.phi1, 0);
    EXPECT_LT(back.phi1, 360);
    EXPECT_GE(back.phi2, 0);
    EXPECT_LT(back.phi2, 360);
    EXPECT_LT(Misorientation(m, Orientation_Matrix(back.phi1, back.Phi, back.phi2),
                             std::span<const Matrix3>(Cubic_Rotations()).first(1)),
              1e-4)
        << e.phi1 << " " << e.Phi << " " << e.phi2;
  }
}

TEST(Orientation, MisorientationAllowsForTheCubesSymmetry) {
  struct Case {
    EulerAngles a, b;
    double cubic, plain;  // degrees
  };
  const Case cases[] = {
      {{0, 0, 0}, {45, 0, 0}, 45, 45},     // Cube and Rotated cube
      {{0, 0, 0}, {90, 0, 0}, 0, 90},      // a quarter turn about the cube axis
      {{0, 0, 0}, {0, 90, 0}, 0, 90},      //
      {{0, 0, 0}, {0, 45, 0}, 45, 45},     // Cube and Goss
      {{0, 45, 0}, {90, 90, 45}, 0, 120},  // two ways of writing Goss: a third of a turn
      {{0, 45, 0}, {35, 45, 0}, 35, 35},   // Goss and Brass
      {{10, 0, 0}, {40, 0, 0}, 30, 30},
  };
  const std::span<const Matrix3> none = std::span<const Matrix3>(Cubic_Rotations()).first(1);
  for (const Case& c : cases) {
    const Matrix3 a = Orientation_Matrix(c.a.phi1, c.a.Phi, c.a.phi2);
    const Matrix3 b = Orientation_Matrix(c.b.phi1, c.b.Phi, c.b.phi2);
    EXPECT_NEAR(Misorientation(a, b, Cubic_Rotations()), c.cubic, 0.01);
    EXPECT_NEAR(Misorientation(b, a, Cubic_Rotations()), c.cubic, 0.01);
    EXPECT_NEAR(Misorientation(a, b, none), c.plain, 0.01);
  }
  // No two orientations of a cube are further apart than 62.8 degrees.
  std::srand(7);
  for (int k = 0; k < 200; ++k) {
    const auto angle = [] { return std::rand() % 3600 / 10.0; };
    const Matrix3 a = Orientation_Matrix(angle(), angle() / 2, angle());
    const Matrix3 b = Orientation_Matrix(angle(), angle() / 2, angle());
    EXPECT_LE(Misorientation(a, b, Cubic_Rotations()), 62.81);
  }
}

// Each named component's angles give its Miller indices, as far as the cube's symmetry goes.
TEST(Components, AnglesAgreeWithTheirMillerIndices) {
  const auto indices = [](const std::string& text, char open, char close) {
    const size_t from = text.find(open), to = text.find(close);
    std::vector<double> v;
    std::string part = text.substr(from + 1, to - from - 1);
    if (part.find(' ') == std::string::npos) {  // one digit each
      for (char ch : part) v.push_back(ch - '0');
    } else {
      for (size_t at = 0; at < part.size();) {
        size_t used = 0;
        v.push_back(std::stod(part.substr(at), &used));
        at += used;
      }
    }
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::array<double, 3>{v[0] / len, v[1] / len, v[2] / len};
  };
  // The smallest angle between a and any of the cube's images of b (either sign), degrees.
  const auto apart = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    double best = 0;
    for (const Matrix3& s : Cubic_Rotations()) {
      double dot = 0;
      for (int i = 0; i < 3; ++i) dot += a[i] * (s[i][0] * b[0] + s[i][1] * b[1] + s[i][2] * b[2]);
      best = std::max(best, std::fabs(dot));
    }
    return std::acos(std::min(1.0, best)) * 180 / synth::kPi;
  };
  ASSERT_GE(Texture_Components().size(), 12u);
  for (const TextureComponent& c : Texture_Components()) {
    const Matrix3 m = Orientation_Matrix(c.phi1, c.Phi, c.phi2);
    // The sample normal and the rolling direction in the crystal's axes: the third and the first
    // row of the turn, which carries crystal into sample axes.
    const std::array<double, 3> normal{m[2][0], m[2][1], m[2][2]};
    const std::array<double, 3> rolling{m[0][0], m[0][1], m[0][2]};
    EXPECT_LT(apart(normal, indices(c.miller, '{', '}')), 1.5) << c.name;
    EXPECT_LT(apart(rolling, indices(c.miller, '<', '>')), 3.0) << c.name;
  }
}

// The fit reads the figures where the window plots the poles: the plane normals of the unturned
// cell, turned by the orientation, project onto the discs ListPoles gives, in its order.
TEST(Fit, PolesAreWhereTheWindowPlotsThem) {
  struct Case {
    UnitCell cell;
    EulerAngles e;
  };
  const Case cases[] = {{{}, {30, 40, 50}},
                        {{1, 1.2, 1.5, 90, 90, 90}, {200, 100, 300}},
                        {{1, 1, 1, 70, 80, 50}, {12, 34, 56}}};
  for (const Case& c : cases) {
    CrystalState unturned, turned;
    BuildCell(unturned, c.cell.a, c.cell.b, c.cell.c, c.cell.alpha, c.cell.beta, c.cell.gamma);
    turned = unturned;
    turned.ProjectionRadius = 99.5;
    OrientCell(turned, c.e.phi1, c.e.Phi, c.e.phi2);
    const std::vector<PlottedPole> plotted = ListPoles(turned, true);
    const Matrix3 m = Orientation_Matrix(c.e.phi1, c.e.Phi, c.e.phi2);
    size_t k = 0;
    for (int figure = 0; figure < 3; ++figure)
      for (const PlaneNormal& p : FamilyNormals(unturned, figure)) {
        const Point3& n = p.normal;
        const double x = m[0][0] * n.x + m[0][1] * n.y + m[0][2] * n.z;
        const double y = m[1][0] * n.x + m[1][1] * n.y + m[1][2] * n.z;
        const double z = m[2][0] * n.x + m[2][1] * n.y + m[2][2] * n.z;
        if (z < 0) continue;
        ASSERT_LT(k, plotted.size());
        EXPECT_EQ(plotted[k].figure, figure);
        EXPECT_EQ(plotted[k].plane, p.plane);
        EXPECT_NEAR(plotted[k].x, FigureCentre[figure].x + 99.5 * y / (1 + z), 1e-6);
        EXPECT_NEAR(plotted[k].y, FigureCentre[figure].y + 99.5 * x / (1 + z), 1e-6);
        ++k;
      }
    EXPECT_EQ(k, plotted.size());
  }
}

struct Truth {
  const char* name;  // the component the fit should name; "" for none
  synth::Component orientation;
  double noise;
  double background;
};

class FindsTheTruth : public ::testing::TestWithParam<Truth> {};

TEST_P(FindsTheTruth, BestFitWithinTwoDegreesAndNamed) {
  const Truth& c = GetParam();
  synth::Texture t;
  t.components = {c.orientation};
  t.noise = c.noise;
  t.background = c.background;
  const PoleFigureStore store = Load(t, "truth.epf");
  const FitResult fit = Fit_Orientations(store, UnitCell{});
  ASSERT_FALSE(fit.orientations.empty()) << "best score " << fit.bestScore;
  const FittedOrientation& best = fit.orientations.front();
  EXPECT_LT(CubicDistance(best, c.orientation), 2.0)
      << best.angles.phi1 << " " << best.angles.Phi << " " << best.angles.phi2;
  if (*c.name) {
    ASSERT_NE(best.component, nullptr);
    EXPECT_STREQ(best.component->name, c.name);
    EXPECT_LT(best.componentDistance, 2.0);
  } else {
    EXPECT_EQ(best.component, nullptr) << best.component->name;
  }
  EXPECT_GT(best.score, 3.0);
  // The orientations that turn a few of its poles onto its peaks are not components of their own.
  EXPECT_EQ(fit.orientations.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Components, FindsTheTruth,
    ::testing::Values(Truth{"Cube", {0, 0, 0, 1, 7}, 0.05, 0.05},
                      Truth{"Rotated cube", {45, 0, 0, 1, 6}, 0.05, 0.05},
                      Truth{"Goss", {0, 45, 0, 1, 5}, 0.05, 0.05},
                      Truth{"Rotated Goss", {0, 90, 45, 1, 8}, 0.05, 0.1},
                      Truth{"Brass", {35, 45, 0, 1, 7}, 0.05, 0.05},
                      Truth{"Copper", {90, 35, 45, 1, 7}, 0.05, 0.05},
                      Truth{"S", {59, 37, 63, 1, 10}, 0.05, 0.05},
                      Truth{"Dillamore", {90, 27, 45, 1, 7}, 0.05, 0.05},
                      Truth{"P", {70, 45, 0, 1, 7}, 0.05, 0.05},
                      Truth{"E (gamma fibre)", {0, 55, 45, 1, 7}, 0.05, 0.05},
                      Truth{"F (gamma fibre)", {30, 55, 45, 1, 7}, 0.05, 0.05},
                      Truth{"Rotated copper (alpha fibre)", {0, 35, 45, 1, 7}, 0.05, 0.05},
                      Truth{"Alpha fibre", {0, 25, 45, 1, 7}, 0.05, 0.05},
                      // The same components seen through another of the cube's equivalents.
                      Truth{"Goss", {90, 90, 45, 1, 7}, 0.05, 0.05},
                      // Variants by the sheet's symmetry carry the component's name too.
                      Truth{"Brass", {325, 45, 0, 1, 7}, 0.05, 0.05},
                      Truth{"S", {239, 37, 63, 1, 7}, 0.05, 0.05},
                      Truth{"P", {290, 45, 0, 1, 7}, 0.05, 0.05},
                      // Orientations no one names, off the grid the search starts from.
                      Truth{"", {17.3, 63.2, 28.1, 1, 7}, 0.05, 0.05},
                      Truth{"", {123.7, 38.4, 71.6, 1, 9}, 0.1, 0.2},
                      Truth{"", {251.2, 72.9, 12.8, 1, 6}, 0.05, 0.05},
                      Truth{"", {301.4, 14.6, 52.2, 1, 7}, 0.05, 0.05}));

// Each figure on its own, or measured only part of the way to the rim, still pins the orientation.
struct Coverage {
  std::vector<std::string> labels;  // in the file
  double alphaMax;
  double betaStep;
  std::vector<std::string> used;  // the figures compared, in the order of their circles
};

class PartialFigures : public ::testing::TestWithParam<Coverage> {};

TEST_P(PartialFigures, StillFindTheOrientation) {
  synth::Texture t;
  t.components = {{38.2, 51.7, 22.4, 1, 7}};
  t.labels = GetParam().labels;
  t.alphaMax = GetParam().alphaMax;
  t.betaStep = GetParam().betaStep;
  t.noise = 0.05;
  const FitResult fit = Fit_Orientations(Load(t, "partial.epf"), UnitCell{});
  ASSERT_FALSE(fit.orientations.empty()) << "best score " << fit.bestScore;
  EXPECT_LT(CubicDistance(fit.orientations.front(), t.components[0]), 2.0);
  EXPECT_EQ(fit.figuresUsed, GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, PartialFigures,
    ::testing::Values(Coverage{{"(200)"}, 80, 5, {"(200)"}}, Coverage{{"(111)"}, 80, 5, {"(111)"}},
                      Coverage{{"(220)"}, 90, 5, {"(220)"}},
                      Coverage{{"(111)", "(200)", "(220)"}, 60, 5, {"(111)", "(220)", "(200)"}},
                      Coverage{{"(110)", "(100)"}, 60, 5, {"(110)", "(100)"}},
                      Coverage{{"(200)", "(111)", "(220)"}, 80, 1, {"(111)", "(220)", "(200)"}}));

TEST(Fit, TwoComponentsAreFoundStrongestFirst) {
  synth::Texture t;
  t.components = {{0, 45, 0, 0.5, 7}, {59, 37, 63, 1.0, 7}};  // Goss weaker than S
  t.noise = 0.05;
  const FitResult fit = Fit_Orientations(Load(t, "two.epf"), UnitCell{});
  ASSERT_GE(fit.orientations.size(), 2u);
  EXPECT_LT(CubicDistance(fit.orientations[0], t.components[1]), 2.0);
  EXPECT_LT(CubicDistance(fit.orientations[1], t.components[0]), 2.0);
  EXPECT_GT(fit.orientations[0].score, fit.orientations[1].score);
  ASSERT_NE(fit.orientations[1].component, nullptr);
  EXPECT_STREQ(fit.orientations[1].component->name, "Goss");
  EXPECT_EQ(fit.orientations.size(), 2u);
}

TEST(Fit, AsksToBePolledWhileItSearches) {
  synth::Texture t;
  t.components = {{0, 45, 0, 1, 7}};
  FitOptions options;
  int polls = 0;
  options.poll = [&] { ++polls; };
  options.top = 1;
  const FitResult fit = Fit_Orientations(Load(t, "poll.epf"), UnitCell{}, options);
  EXPECT_EQ(fit.orientations.size(), 1u);
  EXPECT_GE(polls, 19);  // at least once a row of the coarse grid
}

TEST(Fit, UniformFiguresShowNoComponent) {
  synth::Texture t;  // background alone
  t.noise = 0.03;
  const PoleFigureStore store = Load(t, "uniform.epf");
  const FitResult fit = Fit_Orientations(store, UnitCell{});
  EXPECT_TRUE(fit.orientations.empty());
  EXPECT_GT(fit.bestScore, 0.9);
  EXPECT_LT(fit.bestScore, 1.5);
  // Every orientation of a random texture scores about 1.
  EXPECT_NEAR(Orientation_Score(store, UnitCell{}, 12, 34, 56), 1.0, 0.06);
  EXPECT_NEAR(Orientation_Score(store, UnitCell{}, 0, 0, 0), 1.0, 0.06);
}

TEST(Fit, NoUsableFigureGivesNothing) {
  PoleFigureStore store;  // nothing loaded
  const FitResult fit = Fit_Orientations(store, UnitCell{});
  EXPECT_TRUE(fit.orientations.empty());
  EXPECT_TRUE(fit.figuresUsed.empty());
  EXPECT_EQ(fit.bestScore, 0.0);
  // A figure of zeros has no mean to compare with and takes no part.
  synth::Texture t;
  t.labels = {"(200)"};
  PoleFigureStore zeros = Load(t, "zeros.epf");
  for (auto& ring : zeros.PFData[2]) std::fill(ring.begin(), ring.end(), 0.0);
  EXPECT_TRUE(Fit_Orientations(zeros, UnitCell{}).figuresUsed.empty());
}

// The half turns about the axes leave an orthorhombic cell's poles where they were.
double OrthorhombicDistance(const FittedOrientation& o, const synth::Component& truth) {
  std::vector<Matrix3> halfTurns;
  for (const Matrix3& s : Cubic_Rotations())
    if (s[0][0] != 0 && s[1][1] != 0 && s[2][2] != 0) halfTurns.push_back(s);
  EXPECT_EQ(halfTurns.size(), 4u);
  return Misorientation(Orientation_Matrix(o.angles.phi1, o.angles.Phi, o.angles.phi2),
                        Orientation_Matrix(truth.phi1, truth.Phi, truth.phi2), halfTurns);
}

TEST(Fit, OrthorhombicCellIsSearchedWithoutTheCubesSymmetry) {
  synth::Texture t;
  t.a = 1;
  t.b = 1.2;
  t.c = 1.5;
  t.noise = 0.05;
  for (const synth::Component truth :
       {synth::Component{23.4, 61.8, 117.3, 1, 7}, synth::Component{200.6, 128.2, 301.5, 1, 7}}) {
    t.components = {truth};
    const FitResult fit = Fit_Orientations(Load(t, "ortho.epf"), UnitCell{1, 1.2, 1.5, 90, 90, 90});
    EXPECT_FALSE(fit.cubic);
    ASSERT_FALSE(fit.orientations.empty()) << "best score " << fit.bestScore;
    EXPECT_LT(OrthorhombicDistance(fit.orientations.front(), truth), 2.0);
    EXPECT_EQ(fit.orientations.front().component, nullptr);  // no names for other cells
    // The equivalents of the one orientation are one component, not four.
    for (size_t k = 1; k < fit.orientations.size(); ++k)
      EXPECT_GE(OrthorhombicDistance(fit.orientations[k], truth), 15.0);
  }
}

}  // namespace

namespace {

// One component measured only part of the way to the rim is one orientation: the poles beyond the
// last ring are not read as the last ring's tails of the component's own peaks.
TEST(Fit, OneComponentCutShortIsOneOrientation) {
  const synth::Component components[] = {
      {35, 45, 0, 1, 7}, {90, 35, 45, 1, 7}, {59, 37, 63, 1, 7},       {0, 45, 0, 1, 7},
      {0, 0, 0, 1, 7},   {0, 55, 45, 1, 7},  {17.3, 63.2, 28.1, 1, 7}, {123.7, 38.4, 71.6, 1, 9}};
  for (const double cut : {60.0, 70.0, 80.0})
    for (const synth::Component& c : components) {
      SCOPED_TRACE(::testing::Message()
                   << "cut at " << cut << ": " << c.phi1 << ", " << c.Phi << ", " << c.phi2);
      synth::Texture t;
      t.components = {c};
      t.alphaMax = cut;
      t.noise = 0.05;
      const FitResult fit = Fit_Orientations(Load(t, "cut.epf"), UnitCell{});
      ASSERT_FALSE(fit.orientations.empty()) << "best score " << fit.bestScore;
      // The tails inside the range of peaks just outside it still pull a little.
      EXPECT_LT(CubicDistance(fit.orientations.front(), c), 2.5);
      EXPECT_EQ(fit.free.kind, FreeTurn::None);
      for (size_t k = 1; k < fit.orientations.size(); ++k)
        ADD_FAILURE() << "phantom " << fit.orientations[k].angles.phi1 << ", "
                      << fit.orientations[k].angles.Phi << ", " << fit.orientations[k].angles.phi2
                      << " score " << fit.orientations[k].score
                      << (fit.orientations[k].component ? fit.orientations[k].component->name : "");
    }
}

// The orientation reported is the score's own maximum: no small turn of it, about any axis,
// scores higher (the score is read at the reported, rounded angles, as a user would).
TEST(Fit, ReportsTheScoresOwnMaximum) {
  for (const synth::Component c :
       {synth::Component{17.3, 63.2, 28.1, 1, 7}, synth::Component{301.4, 14.6, 52.2, 1, 7},
        synth::Component{59, 37, 63, 1, 10}}) {
    synth::Texture t;
    t.components = {c};
    t.noise = 0.05;
    const PoleFigureStore store = Load(t, "top.epf");
    const FitResult fit = Fit_Orientations(store, UnitCell{});
    ASSERT_FALSE(fit.orientations.empty());
    const EulerAngles& e = fit.orientations.front().angles;
    const double top = Orientation_Score(store, UnitCell{}, e.phi1, e.Phi, e.phi2);
    EXPECT_NEAR(top, fit.orientations.front().score, 0.01 * top);
    // Turns about 26 axes by 0.3 to 3 degrees, applied in the sample frame.
    const Matrix3 m = Orientation_Matrix(e.phi1, e.Phi, e.phi2);
    for (int x = -1; x <= 1; ++x)
      for (int y = -1; y <= 1; ++y)
        for (int z = -1; z <= 1; ++z) {
          if (!x && !y && !z) continue;
          const double len = std::sqrt(double(x * x + y * y + z * z));
          for (const double degrees : {0.3, 1.0, 2.0, 3.0}) {
            const double a = degrees * synth::kPi / 180, co = std::cos(a), si = std::sin(a),
                         k = 1 - co, ux = x / len, uy = y / len, uz = z / len;
            const Matrix3 r{{{co + ux * ux * k, ux * uy * k - uz * si, ux * uz * k + uy * si},
                             {uy * ux * k + uz * si, co + uy * uy * k, uy * uz * k - ux * si},
                             {uz * ux * k - uy * si, uz * uy * k + ux * si, co + uz * uz * k}}};
            const EulerAngles n = Euler_Of(Multiply(r, m));
            EXPECT_LE(Orientation_Score(store, UnitCell{}, n.phi1, n.Phi, n.phi2),
                      top + 0.002 * top)
                << "turned " << degrees << " about " << x << " " << y << " " << z;
          }
        }
  }
}

// A figure measured to 10 degrees of tilt holds one pole at most: the crystal may turn about it
// unseen. The fit says so, names the pole (where the test's own matrix puts it) and lists no
// orientation, nor a component.
TEST(Fit, ARangeThatCannotFixTheOrientationSaysWhichTurnIsFree) {
  struct Case {
    const char* label;
    synth::Component truth;
  };
  const Case cases[] = {{"(111)", {0, 54.7, 45, 1, 7}},  // E: (111) on the sample normal
                        {"(111)", {20, 50, 40, 1, 7}},   // a (111) pole about 5 degrees off it
                        {"(200)", {10, 3, 0, 1, 7}},     // a cube tilted by 3 degrees
                        {"(220)", {0, 45, 0, 1, 7}}};    // Goss: (011) on the sample normal
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.label << " " << c.truth.phi1 << ", " << c.truth.Phi << ", " << c.truth.phi2);
    synth::Texture t;
    t.components = {c.truth};
    t.labels = {c.label};
    t.alphaMax = 10;
    t.noise = 0.03;
    const FitResult fit = Fit_Orientations(Load(t, "ten.epf"), UnitCell{});
    EXPECT_TRUE(fit.orientations.empty());
    ASSERT_EQ(fit.free.kind, FreeTurn::AboutPole)
        << Free_Turn_Text(fit.free) << " best " << fit.bestScore << " listed "
        << fit.orientations.size();
    EXPECT_EQ(fit.free.label, c.label);
    // The pole of the family that lies inside the range, by the test's own turn.
    double alpha = 90, beta = 0;
    for (const synth::Vec& n : synth::Family_Normals(c.label, t)) {
      const synth::Vec v = synth::Sample_Direction(c.truth, n);
      const double a = std::acos(std::clamp(v[2], -1.0, 1.0)) * 180 / synth::kPi;
      if (a < alpha) {
        alpha = a;
        beta = std::atan2(v[1], v[0]) * 180 / synth::kPi;
      }
    }
    EXPECT_NEAR(fit.free.alpha, alpha, 2.0);
    if (alpha > 3) {
      EXPECT_NEAR(std::remainder(fit.free.beta - beta, 360.0), 0, 15.0);
    }
    const std::string text = Free_Turn_Text(fit.free);
    EXPECT_NE(text.find(std::string("the turn about the ") + c.label + " pole"), std::string::npos)
        << text;
  }
}

}  // namespace

namespace {

// A file of the synthetic figures of `families` (as the reader's labels (111), (220), (200) put
// them in slots 0, 1, 2), with each circle then set to its family.
PoleFigureStore Load_Families(synth::Texture t, const std::array<const char*, 3>& families,
                              const CircleFamilies& slots) {
  t.labels = {"(111)", "(220)", "(200)"};
  t.families = {families.begin(), families.end()};
  PoleFigureStore store = Load(t, "families.epf");
  store.SlotFamily = slots;
  for (int k = 0; k < 3; ++k) store.PFLabel[k] = families[k];
  return store;
}

// The 12 proper rotations of a hexagonal crystal in its axes (a1 along x, c along z): turns by
// 60 degrees about c, and the same followed by a half turn about a1.
std::vector<Matrix3> Hexagonal_Group() {
  std::vector<Matrix3> g;
  for (int k = 0; k < 6; ++k) {
    const double t = k * synth::kPi / 3, c = std::cos(t), s = std::sin(t);
    g.push_back({{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}});
    g.push_back({{{c, s, 0}, {s, -c, 0}, {0, 0, -1}}});
  }
  return g;
}

// The sample's normal and first axis in the crystal frame of the Bunge orientation (phi1, Phi,
// phi2): the third and first rows of its matrix (Bunge 1982, eq. 2.3).
std::array<std::array<double, 3>, 2> Sample_Axes(double phi1, double Phi, double phi2) {
  const double d = synth::kPi / 180, c1 = std::cos(phi1 * d), s1 = std::sin(phi1 * d),
               c = std::cos(Phi * d), s = std::sin(Phi * d), c2 = std::cos(phi2 * d),
               s2 = std::sin(phi2 * d);
  return {{{s2 * s, c2 * s, c}, {c1 * c2 - s1 * s2 * c, -c1 * s2 - s1 * c2 * c, s1 * s}}};
}

double Degrees_Between(std::array<double, 3> u, std::array<double, 3> v) {
  const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const double nu = std::hypot(u[0], u[1], u[2]), nv = std::hypot(v[0], v[1], v[2]);
  return std::acos(std::clamp(dot / (nu * nv), -1.0, 1.0)) * 180 / synth::kPi;
}

// Four-index names of a hexagonal orientation checked in the cell's own axes (a1 along x, a2 at
// 120 degrees, c along z): i = -(h + k) and t = -(u + v); the direction lies in the plane (the
// zone law hu + kv + it + lw = 0); the plane normal (reciprocal vectors) and the direction
// (u - t) a1 + (v - t) a2 + w c lie along the sample's normal and first axis within the miss.
void Expect_Hex_Pair(const FittedOrientation& o, double a, double c) {
  ASSERT_TRUE(o.fourIndex);
  const auto& p = o.hkil;
  const auto& d = o.uvtw;
  EXPECT_EQ(p[2], -(p[0] + p[1]));
  EXPECT_EQ(d[2], -(d[0] + d[1]));
  EXPECT_EQ(p[0] * d[0] + p[1] * d[1] + p[2] * d[2] + p[3] * d[3], 0);
  const double r3 = std::sqrt(3.0);
  const std::array<double, 3> normal{p[0] / a, (p[0] + 2 * p[1]) / (r3 * a), p[3] / c};
  const double U = d[0] - d[2], V = d[1] - d[2];
  const std::array<double, 3> along{a * (U - V / 2), a * V * r3 / 2, c * d[3]};
  const auto axes = Sample_Axes(o.angles.phi1, o.angles.Phi, o.angles.phi2);
  EXPECT_LE(Degrees_Between(normal, axes[0]), o.hexMiss + 0.05);
  EXPECT_LE(Degrees_Between(along, axes[1]), o.hexMiss + 0.05);
  EXPECT_LT(o.hexMiss, 10.0);
}

}  // namespace

// Magnesium figures of (0002), (10-10), (10-11): the fit recovers the orientation up to the
// hexagonal symmetry and names the basal ones.
TEST(Fit, RecoversHexagonalOrientations) {
  const UnitCell mg{3.21, 3.21, 5.21, 90, 90, 120};
  struct Case {
    synth::Component truth;
    bool basal;
  };
  const Case cases[] = {{{0, 0, 0, 1, 7}, true},
                        {{35, 10, 20, 1, 7}, true},
                        {{30, 40, 20, 1, 7}, false},
                        {{110, 65, 35, 1, 7}, false},
                        {{250, 80, 50, 1, 7}, false}};
  const std::vector<Matrix3> hex = Hexagonal_Group();
  for (const Case& c : cases) {
    synth::Texture t;
    t.components = {c.truth};
    t.noise = 0.05;
    t.hexagonal = true;
    t.a = t.b = 3.21;
    t.c = 5.21;
    const PoleFigureStore store =
        Load_Families(t, {"(0002)", "(10-10)", "(10-11)"}, {{{0, 0, 2}, {1, 0, 0}, {1, 0, 1}}});
    const FitResult fit = Fit_Orientations(store, mg);
    ASSERT_FALSE(fit.orientations.empty()) << c.truth.phi1 << " best " << fit.bestScore;
    const FittedOrientation& best = fit.orientations.front();
    const Matrix3 found = Orientation_Matrix(best.angles.phi1, best.angles.Phi, best.angles.phi2);
    EXPECT_LT(
        Misorientation(found, Orientation_Matrix(c.truth.phi1, c.truth.Phi, c.truth.phi2), hex),
        2.0)
        << c.truth.phi1 << " " << c.truth.Phi << " " << c.truth.phi2 << " found "
        << best.angles.phi1 << " " << best.angles.Phi << " " << best.angles.phi2;
    EXPECT_FALSE(fit.cubic);
    EXPECT_TRUE(fit.hexagonal);
    Expect_Hex_Pair(best, 3.21, 5.21);
    if (c.truth.Phi == 0) {
      // The c axis along the normal and a1 along the rolling direction: (0001)[2-1-10] up to
      // the six turns about c, which make [2-1-10] any <2-1-10>.
      EXPECT_EQ(best.hkil, (std::array<int32_t, 4>{0, 0, 0, 1}));
      std::array<int32_t, 4> d = best.uvtw;
      std::sort(d.begin(), d.begin() + 3);
      EXPECT_TRUE(d == (std::array<int32_t, 4>{-1, -1, 2, 0}) ||
                  d == (std::array<int32_t, 4>{-2, 1, 1, 0}))
          << d[0] << d[1] << d[2] << d[3];
      EXPECT_LE(best.hexMiss, 1.0);
    }
    if (c.basal) {
      ASSERT_NE(best.component, nullptr);
      EXPECT_STREQ(best.component->name, "basal");
      EXPECT_NEAR(best.componentDistance, c.truth.Phi, 2.0);
    } else {
      EXPECT_EQ(best.component, nullptr);
    }
    EXPECT_EQ(fit.figuresUsed, (std::vector<std::string>{"(0002)", "(10-10)", "(10-11)"}));
  }
}

// A cubic cell whose circles show {112}, {110}, {200}.
TEST(Fit, RecoversACubicOrientationFromOtherFamilies) {
  for (const synth::Component& truth :
       {synth::Component{90, 35, 45, 1, 7}, synth::Component{17.3, 63.2, 28.1, 1, 7}}) {
    synth::Texture t;
    t.components = {truth};
    t.noise = 0.05;
    const PoleFigureStore store =
        Load_Families(t, {"(112)", "(110)", "(200)"}, {{{1, 1, 2}, {1, 1, 0}, {2, 0, 0}}});
    const FitResult fit = Fit_Orientations(store, UnitCell{});
    ASSERT_FALSE(fit.orientations.empty()) << "best " << fit.bestScore;
    EXPECT_LT(CubicDistance(fit.orientations.front(), truth), 2.0);
    EXPECT_TRUE(fit.cubic);
    EXPECT_FALSE(fit.hexagonal);
    EXPECT_FALSE(fit.orientations.front().fourIndex);
  }
}
