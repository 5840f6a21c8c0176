#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "formats/PopLA.h"
#include "measured/LoadNote.h"
#include "measured/PoleFigureStore.h"

namespace {

const std::string kCRLF = "\r\n";

// Header line from its column texts (label 5 columns, real fields 5, divisor 5).
std::string HeaderText(const std::string& label, const std::string& alphaStep,
                       const std::string& alphaMax, const std::string& betaStep,
                       const std::string& betaMax, const std::string& divisor) {
  return label + alphaStep + alphaMax + betaStep + betaMax + " 1 1 2 1 3" + divisor + "    0";
}

std::string F51(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5.1f", v);
  return buf;
}

std::string I5(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5d", v);
  return buf;
}

using ValueFn = std::function<int(int ring, int value)>;

// Data lines of `rings` rings of nB values each, 18 four-column fields to a line.
std::string DataLines(int rings, int nB, const ValueFn& value) {
  std::string out;
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < nB; j += 18) {
      out += ' ';
      for (int k = j; k < std::min(nB, j + 18); ++k) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%4d", value(i, k));
        out += buf;
      }
      out += kCRLF;
    }
  }
  return out;
}

struct Header {
  double alphaStep = 5.0, alphaMax = 90.0, betaStep = 5.0, betaMax = 360.0;
  int divisor = 100;
};

// What a header asks for; a header with a step of 0 or less (a damaged one) gets one line.
int MeasuredRings(const Header& h) {
  return h.alphaStep > 0 ? static_cast<int>(h.alphaMax / h.alphaStep) + 1 : 1;
}
int RingLength(const Header& h) {
  return h.betaStep > 0 ? static_cast<int>(h.betaMax / h.betaStep) : 18;
}

// A whole figure: title, header, data lines and the closing empty line.
std::string Figure(const std::string& label, const Header& h, const ValueFn& value,
                   const std::string& title = "test figure") {
  return title + kCRLF +
         HeaderText(label, F51(h.alphaStep), F51(h.alphaMax), F51(h.betaStep), F51(h.betaMax),
                    I5(h.divisor)) +
         kCRLF + DataLines(MeasuredRings(h), RingLength(h), value) + kCRLF;
}

// Values that tell figures apart: figure `id` holds id * 1000 plus a pattern over the ring.
ValueFn Marked(int id) {
  return [id](int i, int j) { return id * 1000 + (i * 37 + j * 11) % 900; };
}

// Small but complete header: 3 rings of 18 values, divisor 1.
const Header kSmall{5.0, 10.0, 20.0, 360.0, 1};

