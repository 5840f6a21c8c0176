// Corrections of raw counts before a figure goes onto the grid: background (the file's column,
// background scans either side of the peak, a constant, a figure off the peak), counts per
// counting time, and defocusing by a random sample's measurement. Each test builds a figure of
// known truth, spoils it the way a diffractometer does, and asks for the truth back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "formats/Corrections.h"
#include "formats/FigureFile.h"
#include "formats/SeifertNja.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// The texture: a smooth field with a peak off the centre, in counts per second.
double Truth(double tilt, double azimuth) {
  return 40.0 + 25.0 * std::cos(2.0 * azimuth * kDeg) * std::sin(tilt * kDeg) +
         60.0 * std::exp(-std::pow((tilt - 35.0) / 12.0, 2));
}

// A figure on the grid tilt 0..maxTilt by step, azimuth 0..360 by step, from f.
RawFigure Grid(double step, double maxTilt, const std::function<double(double, double)>& f) {
  RawFigure g;
  for (double t = 0; t <= maxTilt + 1e-9; t += step) g.tilts.push_back(t);
  for (double a = 0; a < 360.0 - 1e-9; a += step) g.azimuths.push_back(a);
  for (double t : g.tilts) {
    g.values.emplace_back();
    for (double a : g.azimuths) g.values.back().push_back(f(t, a));
  }
  return g;
}

// Worst relative difference between a corrected figure and the truth at its own points.
double Worst(const RawFigure& f, const std::function<double(double, double)>& truth) {
  double worst = 0;
  for (size_t i = 0; i < f.tilts.size(); ++i)
    for (size_t j = 0; j < f.azimuths.size(); ++j) {
      const double want = truth(f.tilts[i], f.azimuths[j]);
      worst = std::max(worst, std::fabs(f.values[i][j] - want) / want);
    }
  return worst;
}

// Seifert's layout written by the test: counts over time seconds, background over bgTime.
std::string Nja(double twoTheta, double step, double maxTilt, double time, double bgTime,
                const std::function<double(double, double)>& counts,
                const std::function<double(double, double)>& background) {
  std::string s = "#MeasParameter\n&Anode=Cu\n\n#TextureParameter\n&H=1\t&K=1\t&L=1\n";
  char line[200];
  std::snprintf(line, sizeof line,
                "&AlphaStart=0\t&AlphaEnd=%.3f\t&AlphaStep=%.3f\n&BetaStart=0\t&BetaEnd=360\t"
                "&BetaStep=%.3f\n&2Theta=%.3f\n&Time=%.2f\n&BGLeft=40\t&BGTime=%.2f\n\n#Values\n",
                maxTilt, step, step, twoTheta, time, bgTime);
  s += line;
  const int nt = static_cast<int>(std::lround(maxTilt / step)) + 1;
  const int na = static_cast<int>(std::lround(360 / step)) + 1;
  s += "&NoValues=" + std::to_string(nt * na) + "\n";
  for (int i = 0; i < nt; ++i)
    for (int j = 0; j < na; ++j) {
      const double t = i * step, a = j * step;
      std::snprintf(line, sizeof line, "%8.3f\t%8.3f\t%12.4f\t%12.4f\n", t, a, counts(t, a),
                    background(t, a));
      s += line;
    }
  return s;
}

RawFigure Read_Nja(const std::string& text) {
  const RawReadResult r =
      Read_Seifert_Nja(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(r.error, "");
  return r.figures.empty() ? RawFigure{} : r.figures[0];
}

class TempDir {
 public:
  TempDir() {
    static int serial = 0;
    dir_ = fs::path(::testing::TempDir()) /
           ("corrections_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::create_directories(dir_);
  }
  ~TempDir() { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream((dir_ / name).string(), std::ios::binary) << bytes;
    return (dir_ / name).string();
  }

 private:
  fs::path dir_;
};

// A background that grows toward the rim, as from a sample's fluorescence and the longer path.
double Background(double tilt, double) {
  return 12.0 + 0.15 * tilt;
}

// ---------------------------------------------------------------------------------------------

// Counts over 4 s on the peak and 2 s beside it: the file's background column, per second.
TEST(Background, FromTheFilesColumnPerCountingTime) {
  const std::string file = Nja(
      44.5, 5, 80, 4.0, 2.0,
      [](double t, double a) { return 4.0 * (Truth(t, a) + Background(t, a)); },
      [](double t, double a) { return 2.0 * Background(t, a); });
  RawFigure f = Read_Nja(file);
  std::vector<RawFigure> figures{f};
  std::vector<std::string> applied;
  ASSERT_EQ(Correct_Figures(figures, "x.nja", {}, applied), "");
  EXPECT_LT(Worst(figures[0], Truth), 0.01);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], "(111): background from file, per second");
}

