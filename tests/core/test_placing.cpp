// Which circle each figure of a file goes into: labels however they are written, the circles'
// families under the cell's crystal system, figures named only by their 2-theta, and the note
// that names every figure left without a circle.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "NjaSynth.h"
#include "TestFiles.h"
#include "formats/FigureFile.h"
#include "formats/PopLA.h"

namespace fs = std::filesystem;

namespace {

std::string Data(const std::string& name) {
  return std::string(POLE_TEST_DATA) + "/" + name;
}

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

const UnitCell kCubic{};
const UnitCell kMagnesium{3.21, 3.21, 5.21, 90, 90, 120};
const CircleFamilies kHexagonalCircles{{{0, 0, 2}, {1, 0, 0}, {1, 0, 1}}};  // 0002, 10-10, 10-11

PFPlacing Placing(const UnitCell& cell, const CircleFamilies& families = kDefaultCircleFamilies) {
  PFPlacing p;
  p.cell = cell;
  p.families = families;
  return p;
}

// The first figure of popla.epf ((103), 79 lines) with its five label columns replaced.
std::string Popla_Figure(const std::string& label) {
  std::string text = ReadFile(Data("popla.epf"));
  size_t end = 0;
  for (int line = 0; line < 79; ++line) end = text.find('\n', end) + 1;
  text.resize(end);
  const size_t header = text.find('\n') + 1;
  text.replace(header, 5, (label + "     ").substr(0, 5));
  return text;
}

struct LabelCase {
  const char* label;  // in the five label columns of a popLA header
  bool hexagonal;     // magnesium's cell with circles 0002, 10-10, 10-11; else cubic defaults
  int circle;         // -1: no circle; -2: four indices under a cell that is not hexagonal
};

TEST(Placing, LabelsHoweverWrittenGoToTheirFamilysCircle) {
  const LabelCase cases[] = {
      // cubic circles {111}, {110}, {100}
      {"(110)", false, 1},
      {" 110 ", false, 1},
      {"110", false, 1},
      {"1 1 0", false, 1},
      {"{220}", false, 1},
      {"1-10", false, 1},
      {"-1-11", false, 0},
      {" 002 ", false, 2},
      {"(311)", false, -1},
      {"(112)", false, -1},
      {"10-11", false, -2},
      {"0002", false, -2},
      // hexagonal circles: three-index labels are (h k l) of the hexagonal axes
      {"0002", true, 0},
      {" 001 ", true, 0},
      {"(001)", true, 0},
      {"10-10", true, 1},
      {"(100)", true, 1},
      {"-1100", true, 1},
      {"10-11", true, 2},
      {"(101)", true, 2},
      {"01-11", true, 2},
      {"110", true, -1},
      {"11-20", true, -1},
      {"(102)", true, -1}};
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.label + (c.hexagonal ? "\" hexagonal" : "\" cubic"));
    const std::string file = Popla_Figure(c.label);
    PoleFigureStore store;
    const FigureLoad load =
        Load_Figure_Bytes(store, Bytes(file), file.size(), "figure.pf",
                          c.hexagonal ? Placing(kMagnesium, kHexagonalCircles) : PFPlacing{});
    std::string trimmed = c.label;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(store.PFLoaded[s], s == c.circle ? 1 : 0) << s;
    if (c.circle >= 0) {
      EXPECT_EQ(store.PFLabel[c.circle], trimmed);
      EXPECT_EQ(load.error, "");
    } else {
      // Read, not refused: the note names the figure and why it is not drawn.
      EXPECT_EQ(load.error, "");
      EXPECT_TRUE(load.noCircle);
      EXPECT_EQ(c.circle == -1 ? load.note.otherFamily : load.note.fourIndex,
                std::vector<std::string>{trimmed});
    }
  }
}

