// `pole-figures export`: figures written back as data. Each export is read back by the program and
// by the test's own readers of the two layouts, and compared with the test's own reading and
// normalisation of the file it came from: the area-weighted mean over the measured range (each
// ring weighted by the band it stands for, cos(from) - cos(to)), the file's own mrd, and the
// ODF's factor against the true mrd of a synthetic texture.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "OdfSynth.h"
#include "RenderRun.h"
#include "TestFiles.h"
#include "formats/FigureFile.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

// An angle as a key: to a thousandth of a degree, however it was written or computed.
double Key(double degrees) {
  return std::round(degrees * 1000) / 1000;
}

// A figure as the test reads it: values[tilt][azimuth], both in degrees (Key).
struct Figure {
  std::string label, header;
  std::map<double, std::map<double, double>> values;
};

// Text columns: "# (hkl) ..." then "alpha beta mrd" lines.
std::vector<Figure> Read_Text(const std::string& text) {
  std::vector<Figure> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) == 0) {
      out.emplace_back();
      out.back().header = line;
      out.back().label = line.substr(2, line.find(' ', 2) - 2);
      continue;
    }
    std::istringstream fields(line);
    double a, b, v;
    if (!(fields >> a >> b >> v) || out.empty()) {
      ADD_FAILURE() << "not a value line: " << line;
      continue;
    }
    out.back().values[Key(a)][Key(b)] = v;
  }
  return out;
}

// popLA's fixed columns, read here on their own: title, header (label 1-5, steps and ranges in
// columns 6-25, divisor 36-40), 18 four-column fields a data line, an empty line.
std::vector<Figure> Read_Popla(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  std::vector<Figure> out;
  for (size_t n = 0; n + 1 < lines.size();) {
    const std::string& h = lines[n + 1];
    Figure f;
    f.label = h.substr(0, 5);
    f.label.erase(f.label.find_last_not_of(' ') + 1);
    const double aStep = std::stod(h.substr(5, 5)), aMax = std::stod(h.substr(10, 5));
    const double bStep = std::stod(h.substr(15, 5)), bMax = std::stod(h.substr(20, 5));
    const double divisor = std::stod(h.substr(35, 5));
    const int rings = int(std::lround(aMax / aStep)) + 1, around = int(std::lround(bMax / bStep));
    size_t line = n + 2;
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < around; j += 18, ++line)
        for (int k = j; k < std::min(around, j + 18); ++k)
          f.values[Key(i * aStep)][Key(k * bStep)] =
              std::stod(lines[line].substr(1 + 4 * (k - j), 4)) / divisor;
    // popLA writes the rings to 90 degrees whatever its header's range: those past it are left.
    while (line < lines.size() && !lines[line].empty()) ++line;
    out.push_back(f);
    n = line + 1;
  }
  return out;
}

// The area-weighted mean of a figure over its rings, each ring the band half a step either side.
double Range_Mean(const Figure& f) {
  std::vector<double> tilts;
  for (const auto& [t, ring] : f.values) tilts.push_back(t);
  const double step = tilts.size() > 1 ? tilts[1] - tilts[0] : 5;
  double sum = 0, weights = 0;
  for (const auto& [t, ring] : f.values) {
    const double from = std::max(0.0, t - step / 2), to = std::min(90.0, t + step / 2);
    const double w = std::cos(from * kDeg) - std::cos(to * kDeg);
    double mean = 0;
    for (const auto& [b, v] : ring) mean += v;
    sum += w * mean / double(ring.size());
    weights += w;
  }
  return sum / weights;
}

// Greatest difference between two figures at the points of the first.
double Worst(const Figure& a, const Figure& b) {
  double worst = 0;
  for (const auto& [t, ring] : a.values)
    for (const auto& [az, v] : ring) {
      const auto r = b.values.find(t);
      if (r == b.values.end() || !r->second.count(az)) return 1e9;
      worst = std::max(worst, std::fabs(v - r->second.at(az)));
    }
  return worst;
}

// Seifert's table read here: alpha beta intensity background, the background subtracted (per
// second alike, so the counting times cancel in mrd), beta 360 merged with beta 0.
Figure Read_Seifert(const std::string& text) {
  Figure f;
  f.label = "(111)";
  std::istringstream in(text.substr(text.find('\n', text.find("&NoValues")) + 1));
  std::map<double, std::map<double, std::pair<double, double>>> raw;
  for (double a, b, i, g; in >> a >> b >> i >> g;) raw[Key(a)][b] = {i, g};
  for (const auto& [a, ring] : raw)
    for (const auto& [b, ig] : ring) {
      if (b >= 360) continue;
      double i = ig.first, g = ig.second;
      if (b == 0) {
        i = 0.5 * (i + ring.rbegin()->second.first);
        g = 0.5 * (g + ring.rbegin()->second.second);
      }
      f.values[a][Key(b)] = std::max(0.0, i - g);
    }
  return f;
}