// Background scans at 2-theta 41 and 47 around a peak at 44.5, the background linear in 2-theta
// between them: interpolated to the peak, not averaged.
TEST(Background, FromScansEitherSideInterpolatedToThePeak) {
  RawFigure f = Grid(5, 80, [](double t, double a) { return Truth(t, a) + Background(t, a); });
  f.twoTheta = 44.5;
  f.twoThetaLow = 41.0;
  f.twoThetaHigh = 47.0;
  for (double t : f.tilts) {
    // Background(t) at 44.5, falling by 2 a degree of 2-theta.
    f.backgroundLow.push_back(Background(t, 0) + 2.0 * 3.5);
    f.backgroundHigh.push_back(Background(t, 0) - 2.0 * 2.5);
  }
  std::vector<RawFigure> figures{f};
  std::vector<std::string> applied;
  ASSERT_EQ(Correct_Figures(figures, "x.nja", {}, applied), "");
  EXPECT_LT(Worst(figures[0], Truth), 0.01);
  EXPECT_EQ(applied[0], "figure 1: background from the file's background scans");
}

// The user's background: a constant, or a figure off the peak on its own coarser grid.
TEST(Background, AConstantOrAFigureOffThePeak) {
  TempDir dir;
  const std::string offPeak =
      dir.Write("off.nja", Nja(40, 10, 90, 1.0, 1.0, Background, [](double, double) { return 0; }));
  {
    std::vector<RawFigure> figures{
        Grid(5, 80, [](double t, double a) { return Truth(t, a) + Background(t, a); })};
    PFCorrections c;
    c.background = PFCorrections::Background::Figure;
    c.backgroundPath = offPeak;
    std::vector<std::string> applied;
    ASSERT_EQ(Correct_Figures(figures, "x.nja", c, applied), "");
    EXPECT_LT(Worst(figures[0], Truth), 0.01);
    EXPECT_EQ(applied[0], "figure 1: background from off.nja");
  }
  {
    // Counts over 4 s; the constant is a count over those 4 s as well.
    std::vector<RawFigure> figures{
        Grid(5, 80, [](double t, double a) { return 4.0 * Truth(t, a) + 30.0; })};
    figures[0].countTime = 4.0;
    PFCorrections c;
    c.background = PFCorrections::Background::Value;
    c.backgroundValue = 30.0;
    std::vector<std::string> applied;
    ASSERT_EQ(Correct_Figures(figures, "x.nja", c, applied), "");
    EXPECT_LT(Worst(figures[0], Truth), 1e-12);
    EXPECT_EQ(applied[0], "figure 1: background 30, per second");
  }
  {
    // A figure off another reflection's peak: the off.nja background at 2-theta 40 under a
    // figure at 36.5 is refused; 1 degree away it is a background beside the peak.
    for (const double twoTheta : {36.5, 39.0}) {
      std::vector<RawFigure> figures{Grid(5, 80, Truth)};
      figures[0].twoTheta = twoTheta;
      PFCorrections c;
      c.background = PFCorrections::Background::Figure;
      c.backgroundPath = offPeak;
      std::vector<std::string> applied;
      const std::string why = Correct_Figures(figures, "x.nja", c, applied);
      EXPECT_EQ(why, twoTheta < 37 ? "figure 1: the background off.nja is measured at 2-theta 40, "
                                     "the figure at 36.5 (more than 3 degrees apart)"
                                   : "");
    }
  }
}