TEST(Placing, PoplaGpfHoldsSixMagnesiumFigures) {
  const std::string path = Data("popla.GPF");
  const std::string bytes = ReadFile(path);
  const RawReadResult raw = Read_PopLA(Bytes(bytes), bytes.size());
  std::vector<std::string> labels;
  for (const RawFigure& f : raw.figures) labels.push_back(f.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"001", "100", "110", "101", "102", "103"}));

  // Under magnesium's cell each circle gets the figure of its family, whatever the file's order.
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_File(store, path, Placing(kMagnesium, kHexagonalCircles));
  ASSERT_EQ(load.error, "");
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(store.PFLabel, (std::array<std::string, 3>{"001", "100", "101"}));
  EXPECT_EQ(store.SlotFamily, kHexagonalCircles);
  EXPECT_EQ(load.note.otherFamily, (std::vector<std::string>{"110", "102", "103"}));
  EXPECT_EQ(load.familiesHeld.size(), 6u);
  EXPECT_EQ(PF_Load_Note_Text("popla.GPF", load.note),
            "popla.GPF: 001 in {0002}, 100 in {10-10}, 101 in {10-11}; not drawn: 110, 102, 103 "
            "(no circle for these families); {11-20}, {10-12}, {10-13}: give a circle the family "
            "(--families, or the menu of a circle's label)");

  // The (10-11) figure's values are the file's fourth figure's, not another's.
  const RawFigure& f101 = raw.figures[3];
  ASSERT_EQ(store.PFData[2].size(), f101.values.size() + 1);
  for (size_t i = 0; i < f101.values.size(); ++i)
    for (size_t j = 0; j < f101.values[i].size(); ++j)
      ASSERT_EQ(store.PFData[2][i][j], f101.values[i][j]) << i << " " << j;
}

TEST(Placing, PoplaEpfWithoutParenthesesReadsAsWithThem) {
  std::string text = ReadFile(Data("popla.epf"));
  for (const char* label : {"(103)", "(110)", "(112)", "(200)"}) {
    const size_t at = text.find(label);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 5, std::string(" ") + std::string(label).substr(1, 3) + " ");
  }
  PoleFigureStore bare, original;
  const FigureLoad load = Load_Figure_Bytes(bare, Bytes(text), text.size(), "bare.epf");
  Load_Figure_File(original, Data("popla.epf"));
  ASSERT_EQ(load.error, "");
  EXPECT_EQ(bare.PFLoaded, original.PFLoaded);
  EXPECT_EQ(bare.PFData, original.PFData);
  EXPECT_EQ(bare.PFLabel, (std::array<std::string, 3>{"", "110", "200"}));
  EXPECT_EQ(load.note.otherFamily, (std::vector<std::string>{"103", "112"}));
}

// --- figures named only by their 2-theta ---------------------------------------------------------

// bruker.UXD with its four figures' 2-theta replaced (31.0, 34.4, 36.45, 47.8, in file order
// 34.4, 36.45, 31.0, 47.8).
std::string Uxd_At(const std::vector<double>& twoTheta) {
  std::string text = ReadFile(Data("formats/bruker.UXD"));
  const char* const original[4] = {"_2THETA=34.400002", "_2THETA=36.450001", "_2THETA=31.000000",
                                   "_2THETA=47.799999"};
  for (int k = 0; k < 4; ++k)
    for (size_t at = text.find(original[k]); at != std::string::npos;
         at = text.find(original[k], at + 1))
      text.replace(at, std::string(original[k]).size(),
                   "_2THETA=" + std::to_string(twoTheta[k]).substr(0, 9));
  return text;
}

// Bragg's law for a cubic cell: 2-theta of (h k l) at Cu K-alpha1.
double Cubic_Two_Theta(double a, int h, int k, int l) {
  const double d = a / std::sqrt(double(h * h + k * k + l * l));
  return 2 * std::asin(1.5406 / (2 * d)) * 180 / std::numbers::pi;
}