std::string ToBareLF(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

std::string TempPath() {
  static int counter = 0;
  return (std::filesystem::path(::testing::TempDir()) /
          ("pf_reader_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".pf"))
      .string();
}

PFLoadResult LoadText(PoleFigureStore& store, const std::string& text) {
  const std::string path = TempPath();
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  PFLoadResult result = Load_PF_File(store, path);
  std::filesystem::remove(path);
  return result;
}

// A store with all three slots loaded from an earlier file, to show what a load clears.
PoleFigureStore PrefilledStore() {
  PoleFigureStore store;
  LoadText(store, Figure("(111)", kSmall, Marked(7)) + Figure("(110)", kSmall, Marked(8)) +
                      Figure("(100)", kSmall, Marked(9)));
  for (int s = 0; s < 3; ++s) EXPECT_EQ(store.PFLoaded[s], 1);
  return store;
}

void ExpectSameStore(const PoleFigureStore& a, const PoleFigureStore& b) {
  EXPECT_EQ(a.PFLoaded, b.PFLoaded);
  EXPECT_EQ(a.AlphaStep, b.AlphaStep);
  EXPECT_EQ(a.AlphaMax, b.AlphaMax);
  EXPECT_EQ(a.BetaStep, b.BetaStep);
  EXPECT_EQ(a.BetaMax, b.BetaMax);
  EXPECT_EQ(a.PFDivisor, b.PFDivisor);
  EXPECT_EQ(a.PFMax, b.PFMax);
  EXPECT_EQ(a.PFData, b.PFData);
  EXPECT_EQ(a.PFLabel, b.PFLabel);
}

// --- slot choice ----------------------------------------------------------------------------

struct SlotCase {
  std::vector<std::string> labels;  // figures in file order, figure n marked with id n + 1
  std::array<int, 3> expectedId;    // id of the figure each slot holds, 0 for not loaded
};

void PrintTo(const SlotCase& c, std::ostream* os) {
  for (const auto& label : c.labels) *os << label << ' ';
}

class SlotChoice : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotChoice, FirstFigureOfEachFamilyFillsItsSlot) {
  const SlotCase& c = GetParam();
  PoleFigureStore store = PrefilledStore();
  std::string text;
  for (size_t n = 0; n < c.labels.size(); ++n)
    text += Figure(c.labels[n], kSmall, Marked(static_cast<int>(n) + 1));
  ASSERT_TRUE(LoadText(store, text).opened);
  // The memory entry point places them the same way.
  PoleFigureStore fromBytes;
  Load_PF_Bytes(fromBytes, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(fromBytes.PFLoaded, store.PFLoaded);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE("slot " + std::to_string(s));
    const int id = c.expectedId[s];
    EXPECT_EQ(store.PFLoaded[s], id ? 1 : 0);
    if (id) {
      EXPECT_EQ(store.PFData[s][1][5], Marked(id)(1, 5));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Labels, SlotChoice,
    ::testing::Values(SlotCase{{"(110)"}, {0, 1, 0}},
                      SlotCase{{"(100)", "(111)", "(110)"}, {2, 3, 1}},
                      SlotCase{{"(200)", "(220)"}, {0, 2, 1}},
                      // multiples and permutations of the indices name the same family
                      SlotCase{{"(002)", "(101)", "(222)"}, {3, 2, 1}},
                      // other families have no circle, wherever their zeros fall
                      SlotCase{{"(103)", "(110)", "(112)", "(200)"}, {0, 2, 4}},
                      // not three indices: the columns of the zeros still decide
                      SlotCase{{"(123)", "(1-0)", "(-01)"}, {0, 2, 3}},
                      SlotCase{{"(10-1", "(ab0)", "(abc)"}, {3, 2, 1}},
                      // a later figure of a family already shown is left out; a fifth is read
                      SlotCase{{"(111)", "(111)", "(110)", "(220)", "(100)"}, {1, 3, 5}},
                      // labels without '(' are found wherever they stand; " 001 " is {100}
                      SlotCase{{" 001 ", " 110 "}, {0, 2, 1}},
                      SlotCase{{"(111)", "1-10 ", " 002 "}, {1, 2, 3}}));

TEST(PoleFigureReader, NoteSaysWhereEachFigureWentAndWhatWasLeftOut) {
  const Header bad{0.0, 10.0, 20.0, 360.0, 1};
  struct Case {
    std::vector<std::pair<std::string, Header>> figures;
    const char* note;
    bool leftOut;
  };
  const Case cases[] = {
      {{{"(111)", kSmall}, {"(110)", kSmall}, {"(100)", kSmall}},
       "f.pf: (111) in {111}, (110) in {110}, (100) in {100}",
       false},
      {{{"(220)", kSmall}}, "f.pf: (220) in {110}; {111}, {100} empty", false},
      {{{"(311)", kSmall}},
       "f.pf: nothing drawn; not drawn: (311) (no circle for this family); {311}: give a circle "
       "the family (--families, or the menu of a circle's label)",
       true},
      {{{"(113)", kSmall}, {"(200)", kSmall}, {"(002)", kSmall}, {"(111)", bad}},
       "f.pf: (200) in {100}; not drawn: (113) (no circle for this family); {113}: give a circle "
       "the family (--families, or the menu of a circle's label); (002): {100} already "
       "shows (200); not drawn; (111): no drawable figure in the header; not drawn; {111}, {110} "
       "empty",
       true},
      {{{"     ", kSmall}}, "f.pf: figure 1 in {111}; {110}, {100} empty", false},
      // reflections a cubic crystal puts at the same angle as another family's: placed by label
      {{{"(333)", kSmall}, {"(330)", kSmall}, {"(300)", kSmall}},
       "f.pf: (333) in {111}, (330) in {110}, (300) in {100}; (333) shares its d-spacing with "
       "(511) in a cubic crystal; placed by its label; (330) shares its d-spacing with (411) in a "
       "cubic crystal; placed by its label; (300) shares its d-spacing with (221) in a cubic "
       "crystal; placed by its label",
       false},
      {{{"(600)", kSmall}},
       "f.pf: (600) in {100}; (600) shares its d-spacing with (442) in a cubic crystal; placed by "
       "its label; {111}, {110} empty",
       false},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const auto& [label, header] : c.figures) text += Figure(label, header, Marked(1));
    PoleFigureStore store;
    const PFLoadNote note =
        Load_PF_Bytes(store, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(PF_Load_Note_Text("f.pf", note), c.note);
    EXPECT_EQ(note.Left_Out(), c.leftOut) << c.note;
  }
}

// Counts written as text ("nan", "inf", a Fortran field's "****") are read by the column rule as
// ever, but the note names the figure; numbers however odd are not text.
TEST(PoleFigureReader, TextAmongTheCountsIsNamed) {
  const struct {
    const char* columns;
    bool named;
  } cases[] = {{" nan", true}, {" inf", true}, {"****", true}, {"  -5", false}, {"   7", false}};
  for (const auto& c : cases) {
    std::string text = Figure("(111)", kSmall, Marked(1));
    const size_t field = text.find(kCRLF, text.find(kCRLF) + 2) + 2 + 1;  // value 0 of ring 0
    text.replace(field, 4, c.columns);
    PoleFigureStore store;
    const PFLoadNote note =
        Load_PF_Bytes(store, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(store.PFLoaded[0], 1) << c.columns;
    EXPECT_EQ(PF_Load_Note_Text("f.pf", note),
              c.named ? "f.pf: (111) in {111}; (111): text among the counts, read column by "
                        "column; {110}, {100} empty"
                      : "f.pf: (111) in {111}; {110}, {100} empty");
    EXPECT_EQ(note.Left_Out(), c.named) << c.columns;
  }
}

// --- the usual header -------------------------------------------------------------------------

TEST(PoleFigureReader, UsualHeaderGivesNineteenRingsOfSeventyTwoValues) {
  const Header h;  // 5.0 90.0 5.0 360.0, divisor 100
  const ValueFn value = [](int i, int j) { return (i * 72 + j) * 7 % 9990; };
  PoleFigureStore store;
  ASSERT_TRUE(LoadText(store, Figure("(111)", h, value)).opened);

  ASSERT_EQ(store.PFLoaded[0], 1);
  EXPECT_EQ(store.AlphaStep[0], 5.0);
  EXPECT_EQ(store.AlphaMax[0], 90.0);
  EXPECT_EQ(store.BetaStep[0], 5.0);
  EXPECT_EQ(store.BetaMax[0], 360.0);
  EXPECT_EQ(store.PFDivisor[0], 100);
  ASSERT_EQ(store.PFData[0].size(), 20u);
  double largest = 0;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(store.PFData[0][i].size(), 73u);
    EXPECT_EQ(store.PFData[0][i][72], 0.0);
    for (int j = 0; j < 72; ++j) {
      const double expected = i < 19 ? value(i, j) / 100.0 : 0.0;
      ASSERT_EQ(store.PFData[0][i][j], expected) << "ring " << i << " value " << j;
      largest = std::max(largest, expected);
    }
  }
  EXPECT_EQ(store.PFMax[0], largest);
}

// --- field rules ------------------------------------------------------------------------------

struct FieldCase {
  std::string columns;
  int value;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << '"' << c.columns << '"';
}

class DataField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(DataField, ReadsColumnDigitsWithoutSigns) {
  const Header h{5.0, 0.0, 20.0, 360.0, 1};  // one ring of 18 values
  std::string text = Figure("(111)", h, [](int, int) { return 0; });
  const size_t field = text.find(kCRLF, text.find(kCRLF) + 2) + 2 + 1;  // value 0 of ring 0
  text.replace(field, 4, GetParam().columns);
  PoleFigureStore store;
  LoadText(store, text);
  ASSERT_EQ(store.PFLoaded[0], 1);
  EXPECT_EQ(store.PFData[0][0][0], GetParam().value);
  EXPECT_EQ(store.PFMax[0], std::max(0, GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(Columns, DataField,
                         ::testing::Values(FieldCase{"   7", 7}, FieldCase{"0007", 7},
                                           FieldCase{"7   ", 7000}, FieldCase{" 1 2", 102},
                                           FieldCase{"  -5", -25}, FieldCase{"   -", -3},
                                           FieldCase{"12.5", 1185}, FieldCase{"\xff   ", -49000}));

struct HeaderCase {
  std::string alphaStep, divisor;
  double step;
  int divisorValue;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << '"' << c.alphaStep << "\" \"" << c.divisor << '"';
}

class HeaderField : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderField, LeadingBlanksAndZerosReadTheSame) {
  const HeaderCase& c = GetParam();
  const std::string text = "t" + kCRLF +
                           HeaderText("(111)", c.alphaStep, "  0.0", " 20.0", "360.0", c.divisor) +
                           kCRLF + DataLines(1, 18, [](int, int j) { return j * 10; }) + kCRLF;
  PoleFigureStore store;
  LoadText(store, text);
  EXPECT_EQ(store.PFLoaded[0], 1);
  EXPECT_DOUBLE_EQ(store.AlphaStep[0], c.step);
  EXPECT_EQ(store.PFDivisor[0], c.divisorValue);
  EXPECT_DOUBLE_EQ(store.PFData[0][0][17], 170.0 / c.divisorValue);
}

INSTANTIATE_TEST_SUITE_P(Columns, HeaderField,
                         ::testing::Values(HeaderCase{"  5.0", "  100", 5.0, 100},
                                           HeaderCase{"005.0", "00100", 5.0, 100},
                                           HeaderCase{"  5,5", "   10", 5.5,
                                                      10},  // the point column is not examined
                                           HeaderCase{" 90.0", "10   ", 90.0, 10000},
                                           HeaderCase{"360.0", "    4", 360.0, 4}));

// --- ring shapes and figure boundaries ----------------------------------------------------------

TEST(PoleFigureReader, RingWithoutValuesReadsNoDataLine) {
  // nB = trunc(2 / 5) = 0: the empty line directly follows the header line. A ring without values
  // has nothing to draw, so the figure is read past but not marked loaded.
  const std::string text = "t" + kCRLF +
                           HeaderText("(111)", "  5.0", " 10.0", "  5.0", "  2.0", "    1") +
                           kCRLF + kCRLF + Figure("(110)", kSmall, Marked(4));
  PoleFigureStore store = PrefilledStore();
  LoadText(store, text);
  EXPECT_EQ(store.PFLoaded[0], 0);
  EXPECT_TRUE(store.PFData[0].empty());
  EXPECT_EQ(store.PFMax[0], 0.0);
  ASSERT_EQ(store.PFLoaded[1], 1);
  EXPECT_EQ(store.PFData[1][2][17], Marked(4)(2, 17));
}

TEST(PoleFigureReader, RingLengthNotAMultipleOfEighteenEndsOnAShortLine) {
  const Header h{5.0, 10.0, 10.0, 250.0, 1};  // nB = 25: lines of 18 and 7 values
  ASSERT_EQ(RingLength(h), 25);
  PoleFigureStore store;
  LoadText(store, Figure("(111)", h, Marked(1)) + Figure("(100)", kSmall, Marked(2)));
  ASSERT_EQ(store.PFLoaded[0], 1);
  ASSERT_EQ(store.PFData[0].size(), 4u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(store.PFData[0][i].size(), 26u);
    for (int j = 0; j < 25; ++j) EXPECT_EQ(store.PFData[0][i][j], Marked(1)(i, j));
    EXPECT_EQ(store.PFData[0][i][25], 0.0);
  }
  EXPECT_EQ(store.PFLoaded[2], 1);
  EXPECT_EQ(store.PFData[2][2][17], Marked(2)(2, 17));
}

TEST(PoleFigureReader, TitlesAndLabelsDecideWhetherAFurtherFigureIsFound) {
  PoleFigureStore store;
  // A '(' in a title is found first and the search steps back to the title's start.
  LoadText(store, Figure("(111)", kSmall, Marked(1), "first (rolled)") +
                      Figure("(110)", kSmall, Marked(2), "second (rolled, 50%)") +
                      Figure("(100)", kSmall, Marked(3), "(third)"));
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(store.PFData[2][0][3], Marked(3)(0, 3));

  // A bare label is found by itself; a label that names no plane, with no '(' after it, is not.
  LoadText(store, Figure("(111)", kSmall, Marked(1)) + Figure(" 110 ", kSmall, Marked(2)));
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 0}));
  EXPECT_EQ(store.PFData[1][2][17], Marked(2)(2, 17));
  LoadText(store, Figure("(111)", kSmall, Marked(1)) + Figure(" a0b ", kSmall, Marked(2)));
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 0, 0}));
}

