#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "formats/FigureFile.h"
#include "formats/LaboTex.h"
#include "formats/Layouts.h"
#include "formats/PopLA.h"
#include "formats/Resample.h"
#include "formats/Xrdml.h"

namespace fs = std::filesystem;

namespace {

std::string Data(const std::string& name) {
  return std::string(POLE_TEST_DATA) + "/" + name;
}

// A file in a fresh temporary folder, so its name can be anything the test needs.
class TempFiles {
 public:
  TempFiles() {
    static int serial = 0;
    dir_ = fs::path(::testing::TempDir()) /
           ("formats_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::create_directories(dir_);
  }
  ~TempFiles() { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  fs::path dir_;
};

// A store with all three slots loaded, to show that a failed load clears them.
PoleFigureStore Prefilled() {
  PoleFigureStore store;
  Load_Figure_File(store, Data("formats/LaboTEX.epf"));
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  return store;
}

// --- the sample files ---------------------------------------------------------------------------

struct Value {
  int slot, ring, azimuth;  // store indices
  double value;
};

struct SampleCase {
  std::string file, layout;
  std::array<std::string, 3> labels;  // the label in each slot, "" when empty
  double alphaStep, alphaMax, betaStep;
  std::vector<Value> values;  // read off the file by hand
};

void PrintTo(const SampleCase& c, std::ostream* os) {
  *os << c.file;
}

class SampleFile : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleFile, FiguresLandInTheirFamiliesCircles) {
  const SampleCase& c = GetParam();
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_File(store, Data(c.file));
  ASSERT_EQ(load.error, "");
  EXPECT_EQ(load.layout, c.layout);
  EXPECT_EQ(store.PFLabel, c.labels);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE("slot " + std::to_string(s));
    ASSERT_EQ(store.PFLoaded[s], c.labels[s].empty() ? 0 : 1);
    if (c.labels[s].empty()) continue;
    EXPECT_DOUBLE_EQ(store.AlphaStep[s], c.alphaStep);
    EXPECT_DOUBLE_EQ(store.AlphaMax[s], c.alphaMax);
    EXPECT_DOUBLE_EQ(store.BetaStep[s], c.betaStep);
    EXPECT_DOUBLE_EQ(store.BetaMax[s], 360.0);
    EXPECT_EQ(store.PFDivisor[s], 1);
    const size_t nA = static_cast<size_t>(std::lround(c.alphaMax / c.alphaStep));
    const size_t nB = static_cast<size_t>(std::lround(360.0 / c.betaStep));
    ASSERT_EQ(store.PFData[s].size(), nA + 2);
    ASSERT_EQ(store.PFData[s][0].size(), nB + 1);
    double largest = 0;
    for (const auto& ring : store.PFData[s])
      for (double v : ring) largest = std::max(largest, v);
    EXPECT_EQ(store.PFMax[s], largest);
    // Nothing beyond the last measured tilt.
    EXPECT_EQ(store.PFData[s][nA + 1], std::vector<double>(nB + 1, 0.0));
  }
  for (const Value& v : c.values)
    EXPECT_DOUBLE_EQ(store.PFData[v.slot][v.ring][v.azimuth], v.value)
        << "slot " << v.slot << " ring " << v.ring << " azimuth " << v.azimuth;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleFile,
    ::testing::Values(
        // Values eight to a line from line 10: (111) ring 1 starts on line 19 with 47.0 49.0; the
        // (100) figure starts on line 154, its ring 3 value 10 is on line 182; (110) ends with
        // 78.0 on the last line.
        SampleCase{"formats/LaboTEX.epf",
                   "LaboTex EPF",
                   {"(111)", "(110)", "(100)"},
                   5.0,
                   75.0,
                   5.0,
                   {{0, 0, 0, 46.3},
                    {0, 1, 0, 47.0},
                    {0, 1, 1, 49.0},
                    {0, 15, 71, 281.0},
                    {2, 3, 10, 76.0},
                    {1, 15, 0, 57.0},
                    {1, 7, 36, 16.0},
                    {1, 15, 71, 78.0}}},
        // Psi 0 to 87 by 3, Phi on cell centres 1.5 ... 358.5: the store's azimuth 0 lies halfway
        // between the last and first counts, azimuth 3 between the first and second.
        SampleCase{"formats/xrdml.xrdml",
                   "XRDML",
                   {"(111)", "", ""},
                   3.0,
                   87.0,
                   3.0,
                   {{0, 0, 0, (160407 + 160142) / 2.0},
                    {0, 0, 1, (160142 + 159414) / 2.0},
                    {0, 10, 0, (54122 + 54621) / 2.0},
                    {0, 10, 2, (54900 + 56706) / 2.0},
                    {0, 29, 1, (3943 + 3952) / 2.0}}}),
    [](const ::testing::TestParamInfo<SampleCase>& info) {
      return info.param.layout == "XRDML" ? std::string("Xrdml") : std::string("LaboTex");
    });

TEST(FigureFile, NoteOfASampleSaysWhereEachFigureWent) {
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_File(store, Data("formats/LaboTEX.epf"));
  EXPECT_EQ(PF_Load_Note_Text("LaboTEX.epf", load.note),
            "LaboTEX.epf: (111) in {111}, (110) in {110}, (100) in {100}");
  EXPECT_FALSE(load.note.Left_Out());
}

// --- recognised by content ----------------------------------------------------------------------

TEST(FigureFile, LayoutIsRecognisedByContentNotByName) {
  TempFiles tmp;
  struct Case {
    std::string source, name, layout;
  };
  const Case cases[] = {
      {"formats/LaboTEX.epf", "labotex.pf", "LaboTex EPF"},
      {"formats/LaboTEX.epf", "labotex.xrdml", "LaboTex EPF"},
      {"formats/xrdml.xrdml", "scan.epf", "XRDML"},
      {"formats/xrdml.xrdml", "noextension", "XRDML"},
      {"popla.epf", "popla.xrdml", "popLA"},
      {"popla.epf", "popla.txt", "popLA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoleFigureStore fromName, original;
    const FigureLoad load = Load_Figure_File(fromName, tmp.Write(c.name, ReadFile(Data(c.source))));
    Load_Figure_File(original, Data(c.source));
    EXPECT_EQ(load.error, "");
    EXPECT_EQ(load.layout, c.layout);
    EXPECT_EQ(fromName.PFLoaded, original.PFLoaded);
    EXPECT_EQ(fromName.PFData, original.PFData);
  }
}

TEST(FigureFile, AFileOfNoLayoutKeepsTheMessageAndNamesTheLayoutsTried) {
  TempFiles tmp;
  PoleFigureStore store = Prefilled();
  const FigureLoad load = Load_Figure_File(store, tmp.Write("x.xrdml", "<html>no figures</html>"));
  EXPECT_TRUE(load.opened);
  EXPECT_EQ(load.error.rfind("no pole figure could be read (layouts tried: popLA, XRDML, ", 0), 0u)
      << load.error;
  EXPECT_NE(load.error.find("LaboTex EPF"), std::string::npos);
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
}

// --- onto the store's grid ----------------------------------------------------------------------

// A smooth field over the figure, in counts.
double Field(double tilt, double azimuth) {
  const double d = M_PI / 180;
  return 1000 + 400 * std::sin(tilt * d) * std::cos(azimuth * d) + 5 * tilt;
}

// An XRDML document of one figure: scans at the given tilts, n counts each on cell centres from
// start by step.
std::string Xrdml(const std::vector<double>& tilts, double start, double step, int n,
                  const std::string& hkl = "<hkl><h>2</h><k>0</k><l>0</l></hkl>",
                  const std::function<double(double, double)>& field = Field) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements "
      "xmlns=\"http://www.xrdml.com/XRDMeasurement/1.2\">\n<xrdMeasurement "
      "measurementType=\"Texture pole figure\">\n";
  for (double t : tilts) {
    char buf[64];
    s += "<scan><reflection>" + hkl + "</reflection><dataPoints>";
    std::snprintf(buf, sizeof buf, "%.2f", t);
    s += "<positions axis=\"Psi\" unit=\"deg\"><commonPosition>" + std::string(buf) +
         "</commonPosition></positions>";
    std::snprintf(buf, sizeof buf, "%.2f</startPosition><endPosition>%.2f", start,
                  start + step * (n - 1));
    s += "<positions axis=\"Phi\" unit=\"deg\"><startPosition>" + std::string(buf) +
         "</endPosition></positions><intensities unit=\"counts\">";
    for (int j = 0; j < n; ++j) {
      std::snprintf(buf, sizeof buf, "%s%.4f", j ? " " : "", field(t, start + j * step));
      s += buf;
    }
    s += "</intensities></dataPoints></scan>\n";
  }
  return s + "</xrdMeasurement>\n</xrdMeasurements>\n";
}

TEST(Resample, CentredCellsGiveTheFieldBackOnTheGrid) {
  std::vector<double> tilts;
  for (int i = 0; i <= 12; ++i) tilts.push_back(5.0 * i);  // 0 .. 60
  const std::string doc = Xrdml(tilts, 2.5, 5.0, 72);
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(doc.data()),
                                            doc.size(), "field.xrdml");
  ASSERT_EQ(load.error, "");
  ASSERT_EQ(store.PFLoaded[2], 1);  // (200)
  EXPECT_EQ(store.AlphaStep[2], 5.0);
  EXPECT_EQ(store.AlphaMax[2], 60.0);  // the range circle shows what was measured
  EXPECT_EQ(store.BetaStep[2], 5.0);
  EXPECT_EQ(store.BetaMax[2], 360.0);
  ASSERT_EQ(store.PFData[2].size(), 14u);
  // Linear interpolation over half a 5-degree cell of a field of amplitude 400: error below
  // 400 * (5 degrees in radians)^2 / 8 = 0.38 counts.
  double worst = 0;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j < 72; ++j)
      worst = std::max(worst, std::fabs(store.PFData[2][i][j] - Field(5.0 * i, 5.0 * j)));
  EXPECT_LT(worst, 0.4);
  EXPECT_GT(worst, 0.0);  // it really was interpolated: the cells are not the grid points
  EXPECT_EQ(store.PFData[2][13], std::vector<double>(73, 0.0));
}