struct IndexCase {
  const char* material;
  double a;
  std::vector<PlaneHkl> reflections;  // the four figures, in file order
  Structure structure;
};

TEST(Placing, FiguresAreIndexedByTheirTwoTheta) {
  const IndexCase cases[] = {
      {"Al", 4.0495, {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}}, Structure::Fcc},
      {"alpha-Fe", 2.8665, {{1, 1, 0}, {2, 0, 0}, {2, 1, 1}, {2, 2, 0}}, Structure::Bcc},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.material);
    std::vector<double> twoTheta;
    for (const PlaneHkl& p : c.reflections) twoTheta.push_back(Cubic_Two_Theta(c.a, p.h, p.k, p.l));
    const std::string file = Uxd_At(twoTheta);

    // With the material: each figure gets its reflection, and the note says so.
    PFPlacing placing;
    placing.material = Find_Material(c.material);
    ASSERT_NE(placing.material, nullptr);
    PoleFigureStore store;
    const FigureLoad load = Load_Figure_Bytes(store, Bytes(file), file.size(), "s.uxd", placing);
    ASSERT_EQ(load.error, "");
    ASSERT_EQ(load.note.indexed.size(), 4u);
    const CrystalSystem cubic = CrystalSystem::Cubic;
    for (int k = 0; k < 4; ++k) {
      const auto plane = Read_Plane_Label(load.note.indexed[k].plane);
      ASSERT_TRUE(plane) << load.note.indexed[k].plane;
      EXPECT_TRUE(Same_Family(*plane, c.reflections[k], cubic)) << k;
      EXPECT_NEAR(load.note.indexed[k].twoTheta, twoTheta[k], 1e-3);
    }
    // The same with a bare lattice parameter.
    PFPlacing lattice;
    lattice.latticeA = c.a;
    const FigureLoad byLattice =
        Load_Figure_Bytes(store, Bytes(file), file.size(), "s.uxd", lattice);
    ASSERT_EQ(byLattice.error, "");
    ASSERT_EQ(byLattice.note.indexed.size(), 4u);
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(
          Same_Family(*Read_Plane_Label(byLattice.note.indexed[k].plane), c.reflections[k], cubic));

    // Without either: refused for want of families, with the 2-theta and the suggestion.
    const FigureLoad asked = Load_Figure_Bytes(store, Bytes(file), file.size(), "s.uxd");
    EXPECT_TRUE(asked.needsFamily);
    ASSERT_EQ(asked.unnamed.size(), 4u);
    EXPECT_NEAR(asked.unnamed[2].twoTheta, twoTheta[2], 1e-3);
    ASSERT_TRUE(asked.suggestion);
    EXPECT_EQ(asked.suggestion->structure, c.structure);
    EXPECT_NEAR(asked.suggestion->a, c.a, 0.01);
    ASSERT_EQ(asked.suggestion->families.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(asked.suggestion->families[k]) << k;
      EXPECT_TRUE(Same_Family(*asked.suggestion->families[k], c.reflections[k], cubic)) << k;
    }
  }
}

TEST(Placing, EveryFigureOfTheBrukerSampleGetsAFamily) {
  const std::string path = Data("formats/bruker.UXD");
  PoleFigureStore store;
  // No (hkl) anywhere: refused, naming each figure's 2-theta.
  const FigureLoad asked = Load_Figure_File(store, path);
  EXPECT_TRUE(asked.needsFamily);
  EXPECT_EQ(asked.error,
            "figure 1 (2θ 34.40°), figure 2 (2θ 36.45°), figure 3 (2θ 31.00°), figure 4 (2θ "
            "47.80°): no (hkl) in the file or its name");

  // Magnesium indexes three of them (0002), (10-11), (10-12) within 0.5 %; 31.0 degrees is 3.5 %
  // off (10-10) at 32.2, so the family given names it.
  PFPlacing placing = Placing(Material_Cell(*Find_Material("Mg")), kHexagonalCircles);
  placing.material = Find_Material("Mg");
  placing.family = PlaneHkl{1, 0, 0};
  const FigureLoad load = Load_Figure_File(store, path, placing);
  ASSERT_EQ(load.error, "");
  ASSERT_EQ(load.note.indexed.size(), 3u);
  EXPECT_EQ(load.note.indexed[0].plane, "(0002)");
  EXPECT_EQ(load.note.indexed[1].plane, "(10-11)");
  EXPECT_EQ(load.note.indexed[2].plane, "(10-12)");
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(store.PFLabel[1], "(10-10)");
  EXPECT_EQ(load.note.otherFamily, std::vector<std::string>{"(10-12)"});
  EXPECT_EQ(load.familiesHeld.size(), 4u);
}

