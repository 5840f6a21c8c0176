// mrd by normalisation: a figure is shown in multiples of a random distribution only after it is
// divided by its mean over the measured range. The truth here is the test's own: a continuous
// Gaussian texture integrated over the sphere by the midpoint rule in (alpha, beta), not the
// program's ring weights.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "OdfSynth.h"
#include "formats/FigureFile.h"
#include "formats/Resample.h"
#include "measured/Normalise.h"
#include "odf/OdfFigures.h"
#include "publish/PaperFigure.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A density on the upper hemisphere: a background and Gaussian peaks (spread 7 degrees) at the
// six {100} poles of a cube turned 20 degrees about the sample's y axis, those of the upper half
// and their antipodes alike.
double Density(double alphaDeg, double betaDeg) {
  const double a = alphaDeg * kPi / 180, b = betaDeg * kPi / 180;
  const double d[3] = {std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a)};
  const double t = 20 * kPi / 180, sigma = 7 * kPi / 180;
  const double axes[3][3] = {
      {std::cos(t), 0, -std::sin(t)}, {0, 1, 0}, {std::sin(t), 0, std::cos(t)}};
  double v = 0.2;
  for (const auto& p : axes)
    for (double sign : {1.0, -1.0}) {
      const double c = std::clamp(sign * (d[0] * p[0] + d[1] * p[1] + d[2] * p[2]), -1.0, 1.0);
      const double angle = std::acos(c);
      v += std::exp(-angle * angle / (2 * sigma * sigma));
    }
  return v;
}

// The mean of the density over the cap of tilts 0 .. edge, by the midpoint rule on a fine grid.
double CapMean(double edge) {
  const int na = 720, nb = 720;
  double sum = 0, area = 0;
  for (int i = 0; i < na; ++i) {
    const double alpha = (i + 0.5) * edge / na;
    const double w = std::sin(alpha * kPi / 180);
    for (int j = 0; j < nb; ++j) {
      sum += w * Density(alpha, (j + 0.5) * 360.0 / nb);
      area += w;
    }
  }
  return sum / area;
}

// A popLA file of one {100} figure, 5 degree grid to alphaMax, each value written as
// round(value(alpha, beta)) over the divisor.
std::string PopLA(double alphaMax, int divisor,
                  const std::function<double(double, double)>& value) {
  std::string out = "hand-made (200)\r\n";
  char line[128];
  std::snprintf(line, sizeof line, "%-5.5s%5.1f%5.1f%5.1f%5.1f%2d%2d%2d%2d%2d%5d%5d\r\n", "(200)",
                5.0, alphaMax, 5.0, 360.0, 1, 1, 2, -1, 3, divisor, 0);
  out += line;
  const int rings = static_cast<int>(std::lround(alphaMax / 5)) + 1;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < 72; j += 18) {
      out += ' ';
      for (int k = j; k < j + 18; ++k) {
        const long v = std::lround(value(i * 5.0, k * 5.0));
        EXPECT_TRUE(v >= 0 && v <= 9999) << v;
        std::snprintf(line, sizeof line, "%4ld", v);
        out += line;
      }
      out += "\r\n";
    }
  return out + "\r\n";
}

// The largest value of the grid the file holds.
double GridMax(double alphaMax, const std::function<double(double, double)>& value) {
  double top = 0;
  for (double a = 0; a <= alphaMax + 1e-9; a += 5)
    for (double b = 0; b < 360; b += 5) top = std::max(top, value(a, b));
  return top;
}

PaperScene SceneOf(const std::string& text, bool raw = false) {
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(text.data()),
                                            text.size(), "hand-made.epf");
  EXPECT_TRUE(load.error.empty()) << load.error;
  EXPECT_EQ(store.PFLoaded[2], 1);
  PaperSettings paper;
  paper.raw = raw;
  return Build_Paper_Scene(&store, {}, {}, paper);
}

TEST(Mrd, FiguresOfAnyScaleShowTheirTrueMrd) {
  const double mean = CapMean(90);
  auto mrd = [&](double a, double b) { return Density(a, b) / mean; };
  const double trueMax = GridMax(90, mrd);
  ASSERT_GT(trueMax, 3);  // a texture, not a near-random figure

  struct Case {
    const char* what;
    int divisor;
    double scale;  // the file's value per mrd
  } const cases[] = {
      {"true mrd x 100 over popLA's divisor of 100", 100, 100},
      {"the same field scaled to a peak of 2000 counts", 1, 2000 / trueMax},
      {"the same at a peak of 9000 over a divisor of 7", 7, 9000 / trueMax},
  };
  for (const Case& c : cases) {
    const PaperScene scene =
        SceneOf(PopLA(90, c.divisor, [&](double a, double b) { return c.scale * mrd(a, b); }));
    EXPECT_EQ(scene.units, "mrd") << c.what;
    EXPECT_NEAR(scene.scaleMax, trueMax, 0.03 * trueMax) << c.what;
    EXPECT_NEAR(scene.figures[2].max * scene.figures[2].shown, trueMax, 0.03 * trueMax) << c.what;
  }
}