TEST(Resample, IrregularTiltsAreInterpolatedAndNeverExtended) {
  // Tilts from 2.5 by 5 up to 62.5: the grid runs from 0 by 5 to 60, the centre ring takes the
  // first scan, ring i lies halfway between two scans.
  RawFigure fig;
  for (int i = 0; i <= 12; ++i) fig.tilts.push_back(2.5 + 5.0 * i);
  for (int j = 0; j < 36; ++j) fig.azimuths.push_back(10.0 * j);
  for (double t : fig.tilts) {
    fig.values.emplace_back();
    for (double b : fig.azimuths) fig.values.back().push_back(Field(t, b));
  }
  PoleFigureStore store;
  std::string error;
  ASSERT_TRUE(Store_Raw_Figure(store, 1, fig, error)) << error;
  EXPECT_EQ(store.AlphaMax[1], 60.0);
  EXPECT_EQ(store.BetaStep[1], 10.0);
  EXPECT_EQ(store.PFData[1][0][3], Field(2.5, 30.0));
  EXPECT_DOUBLE_EQ(store.PFData[1][4][3], (Field(17.5, 30) + Field(22.5, 30)) / 2);
  EXPECT_EQ(store.PFDivisor[1], 1);
}

// Tilts 0 to 27 by 3, then 75 to 87 (found by the fuzz smoke run): their mean step, 87 / 14,
// rounded up to 6.214286 would put the fourteenth ring past 87.
TEST(Resample, AnUnevenMeanStepStillEndsOnTheLastTilt) {
  RawFigure fig;
  for (double t : {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 75, 78, 81, 84, 87}) fig.tilts.push_back(t);
  for (int j = 0; j < 36; ++j) fig.azimuths.push_back(10.0 * j);
  for (double t : fig.tilts) {
    fig.values.emplace_back();
    for (double b : fig.azimuths) fig.values.back().push_back(Field(t, b));
  }
  PoleFigureStore store;
  std::string error;
  ASSERT_TRUE(Store_Raw_Figure(store, 0, fig, error)) << error;
  EXPECT_LE(store.AlphaMax[0], 87.0);
  EXPECT_NEAR(store.AlphaMax[0], 87.0, 1e-9);
  EXPECT_EQ(store.PFData[0].size(), 16u);  // rings 0 .. 14 and the one past the range
  EXPECT_DOUBLE_EQ(store.PFData[0][14][3], Field(87, 30));
}