// A figure the lattice does not index is named with what it came nearest: the test's own Bragg
// spacing of 31.0 degrees at the file's 1.5406 A against magnesium's 10-10, a sqrt(3) / 2. The
// family given then names only the figures the lattice left unplaced; without a lattice it names
// them all.
TEST(Placing, AFigureNotIndexedIsNamedWithItsNearestFamily) {
  const std::string path = Data("formats/bruker.UXD");
  const Material& mg = *Find_Material("Mg");
  PoleFigureStore store;
  PFPlacing placing = Placing(Material_Cell(mg), kHexagonalCircles);
  placing.material = &mg;
  const FigureLoad asked = Load_Figure_File(store, path, placing);
  EXPECT_TRUE(asked.needsFamily);
  EXPECT_FALSE(asked.suggestion);  // no cubic guess against the material given
  EXPECT_EQ(asked.lattice, "Mg");
  ASSERT_EQ(asked.unnamed.size(), 1u);
  const FigureLoad::Unnamed& u = asked.unnamed[0];
  const double d = 1.5406 / (2 * std::sin(15.5 * std::numbers::pi / 180));
  const double d1010 = mg.a * std::sqrt(3.0) / 2;
  EXPECT_EQ(u.number, 3);
  EXPECT_EQ(u.nearest, "10-10");
  EXPECT_NEAR(u.nearestD, d1010, 1e-9);
  EXPECT_NEAR(u.mismatch, (d - d1010) / d, 1e-6);
  EXPECT_GT(u.mismatch, 0.03);
  EXPECT_NE(asked.error.find("figure 3 (2θ 31.00°, d 2.882 Å; nearest {10-10}, d 2.779 Å, 3.6 % "
                             "apart)"),
            std::string::npos)
      << asked.error;

  // --family 111 on a cubic reading: no lattice, so every figure is (111); the first is drawn.
  PFPlacing cubic = Placing(kCubic);
  cubic.family = PlaneHkl{1, 1, 1};
  const FigureLoad all = Load_Figure_File(store, path, cubic);
  ASSERT_EQ(all.error, "");
  EXPECT_EQ(all.note.placed[0], "(111)");
  EXPECT_EQ(all.note.repeated.size(), 3u);
  EXPECT_EQ(all.note.given.size(), 4u);

  // Under magnesium the same family given takes figure 3 alone; the indexed keep theirs.
  placing.families = {{{0, 0, 2}, {1, 0, 1}, {1, 0, 2}}};
  placing.family = PlaneHkl{0, 0, 2};
  const FigureLoad mgLoad = Load_Figure_File(store, path, placing);
  ASSERT_EQ(mgLoad.error, "");
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(store.PFLabel, (std::array<std::string, 3>{"(0002)", "(10-11)", "(10-12)"}));
  ASSERT_EQ(mgLoad.note.given.size(), 1u);
  EXPECT_EQ(mgLoad.note.given[0].label, "figure 3");
  ASSERT_EQ(mgLoad.note.repeated.size(), 1u);
  EXPECT_EQ(mgLoad.note.repeated[0].label, "figure 3 (0002)");
}

// --- labels against their 2-theta ---------------------------------------------------------------