TEST(Mrd, PartialFigureNormalisedOverItsMeasuredRange) {
  // Measured to 80 degrees: the last ring stands for tilts up to 82.5, and the mean is that of
  // the cap so far. Written by hand in mrd x 100, the figure states its own maximum.
  const double mean = CapMean(82.5);
  auto mrd = [&](double a, double b) { return Density(a, b) / mean; };
  const double handMax = GridMax(80, mrd);
  const PaperScene scene =
      SceneOf(PopLA(80, 100, [&](double a, double b) { return 100 * mrd(a, b); }));
  EXPECT_NEAR(scene.scaleMax, handMax, 0.03 * handMax);

  // The same counts at another scale: still the same mrd, while --raw shows the file's own values
  // labelled "intensity", each figure on its own scale.
  const PaperScene counts =
      SceneOf(PopLA(80, 1, [&](double a, double b) { return 1500 / handMax * mrd(a, b); }));
  EXPECT_NEAR(counts.scaleMax, handMax, 0.03 * handMax);
  const PaperScene raw =
      SceneOf(PopLA(80, 1, [&](double a, double b) { return 1500 / handMax * mrd(a, b); }), true);
  EXPECT_EQ(raw.units, "intensity");
  EXPECT_NEAR(raw.figures[2].max * raw.figures[2].shown, 1500, 1);
  EXPECT_NEAR(raw.figures[2].top, 1500, 1);
}

// A figure cut at 80 degrees whose file holds the true mrd (of the whole sphere) x 100: divided by
// its mean over the measured range it reads high; taken as the file's own mrd it keeps the file's
// values, on paper as well. Raw counts have no mrd of their own, and a new load is normalised by
// its range again.
TEST(Mrd, TheFilesOwnMrdReplacesTheRangesMean) {
  const double mean = CapMean(90);
  auto mrd = [&](double a, double b) { return Density(a, b) / mean; };
  const double trueMax = GridMax(80, mrd);
  const std::string text = PopLA(80, 100, [&](double a, double b) { return 100 * mrd(a, b); });
  PoleFigureStore store;
  Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(text.data()), text.size(), "cut.epf");
  ASSERT_EQ(store.PFLoaded[2], 1);
  const double byRange = PF_Mrd_Factor(store, 2) * store.PFMax[2];
  EXPECT_NEAR(byRange, trueMax * mean / CapMean(82.5), 0.03 * trueMax);

  EXPECT_FALSE(PF_Normalise_By_File(store, 2, "Seifert"));
  EXPECT_EQ(store.PFNormalisation[2], PFNormalise::Range);
  ASSERT_TRUE(PF_Normalise_By_File(store, 2, "popLA"));
  EXPECT_EQ(PF_Mrd_Factor(store, 2) * store.PFMax[2], store.PFMax[2]);
  EXPECT_NEAR(store.PFMax[2], trueMax, 0.01);
  PaperSettings paper;
  EXPECT_NEAR(Build_Paper_Scene(&store, {}, {}, paper).scaleMax, trueMax, 0.01);

  Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(text.data()), text.size(), "cut.epf");
  EXPECT_EQ(store.PFNormalisation[2], PFNormalise::Range);
  EXPECT_NEAR(PF_Mrd_Factor(store, 2) * store.PFMax[2], byRange, 1e-12);
}

// The ODF's factors put into the store: each figure matched by its label gets the factor the
// reconstruction found for it, and the readout's mrd follows. A figure the ODF left out has none:
// the store is left as it was. (The factors' accuracy against a known truth is the export
// command's test.)
TEST(Mrd, TheOdfsFactorsNormaliseTheStore) {
  odfsynth::Texture t;
  t.components = {{0, 45, 0, 0.4, 8}};
  t.count = 60000;
  const odfsynth::Drawn drawn = odfsynth::Draw(t);
  std::vector<RawFigure> figures;
  PoleFigureStore store;
  const std::array<std::array<int, 3>, 3> families{{{1, 1, 1}, {1, 1, 0}, {1, 0, 0}}};
  for (int slot = 0; slot < 3; ++slot) {
    figures.push_back(odfsynth::Figure(drawn, families[slot], 75, 5, 20.0 + slot));
    std::string why;
    ASSERT_TRUE(Store_Raw_Figure(store, slot, figures.back(), why)) << why;
  }
  const OdfResult odf = Compute_Odf(figures, UnitCell{});
  ASSERT_EQ(odf.error, "");
  ASSERT_EQ(Normalise_By_Odf(store, odf), "");
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(store.PFNormalisation[slot], PFNormalise::Odf);
    EXPECT_EQ(PF_Mrd_Factor(store, slot), odf.figures[slot].normalisation);
    EXPECT_NEAR(PF_Mrd_Factor(store, slot), 1 / (20.0 + slot), 0.03 / (20.0 + slot));
  }
  PF_Normalise_By_Range(store);
  store.PFLabel[2] = "(311)";
  EXPECT_EQ(Normalise_By_Odf(store, odf), "(311)");
  EXPECT_EQ(store.PFNormalisation, (std::array<PFNormalise, 3>{}));
}

TEST(Mrd, NothingToNormaliseBy) {
  PoleFigureStore store;
  EXPECT_EQ(PF_Mean_Intensity(store, 0), 0.0);  // not loaded
  EXPECT_EQ(PF_Mrd_Factor(store, 5), 0.0);      // no such slot
  const std::string zeros = PopLA(90, 100, [](double, double) { return 0.0; });
  const FigureLoad load = Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(zeros.data()),
                                            zeros.size(), "zeros.epf");
  ASSERT_EQ(store.PFLoaded[2], 1) << load.error;
  EXPECT_EQ(PF_Mean_Intensity(store, 2), 0.0);
  EXPECT_EQ(PF_Mrd_Factor(store, 2), 0.0);
}

}  // namespace