TEST(Resample, FiguresThatCannotBeGriddedAreRefused) {
  RawFigure good;
  good.tilts = {0, 5, 10};
  good.azimuths = {0, 120, 240};
  good.values = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  struct Case {
    const char* why;
    std::function<void(RawFigure&)> spoil;
  };
  const Case cases[] = {
      {"no scans", [](RawFigure& f) { f.tilts.clear(), f.values.clear(); }},
      {"short scan", [](RawFigure& f) { f.values[1].pop_back(); }},
      {"tilts descending",
       [](RawFigure& f) {
         f.tilts = {10, 5, 0};
       }},
      {"azimuth twice",
       [](RawFigure& f) {
         f.azimuths = {0, 120, 120};
       }},
      {"not a number", [](RawFigure& f) { f.values[2][0] = NAN; }},
      {"tilt beyond 90",
       [](RawFigure& f) {
         f.tilts = {0, 50, 100};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RawFigure fig = good;
    c.spoil(fig);
    PoleFigureStore store;
    std::string error;
    EXPECT_FALSE(Store_Raw_Figure(store, 0, fig, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(store.PFLoaded[0], 0);
  }
}

// --- which circle -------------------------------------------------------------------------------

TEST(FigureFile, HklFromTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"a_111.xrdml", "(111)"},
      {"/data/Cu-200.uxd", "(200)"},
      {"220.asc", "(220)"},
      {"s 110 b.txt", "(110)"},
      {"x_2019_111.txt", "(111)"},
      {"Rigaku_xrd_111.asc", "(111)"},
      {"sample2020.xrdml", ""},
      {"a_1111.xrdml", ""},
      {"a.111", ""},
      {"dir_111/scan.xrdml", ""},
      {"a111.xrdml", ""},
  };
  for (const auto& [name, hkl] : cases) EXPECT_EQ(Hkl_From_File_Name(name), hkl) << name;
}

TEST(FigureFile, FamilyComesFromTheFileThenTheCallerThenItsName) {
  const std::string noHkl = Xrdml({0, 5, 10}, 2.5, 5.0, 72, "");
  const auto* bytes = reinterpret_cast<const uint8_t*>(noHkl.data());
  struct Case {
    std::string name;
    std::optional<PlaneHkl> family;
    int slot;  // -1: refused for want of a family; -2: no circle
  };
  const Case cases[] = {
      {"plain.xrdml", std::nullopt, -1},  {"plain.xrdml", PlaneHkl{1, 1, 0}, 1},
      {"cu_220.xrdml", std::nullopt, 1},  {"cu_111.xrdml", PlaneHkl{1, 0, 0}, 2},
      {"cu_113.xrdml", std::nullopt, -2}, {"cu_113.xrdml", PlaneHkl{1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.family ? " with a family" : ""));
    PoleFigureStore store = Prefilled();
    PFPlacing placing;
    placing.family = c.family;
    const FigureLoad load = Load_Figure_Bytes(store, bytes, noHkl.size(), c.name, placing);
    if (c.slot == -1) {
      EXPECT_TRUE(load.needsFamily);
      EXPECT_EQ(load.error, "figure 1: no (hkl) in the file or its name");
      EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
    } else if (c.slot == -2) {  // the name says (113): read, no circle, and the note says so
      EXPECT_EQ(load.error, "");
      EXPECT_TRUE(load.noCircle);
      EXPECT_EQ(load.note.otherFamily, std::vector<std::string>{"(113)"});
    } else {
      EXPECT_EQ(load.error, "");
      for (int s = 0; s < 3; ++s) EXPECT_EQ(store.PFLoaded[s], s == c.slot ? 1 : 0);
    }
  }
  // The file's own (hkl) wins over the name and the caller.
  const std::string with200 = Xrdml({0, 5, 10}, 2.5, 5.0, 72);
  PoleFigureStore store;
  PFPlacing placing;
  placing.family = PlaneHkl{1, 1, 1};
  Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(with200.data()), with200.size(),
                    "cu_111.xrdml", placing);
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 1}));
  EXPECT_EQ(store.PFLabel[2], "(200)");
}