// MTEX's steel set names its figures 111, 200 and 220 in the headers, while their 2-theta (Cu
// K-alpha1) and their file names say alpha-Fe 110, 200, 211. With a lattice, the label's
// d-spacing is checked against the 2-theta's (0.5 %): a figure is placed by its 2-theta when
// exactly one family matches it, by its label otherwise, and the note names both. Without one,
// a file name that names another family is mentioned. Each file here is a Seifert figure of the
// label and 2-theta of its case; the 2-theta comes from the test's own Bragg's law.
TEST(Placing, ALabelThatContradictsItsTwoThetaIsPlacedByItsPhysics) {
  const double fe = 2.8665;
  struct Case {
    const char* what;
    PlaneHkl label;
    double twoTheta;
    const char* material;  // nullptr: none
    double cellEdge;       // a cubic cell given as --cell, 0 for none
    const char* file;
    const char* placed;  // the label the figure is drawn by
    const char* remark;  // part of the note; "" when there is none
  } cases[] = {
      {"agree", {1, 1, 0}, Cubic_Two_Theta(fe, 1, 1, 0), "alpha-Fe", 0, "a.nja", "(110)", ""},
      {"disagree, one family matches",
       {1, 1, 1},
       Cubic_Two_Theta(fe, 1, 1, 0),
       "alpha-Fe",
       0,
       "a.nja",
       "(110)",
       "(111): 2θ 44.67° (d 2.027 Å) is not {111} of alpha-Fe (d 1.655 Å) but {110} (d 2.027 Å); "
       "placed by its 2θ"},
      {"disagree, the cell given",
       {2, 2, 0},
       Cubic_Two_Theta(fe, 2, 1, 1),
       nullptr,
       fe,
       "a.nja",
       "(211)",
       "(220): 2θ 82.33° (d 1.170 Å) is not {220} of the cell a = 2.8665 Å (d 1.013 Å) "
       "but {211} (d 1.170 Å); placed by its 2θ"},
      // Rigaku_xrd_110.asc: 2-theta 37.9, *INDEX 1,1,1, under Al.
      {"disagree, none matches",
       {1, 1, 1},
       37.9,
       "Al",
       0,
       "a.nja",
       "(111)",
       "(111): 2θ 37.90° (d 2.372 Å) is not {111} of Al (d 2.338 Å), nor any family within "
       "0.5 %; placed by its label"},
      {"no cell, the name says another family",
       {1, 1, 1},
       Cubic_Two_Theta(fe, 1, 1, 0),
       nullptr,
       0,
       "AcAR110p.nja",
       "(111)",
       "(111): the file name says (110)"},
      // The window's unit cell says the shape, not the lattice: nothing is checked against it.
      {"the unit cell 1, 1, 1",
       {1, 1, 1},
       Cubic_Two_Theta(fe, 1, 1, 0),
       nullptr,
       1,
       "a.nja",
       "(111)",
       ""},
      {"no cell, the name agrees",
       {1, 1, 0},
       Cubic_Two_Theta(fe, 1, 1, 0),
       nullptr,
       0,
       "AcAR110p.nja",
       "(110)",
       ""},
  };
  const fs::path dir = fs::path(::testing::TempDir()) / ("physics_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    synth::NjaFigure f;
    f.h = c.label.h, f.k = c.label.k, f.l = c.label.l;
    f.twoTheta = c.twoTheta;
    f.peak = [](double t, double a) { return 10 + t + a / 36; };
    const std::string path = (dir / c.file).string();
    std::ofstream(path, std::ios::binary) << synth::Seifert_Nja(f);
    PFPlacing placing = Placing(kCubic, {{{1, 1, 1}, {1, 1, 0}, {2, 1, 1}}});
    if (c.material) placing.material = Find_Material(c.material);
    if (c.cellEdge > 0) {
      placing.cell = {c.cellEdge, c.cellEdge, c.cellEdge, 90, 90, 90};
      placing.cellGiven = true;
    }
    PoleFigureStore store;
    const FigureLoad load = Load_Figure_File(store, path, placing);
    ASSERT_EQ(load.error, "");
    const std::string note = PF_Load_Note_Text(c.file, load.note);
    EXPECT_NE(note.find(std::string(c.placed) + " in {"), std::string::npos) << note;
    if (*c.remark) {
      EXPECT_NE(note.find(c.remark), std::string::npos) << note;
    } else {
      EXPECT_EQ(note.find("placed by"), std::string::npos) << note;
      EXPECT_EQ(note.find("file name says"), std::string::npos) << note;
    }
    // The ODF and the export take the figure by the same family.
    std::vector<RawFigure> figures;
    const FigureLoad all = Read_Placed_Figures({path}, placing, {}, figures);
    ASSERT_EQ(all.error, "");
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].label, c.placed);
    EXPECT_EQ(all.note.remarks, load.note.remarks);
  }
  fs::remove_all(dir);
}