// A data line missing or extra inside a figure would shift every later ring by 18 values, a
// quarter turn of a 5-degree ring, and draw it without a word: the whole file is refused, the
// figure and its lines named. A block may hold the header's rings or, as popLA writes them, the
// rings of the whole hemisphere.
TEST(PoleFigureReader, DataLinesThatDisagreeWithTheHeaderRefuseTheFile) {
  const std::string head =
      "t" + kCRLF + HeaderText("(111)", "  5.0", " 10.0", " 20.0", "360.0", "    1") + kCRLF;
  auto rings = [](int n) { return DataLines(n, 18, [](int i, int j) { return i * 100 + j; }); };
  const std::string next = Figure("(110)", kSmall, Marked(5));
  const std::string epf = ReadFile(std::string(POLE_TEST_DATA) + "/popla.epf");
  // popla.epf's (110) block starts at its title, line 80 of the file; ring 2's lines are 86-89.
  std::vector<std::string> epf_lines;
  for (size_t at = 0; at < epf.size();) {
    const size_t end = std::min(epf.find(kCRLF, at), epf.size());
    epf_lines.push_back(epf.substr(at, end - at));
    at = end + kCRLF.size();
  }
  auto epf_without = [&](size_t line, const std::string& insertAfter = "", size_t at = 0) {
    std::string out;
    for (size_t k = 0; k < epf_lines.size(); ++k) {
      if (k + 1 != line) out += epf_lines[k] + kCRLF;
      if (k + 1 == at) out += insertAfter + kCRLF;
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"one line missing", head + rings(2) + kCRLF + next,
       "figure 1 (111): 2 data lines (lines 3 to 4), its header gives 3 (3 rings of 1 line), or "
       "19 (19 rings of 1 line) to 90°"},
      {"one line extra", head + rings(4) + kCRLF + next, "4 data lines (lines 3 to 6)"},
      {"four lines extra", head + rings(7) + kCRLF + next, "7 data lines (lines 3 to 9)"},
      {"no data line", head + kCRLF + next, "no data line at line 3"},
      {"a line missing in the last figure", next + head + rings(2) + kCRLF,
       "figure 2 (111): 2 data lines"},
      {"popla.epf, a line of (110) missing", epf_without(87),
       "figure 2 (110): line 88: a field after the counts (a ring total) on line 3 of the 4 lines "
       "of ring 2; a data line is missing or extra before it"},
      // One line out and one in: the count agrees, the ring totals do not.
      {"popla.epf, a line of (110) moved to a later ring", epf_without(87, epf_lines[120], 130),
       "figure 2 (110): line 88: a field after the counts"},
      {"popla.epf, the last ring of (110) cut to three lines", epf_without(157),
       "figure 2 (110): 75 data lines (lines 82 to 156), its header gives 68 (17 rings of 4 "
       "lines), or 76 (19 rings of 4 lines) to 90°"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PoleFigureStore store = PrefilledStore();
    const PFLoadResult r = LoadText(store, c.text);
    EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_NE(r.note.refused.find(c.reason), std::string::npos) << r.note.refused;
    const RawReadResult raw =
        Read_PopLA(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
    EXPECT_TRUE(raw.figures.empty());
    EXPECT_EQ(raw.error, r.note.refused);
  }
  // The file as published reads: 76 lines a figure, its header's 17 rings of 4 and two more.
  PoleFigureStore store;
  EXPECT_EQ(LoadText(store, epf).note.refused, "");
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));
}