// Counts below zero are no detector's: set to zero and counted, whatever the layout, as values
// below the background are. A RAS count of -1 and a negative factor; a Seifert intensity of -5.
TEST(Background, NegativeCountsBecomeZeroAndAreCountedInEveryLayout) {
  TempDir dir;
  std::string ras = ReadFile(std::string(POLE_TEST_DATA) + "/formats/Bruker_xrd_10-10.ras");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"\n5.000 1513.000 1.000", "\n5.000 -1.000 1.000"},
        {"\n10.000 1532.000 1.000", "\n10.000 1532.000 -1.000"}})
    ras.replace(ras.find(from), from.size(), to);
  const std::string seifert = Nja(
      44.5, 10, 80, 1, 1, [](double t, double a) { return t == 20 && a == 90 ? -5.0 : 10.0; },
      [](double, double) { return 0.0; });
  struct Case {
    std::string file, line;
  } cases[] = {{dir.Write("a_10-10.ras", ras), "figure 1: 2 negative counts set to 0"},
               {dir.Write("b.nja", seifert), "(111): 1 negative counts set to 0, background"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PoleFigureStore store;
    PFPlacing placing;
    placing.family = PlaneHkl{1, 1, 1};
    const FigureLoad load = Load_Figure_File(store, c.file, placing);
    ASSERT_EQ(load.error, "");
    ASSERT_EQ(load.corrected.size(), 1u);
    EXPECT_EQ(load.corrected[0].substr(0, c.line.size()), c.line);
    double least = 1e300;
    for (int s = 0; s < 3; ++s)
      if (store.PFLoaded[s])
        for (int i = 0; i <= PF_Last_Ring(store, s); ++i)
          for (int j = 0; j < PF_Ring_Values(store, s); ++j)
            least = std::min(least, store.PFData[s][i][j]);
    EXPECT_EQ(least, 0.0);
  }
}

// A background above the counts: zero, never negative, and counted in the note.
TEST(Background, ValuesBelowTheBackgroundBecomeZeroAndAreCounted) {
  RawFigure f = Grid(30, 60, [](double t, double) { return t == 30 ? 5.0 : 50.0; });
  std::vector<RawFigure> figures{f};
  PFCorrections c;
  c.background = PFCorrections::Background::Value;
  c.backgroundValue = 10.0;
  std::vector<std::string> applied;
  ASSERT_EQ(Correct_Figures(figures, "x", c, applied), "");
  EXPECT_EQ(figures[0].values[1], std::vector<double>(12, 0.0));
  EXPECT_EQ(figures[0].values[2], std::vector<double>(12, 40.0));
  EXPECT_EQ(applied[0], "figure 1: background 10 (12 values below it set to 0)");
}

// ---------------------------------------------------------------------------------------------

// The falloff of a reflection geometry: intensity lost at high tilt as the spot broadens.
double Falloff(double tilt) {
  return 1.0 - 0.7 * std::pow(tilt / 85.0, 2.2);
}

// The random sample's measurement: the same falloff, its own level, its own finer tilt grid,
// and an azimuthal ripple that a ring's mean cancels.
std::string Random_Nja(double twoTheta, double maxTilt) {
  return Nja(
      twoTheta, 2.5, maxTilt, 1.0, 1.0,
      [](double t, double a) { return 900.0 * Falloff(t) * (1.0 + 0.03 * std::cos(3 * a * kDeg)); },
      [](double, double) { return 0.0; });
}

TEST(Defocusing, RingsDividedByTheRandomSamplesFalloff) {
  TempDir dir;
  const std::string random = dir.Write("random_111.nja", Random_Nja(44.5, 85));
  RawFigure f = Grid(5, 80, [](double t, double a) { return Truth(t, a) * Falloff(t); });
  f.twoTheta = 44.5;
  f.label = "(111)";
  ASSERT_GT(Worst(f, Truth), 0.3);  // uncorrected, the rim reads low
  std::vector<RawFigure> figures{f};
  PFCorrections c;
  c.defocusPath = random;
  std::vector<std::string> applied;
  ASSERT_EQ(Correct_Figures(figures, "steel_111.nja", c, applied), "");
  EXPECT_LT(Worst(figures[0], Truth), 0.01);
  EXPECT_EQ(applied[0], "(111): defocusing from random_111.nja");
}

