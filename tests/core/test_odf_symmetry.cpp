// The ODF of crystals of every Laue class: the orientation box of each class and sample symmetry,
// WIMV (Matthies & Vinel) on textures drawn orientation by orientation with a known truth for
// hexagonal, tetragonal, trigonal and orthorhombic crystals, inverse pole figures, and the
// iteration's stopping rule on measured samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "OdfSynth.h"
#include "odf/InversePoleFigure.h"
#include "odf/Odf.h"
#include "odf/OdfComponents.h"
#include "odf/OdfFigures.h"
#include "publish/InversePolePaper.h"

namespace {

using odfsynth::Quat;

// The proper rotations of each class, built here from axes and angles.
std::vector<Quat> Turns_Of(LaueClass laue) {
  switch (laue) {
    case LaueClass::Ci:
      return {{1, 0, 0, 0}};
    case LaueClass::C2h:
      return {{1, 0, 0, 0}, {0, 0, 1, 0}};  // b unique, along y
    case LaueClass::D2h:
      return odfsynth::Axial(2, true);
    case LaueClass::C4h:
      return odfsynth::Axial(4, false);
    case LaueClass::D4h:
      return odfsynth::Axial(4, true);
    case LaueClass::S6:
      return odfsynth::Axial(3, false);
    case LaueClass::D3d:
      return odfsynth::Axial(3, true);
    case LaueClass::C6h:
      return odfsynth::Axial(6, false);
    case LaueClass::D6h:
      return odfsynth::Axial(6, true);
    case LaueClass::Th: {
      // The cube's turns but those by 90 degrees and about the face diagonals.
      std::vector<Quat> t;
      for (const Quat& q : odfsynth::Cube()) {
        const int nonzero =
            (std::fabs(q[1]) > 1e-9) + (std::fabs(q[2]) > 1e-9) + (std::fabs(q[3]) > 1e-9);
        const double w = std::fabs(q[0]);
        if (w > 1 - 1e-9 || std::fabs(w - 0.5) < 1e-9 || (w < 1e-9 && nonzero == 1)) t.push_back(q);
      }
      return t;
    }
    case LaueClass::Oh:
      return odfsynth::Cube();
  }
  return {};
}

UnitCell Cell_Of_Class(LaueClass laue) {
  UnitCell c;
  switch (laue) {
    case LaueClass::Ci:
      c = {3, 4, 5, 80, 95, 110};
      break;
    case LaueClass::C2h:
      c = {3, 4, 5, 90, 105, 90};
      break;
    case LaueClass::D2h:
      c = {3, 4, 5, 90, 90, 90};
      break;
    case LaueClass::C4h:
    case LaueClass::D4h:
      c = {3, 3, 5, 90, 90, 90};
      break;
    case LaueClass::S6:
    case LaueClass::D3d:
    case LaueClass::C6h:
    case LaueClass::D6h:
      c = {3.21, 3.21, 5.21, 90, 90, 120};
      break;
    case LaueClass::Th:
    case LaueClass::Oh:
      break;
  }
  c.laue = laue;
  return c;
}

Quat Quat_Of_Matrix(const Matrix3& m) {
  // The rotation's Bunge angles give its quaternion through the synthesiser's own composition.
  const EulerAngles e = Euler_Of(m);
  return odfsynth::Bunge(e.phi1, e.Phi, e.phi2);
}

// Each class x sample symmetry: the box holds orientation space as often as its symmetry says
// (once, the cube's three times), every equivalent of an orientation lands in one cell, and that
// cell's centre lies within the cell's reach of the orientation.
TEST(OdfSymmetry, EveryClassAndSampleSymmetryHasItsBox) {
  const LaueClass classes[] = {LaueClass::Ci,  LaueClass::C2h, LaueClass::D2h, LaueClass::C4h,
                               LaueClass::D4h, LaueClass::S6,  LaueClass::D3d, LaueClass::C6h,
                               LaueClass::D6h, LaueClass::Th,  LaueClass::Oh};
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0, 1);
  for (LaueClass laue : classes)
    for (SampleSymmetry sample :
         {SampleSymmetry::Triclinic, SampleSymmetry::Monoclinic, SampleSymmetry::Orthorhombic}) {
      const CrystalSymmetry crystal = CrystalSymmetry::Of(Cell_Of_Class(laue));
      const OrientationGrid g(5, sample, crystal);
      const std::string what = std::string(crystal.Name()) + " x " + Sample_Symmetry_Name(sample);
      const std::vector<Quat> turns = Turns_Of(laue);
      ASSERT_EQ(turns.size(), crystal.Rotations().size()) << what;
      const std::vector<Quat> sampleTurns =
          sample == SampleSymmetry::Triclinic    ? std::vector<Quat>{{1, 0, 0, 0}}
          : sample == SampleSymmetry::Monoclinic ? std::vector<Quat>{{1, 0, 0, 0}, {0, 0, 0, 1}}
                                                 : odfsynth::Sheet();
      // The box's share of orientation space times the order of the two groups.
      const double share = g.Phi1_Range() / 360 * (1 - std::cos(g.Phi_Range() * odfsynth::kRad)) /
                           2 * g.Phi2_Range() / 360;
      EXPECT_NEAR(share * double(turns.size() * sampleTurns.size()),
                  crystal.Lattice() == CrystalSystem::Cubic ? 3.0 : 1.0, 1e-9)
          << what;
      double total = 0;
      for (size_t c = 0; c < g.Size(); ++c) total += g.Weight(c);
      EXPECT_NEAR(total, 1.0, 1e-12) << what;
      for (int n = 0; n < 20; ++n) {
        const EulerAngles e{360 * unit(rng), std::acos(1 - 2 * unit(rng)) / odfsynth::kRad,
                            360 * unit(rng)};
        const Matrix3 m = Orientation_Matrix(e.phi1, e.Phi, e.phi2);
        const size_t cell = g.Cell_Of(m);
        for (const Matrix3& o : g.Sample_Rotations())
          for (const Matrix3& s : crystal.Rotations())
            ASSERT_EQ(g.Cell_Of(Multiply(Multiply(o, m), s)), cell) << what;
        const EulerAngles at = g.Centre(cell);
        double angle = 180;
        for (const Quat& o : sampleTurns)
          angle = std::min(angle,
                           odfsynth::Angle(odfsynth::Mul(o, odfsynth::Bunge(e.phi1, e.Phi, e.phi2)),
                                           odfsynth::Bunge(at.phi1, at.Phi, at.phi2), turns));
        EXPECT_LE(angle, 1.5 * 5) << what;
      }
      // The program's rotations are the test's own, as orientations.
      for (const Matrix3& s : crystal.Rotations())
        EXPECT_NEAR(odfsynth::Angle({1, 0, 0, 0}, Quat_Of_Matrix(s), turns), 0, 1e-4) << what;
    }
}