// Tilts past 90 degrees lie outside the hemisphere a reflection measures: those rings are
// dropped with a note, and the grey scale is that of the rings drawn.
TEST(PoleFigureReader, RingsPast90DegreesAreDroppedWithANote) {
  const Header beyond{5.0, 95.0, 20.0, 360.0, 1};
  const std::string text =
      Figure("(111)", beyond, [](int i, int j) { return i == 19 ? 9999 : i * 10 + j; });
  PoleFigureStore store;
  const PFLoadResult r = LoadText(store, text);
  ASSERT_EQ(store.PFLoaded[0], 1);
  EXPECT_EQ(store.AlphaMax[0], 90.0);
  ASSERT_EQ(store.PFData[0].size(), 20u);  // rings 0 .. 18 and the spare one
  EXPECT_EQ(store.PFData[0][19], std::vector<double>(19, 0.0));
  EXPECT_EQ(store.PFMax[0], 180.0 + 17.0);
  EXPECT_NE(PF_Load_Note_Text("f", r.note)
                .find("(111): rings past 90° dropped (its tilts run to "
                      "95°)"),
            std::string::npos)
      << PF_Load_Note_Text("f", r.note);
  const RawReadResult raw = Read_PopLA(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ASSERT_EQ(raw.figures.size(), 1u);
  EXPECT_EQ(raw.figures[0].tilts.back(), 90.0);
  EXPECT_EQ(raw.figures[0].values.size(), 19u);
  EXPECT_EQ(raw.figures[0].notes,
            (std::vector<std::string>{"rings past 90° dropped (its tilts run to 95°)"}));
}

TEST(PoleFigureReader, DataLinesWithTrailingFieldsAreReadFromColumnTwo) {
  // A ring total written as a 19th field after the last line of every ring, as in popLA files.
  std::string lines;
  for (int i = 0; i < 3; ++i) {
    lines += ' ';
    for (int j = 0; j < 18; ++j) lines += I5(i * 18 + j).substr(1);
    lines += " 9999" + kCRLF;
  }
  const std::string text = "t" + kCRLF +
                           HeaderText("(111)", "  5.0", " 10.0", " 20.0", "360.0", "    1") +
                           kCRLF + lines + kCRLF;
  PoleFigureStore store;
  LoadText(store, text);
  ASSERT_EQ(store.PFLoaded[0], 1);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 18; ++j) EXPECT_EQ(store.PFData[0][i][j], i * 18 + j);
  EXPECT_EQ(store.PFMax[0], 53.0);
}