TEST(Defocusing, AnotherReflectionOrAShorterRangeIsRefused) {
  TempDir dir;
  RawFigure f = Grid(5, 80, [](double t, double a) { return Truth(t, a) * Falloff(t); });
  f.twoTheta = 44.5;
  struct Case {
    const char* what;
    double twoTheta, maxTilt;
    const char* reason;  // "" when accepted
  } cases[] = {
      {"within half a degree", 44.9, 85, ""},
      {"0.6 degrees away", 45.1, 85,
       "measured at 2-theta 45.1, the figure at 44.5 (more than 0.5 degrees apart)"},
      {"tilts to 70 only", 44.5, 70, "covers tilts 0 to 70, the figure 0 to 80"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PFCorrections c;
    c.defocusPath = dir.Write("r.nja", Random_Nja(k.twoTheta, k.maxTilt));
    std::vector<RawFigure> figures{f};
    std::vector<std::string> applied;
    const std::string why = Correct_Figures(figures, "a.nja", c, applied);
    if (*k.reason) {
      EXPECT_EQ(why, "figure 1: the defocusing measurement r.nja " + std::string(k.reason));
    } else {
      EXPECT_EQ(why, "");
    }
  }
}

// "auto": the file beside the figure named for it whose 2-theta matches, and the note says which.
TEST(Defocusing, AutoTakesTheMatchingFileBesideTheFigure) {
  TempDir dir;
  dir.Write("defocus_200.nja", Random_Nja(52.0, 85));
  dir.Write("Random_111.nja", Random_Nja(44.4, 85));
  const std::string figure =
      dir.Write("steel_111.nja",
                Nja(
                    44.5, 5, 80, 1, 1, [](double t, double a) { return Truth(t, a) * Falloff(t); },
                    [](double, double) { return 0.0; }));
  PFCorrections c;
  c.defocusPath = "auto";
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_File(store, figure, PFPlacing{}, c);
  ASSERT_EQ(load.error, "");
  ASSERT_EQ(load.corrected.size(), 1u);
  EXPECT_EQ(load.corrected[0],
            "(111): background from file, per second, defocusing from Random_111.nja");
  // Two files beside it that fit alike: refused, both named, not the first taken by its name.
  const std::string twin = dir.Write("random_111_again.nja", Random_Nja(44.6, 85));
  const FigureLoad two = Load_Figure_File(store, figure, PFPlacing{}, c);
  EXPECT_NE(two.error.find("(111): two defocusing files beside it fit it, Random_111.nja and "
                           "random_111_again.nja; name one with --defocus FILE"),
            std::string::npos)
      << two.error;
  fs::remove(twin);
  // Without a matching file beside it, or without any, the figure is refused with the reason.
  for (const char* gone : {"Random_111.nja", "defocus_200.nja"}) {
    fs::remove(fs::path(figure).parent_path() / gone);
    const FigureLoad alone = Load_Figure_File(store, figure, PFPlacing{}, c);
    EXPECT_EQ(alone.errorFile, figure);
    EXPECT_NE(alone.error.find("no defocusing file beside it"), std::string::npos) << alone.error;
  }
}

// popLA's raw figures (.raw) corrected as popLA's own correction step corrects them, with a
// background and a random sample's measurement in the same layout (counts x 50, divisor 1).
// Without a correction a popLA file stays as it is; only one not named .raw holds its own mrd.
TEST(Corrections, PoplaRawFiguresAreCorrectedWhenAsked) {
  TempDir dir;
  auto popla = [](const RawFigure& g) { return Popla_Block("(111)", g.tilts.back(), 1, g.values); };
  const RawFigure measured = Grid(
      5, 80, [](double t, double a) { return 50 * (Truth(t, a) * Falloff(t) + Background(t, a)); });
  const std::string file = dir.Write("steel_111.raw", popla(measured));
  PFCorrections c;
  c.background = PFCorrections::Background::Figure;
  c.backgroundPath = dir.Write(
      "bg.raw", popla(Grid(5, 80, [](double t, double a) { return 50 * Background(t, a); })));
  c.defocusPath = dir.Write("random.raw",
                            popla(Grid(5, 85, [](double t, double) { return 900 * Falloff(t); })));
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_File(store, file, PFPlacing{}, c);
  ASSERT_EQ(load.error, "");
  ASSERT_EQ(load.corrected, (std::vector<std::string>{"(111): background from bg.raw, "
                                                      "defocusing from random.raw"}));
  ASSERT_EQ(store.PFLoaded[0], 1);
  double worst = 0;
  for (int i = 0; i <= PF_Last_Ring(store, 0); ++i)
    for (int j = 0; j < PF_Ring_Values(store, 0); ++j) {
      const double want = 50 * Truth(5.0 * i, 5.0 * j);
      worst = std::max(worst, std::fabs(store.PFData[0][i][j] - want) / want);
    }
  EXPECT_LT(worst, 0.01);
  // Without a correction: the file's counts as they are.
  const FigureLoad plain = Load_Figure_File(store, file);
  ASSERT_EQ(plain.error, "");
  EXPECT_TRUE(plain.corrected.empty());
  EXPECT_EQ(store.PFData[0][3][7], std::round(measured.values[3][7]));
  EXPECT_FALSE(Holds_Own_Mrd(file, "popLA"));
  EXPECT_TRUE(Holds_Own_Mrd("a.EPF", "popLA"));
  EXPECT_FALSE(Holds_Own_Mrd("a.nja", "Seifert"));
}

}  // namespace