// A plane (h k l) of the cell as a unit normal, from the reciprocal lattice written out here: for
// hexagonal axes (x along a1, z along c) (h / a, (h + 2k) / (sqrt 3 a), l / c), for right-angled
// cells (h / a, k / b, l / c).
std::array<double, 3> Normal(const UnitCell& c, std::array<int, 3> hkl) {
  if (std::fabs(c.gamma - 120) < 1e-9)
    return {hkl[0] / c.a, (hkl[0] + 2 * hkl[1]) / (std::sqrt(3.0) * c.a), hkl[2] / c.c};
  return {hkl[0] / c.a, hkl[1] / c.b, hkl[2] / c.c};
}

struct FigureSpec {
  const char* label;
  std::array<int, 3> hkl;  // (h k l) of (h k i l)
};

struct ClassCase {
  const char* name;
  UnitCell cell;
  std::vector<FigureSpec> figures;
  std::vector<odfsynth::Component> components;
  SampleSymmetry sample;
};

class OdfOfAClass : public testing::TestWithParam<ClassCase> {};

// Each component's volume within 15 degrees within 0.04 of the drawn truth, and the recalculated
// complete figures within 0.3 mrd RMS of the truth's figures counted to 90 degrees.
TEST_P(OdfOfAClass, VolumesAndRecalculatedFiguresFollowTheTruth) {
  const ClassCase& c = GetParam();
  const CrystalSymmetry crystal = CrystalSymmetry::Of(c.cell);
  odfsynth::Texture t;
  t.components = c.components;
  t.sheet = c.sample == SampleSymmetry::Orthorhombic;
  if (c.sample == SampleSymmetry::Monoclinic) t.sampleTurns = {{1, 0, 0, 0}, {0, 0, 0, 1}};
  t.count = 300000;
  t.seed = 17;
  t.symmetry = Turns_Of(crystal.Laue());
  const odfsynth::Drawn drawn = odfsynth::Draw(t);
  std::vector<RawFigure> figures;
  for (size_t k = 0; k < c.figures.size(); ++k) {
    const auto normals = odfsynth::Family(Normal(c.cell, c.figures[k].hkl), t.symmetry);
    figures.push_back(odfsynth::Figure(drawn, c.figures[k].label, normals, 80, 5, 10.0 + 7 * k));
  }
  OdfOptions options;
  options.sample = c.sample;
  const OdfResult r = Compute_Odf(figures, c.cell, options);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.figures.size(), c.figures.size());
  EXPECT_STREQ(r.odf.grid.Crystal().Name(), crystal.Name());
  const std::vector<Matrix3> none{Orthorhombic_Rotations().front()};
  for (size_t k = 0; k < c.components.size(); ++k) {
    const odfsynth::Component& comp = c.components[k];
    const double v = Volume_Fraction(r.odf, {comp.phi1, comp.Phi, comp.phi2},
                                     t.sheet ? Orthorhombic_Rotations() : none);
    std::printf("%s: component %zu within 15°: %.3f, drawn %.3f\n", c.name, k, v, drawn.truth[k]);
    EXPECT_NEAR(v, drawn.truth[k], 0.04) << c.name << " component " << k;
  }
  for (size_t k = 0; k < c.figures.size(); ++k) {
    const auto normals = odfsynth::Family(Normal(c.cell, c.figures[k].hkl), t.symmetry);
    const RawFigure truth = odfsynth::Figure(drawn, c.figures[k].label, normals, 90, 5, 1.0);
    const RawFigure again = Recalculated_Figure(r.odf, c.figures[k].hkl);
    ASSERT_EQ(again.values.size(), truth.values.size());
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < truth.values.size(); ++i)
      for (size_t j = 0; j < truth.values[i].size(); ++j, ++n) {
        const double d = again.values[i][j] - truth.values[i][j];
        sum += d * d;
      }
    const double rms = std::sqrt(sum / double(n));
    std::printf("%s: %s recalculated, RMS from the truth %.3f mrd (RP %.1f %%)\n", c.name,
                again.label.c_str(), rms, r.figures[k].rp);
    EXPECT_LE(rms, 0.3) << c.name << " " << again.label;
  }
  std::printf("%s: J %.2f, max %.2f, %d iterations (%s)\n", c.name, r.textureIndex, r.maxF,
              r.iterations, r.stopReason.c_str());
}