// --- loads in sequence and repeated families ----------------------------------------------------

TEST(PoleFigureReader, SecondLoadReplacesRingsAndClearsOtherFlags) {
  PoleFigureStore store;
  const Header usual;
  LoadText(store, Figure("(111)", usual, Marked(1)) + Figure("(110)", usual, Marked(2)) +
                      Figure("(100)", usual, Marked(3)));
  ASSERT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  ASSERT_EQ(store.PFData[1].size(), 20u);

  LoadText(store, Figure("(110)", kSmall, Marked(4)));
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(store.PFMax[0], 0.0);
  EXPECT_EQ(store.PFMax[2], 0.0);
  ASSERT_EQ(store.PFData[1].size(), 4u);
  EXPECT_EQ(store.PFData[1][0].size(), 19u);
  EXPECT_EQ(store.PFData[1][2][17], Marked(4)(2, 17));
  EXPECT_EQ(store.AlphaMax[1], 10.0);
  // slots the new file does not name keep their old rings, unflagged
  EXPECT_EQ(store.PFData[0].size(), 20u);
}

TEST(PoleFigureReader, LaterFigureOfAFamilyNeitherReplacesNorRaisesTheFirst) {
  const ValueFn high = [](int i, int j) { return i == 1 && j == 3 ? 900 : 10; };
  const ValueFn low = [](int i, int j) { return i == 2 && j == 9 ? 300 : 20; };
  for (bool highFirst : {true, false}) {
    SCOPED_TRACE(highFirst ? "high first" : "low first");
    PoleFigureStore store;
    const ValueFn& first = highFirst ? high : low;
    const PFLoadResult r = LoadText(
        store, Figure("(111)", kSmall, first) + Figure("(222)", kSmall, highFirst ? low : high));
    ASSERT_EQ(store.PFLoaded[0], 1);
    EXPECT_EQ(store.PFMax[0], highFirst ? 900.0 : 300.0);
    EXPECT_EQ(store.PFData[0][0][0], first(0, 0));
    EXPECT_EQ(store.PFLabel[0], "(111)");
    ASSERT_EQ(r.note.repeated.size(), 1u);
    EXPECT_EQ(r.note.repeated[0].label, "(222)");
  }
}