// MTEX's Rigaku_xrd_110.asc: *INDEX 1, 1, 1 at 2-theta 37.9, which no family of Al gives (its
// {111} lies at 38.47): the label stays and the note says so. The sample itself, at 38.3845, is
// Al's {111} within 0.5 % and is placed without a word.
TEST(Placing, ARigakuLabelIsCheckedAgainstItsTwoTheta) {
  const std::string sample = ReadFile(Data("formats/Rigaku_xrd_111.asc"));
  const std::string angle = "*PF_2THANGLE\t=  1, 38.3845";
  ASSERT_NE(sample.find(angle), std::string::npos);
  std::string moved = sample;
  moved.replace(moved.find(angle), angle.size(), "*PF_2THANGLE\t=  1, 37.9");
  const fs::path dir = fs::path(::testing::TempDir()) / ("rigaku_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  PFPlacing placing = Placing(kCubic, {{{1, 1, 1}, {1, 1, 0}, {1, 0, 0}}});
  placing.material = Find_Material("Al");
  for (const auto& [bytes, remark] : {std::pair{sample, std::string()},
                                      std::pair{moved, std::string("(111): 2θ 37.90° (d 2.372 Å) "
                                                                   "is not {111} of Al")}}) {
    const std::string path = (dir / "Rigaku_xrd_110.asc").string();
    std::ofstream(path, std::ios::binary) << bytes;
    PoleFigureStore store;
    const FigureLoad load = Load_Figure_File(store, path, placing);
    ASSERT_EQ(load.error, "");
    const std::string note = PF_Load_Note_Text("Rigaku_xrd_110.asc", load.note);
    EXPECT_NE(note.find("(111) in {111}"), std::string::npos) << note;
    if (remark.empty())
      EXPECT_EQ(note.find("placed by"), std::string::npos) << note;
    else
      EXPECT_NE(note.find(remark), std::string::npos) << note;
  }
  fs::remove_all(dir);
}

// A single 2-theta fits every cubic structure with a lattice parameter to match: no structure is
// suggested from it. Two or more are answered only with the structure that fits them all.
TEST(Placing, NoStructureIsGuessedFromOneSpacing) {
  // The sample's first figure alone (ranges 1 to 17), at Cu's (111).
  std::string one = Uxd_At({Cubic_Two_Theta(3.6149, 1, 1, 1), 30, 40, 50});
  one.resize(one.find("; (Data for Range number 18)"));
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_Bytes(store, Bytes(one), one.size(), "cu.uxd");
  ASSERT_TRUE(load.needsFamily) << load.error;
  EXPECT_EQ(load.unnamed.size(), 1u);
  EXPECT_FALSE(load.suggestion);
}

// --- the note ------------------------------------------------------------------------------------

// The families a popLA file holds are those of its complete, drawable figures, whichever circle
// they went to: a good (111), one repeated and a good (311) without a circle count; a figure with
// a damaged header ((110) placed, (112) without a circle) or cut off in its data ((200)) does not,
// though the note still names each of them.
TEST(Placing, PoplaFamiliesHeldAreThoseOfItsWholeFigures) {
  const std::string damaged110 =
      "title\r\n(110)  0.0 10.0  5.0 10.0 1-1 2-1 3  100   30\r\n   10   10\r\n\r\n";
  const std::string damaged112 =
      "title\r\n(112)  0.0 10.0  5.0 10.0 1-1 2-1 3  100   30\r\n   10   10\r\n\r\n";
  const std::string cut200 =
      "title\r\n(200)  5.0 10.0  5.0 10.0 1-1 2-1 3  100   30\r\n  10  20\r\n";
  const std::string file = Popla_Figure("(111)") + damaged110 + Popla_Figure("(311)") +
                           Popla_Figure("(111)") + damaged112 + cut200;
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_Bytes(store, Bytes(file), file.size(), "mixed.pf");
  EXPECT_EQ(load.error, "");
  EXPECT_EQ(load.familiesHeld, (std::vector<PlaneHkl>{{1, 1, 1}, {3, 1, 1}}));
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 0, 0}));
  EXPECT_EQ(PF_Load_Note_Text("mixed.pf", load.note),
            "mixed.pf: (111) in {111}; not drawn: (311), (112) (no circle for these families); "
            "{311}, {112}: give a circle the family (--families, or the menu of a circle's label); "
            "(111): {111} already shows (111); not drawn; (200): cut off after ring 1 of 3; not "
            "drawn; (110): no drawable figure in the header; not drawn; {110}, {100} empty");
}