const ClassCase kClassCases[] = {
    {"Mg 6/mmm",
     {3.209, 3.209, 5.211, 90, 90, 120},
     {{"(0002)", {0, 0, 2}},
      {"(10-10)", {1, 0, 0}},
      {"(10-11)", {1, 0, 1}},
      {"(10-12)", {1, 0, 2}}},
     {{20, 30, 10, 0.35, 8}, {70, 80, 40, 0.25, 7}},
     SampleSymmetry::Triclinic},
    {"Ti 6/mmm, two-fold about ND",
     {2.951, 2.951, 4.686, 90, 90, 120},
     {{"(0002)", {0, 0, 2}},
      {"(10-10)", {1, 0, 0}},
      {"(10-11)", {1, 0, 1}},
      {"(11-20)", {1, 1, 0}}},
     {{90, 35, 0, 0.4, 8}},
     SampleSymmetry::Monoclinic},
    {"Sn 4/mmm sheet",
     {5.832, 5.832, 3.182, 90, 90, 90},
     {{"(200)", {2, 0, 0}}, {"(101)", {1, 0, 1}}, {"(220)", {2, 2, 0}}, {"(211)", {2, 1, 1}}},
     {{30, 50, 20, 0.3, 8}},
     SampleSymmetry::Orthorhombic},
    {"quartz -3m",
     {4.913, 4.913, 5.405, 90, 90, 120, LaueClass::D3d},
     {{"(10-11)", {1, 0, 1}},
      {"(01-11)", {0, 1, 1}},
      {"(11-20)", {1, 1, 0}},
      {"(0003)", {0, 0, 3}}},
     {{15, 40, 25, 0.35, 8}, {100, 70, 80, 0.2, 7}},
     SampleSymmetry::Triclinic},
    {"olivine mmm sheet",
     {4.756, 10.207, 5.98, 90, 90, 90},
     {{"(100)", {1, 0, 0}}, {"(010)", {0, 1, 0}}, {"(001)", {0, 0, 1}}, {"(111)", {1, 1, 1}}},
     {{40, 60, 30, 0.3, 8}},
     SampleSymmetry::Orthorhombic},
};