TEST(PoleFigureReader, BareLineFeedsReadLikeCarriageReturnLineFeeds) {
  const std::string text = Figure("(111)", kSmall, Marked(1), "one (a)") +
                           Figure("(110)", Header{5.0, 15.0, 10.0, 250.0, 10}, Marked(2)) +
                           Figure("(100)", Header{5.0, 10.0, 5.0, 2.0, 1}, Marked(3));  // nB = 0
  PoleFigureStore crlf, lf, mixed;
  LoadText(crlf, text);
  ASSERT_EQ(crlf.PFLoaded, (std::array<uint8_t, 3>{1, 1, 0}));  // nB = 0 is read past, not drawn
  LoadText(lf, ToBareLF(text));
  ExpectSameStore(lf, crlf);
  // every other line end bare
  std::string m;
  bool dropCR = true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && text[i + 1] == '\n') {
      dropCR = !dropCR;
      if (!dropCR) continue;
    }
    m += text[i];
  }
  LoadText(mixed, m);
  ExpectSameStore(mixed, crlf);
  // old Macintosh line ends: CR alone
  std::string cr = text;
  cr.erase(std::remove(cr.begin(), cr.end(), '\n'), cr.end());
  PoleFigureStore crOnly;
  LoadText(crOnly, cr);
  ExpectSameStore(crOnly, crlf);
}

// --- files outside the layout -------------------------------------------------------------------

TEST(PoleFigureReader, FileThatCannotBeReadLoadsNothing) {
  for (const std::string& path : {std::string("/nonexistent/dir/file.pf"), ::testing::TempDir()}) {
    SCOPED_TRACE(path);
    PoleFigureStore store = PrefilledStore();
    const PFLoadResult result = Load_PF_File(store, path);
    EXPECT_FALSE(result.opened);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(store.PFMax, (std::array<double, 3>{0, 0, 0}));
  }
}

// Kills the test program if a load blocks or runs away, so a regression fails at once instead of
// hanging the suite.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
};

