// The ODF from pole figures: textures drawn orientation by orientation with a known truth, their
// pole figures counted as an instrument counts them, and the reconstruction's volume fractions,
// maximum, RP and recalculated figures compared with that truth.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "OdfSynth.h"
#include "measured/PoleFigureStore.h"
#include "odf/Odf.h"
#include "odf/OdfFigures.h"
#include "odf/Projection.h"

namespace {

using odfsynth::Component;

const UnitCell kCube{};

std::vector<RawFigure> Figures(const odfsynth::Drawn& d, double maxTilt, double perMrd = 0) {
  // Three figures, each in units of its own (the reconstruction solves the factors).
  return {odfsynth::Figure(d, {1, 1, 1}, maxTilt, 5, 310.0, perMrd, 1),
          odfsynth::Figure(d, {2, 0, 0}, maxTilt, 5, 47.0, perMrd, 2),
          odfsynth::Figure(d, {2, 2, 0}, maxTilt, 5, 1.0, perMrd, 3)};
}

bool All_Finite(const Odf& odf) {
  for (double v : odf.f)
    if (!std::isfinite(v) || v < 0) return false;
  return true;
}

struct Case {
  const char* name;
  odfsynth::Texture texture;
  SampleSymmetry sample;
  double perMrd;  // counts per mrd of the counting noise; 0 for none
};

class OdfTextures : public testing::TestWithParam<Case> {};

TEST_P(OdfTextures, VolumeFractionsMaximumAndRp) {
  const Case& c = GetParam();
  const odfsynth::Drawn drawn = odfsynth::Draw(c.texture);
  OdfOptions options;
  options.sample = c.sample;
  std::vector<double> rp;
  options.progress = [&](int, double v) { rp.push_back(v); };
  const OdfResult r = Compute_Odf(Figures(drawn, 80, c.perMrd), kCube, options);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.figures.size(), 3u);
  EXPECT_TRUE(All_Finite(r.odf));
  // These converge on a falling RP well after the first iterations: they stop at the first
  // iteration whose mean RP moved by less than 0.1 points, as they always did.
  rp.insert(rp.begin(), r.randomRp);
  int first = 0;
  for (size_t i = 1; i < rp.size() && first == 0; ++i)
    if (std::fabs(rp[i] - rp[i - 1]) < 0.1) first = int(i);
  EXPECT_EQ(r.iterations, first);
  EXPECT_EQ(r.stopReason, "converged");