INSTANTIATE_TEST_SUITE_P(Classes, OdfOfAClass, testing::ValuesIn(kClassCases),
                         [](const testing::TestParamInfo<ClassCase>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += std::isalnum(*p) ? *p : '_';
                           return n;
                         });

// Under 6/mmm (10-11) and (01-11) are one family: the second figure is the first's poles again and
// is left out with a note; under -3m they are two.
TEST(OdfSymmetry, TheClassDecidesWhichFiguresAreOneFamily) {
  odfsynth::Texture t;
  t.components = {{15, 40, 25, 0.4, 8}};
  t.count = 40000;
  t.symmetry = odfsynth::Axial(3, true);
  const odfsynth::Drawn drawn = odfsynth::Draw(t);
  UnitCell quartz{4.913, 4.913, 5.405, 90, 90, 120};
  std::vector<RawFigure> figures;
  for (const FigureSpec& f : {FigureSpec{"(10-11)", {1, 0, 1}}, FigureSpec{"(01-11)", {0, 1, 1}},
                              FigureSpec{"(11-20)", {1, 1, 0}}})
    figures.push_back(odfsynth::Figure(
        drawn, f.label, odfsynth::Family(Normal(quartz, f.hkl), t.symmetry), 80, 5, 1.0));
  const OdfResult high = Compute_Odf(figures, quartz);
  ASSERT_TRUE(high.error.empty()) << high.error;
  EXPECT_EQ(high.figures.size(), 2u);
  EXPECT_EQ(high.notes, std::vector<std::string>{
                            "(01-11) left out: 6/mmm cannot tell its family from that of (10-11)"});
  quartz.laue = LaueClass::D3d;
  const OdfResult low = Compute_Odf(figures, quartz);
  EXPECT_EQ(low.figures.size(), 3u);
  EXPECT_TRUE(low.notes.empty());
  // A four-index label names nothing in a cell that is not hexagonal.
  const OdfResult cubic = Compute_Odf(figures, UnitCell{});
  EXPECT_EQ(cubic.notes.front(),
            "(10-11) left out: a cubic cell does not name planes by four indices");
}

// The area-weighted mean of an inverse pole figure over its standard sector, read here every half
// degree.
double Sector_Mean(const InversePoleFigure& p) {
  const StandardSector& s = p.sector;
  double sum = 0, area = 0;
  const double step = 0.5;
  for (double az = s.azimuthFrom + step / 2; az < s.azimuthTo; az += step)
    for (double t = step / 2; t < s.Max_Tilt(az); t += step) {
      const double w = std::sin(t * odfsynth::kRad);
      const double a = az * odfsynth::kRad, tr = t * odfsynth::kRad;
      sum += w * p.Value({std::sin(tr) * std::cos(a), std::sin(tr) * std::sin(a), std::cos(tr)});
      area += w;
    }
  return sum / area;
}

