#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "PoleSynth.h"
#include "measured/PoleFigureStore.h"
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
  // Any further orientation is distinct from both.
  for (size_t k = 2; k < fit.orientations.size(); ++k) {
    EXPECT_GE(CubicDistance(fit.orientations[k], t.components[0]), 15.0);
    EXPECT_GE(CubicDistance(fit.orientations[k], t.components[1]), 15.0);
  }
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