// --- several files ------------------------------------------------------------------------------

// popla.epf cut into one file per figure, 79 lines each.
std::vector<std::string> PoplaFigures() {
  const std::string text = ReadFile(Data("popla.epf"));
  std::vector<std::string> figures;
  size_t start = 0;
  for (int f = 0; f < 4; ++f) {
    size_t end = start;
    for (int line = 0; line < 79 && end != std::string::npos; ++line)
      end = text.find('\n', end) + 1;
    figures.push_back(text.substr(start, end - start));
    start = end;
  }
  return figures;
}

TEST(FigureFile, SeveralFilesFillTheSlotsOneFileWould) {
  TempFiles tmp;
  const auto figures = PoplaFigures();
  PoleFigureStore whole, combined;
  Load_Figure_File(whole, Data("popla.epf"));
  const FigureLoad load = Load_Figure_Files(
      combined, {tmp.Write("a.pf", figures[1]), tmp.Write("b.pf", figures[3] + figures[0])});
  ASSERT_EQ(load.error, "");
  EXPECT_EQ(combined.PFLoaded, whole.PFLoaded);
  EXPECT_EQ(combined.PFData, whole.PFData);
  EXPECT_EQ(combined.PFMax, whole.PFMax);
  EXPECT_EQ(combined.PFLabel, whole.PFLabel);
  EXPECT_EQ(PF_Load_Note_Text("a.pf, b.pf", load.note),
            "a.pf, b.pf: (110) in {110}, (200) in {100}; not drawn: (103) (no circle for this "
            "family); {103}: give a circle the family (--families, or the menu of a circle's "
            "label); {111} empty");

  // Two files for one circle: an error naming both, nothing loaded.
  const std::string a = tmp.Write("a_200.pf", figures[3]), b = tmp.Write("b_200.pf", figures[3]);
  const FigureLoad twice = Load_Figure_Files(combined, {a, tmp.Write("c.pf", figures[1]), b});
  EXPECT_EQ(twice.error, a + " and " + b + " both give {100}; load only one");
  EXPECT_EQ(combined.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
  // A failing file among them: its own reason, under its name.
  const FigureLoad missing = Load_Figure_Files(combined, {a, tmp.Write("c.pf", "") + "x"});
  EXPECT_FALSE(missing.error.empty());
  EXPECT_EQ(missing.errorFile.back(), 'x');
  EXPECT_EQ(combined.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
}

// --- broken files -------------------------------------------------------------------------------

std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(FigureFile, BrokenFilesAreRefusedWithAReasonAndLoadNothing) {
  TempFiles tmp;
  const std::string labotex = ReadFile(Data("formats/LaboTEX.epf"));
  const std::string xrdml = ReadFile(Data("formats/xrdml.xrdml"));
  const size_t lastTwoLines = labotex.rfind('\n', labotex.rfind('\n', labotex.size() - 2) - 1) + 1;
  // The 12th scan (Psi 33) loses its first count.
  const size_t scan12 = xrdml.find("<intensities", xrdml.find("<commonPosition>33.00"));
  std::string shortScan = xrdml;
  const size_t firstCount = shortScan.find('>', scan12) + 1;
  shortScan.erase(firstCount, shortScan.find(' ', firstCount) - firstCount + 1);
  std::string noScan = xrdml;  // the 12th scan without any intensities element
  noScan.erase(scan12, noScan.find("</intensities>", scan12) + 14 - scan12);
  std::string deep = "<?xml version=\"1.0\"?><xrdMeasurements>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE xrdMeasurements [\n<!ENTITY a \"aaaaaaaaaa\">\n";
  for (char e = 'b'; e <= 'j'; ++e) {  // each entity ten of the one before: 10^10 bytes
    bomb += std::string("<!ENTITY ") + e + " \"";
    for (int k = 0; k < 10; ++k) bomb += std::string("&") + static_cast<char>(e - 1) + ";";
    bomb += "\">\n";
  }
  bomb +=
      "]>\n<xrdMeasurements><xrdMeasurement measurementType=\"Texture pole figure\"><scan>"
      "<dataPoints><intensities>&j;</intensities></dataPoints></scan></xrdMeasurement>"
      "</xrdMeasurements>\n";
  const std::string xpert = ReadFile(Data("formats/philips-111.txt"));
  // A scan of a million and one counts, and a figure of two scans that together hold more than a
  // million: refused as the list is read.
  const auto withCounts = [](std::string doc, int n) {
    std::string counts = "1";
    for (int k = 1; k < n; ++k) counts += " 1";
    const std::string open = "<intensities unit=\"counts\">";
    for (size_t at = doc.find(open); at != std::string::npos; at = doc.find(open, at + 1)) {
      const size_t from = at + open.size();
      doc.replace(from, doc.find('<', from) - from, counts);
    }
    return doc;
  };
  const std::string longScan = withCounts(Xrdml({0}, 0, 1, 2), 1000001);
  const std::string bigFigure = withCounts(Xrdml({0, 5}, 0, 1, 2), 600000);
  std::string twoAtHugeTilt =
      Replaced(Xrdml({1, 2}, 0, 1, 2), "<commonPosition>1.00<", "<commonPosition>1e308<");
  twoAtHugeTilt = Replaced(twoAtHugeTilt, "<commonPosition>2.00<", "<commonPosition>1e308<");
  // A popLA file saved by an editor as UTF-16: little-endian with its mark, big-endian without.
  std::string utf16le = "\xff\xfe", utf16be;
  for (char c : ReadFile(Data("popla.epf")).substr(0, 400)) {
    utf16le += {c, '\0'};
    utf16be += {'\0', c};
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // the start of the reason
  };
  const Case cases[] = {
      {"X'Pert without its Psi range", Replaced(xpert, "Psi:", "Psi: x"),
       "X'Pert text: the Psi line"},
      {"UTF-16LE", utf16le, "the file is UTF-16LE text; save it as UTF-8 or ASCII"},
      {"UTF-16BE", utf16be, "the file is UTF-16BE text; save it as UTF-8 or ASCII"},
      {"XRDML scan of too many counts", longScan,
       "XRDML: scan 1 has more than 1000000 intensities"},
      {"XRDML figure of too many counts", bigFigure,
       "XRDML: scan 2 gives its figure more than 1000000 values"},
      {"XRDML two scans at a huge tilt", twoAtHugeTilt, "XRDML: two scans at tilt 1e+308"},
      {"LaboTex without its last two lines", labotex.substr(0, lastTwoLines),
       "LaboTex EPF: figure 3 (110) has 1136 values, 1152 expected"},
      {"LaboTex without figures' rows", labotex.substr(0, labotex.find("45.1498")),
       "LaboTex EPF: the table of figures ends after 0 of 3 rows"},
      {"LaboTex non-numeric count", Replaced(labotex, "281.0", "28x.0"),
       "LaboTex EPF: line 98: \"28x.0\" is not a number"},
      // The first figure is read whole before the second's range is found to be no grid.
      {"LaboTex second range of no grid",
       Replaced(labotex, "52.5881    0.0      75.0     5.0", "52.5881    0.0      75.0     0.0"),
       "LaboTex EPF: figure 2 (100): its A or B range describes no grid"},
      // A damaged step or figure count would move values from one figure into the next.
      {"LaboTex tilt step 5 read as 10",
       Replaced(labotex, "52.5881    0.0      75.0     5.0", "52.5881    0.0      75.0    10.0"),
       "LaboTex EPF: the table of figures accounts for 2880 values, the file holds 3456"},
      {"LaboTex tilt step 1e308",
       Replaced(labotex, "52.5881    0.0      75.0     5.0", "52.5881    0.0      75.0   1e308"),
       "LaboTex EPF: the table of figures accounts for 2376 values, the file holds 3456"},
      {"LaboTex figure count 3 read as 2",
       Replaced(labotex, " 3  number of Pole", " 2  number of Pole"),
       "LaboTex EPF: the table of figures accounts for 2304 values, the file holds 3468"},
      {"XRDML scan one count short", shortScan, "XRDML: scan 12 has 119 intensities, 120 expected"},
      {"XRDML scan without counts", noScan, "XRDML: scan 12 has no intensities"},
      {"XRDML non-numeric count", Replaced(xrdml, " 159414 ", " 15941x "),
       "XRDML: scan 1: \"15941x\" is not a number"},
      {"XRDML cut short", xrdml.substr(0, xrdml.size() / 2), "XRDML: not well-formed XML"},
      {"XML nested deep", deep, "XRDML: elements nested more than 64 deep"},
      {"XML entity bomb", bomb, "XRDML: scan 1"},
      {"XRDML of another measurement",
       Replaced(xrdml, "measurementType=\"Texture pole figure\"", "measurementType=\"Scan\""),
       "XRDML: a measurement of type \"Scan\", not a texture pole figure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PoleFigureStore store = Prefilled();
    const FigureLoad load = Load_Figure_File(store, tmp.Write("broken", c.bytes));
    EXPECT_TRUE(load.opened);
    EXPECT_EQ(load.error.substr(0, c.error.size()), c.error) << load.error;
    EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
    // The readers themselves give no figure with a refusal, not even those read before the fault.
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    if (const PFLayout* layout = PF_Layout_Of(bytes, c.bytes.size())) {
      const RawReadResult raw = layout->read(bytes, c.bytes.size());
      EXPECT_FALSE(raw.error.empty());
      EXPECT_TRUE(raw.figures.empty());
    }
  }
  // Over the size limit: refused unread, whatever it holds.
  const std::string big = tmp.Write("big.xrdml", xrdml);
  fs::resize_file(big, 17 * 1024 * 1024);
  PoleFigureStore store = Prefilled();
  const FigureLoad load = Load_Figure_File(store, big);
  EXPECT_FALSE(load.opened);
  EXPECT_EQ(load.refusal, PFRefusal::TooLarge);
  EXPECT_EQ(load.errorFile, big);
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
}

}  // namespace