// Inverse pole figures: {111} along ND peaks at <111>, a basal texture at [0001], Goss's <100>
// along RD at <100>; each figure's mean over its sector is 1 mrd.
TEST(OdfSymmetry, InversePoleFiguresPeakWhereTheTextureSaysAndAverageOne) {
  struct Case {
    const char* name;
    UnitCell cell;
    std::vector<odfsynth::Component> components;
    std::vector<FigureSpec> figures;
    int axis;  // 0 ND, 1 RD, 2 TD
    std::vector<int> peak;
  };
  std::vector<odfsynth::Component> gamma;
  for (int k = 0; k < 12; ++k) gamma.push_back({30.0 * k, 54.74, 45, 0.6 / 12, 6});
  const std::vector<FigureSpec> cubicFigures{
      {"(111)", {1, 1, 1}}, {"(200)", {2, 0, 0}}, {"(220)", {2, 2, 0}}};
  const Case cases[] = {
      {"{111} fibre along ND", UnitCell{}, gamma, cubicFigures, 0, {1, 1, 1}},
      {"Goss, <100> along RD", UnitCell{}, {{0, 45, 0, 0.5, 7}}, cubicFigures, 1, {0, 0, 1}},
      {"basal Mg",
       {3.209, 3.209, 5.211, 90, 90, 120},
       {{10, 0, 0, 0.5, 8}},
       {{"(0002)", {0, 0, 2}}, {"(10-10)", {1, 0, 0}}, {"(10-11)", {1, 0, 1}}},
       0,
       {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    odfsynth::Texture t;
    t.components = c.components;
    t.count = 200000;
    t.symmetry = Turns_Of(CrystalSymmetry::Of(c.cell).Laue());
    const odfsynth::Drawn drawn = odfsynth::Draw(t);
    std::vector<RawFigure> figures;
    for (const FigureSpec& f : c.figures)
      figures.push_back(odfsynth::Figure(
          drawn, f.label, odfsynth::Family(Normal(c.cell, f.hkl), t.symmetry), 80, 5, 1.0));
    const OdfResult r = Compute_Odf(figures, c.cell);
    ASSERT_TRUE(r.error.empty()) << r.error;
    const std::vector<InversePoleFigure> ipf = Inverse_Pole_Figures(r.odf);
    ASSERT_EQ(ipf.size(), 3u);
    EXPECT_EQ(ipf[0].axis, "ND");
    const InversePoleFigure& p = ipf[size_t(c.axis)];
    std::vector<int> at = Direction_Indices(p.maxAt, c.cell);
    if (at.size() == 3) {
      for (int& x : at) x = std::abs(x);
      std::sort(at.begin(), at.end());
    }
    EXPECT_EQ(at, c.peak) << c.name;
    EXPECT_GT(p.max, 3) << c.name;
    // The fibre of the peak's direction along the axis holds the orientations drawn with that
    // direction (or an equivalent, or its opposite) within 15 degrees of the axis.
    const Point3 axis = p.sample;
    const Point3 d = p.maxAt;
    size_t near = 0;
    const std::array<double, 3> want{axis.x, axis.y, axis.z};
    for (const Quat& q : drawn.orientations) {
      double best = 0;
      for (const Quat& s : t.symmetry) {
        const auto v = odfsynth::Turn(odfsynth::Mul(q, s), {d.x, d.y, d.z});
        best = std::max(best, std::fabs(v[0] * want[0] + v[1] * want[1] + v[2] * want[2]));
      }
      near += best >= std::cos(15 * odfsynth::kRad);
    }
    const double truth = double(near) / double(drawn.orientations.size());
    const double fibre = Fibre_Volume(r.odf, d, axis);
    std::printf("%s: fibre of the peak within 15°: %.3f, drawn %.3f\n", c.name, fibre, truth);
    EXPECT_NEAR(fibre, truth, 0.04) << c.name;
    for (const InversePoleFigure& q : ipf) {
      const double mean = Sector_Mean(q);
      std::printf("%s: %s max %.2f at %s, min %.2f, mean over the sector %.3f\n", c.name,
                  q.axis.c_str(), q.max, q.axis == p.axis ? "the peak" : "-", q.min, mean);
      EXPECT_NEAR(mean, 1.0, 0.03) << c.name << " " << q.axis;
      EXPECT_GE(q.min, 0) << c.name;
    }
  }
}

// The figures of a measured sample, read as the command reads them.
std::vector<RawFigure> Sample(const char* file) {
  std::vector<RawFigure> figures;
  std::string error;
  EXPECT_TRUE(Read_Odf_Figures(std::string(POLE_TEST_DATA) + "/" + file, figures, error)) << error;
  return figures;
}

// LaboTex's sharp <111> fibre: the RP first rises while WIMV builds the peak, so a flat step there
// is not taken for convergence; at 5 degrees the fibre is narrower than a cell and the result says
// so; at 2.5 degrees the cells hold it.
TEST(OdfSymmetry, ASharpFibreIsIteratedOnAndItsCoarseCellsNamed) {
  const std::vector<RawFigure> figures = Sample("formats/LaboTEX.PPF");
  const OdfResult r = Compute_Odf(figures, UnitCell{});
  ASSERT_TRUE(r.error.empty()) << r.error;
  std::printf(
      "LaboTEX.PPF at 5°: %d iterations (%s), J %.2f, max %.1f, mean RP %.1f, random "
      "%.1f\n",
      r.iterations, r.stopReason.c_str(), r.textureIndex, r.maxF, r.meanRp, r.randomRp);
  EXPECT_GE(r.iterations, 5);
  EXPECT_GT(r.textureIndex, 10);
  EXPECT_TRUE(r.coarseCells);
  ASSERT_GE(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("sharper than 5° cells can hold"), std::string::npos);
  // After it, each figure the ODF does not explain (RP above 30 %), by name.
  auto named = [](const OdfResult& result, size_t from) {
    std::vector<std::string> want;
    for (const OdfFigureUsed& u : result.figures)
      if (u.rp > 30) {
        char text[64];
        std::snprintf(text, sizeof text, "%s RP %.1f %%: ", u.label.c_str(), u.rp);
        want.push_back(text);
      }
    EXPECT_EQ(result.warnings.size() - from, want.size());
    for (size_t k = 0; k < want.size() && from + k < result.warnings.size(); ++k) {
      EXPECT_EQ(result.warnings[from + k].rfind(want[k], 0), 0u) << result.warnings[from + k];
      EXPECT_NE(result.warnings[from + k].find(
                    "the ODF does not explain this figure (too sharp for " +
                    std::string(result.odf.grid.Resolution() == 5 ? "5" : "2.5") +
                    "° cells, a wrong family, or a wrong cell)"),
                std::string::npos);
    }
    return want.size();
  };
  EXPECT_GE(named(r, 1), 1u);  // (111) at least

  OdfOptions fine;
  fine.resolution = 2.5;
  const OdfResult f = Compute_Odf(figures, UnitCell{}, fine);
  ASSERT_EQ(f.figures.size(), 3u);
  EXPECT_EQ(f.figures[1].label, "(100)");
  std::printf("LaboTEX.PPF at 2.5°: RP %.1f %.1f %.1f, %d iterations\n", f.figures[0].rp,
              f.figures[1].rp, f.figures[2].rp, f.iterations);
  EXPECT_LT(f.figures[1].rp, 25);
  EXPECT_FALSE(f.coarseCells);
  named(f, 0);
}

// Where a measured sample converged on a falling RP after iteration 5 before, it stops at the
// same iteration: the first whose change of the mean RP is under 0.1 points.
TEST(OdfSymmetry, SamplesThatConvergedStopWhereTheyDid) {
  for (const char* file : {"popla.epf", "formats/LaboTEX.epf"}) {
    std::vector<double> rp;
    OdfOptions options;
    options.progress = [&](int, double v) { rp.push_back(v); };
    const OdfResult r = Compute_Odf(Sample(file), UnitCell{}, options);
    ASSERT_TRUE(r.error.empty()) << r.error;
    rp.insert(rp.begin(), r.randomRp);
    int first = 0;
    for (size_t i = 1; i < rp.size() && first == 0; ++i)
      if (std::fabs(rp[i] - rp[i - 1]) < 0.1) first = int(i);
    std::printf("%s: %d iterations (%s)\n", file, r.iterations, r.stopReason.c_str());
    EXPECT_EQ(r.iterations, first) << file;
    EXPECT_EQ(r.stopReason, "converged") << file;
    EXPECT_FALSE(r.coarseCells) << file;
  }
}

}  // namespace

namespace {

// The inverse pole figures' paper scene of every class: the sector's corners named in the class's
// indices, a random texture's figures flat at 1 mrd over the whole sector and nothing outside it,
// and the drawing made.
TEST(OdfSymmetry, InversePoleFigureSectorsAreNamedAndDrawn) {
  struct Case {
    LaueClass laue;
    std::vector<std::string> corners;  // empty: not checked (a cell whose z is no lattice row)
  };
  const Case cases[] = {
      {LaueClass::Oh, {"[001]", "[101]", "[111]"}},
      {LaueClass::Th, {"[001]", "[101]", "[111]", "[011]"}},
      {LaueClass::D4h, {"[001]", "[100]", "[110]"}},
      {LaueClass::C4h, {"[001]", "[100]", "[010]"}},
      {LaueClass::D2h, {"[001]", "[100]", "[010]"}},
      {LaueClass::D6h, {"[0001]", "[2-1-10]", "[10-10]"}},
      {LaueClass::C6h, {"[0001]", "[2-1-10]", "[11-20]"}},
      {LaueClass::D3d, {"[0001]", "[1-100]", "[2-1-10]", "[10-10]"}},
      {LaueClass::S6, {"[0001]", "[2-1-10]", "[01-10]", "[-12-10]"}},
      {LaueClass::C2h, {}},
      {LaueClass::Ci, {}},
  };
  for (const Case& c : cases) {
    Odf odf;
    odf.cell = Cell_Of_Class(c.laue);
    const CrystalSymmetry crystal = CrystalSymmetry::Of(odf.cell);
    odf.grid = OrientationGrid(10, SampleSymmetry::Triclinic, crystal);
    odf.f.assign(odf.grid.Size(), 1.0);
    const std::vector<InversePoleFigure> ipf = Inverse_Pole_Figures(odf);
    const IpfScene scene = Inverse_Pole_Scene(ipf, odf.cell, 60);
    ASSERT_EQ(scene.panels.size(), 3u) << crystal.Name();
    const IpfPanel& p = scene.panels[0];
    std::vector<std::string> names;
    for (const IpfCorner& k : p.corners) names.push_back(k.label);
    if (!c.corners.empty()) {
      EXPECT_EQ(names, c.corners) << crystal.Name();
    }
    size_t inside = 0;
    for (double v : p.f) {
      if (std::isnan(v)) continue;
      ++inside;
      EXPECT_NEAR(v, 1.0, 0.02) << crystal.Name();
    }
    // The sector fills its share of the box: none of a whole circle's corners, some of a wedge's.
    EXPECT_GT(inside, p.f.size() / 4) << crystal.Name();
    EXPECT_LT(inside, p.f.size()) << crystal.Name();
    EXPECT_NEAR(ipf[1].max, 1.0, 0.02) << crystal.Name();
    EXPECT_NEAR(ipf[1].min, 1.0, 0.02) << crystal.Name();
    PaperOutput out;
    std::string error;
    ASSERT_TRUE(Draw_Inverse_Pole_Figures(PaperFormat::Png, scene, out, error)) << error;
    EXPECT_GT(out.width, out.height) << crystal.Name();
    EXPECT_EQ(out.rgb.size(), size_t(out.width) * out.height * 3);
  }
}

// A random ODF's inverse pole figures are 1 mrd over the whole standard sector, its edges and its
// pole included, on every class, sample symmetry and cell size: every node a reading of the sector
// touches is counted. The pole is read from directions whose zeros carry either sign, as
// sin(0) cos(az) gives them, so its nodes at every azimuth are among those.
TEST(OdfSymmetry, InversePoleFiguresOfARandomOdfAreFlatOverTheWholeSector) {
  for (LaueClass laue : {LaueClass::Ci, LaueClass::C2h, LaueClass::D2h, LaueClass::C4h,
                         LaueClass::D4h, LaueClass::S6, LaueClass::D3d, LaueClass::C6h,
                         LaueClass::D6h, LaueClass::Th, LaueClass::Oh})
    for (SampleSymmetry sample :
         {SampleSymmetry::Triclinic, SampleSymmetry::Monoclinic, SampleSymmetry::Orthorhombic})
      for (double step : {5.0, 7.5}) {
        Odf odf;
        odf.cell = Cell_Of_Class(laue);
        const CrystalSymmetry crystal = CrystalSymmetry::Of(odf.cell);
        odf.grid = OrientationGrid(step, sample, crystal);
        odf.f.assign(odf.grid.Size(), 1.0);
        for (const InversePoleFigure& p : Inverse_Pole_Figures(odf)) {
          const std::string where = std::string(crystal.Name()) + " " +
                                    Sample_Symmetry_Name(sample) + " " + std::to_string(step) +
                                    " " + p.axis;
          EXPECT_NEAR(p.min, 1.0, 0.03) << where;
          EXPECT_NEAR(p.max, 1.0, 0.03) << where;
          for (double az : {0.0, 91.0, 180.0, 269.0}) {
            const double a = az * 3.14159265358979323846 / 180;
            EXPECT_NEAR(p.Value({0 * std::cos(a), 0 * std::sin(a), 1}), 1.0, 0.03) << where;
          }
        }
      }
}

}  // namespace