TEST(PoleFigureReader, OnlyRegularFilesWithinTheLimitAreRead) {
  const std::string dir = ::testing::TempDir();
  const std::string fifo = TempPath(), big = TempPath(), socketPath = TempPath();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {  // sparse: no disk is used for the zeros
    std::ofstream out(big, std::ios::binary);
  }
  std::filesystem::resize_file(big, 20 * 1024 * 1024);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  const bool haveSocket =
      sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  struct Case {
    std::string path;
    PFRefusal refusal;
    std::string reason;
  };
  std::vector<Case> cases = {
      {dir, PFRefusal::Directory, "is a directory"},
      {fifo, PFRefusal::NamedPipe, "is a named pipe (FIFO)"},
      {"/dev/zero", PFRefusal::CharacterDevice, "is a character device"},
      {big, PFRefusal::TooLarge, "is 20.0 MiB (20971520 bytes), larger than the 16 MiB limit"},
      {"/nonexistent/dir/file.pf", PFRefusal::SystemError, std::strerror(ENOENT)},
  };
  if (haveSocket) cases.push_back({socketPath, PFRefusal::Socket, "is a socket"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PoleFigureStore store = PrefilledStore();
    PFLoadResult result;
    {
      Watchdog guard(10);  // the FIFO blocked in open(), /dev/zero was read for ever
      result = Load_PF_File(store, c.path);
    }
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_EQ(result.error, c.reason);
    EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(store.PFMax, (std::array<double, 3>{0, 0, 0}));
  }
  if (sock >= 0) ::close(sock);
  for (const std::string& p : {fifo, big, socketPath}) std::filesystem::remove(p);
}

TEST(PoleFigureReader, FileOfExactlyTheLimitIsRead) {
  const std::string path = TempPath();
  {
    std::ofstream out(path, std::ios::binary);
    out << Figure("(110)", kSmall, Marked(1));
  }
  std::filesystem::resize_file(path, kPFMaxFileBytes);  // zeros after the figure
  PoleFigureStore store;
  const PFLoadResult result = Load_PF_File(store, path);
  std::filesystem::remove(path);
  EXPECT_TRUE(result.opened);
  EXPECT_EQ(result.fileSize, kPFMaxFileBytes);
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(store.PFData[1][2][17], Marked(1)(2, 17));
}

struct BadHeaderCase {
  const char* name;
  std::string alphaStep, alphaMax, betaStep, betaMax, divisor;
};

void PrintTo(const BadHeaderCase& c, std::ostream* os) {
  *os << c.name;
}

class BadHeader : public ::testing::TestWithParam<BadHeaderCase> {};

TEST_P(BadHeader, FigureIsDroppedAndTheNextOneStillLoads) {
  const BadHeaderCase& c = GetParam();
  const std::string text =
      "bad" + kCRLF +
      HeaderText("(111)", c.alphaStep, c.alphaMax, c.betaStep, c.betaMax, c.divisor) + kCRLF +
      DataLines(3, 18, [](int, int) { return 50; }) + kCRLF + Figure("(110)", kSmall, Marked(2));
  PoleFigureStore store = PrefilledStore();
  ASSERT_TRUE(LoadText(store, text).opened);
  EXPECT_EQ(store.PFLoaded[0], 0);
  EXPECT_EQ(store.PFMax[0], 0.0);
  EXPECT_TRUE(store.PFData[0].empty());  // old rings released, none allocated
  ASSERT_EQ(store.PFLoaded[1], 1);
  EXPECT_EQ(store.PFData[1][2][17], Marked(2)(2, 17));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, BadHeader,
    ::testing::Values(
        BadHeaderCase{"AlphaStepZero", "  0.0", " 10.0", " 20.0", "360.0", "    1"},
        BadHeaderCase{"BetaStepZero", "  5.0", " 10.0", "  0.0", "360.0", "    1"},
        BadHeaderCase{"StepNegative", " -5.0", " 10.0", " 20.0", "360.0", "    1"},
        BadHeaderCase{"DivisorZero", "  5.0", " 10.0", " 20.0", "360.0", "    0"},
        BadHeaderCase{"AlphaMaxNegative", "  5.0", " -9.0", " 20.0", "360.0", "    1"},
        // loaded but never drawn before: tilts beyond a turn, rings without values
        BadHeaderCase{"AlphaMaxBeyondOneTurn", "  5.0", "400.0", " 20.0", "360.0", "    1"},
        BadHeaderCase{"BetaExtentBelowOneStep", "  5.0", " 10.0", " 20.0", " 10.0", "    1"},
        BadHeaderCase{"AbsurdSize", "  0.1", "999.9", "  0.1", "999.9", "    1"},
        // each byte 0xaf counts 127: alpha max 14109.7 over a step of 0.1
        BadHeaderCase{"AbsurdBytes", "  0.1", "\xaf\xaf\xaf.\xaf", "  5.0", "360.0", "    1"},
        // read column by column it was 63.9 and drawn past its circle
        BadHeaderCase{"StepInExponentForm", " 1e-9", " 10.0", " 20.0", "360.0", "    1"},
        BadHeaderCase{"RangeAsText", "  5.0", "  nan", " 20.0", "360.0", "    1"}),
    [](const ::testing::TestParamInfo<BadHeaderCase>& info) { return info.param.name; });

TEST(PoleFigureReader, FileEndingInsideAFigure) {
  const std::string first = Figure("(110)", kSmall, Marked(1));
  const std::string second = Figure("(111)", kSmall, Marked(2));
  const size_t headerEnd = second.find(kCRLF, second.find(kCRLF) + 2);
  const size_t lastField = second.size() - 4;  // the field before the final CR LF and empty line
  struct Cut {
    const char* where;
    size_t length;  // bytes of the second figure kept
    bool loaded;
    std::string note;  // what the load note says of the second figure
  };
  const Cut cuts[] = {
      {"in the title", 3, false, ""},
      {"in the label", second.find('(') + 2, false, ""},
      {"in the header", headerEnd - 10, false, "(111): cut off in its header; not drawn"},
      {"after the header", headerEnd + 2, false, "(111): cut off after ring 0 of 3; not drawn"},
      {"in the first data line", headerEnd + 2 + 30, false,
       "(111): cut off after ring 0 of 3; not drawn"},
      {"inside the last field", lastField - 1, false,
       "(111): cut off after ring 2 of 3; not drawn"},
      {"after the last field", lastField, true, "(111) in {111}"},
      {"after the last line end", lastField + 2, true, "(111) in {111}"},
      {"in the empty line", lastField + 3, true, "(111) in {111}"},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.where);
    PoleFigureStore store = PrefilledStore();
    const PFLoadResult r = LoadText(store, first + second.substr(0, cut.length));
    const std::string note = PF_Load_Note_Text("f", r.note);
    EXPECT_NE(note.find("(110) in {110}"), std::string::npos) << note;
    if (!cut.note.empty()) {
      EXPECT_NE(note.find(cut.note), std::string::npos) << note;
    }
    EXPECT_EQ(r.note.Left_Out(), !cut.loaded && !cut.note.empty()) << note;
    EXPECT_EQ(store.PFLoaded[1], 1);
    EXPECT_EQ(store.PFLoaded[0], cut.loaded ? 1 : 0);
    EXPECT_EQ(store.PFLoaded[2], 0);
    if (cut.loaded) {
      EXPECT_EQ(store.PFData[0][2][17], Marked(2)(2, 17));
      double largest = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 18; ++j) largest = std::max<double>(largest, Marked(2)(i, j));
      EXPECT_EQ(store.PFMax[0], largest);
    } else {
      EXPECT_EQ(store.PFMax[0], 0.0);
    }
  }
  PoleFigureStore store;
  LoadText(store, "");
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
}

// --- real files ---------------------------------------------------------------------------------