  const auto& ops = c.texture.sheet
                        ? Orthorhombic_Rotations()
                        : std::vector<Matrix3>{Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
  for (size_t k = 0; k < c.texture.components.size(); ++k) {
    const Component& comp = c.texture.components[k];
    const double v = Volume_Fraction(r.odf, {comp.phi1, comp.Phi, comp.phi2}, ops);
    EXPECT_NEAR(v, drawn.truth[k], 0.03) << "component " << k;
    std::printf("%s: component %zu within 15°: %.3f, drawn %.3f\n", c.name, k, v, drawn.truth[k]);
  }
  // The maximum lies on the strongest component (its peak density, not its share, decides).
  size_t strongest = 0;
  double peak = 0;
  for (size_t k = 0; k < c.texture.components.size(); ++k) {
    const Component& comp = c.texture.components[k];
    const double density = comp.share / std::pow(comp.spread, 3);
    if (density > peak) {
      peak = density;
      strongest = k;
    }
  }
  const Component& s = c.texture.components[strongest];
  double angle = 180;
  for (const auto& o :
       c.texture.sheet ? odfsynth::Sheet() : std::vector<odfsynth::Quat>{{1, 0, 0, 0}})
    angle =
        std::min(angle, odfsynth::Angle(odfsynth::Mul(o, odfsynth::Bunge(s.phi1, s.Phi, s.phi2)),
                                        odfsynth::Bunge(r.maxAt.phi1, r.maxAt.Phi, r.maxAt.phi2)));
  EXPECT_LE(angle, 5.0);
  if (c.perMrd == 0) {
    for (const OdfFigureUsed& f : r.figures) EXPECT_LE(f.rp, 10.0) << f.label;
  }
  std::printf("%s: J %.2f, max %.2f at (%.1f %.1f %.1f), RP %.1f %.1f %.1f, %d iterations\n",
              c.name, r.textureIndex, r.maxF, r.maxAt.phi1, r.maxAt.Phi, r.maxAt.phi2,
              r.figures[0].rp, r.figures[1].rp, r.figures[2].rp, r.iterations);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OdfTextures,
    testing::Values(Case{"cube", {{{0, 0, 0, 0.4, 8}}, false}, SampleSymmetry::Triclinic, 0},
                    Case{"arbitrary, counting noise",
                         {{{30, 60, 20, 0.5, 7}}, false, 200000, 11},
                         SampleSymmetry::Triclinic,
                         100},
                    Case{"goss and brass, sheet",
                         {{{0, 45, 0, 0.25, 6}, {35, 45, 0, 0.3, 8}}, true},
                         SampleSymmetry::Orthorhombic,
                         0},
                    Case{"copper and arbitrary",
                         {{{90, 35, 45, 0.3, 10}, {20, 20, 70, 0.2, 5}}, false},
                         SampleSymmetry::Triclinic,
                         0},
                    Case{"copper and S, sheet, counting noise",
                         {{{90, 35, 45, 0.25, 7}, {59, 37, 63, 0.3, 8}}, true, 300000, 5},
                         SampleSymmetry::Orthorhombic,
                         200}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string n;
      for (const char* p = info.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
      return n;
    });

TEST(Odf, RandomTextureIsFlat) {
  odfsynth::Texture t;
  t.seed = 99;
  const odfsynth::Drawn drawn = odfsynth::Draw(t);
  for (SampleSymmetry s : {SampleSymmetry::Triclinic, SampleSymmetry::Orthorhombic}) {
    OdfOptions options;
    options.sample = s;
    const OdfResult r = Compute_Odf(Figures(drawn, 80), kCube, options);
    ASSERT_TRUE(r.error.empty());
    EXPECT_LE(r.maxF, 1.5) << Sample_Symmetry_Name(s);
    EXPECT_LE(r.textureIndex, 1.1) << Sample_Symmetry_Name(s);
    EXPECT_GE(r.textureIndex, 1.0);  // J is 1 for a random texture and more for any other
  }
}

// Two Gaussian components (phi1, Phi, phi2 = 0, 45, 0 and 35, 45, 0) drawn by orthorhombic sample
// symmetry, their figures measured to 75 degrees, and the ODF computed from them once for the
// tests that read it.
struct CutFigures {
  odfsynth::Drawn drawn;
  OdfResult odf;
};

const CutFigures& Cut_At_75() {
  static const CutFigures cut = [] {
    CutFigures c{odfsynth::Draw({{{0, 45, 0, 0.3, 7}, {35, 45, 0, 0.3, 8}}, true, 400000, 21}), {}};
    OdfOptions options;
    options.sample = SampleSymmetry::Orthorhombic;
    c.odf = Compute_Odf(Figures(c.drawn, 75), kCube, options);
    return c;
  }();
  return cut;
}

// Reflection figures stop at 75 degrees; the ODF completes them. The recalculated figure beyond 75
// degrees is compared with the same texture's figure counted to 90.
TEST(Odf, CompletesFiguresCutAt75) {
  const CutFigures& cut = Cut_At_75();
  const odfsynth::Drawn& drawn = cut.drawn;
  const OdfResult& r = cut.odf;
  ASSERT_TRUE(r.error.empty());
  for (const std::array<int, 3> hkl : {std::array<int, 3>{1, 1, 1}, {1, 0, 0}, {1, 1, 0}}) {
    const RawFigure full = odfsynth::Figure(drawn, hkl, 90, 5, 1.0);
    const RawFigure recalculated = Recalculated_Figure(r.odf, hkl);
    ASSERT_EQ(recalculated.tilts.size(), full.tilts.size());
    ASSERT_EQ(recalculated.azimuths.size(), full.azimuths.size());
    double diff = 0, sum = 0;
    for (size_t k = 16; k < full.tilts.size(); ++k)  // 80, 85, 90: none of them measured
      for (size_t j = 0; j < full.azimuths.size(); ++j) {
        diff += std::fabs(recalculated.values[k][j] - full.values[k][j]);
        sum += full.values[k][j];
      }
    const double relative = diff / sum;
    std::printf("{%d%d%d} beyond 75: mean |recalculated - full| / mean full = %.3f\n", hkl[0],
                hkl[1], hkl[2], relative);
    EXPECT_LE(relative, 0.15);
  }
}

// The recalculated figures follow the circles' families: with circles {112}, {110}, {311} each
// circle gets the ODF's figure of its own family, compared with that family's figure counted from
// the drawn orientations, and far from the {111} figure the first circle held before.
TEST(Odf, RecalculatedFiguresFollowTheCirclesFamilies) {
  const CutFigures& cut = Cut_At_75();
  const odfsynth::Drawn& drawn = cut.drawn;
  const OdfResult& r = cut.odf;
  ASSERT_TRUE(r.error.empty());
  PoleFigureStore store;
  store.SlotFamily = {{{1, 1, 2}, {1, 1, 0}, {3, 1, 1}}};
  std::string error;
  ASSERT_TRUE(Store_Recalculated_Figures(r.odf, store, error)) << error;
  // Sum of |a - b| over the common grid, each figure scaled to a sum of 1 first (0 the same, 2
  // nowhere alike).
  const auto apart = [](const RawFigure& a, const RawFigure& b) {
    const size_t nt = std::min(a.tilts.size(), b.tilts.size()),
                 na = std::min(a.azimuths.size(), b.azimuths.size());
    double sa = 0, sb = 0;
    for (size_t k = 0; k < nt; ++k)
      for (size_t j = 0; j < na; ++j) sa += a.values[k][j], sb += b.values[k][j];
    double diff = 0;
    for (size_t k = 0; k < nt; ++k)
      for (size_t j = 0; j < na; ++j) diff += std::fabs(a.values[k][j] / sa - b.values[k][j] / sb);
    return diff;
  };
  const std::array<int, 3> families[3] = {{1, 1, 2}, {1, 1, 0}, {3, 1, 1}};
  for (int slot = 0; slot < 3; ++slot) {
    const RawFigure stored = Store_Slot_Figure(store, slot);
    const RawFigure counted = odfsynth::Figure(drawn, families[slot], 90, 5, 1.0);
    ASSERT_EQ(stored.azimuths.size(), counted.azimuths.size());
    const double own = apart(stored, counted);
    std::printf("circle %d {%d%d%d}: |recalculated - counted| = %.3f\n", slot, families[slot][0],
                families[slot][1], families[slot][2], own);
    EXPECT_LE(own, 0.1) << slot;
  }
  const double other =
      apart(Store_Slot_Figure(store, 0), odfsynth::Figure(drawn, {1, 1, 1}, 90, 5, 1.0));
  std::printf("circle 0 against {111}: %.3f\n", other);
  EXPECT_GE(other, 0.3);
}

TEST(Odf, RefusesWhatItCannotUse) {
  const odfsynth::Drawn drawn = odfsynth::Draw({{{0, 0, 0, 0.4, 8}}, false, 20000, 1});
  const std::vector<RawFigure> three = Figures(drawn, 80);
  struct Refusal {
    const char* name;
    std::vector<RawFigure> figures;
    UnitCell cell;
    const char* error;
  };
  RawFigure again = three[0];
  again.label = "(222)";
  const Refusal refusals[] = {
      {"one figure",
       {three[0]},
       kCube,
       "an ODF needs at least two pole figures of different families"},
      {"one family twice",
       {three[0], again},
       kCube,
       "an ODF needs at least two pole figures of different families"},
      {"no figure", {}, kCube, "an ODF needs at least two pole figures of different families"},
  };
  for (const Refusal& x : refusals) {
    const OdfResult r = Compute_Odf(x.figures, x.cell);
    EXPECT_EQ(r.error, x.error) << x.name;
    EXPECT_TRUE(r.odf.f.empty()) << x.name;
  }
}

TEST(Odf, LeavesOutFiguresWithoutContrastOrIndices) {
  const odfsynth::Drawn drawn = odfsynth::Draw({{{0, 0, 0, 0.4, 8}}, false, 40000, 1});
  std::vector<RawFigure> figs = Figures(drawn, 80);
  RawFigure zero = figs[0], constant = figs[0], unnamed = figs[0], broken = figs[1], empty;
  empty.label = "(123)";
  zero.label = "(311)";
  constant.label = "(112)";
  unnamed.label = "Bragg peak";
  broken.label = "(103)";
  for (auto& row : zero.values) std::fill(row.begin(), row.end(), 0.0);
  for (auto& row : constant.values) std::fill(row.begin(), row.end(), 5.0);
  broken.values[3][4] = std::nan("");
  broken.values[4][4] = HUGE_VAL;
  broken.values[6].pop_back();  // a scan one value short
  broken.values[5][1] = -20;    // a background subtracted too far
  figs.insert(figs.end(), {zero, constant, unnamed, broken, empty});
  const OdfResult r = Compute_Odf(figs, kCube);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.figures.size(), 4u);  // (111), (200), (220) and the (103) with two bad values
  const std::vector<std::string> notes{"(311) left out: all its values are zero",
                                       "(112) left out: its values are all the same",
                                       "Bragg peak left out: its label names no plane (hkl)",
                                       "(123) left out: it holds no measured point"};
  EXPECT_EQ(r.notes, notes);
  EXPECT_TRUE(All_Finite(r.odf));
  for (const OdfFigureUsed& f : r.figures) EXPECT_TRUE(std::isfinite(f.rp)) << f.label;
}

TEST(Odf, ReadsTheIndicesOfALabel) {
  using Hkl = std::optional<std::array<int, 3>>;
  const std::pair<const char*, Hkl> cases[] = {
      {"(111)", std::array<int, 3>{1, 1, 1}},
      {"{200}", std::array<int, 3>{1, 0, 0}},
      {"(1-10)", std::array<int, 3>{1, -1, 0}},
      {"2 2 0", std::array<int, 3>{1, 1, 0}},
      {"(10,0,0)", std::array<int, 3>{1, 0, 0}},
      {" (311) ", std::array<int, 3>{3, 1, 1}},
      {"(000)", std::nullopt},
      {"(11)", std::nullopt},
      {"(1120)", std::nullopt},
      {"peak", std::nullopt},
      {"", std::nullopt},
      {"(1 1 1 1)", std::nullopt},
  };
  for (const auto& [label, want] : cases) EXPECT_EQ(Label_Indices(label), want) << label;
}

// The grid's volumes, the projection's calibration and the symmetry folding, each against its
// closed form.
TEST(Odf, GridAndProjection) {
  for (double res : {2.5, 5.0, 7.5, 10.0})
    for (SampleSymmetry s : {SampleSymmetry::Triclinic, SampleSymmetry::Orthorhombic}) {
      const OrientationGrid g(res, s);
      double total = 0;
      for (size_t c = 0; c < g.Size(); ++c) total += g.Weight(c);
      EXPECT_NEAR(total, 1.0, 1e-12);
      EXPECT_EQ(g.Phi1_Range(), s == SampleSymmetry::Orthorhombic ? 90.0 : 360.0);
      // A cell near Phi = 90 covers sin(90)/sin(res/2)-ish more than one at Phi = 0.
      EXPECT_NEAR(g.Weight(g.Index(0, g.NPhi() - 1, 0)) / g.Weight(g.Index(0, 0, 0)),
                  (std::cos((90 - res) * odfsynth::kRad)) / (1 - std::cos(res * odfsynth::kRad)),
                  1e-9);
    }
  // Each family has as many poles on the upper hemisphere as it has planes in pairs.
  EXPECT_EQ(Family_Normals({1, 1, 1}).size(), 4u);
  EXPECT_EQ(Family_Normals({1, 0, 0}).size(), 3u);
  EXPECT_EQ(Family_Normals({1, 1, 0}).size(), 6u);
  EXPECT_EQ(Family_Normals({1, 1, 2}).size(), 12u);
  EXPECT_EQ(Family_Normals({1, 2, 3}).size(), 24u);

  // An orientation outside the box lands in the cell of its equivalent inside it.
  const OrientationGrid g(5, SampleSymmetry::Orthorhombic);
  const size_t inBox = g.Cell_Of(Orientation_Matrix(32, 47, 12));
  EXPECT_EQ(inBox, g.Index(6, 9, 2));
  // Turned about ND by 180 (sheet) and about the cube's [001] by 90: a cell of the same
  // orientation (the box holds each orientation three times), its centre within the cell's reach.
  const EulerAngles e = g.Centre(g.Cell_Of(Orientation_Matrix(212, 47, 102)));
  double angle = 180;
  for (const auto& o : odfsynth::Sheet())
    angle = std::min(angle, odfsynth::Angle(odfsynth::Mul(o, odfsynth::Bunge(32, 47, 12)),
                                            odfsynth::Bunge(e.phi1, e.Phi, e.phi2)));
  EXPECT_LE(angle, 1.5 * 5);
}

}  // namespace