class ExportCommand : public ::testing::Test {
 protected:
  RenderRun Export(const QStringList& args) { return Run_Command("export", args, dir.path()); }
  std::string Out(const char* name) { return ReadFile(dir.filePath(name).toStdString()); }
  QString Path(const char* name) { return dir.filePath(name); }
  QTemporaryDir dir;
};

// popla.epf (mrd x 100) and a Seifert file of raw counts, exported both ways: the text, the
// popLA layout read by the test and read by the program agree with the test's own normalisation.
TEST_F(ExportCommand, FiguresRoundTripInBothLayouts) {
  // popla.epf read here by the same fixed columns, its data beyond the header's 80 degrees left.
  const std::vector<Figure> popla = Read_Popla(ReadFile(POLE_TEST_DATA "/popla.epf"));
  ASSERT_EQ(popla.size(), 4u);
  const Figure seifert = Read_Seifert(ReadFile(POLE_TEST_DATA "/formats/seifert-111.nja"));
  struct Case {
    QString input;
    std::vector<Figure> expected;
  } cases[] = {{Test_Data("popla.epf"), popla}, {Test_Data("formats/seifert-111.nja"), {seifert}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.toStdString());
    const RenderRun txt = Export({c.input, "-o", "out.txt"});
    ASSERT_EQ(txt.exitCode, 0) << txt.err.toStdString();
    const RenderRun epf = Export({c.input, "-o", "out.epf"});
    ASSERT_EQ(epf.exitCode, 0) << epf.err.toStdString();
    const std::vector<Figure> text = Read_Text(Out("out.txt"));
    const std::vector<Figure> fixed = Read_Popla(Out("out.epf"));
    ASSERT_EQ(text.size(), c.expected.size());
    ASSERT_EQ(fixed.size(), c.expected.size());
    for (size_t k = 0; k < c.expected.size(); ++k) {
      Figure expected = c.expected[k];
      const double mean = Range_Mean(expected);
      for (auto& [t, ring] : expected.values)
        for (auto& [b, v] : ring) v /= mean;
      SCOPED_TRACE(expected.label);
      EXPECT_EQ(text[k].label, expected.label);
      EXPECT_NE(text[k].header.find("normalised by range"), std::string::npos);
      EXPECT_LT(Worst(expected, text[k]), 1e-4 * 20);  // five digits of values up to 20 mrd
      EXPECT_LT(Worst(text[k], expected), 1e-4 * 20);
      // mrd x 100 in four columns: within half a hundredth.
      EXPECT_LT(Worst(expected, fixed[k]), 0.005 + 1e-9);
      EXPECT_EQ(fixed[k].values.size(), expected.values.size());
    }
    // The program reads its own popLA layout back: the same values, in their circles.
    std::vector<RawFigure> back;
    const FigureLoad load = Read_Placed_Figures({Path("out.epf").toStdString()}, {}, {}, back);
    ASSERT_EQ(load.error, "");
    ASSERT_EQ(back.size(), fixed.size());
    for (size_t k = 0; k < back.size(); ++k)
      for (size_t i = 0; i < back[k].tilts.size(); ++i)
        for (size_t j = 0; j < back[k].azimuths.size(); ++j)
          EXPECT_DOUBLE_EQ(back[k].values[i][j],
                           fixed[k].values.at(Key(back[k].tilts[i])).at(Key(back[k].azimuths[j])));
  }
  // The Seifert export says what was corrected.
  const RenderRun txt = Export({Test_Data("formats/seifert-111.nja"), "-o", "out.txt"});
  EXPECT_NE(Read_Text(Out("out.txt"))[0].header.find("corrected: background from file, per "
                                                     "second"),
            std::string::npos);
}

// popla.epf holds 105 (1.05 mrd) at alpha 40, beta 180 of (110); divided by its mean over the
// measured 0-80 degrees it reads 1.10. --normalise file keeps the file's own mrd.
TEST_F(ExportCommand, TheFilesOwnMrdIsKept) {
  const RenderRun own = Export({Test_Data("popla.epf"), "--normalise", "file", "-o", "own.txt"});
  ASSERT_EQ(own.exitCode, 0) << own.err.toStdString();
  const RenderRun range = Export({Test_Data("popla.epf"), "-o", "range.txt"});
  ASSERT_EQ(range.exitCode, 0) << range.err.toStdString();
  const std::vector<Figure> o = Read_Text(Out("own.txt")), r = Read_Text(Out("range.txt"));
  ASSERT_EQ(o.size(), 4u);
  ASSERT_EQ(o[1].label, "(110)");
  EXPECT_DOUBLE_EQ(o[1].values.at(40).at(180), 1.05);
  EXPECT_NE(o[1].header.find("normalised by file"), std::string::npos);
  EXPECT_NEAR(r[1].values.at(40).at(180), 1.10, 0.005);
  // A layout of raw counts has no mrd of its own.
  const RenderRun raw =
      Export({Test_Data("formats/seifert-111.nja"), "--normalise", "file", "-o", "x.txt"});
  EXPECT_EQ(raw.exitCode, 1);
  EXPECT_TRUE(
      raw.err.contains("--normalise file takes a popLA file's own mrd; a Seifert file "
                       "holds raw counts"))
      << raw.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("x.txt")));
}