std::vector<std::vector<std::string>> Lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    lines.push_back(w);
  }
  return lines;
}

// Checks a slot against the whitespace-separated numbers of the figure whose data lines start
// at file line `firstData` (0-based), for rings 0 .. nA with 4 lines of 18 values per ring.
void ExpectFigureFromText(const PoleFigureStore& store, int slot,
                          const std::vector<std::vector<std::string>>& lines, size_t firstData,
                          int nA) {
  ASSERT_EQ(store.PFData[slot].size(), static_cast<size_t>(nA + 2));
  double largest = 0.0;
  for (int i = 0; i <= nA + 1; ++i) {
    const auto& ring = store.PFData[slot][i];
    ASSERT_EQ(ring.size(), 73u);
    EXPECT_EQ(ring[72], 0.0);
    for (int j = 0; j < 72; ++j) {
      double expected = 0.0;
      if (i <= nA) {
        const auto& words = lines[firstData + i * 4 + j / 18];
        ASSERT_GE(words.size(), 18u);
        expected = std::stoi(words[j % 18]) / 100.0;
      }
      ASSERT_EQ(ring[j], expected) << "slot " << slot << " ring " << i << " value " << j;
      largest = std::max(largest, expected);
    }
  }
  EXPECT_EQ(store.PFMax[slot], largest);
}

TEST(PoleFigureReader, PoplaEpfFillsSlotsByFamily) {
  const std::string path = std::string(POLE_TEST_DATA) + "/popla.epf";
  const std::string text = ReadFile(path);
  ASSERT_FALSE(text.empty());
  PoleFigureStore store;
  const PFLoadResult r = Load_PF_File(store, path);
  ASSERT_TRUE(r.opened);

  // (103) and (112) have no circle; (110) is {110}, the fourth figure (200) is {100}.
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));
  EXPECT_EQ(store.PFLabel, (std::array<std::string, 3>{"", "(110)", "(200)"}));
  EXPECT_EQ(PF_Load_Note_Text("popla.epf", r.note),
            "popla.epf: (110) in {110}, (200) in {100}; not drawn: (103), (112) (no circle for "
            "these families); {103}, {112}: give a circle the family (--families, or the menu of "
            "a circle's label); {111} empty");
  for (int s = 1; s < 3; ++s) {
    EXPECT_EQ(store.AlphaStep[s], 5.0);
    EXPECT_EQ(store.AlphaMax[s], 80.0);
    EXPECT_EQ(store.BetaStep[s], 5.0);
    EXPECT_EQ(store.BetaMax[s], 360.0);
    EXPECT_EQ(store.PFDivisor[s], 100);
  }
  // Figures are 79 lines apart: title, header, 76 data lines (19 rings), empty line. The header
  // stops at alpha 80, so rings 17 and 18 of the file stay unread.
  const auto lines = Lines(text);
  ExpectFigureFromText(store, 1, lines, 79 + 2, 16);
  ExpectFigureFromText(store, 2, lines, 3 * 79 + 2, 16);

  // A few values straight from the file's text.
  EXPECT_EQ(store.PFData[1][0][0], 0.04);
  EXPECT_EQ(store.PFData[2][0][0], 1.43);
  EXPECT_EQ(store.PFData[2][0][17], 1.41);
  EXPECT_EQ(store.PFData[2][0][71], 1.25);  // not the ring total 145 that follows it
  EXPECT_EQ(store.PFData[2][1][0], 1.29);

  // The memory entry point reads the same.
  PoleFigureStore fromBytes;
  Load_PF_Bytes(fromBytes, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ExpectSameStore(fromBytes, store);
}

TEST(PoleFigureReader, PoplaGpfLabelsWithoutParenthesesAreFound) {
  const std::string path = std::string(POLE_TEST_DATA) + "/popla.GPF";
  PoleFigureStore store;
  const PFLoadResult result = Load_PF_File(store, path);
  ASSERT_TRUE(result.opened);
  // No '(' anywhere: every figure is found by its bare label. Under the cubic circles "001" is
  // {100}, "110" {110}; "100" and "101" repeat those families, "102" and "103" have no circle.
  EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));
  EXPECT_EQ(store.PFLabel[2], "001");
  EXPECT_EQ(store.PFLabel[1], "110");
  EXPECT_EQ(store.PFLabel[0], "");
  EXPECT_EQ(result.note.otherFamily, (std::vector<std::string>{"102", "103"}));
  ASSERT_EQ(result.note.repeated.size(), 2u);
  EXPECT_EQ(result.note.repeated[0].label, "100");
  ExpectFigureFromText(store, 1, Lines(ReadFile(path)), 160, 18);
  EXPECT_EQ(store.AlphaStep[2], 5.0);
  EXPECT_EQ(store.AlphaMax[2], 90.0);
  EXPECT_EQ(store.BetaStep[2], 5.0);
  EXPECT_EQ(store.BetaMax[2], 360.0);
  EXPECT_EQ(store.PFDivisor[2], 100);
  ExpectFigureFromText(store, 2, Lines(ReadFile(path)), 2, 18);
}

}  // namespace