TEST(Placing, NothingIsDroppedInSilence) {
  // A lone (311) figure: read, nothing drawn, and the note says how to show it.
  const std::string lone = Popla_Figure("(311)");
  PoleFigureStore store;
  FigureLoad load = Load_Figure_Bytes(store, Bytes(lone), lone.size(), "a.pf");
  EXPECT_TRUE(load.noCircle);
  EXPECT_FALSE(load.nothingDrawable);
  EXPECT_EQ(load.error, "");
  EXPECT_EQ(PF_Load_Note_Text("a.pf", load.note),
            "a.pf: nothing drawn; not drawn: (311) (no circle for this family); {311}: give a "
            "circle the family (--families, or the menu of a circle's label)");
  // Once a circle shows {311}, it is drawn there.
  load = Load_Figure_Bytes(store, Bytes(lone), lone.size(), "a.pf",
                           Placing(kCubic, {{{1, 1, 1}, {3, 1, 1}, {1, 0, 0}}}));
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(PF_Load_Note_Text("a.pf", load.note), "a.pf: (311) in {311}; {111}, {100} empty");

  // Hexagonal labels under a cubic cell.
  const std::string hex = Popla_Figure("10-11");
  load = Load_Figure_Bytes(store, Bytes(hex), hex.size(), "b.pf");
  EXPECT_TRUE(load.noCircle);
  EXPECT_EQ(PF_Load_Note_Text("b.pf", load.note),
            "b.pf: nothing drawn; 10-11: four indices of hexagonal axes, but the cell is not "
            "hexagonal (a = b, gamma 120); not drawn");

  // A family given over the (hkl) of a file name: placed by the family, and the note says so.
  PFPlacing given;
  given.family = PlaneHkl{1, 1, 0};
  const std::string uxd = Uxd_At({40, 50, 60, 70});
  load = Load_Figure_Bytes(store, Bytes(uxd), uxd.size(), "steel_111.uxd", given);
  ASSERT_EQ(load.error, "");
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(load.note.nameReplaced, "(111)");
  EXPECT_NE(PF_Load_Note_Text("steel_111.uxd", load.note)
                .find("(111) of the file name replaced by the given family {110}"),
            std::string::npos);
}

}  // namespace