// A synthetic texture (Copper and Goss components over a random share, 400,000 orientations),
// its figures counted to 75 degrees in counts of arbitrary scale: the ODF's factor gives each
// figure in true mrd, the truth being the same orientations counted in mrd.
TEST_F(ExportCommand, TheOdfsFactorGivesTrueMrdOfAFigureCutShort) {
  odfsynth::Texture t;
  t.components = {{90, 35, 45, 0.35, 8}, {0, 45, 0, 0.25, 8}};
  const odfsynth::Drawn drawn = odfsynth::Draw(t);
  const std::array<std::array<int, 3>, 3> families{{{1, 1, 1}, {2, 0, 0}, {2, 2, 0}}};
  const double scales[] = {37, 52, 61};
  std::string file;
  std::vector<Figure> truth;
  for (size_t k = 0; k < 3; ++k) {
    const RawFigure counts = odfsynth::Figure(drawn, families[k], 75, 5, scales[k]);
    const RawFigure mrd = odfsynth::Figure(drawn, families[k], 75, 5, 1);
    Figure f;
    for (size_t i = 0; i < mrd.tilts.size(); ++i)
      for (size_t j = 0; j < mrd.azimuths.size(); ++j)
        f.values[Key(mrd.tilts[i])][Key(mrd.azimuths[j])] = mrd.values[i][j];
    truth.push_back(f);
    // popLA's columns: the counts as they are, divisor 1.
    file += Popla_Block(counts.label, 75, 1, counts.values);
  }
  QFile out(Path("cut75.epf"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QByteArray::fromStdString(file));
  out.close();
  const RenderRun r = Export({Path("cut75.epf"), "--normalise", "odf", "-o", "odf.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const std::vector<Figure> got = Read_Text(Out("odf.txt"));
  ASSERT_EQ(got.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(got[k].label);
    EXPECT_NE(got[k].header.find("normalised by odf"), std::string::npos);
    const double ratio = Range_Mean(got[k]) / Range_Mean(truth[k]);
    std::printf("%s: exported mrd over true mrd, mean over 0-75: %.4f\n", got[k].label.c_str(),
                ratio);
    EXPECT_NEAR(ratio, 1.0, 0.03);
  }
}

// --recalculated: the ODF's figures of the circles' families, complete to 90 degrees, in mrd (a
// mean of 1 over the hemisphere).
TEST_F(ExportCommand, RecalculatedFiguresAreCompleteToTheEquator) {
  const RenderRun r = Export({"--recalculated", Test_Data("formats/LaboTEX.epf"), "-o", "r.epf"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const std::vector<Figure> got = Read_Popla(Out("r.epf"));
  ASSERT_EQ(got.size(), 3u);
  const char* const labels[] = {"(111)", "(110)", "(100)"};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(got[k].label, labels[k]);
    EXPECT_EQ(got[k].values.rbegin()->first, 90.0);
    EXPECT_NEAR(Range_Mean(got[k]), 1.0, 0.03) << labels[k];
  }
}

// Under a hexagonal cell the labels are written in four indices, without parentheses to fit
// popLA's five label columns; the program reads them back to the same families.
TEST_F(ExportCommand, HexagonalLabelsInFourIndices) {
  const RenderRun r =
      Export({"--cell", "3.21,3.21,5.21,90,90,120", Test_Data("popla.GPF"), "-o", "mg.epf"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const std::vector<Figure> got = Read_Popla(Out("mg.epf"));
  std::vector<std::string> labels;
  for (const Figure& f : got) labels.push_back(f.label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"0001", "10-10", "11-20", "10-11", "10-12", "10-13"}));
  PFPlacing hexagonal;
  hexagonal.cell = {3.21, 3.21, 5.21, 90, 90, 120};
  std::vector<RawFigure> back;
  ASSERT_EQ(Read_Placed_Figures({Path("mg.epf").toStdString()}, hexagonal, {}, back).error, "");
  ASSERT_EQ(back.size(), labels.size());
  EXPECT_EQ(back[3].label, "10-11");
}

// Quartz (-3m): (10-11) and (01-11) are two families, which 6/mmm, the highest class of the
// lattice, makes one. With --laue -3m the ODF uses both figures and gives each back as its own
// complete figure, within 0.3 mrd RMS of the truth counted to 90 degrees; without it the second
// is left out with a note.
TEST_F(ExportCommand, TheLaueClassDecidesTheRecalculatedFigures) {
  const UnitCell quartz{4.913, 4.913, 5.405, 90, 90, 120};
  odfsynth::Texture t;
  t.components = {{15, 40, 25, 0.35, 8}, {100, 70, 80, 0.2, 7}};
  t.count = 300000;
  t.seed = 17;
  t.symmetry = odfsynth::Axial(3, true);
  const odfsynth::Drawn drawn = odfsynth::Draw(t);
  // The plane normal of (h k i l) on hexagonal axes, x along a1 and z along c.
  auto normals = [&](std::array<int, 3> hkl) {
    return odfsynth::Family(
        {hkl[0] / quartz.a, (hkl[0] + 2 * hkl[1]) / (std::sqrt(3.0) * quartz.a), hkl[2] / quartz.c},
        t.symmetry);
  };
  const std::pair<const char*, std::array<int, 3>> planes[] = {
      {"10-11", {1, 0, 1}}, {"01-11", {0, 1, 1}}, {"11-20", {1, 1, 0}}, {"0003", {0, 0, 3}}};
  std::string file;
  for (const auto& [label, hkl] : planes) {
    const RawFigure f = odfsynth::Figure(drawn, label, normals(hkl), 80, 5, 100);
    file += Popla_Block(label, 80, 100, f.values);
  }
  QFile in(Path("quartz.epf"));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write(QByteArray::fromStdString(file));
  in.close();
  const QStringList common{"--cell",           "4.913,4.913,5.405,90,90,120",
                           "--recalculated",   "--families",
                           "10-11,01-11,0003", Path("quartz.epf")};
  const RenderRun r = Export(common + QStringList{"--laue", "-3m", "-o", "low.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("left out")) << r.err.toStdString();
  const std::vector<Figure> got = Read_Text(Out("low.txt"));
  ASSERT_EQ(got.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    const std::array<int, 3> hkl = planes[k == 2 ? 3 : k].second;
    const RawFigure truth = odfsynth::Figure(drawn, "truth", normals(hkl), 90, 5, 1);
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < truth.tilts.size(); ++i)
      for (size_t j = 0; j < truth.azimuths.size(); ++j, ++n) {
        const auto ring = got[k].values.find(Key(truth.tilts[i]));
        ASSERT_NE(ring, got[k].values.end());
        const double d = ring->second.at(Key(truth.azimuths[j])) - truth.values[i][j];
        sum += d * d;
      }
    const double rms = std::sqrt(sum / double(n));
    std::printf("-3m: %s recalculated, RMS from the truth %.3f mrd\n", got[k].label.c_str(), rms);
    EXPECT_LE(rms, 0.3) << got[k].label;
  }
  // The two rhombohedral families are not one figure.
  EXPECT_GT(Worst(got[0], got[1]), 1.0);

  const RenderRun high = Export(common + QStringList{"-o", "high.txt"});
  ASSERT_EQ(high.exitCode, 0) << high.err.toStdString();
  EXPECT_TRUE(high.err.contains("01-11 left out: 6/mmm cannot tell its family from that of 10-11"))
      << high.err.toStdString();
}

TEST_F(ExportCommand, RefusalsWriteNothing) {
  const QString in = Test_Data("popla.epf");
  const struct {
    QStringList args;
    int exit;
    const char* message;
  } cases[] = {
      {{in}, 2, "-o OUT.epf or -o OUT.txt names the file to write"},
      {{in, "-o", "x.png"}, 2, "the file's name ends in .epf (popLA's layout) or .txt"},
      {{"-o", "x.txt"}, 2, "no pole-figure file to export"},
      {{in, "-o", in}, 2, "would replace the input"},
      {{in, "--frobnicate", "-o", "x.txt"}, 2, "unknown option"},
      {{in, "--normalise", "mean", "-o", "x.txt"}, 2, "--normalise is range, file or odf"},
      {{in, "--recalculated", "--normalise", "file", "-o", "x.txt"}, 2, "in mrd already"},
      {{in, "--resolution", "10", "-o", "x.txt"}, 2, "--resolution and --sample-symmetry are"},
      {{in, "--laue", "6/mmm", "-o", "x.txt"},
       2,
       "--laue 6/mmm is not a class of a cubic cell (m-3, m-3m)"},
      {{in, "--laue", "6mm", "-o", "x.txt"}, 2, "--laue is one of -1, 2/m, mmm"},
      {{in, "-o", "missing/x.txt"}, 1, "does not exist"},
      {{Path("none.epf"), "-o", "x.txt"}, 1, "none.epf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const RenderRun r = Export(c.args);
    EXPECT_EQ(r.exitCode, c.exit);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("x.txt")));
  }
}

}  // namespace
