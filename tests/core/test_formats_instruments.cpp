// Readers of instrument layouts (X'Pert text, Bruker UXD, Rigaku ASC): the real samples read as
// their files state them, recognition by content, and broken or hostile files refused with a
// reason that names the layout.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "formats/BrukerUxd.h"
#include "formats/RigakuAsc.h"
#include "formats/XpertText.h"

namespace {

std::string Read_File(const std::string& name) {
  std::ifstream in(std::string(POLE_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

struct Layout {
  const char* name;
  const char* sample;
  bool (*looks)(const uint8_t*, size_t);
  RawReadResult (*read)(const uint8_t*, size_t);
};

const Layout kXpert{"X'Pert", "formats/philips-111.txt", Looks_Like_Xpert_Text, Read_Xpert_Text};
const Layout kUxd{"UXD", "formats/bruker.UXD", Looks_Like_Bruker_Uxd, Read_Bruker_Uxd};
const Layout kAsc{"ASC", "formats/Rigaku_xrd_111.asc", Looks_Like_Rigaku_Asc, Read_Rigaku_Asc};
const Layout* const kLayouts[] = {&kXpert, &kUxd, &kAsc};

// A reader's reason is the reason alone: the loader names the layout before it ("X'Pert text:
// ..."), and a reader that named it too had it shown twice.
void Expect_Bare_Reason(const std::string& error) {
  EXPECT_FALSE(error.empty());
  for (const char* name : {"X'Pert", "UXD", "ASC", "Bruker", "Rigaku"})
    EXPECT_NE(error.rfind(name, 0), 0u) << error;
}

RawReadResult Read(const Layout& layout, const std::string& bytes) {
  return layout.read(Bytes(bytes), bytes.size());
}

// What RawFigure promises whatever the bytes were: either a reason or figures, and every figure
// a grid of finite values with ascending tilts in 0..90 and ascending azimuths within one turn.
void Expect_Well_Formed(const RawReadResult& result, const std::string& what) {
  ASSERT_NE(result.error.empty(), result.figures.empty()) << what << ": " << result.error;
  for (const RawFigure& f : result.figures) {
    ASSERT_FALSE(f.tilts.empty()) << what;
    ASSERT_FALSE(f.azimuths.empty()) << what;
    ASSERT_EQ(f.values.size(), f.tilts.size()) << what;
    for (size_t i = 0; i < f.tilts.size(); ++i) {
      EXPECT_TRUE(f.tilts[i] >= 0.0 && f.tilts[i] <= 90.0) << what;
      if (i > 0) {
        EXPECT_LT(f.tilts[i - 1], f.tilts[i]) << what;
      }
      ASSERT_EQ(f.values[i].size(), f.azimuths.size()) << what;
      for (double v : f.values[i]) ASSERT_TRUE(std::isfinite(v)) << what;
    }
    for (size_t j = 1; j < f.azimuths.size(); ++j)
      EXPECT_LT(f.azimuths[j - 1], f.azimuths[j]) << what;
    EXPECT_LT(f.azimuths.back() - f.azimuths.front(), 360.0) << what;
  }
}

size_t Index_Of(const std::vector<double>& grid, double angle) {
  for (size_t i = 0; i < grid.size(); ++i)
    if (std::fabs(grid[i] - angle) < 1e-9) return i;
  ADD_FAILURE() << "no grid line at " << angle;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The samples, hand-checked from the files.

struct GridCase {
  const Layout* layout;
  size_t figure, figures;
  const char* label;
  double tiltFirst, tiltLast;
  size_t tilts;
  double azimuthFirst, azimuthLast;
  size_t azimuths;
};

TEST(InstrumentSamples, GridsAsTheFilesStateThem) {
  const GridCase cases[] = {
      // Psi 0..80 by 1 in columns; Phi rows are cell centres 0.5 .. 359.5; "hkl: 0 0 0".
      {&kXpert, 0, 1, "", 0, 80, 81, 0.5, 359.5, 360},
      // Four figures of 17 ranges (KHI 0..80 by 5), PHI 0..355 by 5; UXD names no reflection.
      {&kUxd, 0, 4, "", 0, 80, 17, 0, 355, 72},
      {&kUxd, 3, 4, "", 0, 80, 17, 0, 355, 72},
      // Alpha 15..90 by 2.5 is tilt 75..0; beta 0..360 by 2.5 in 145 counts, 360 merged with 0.
      {&kAsc, 0, 1, "(111)", 0, 75, 31, 0, 357.5, 144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout->name) + " figure " + std::to_string(c.figure));
    const RawReadResult r = Read(*c.layout, Read_File(c.layout->sample));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.figures.size(), c.figures);
    const RawFigure& f = r.figures[c.figure];
    EXPECT_EQ(f.label, c.label);
    EXPECT_EQ(f.tilts.size(), c.tilts);
    EXPECT_DOUBLE_EQ(f.tilts.front(), c.tiltFirst);
    EXPECT_DOUBLE_EQ(f.tilts.back(), c.tiltLast);
    EXPECT_EQ(f.azimuths.size(), c.azimuths);
    EXPECT_DOUBLE_EQ(f.azimuths.front(), c.azimuthFirst);
    EXPECT_DOUBLE_EQ(f.azimuths.back(), c.azimuthLast);
    Expect_Well_Formed(r, c.layout->name);
  }
}

struct ValueCase {
  const Layout* layout;
  size_t figure;
  double tilt, azimuth, value;
};

TEST(InstrumentSamples, ValuesAtKnownPositions) {
  const ValueCase cases[] = {
      // Row "0.50" holds Psi 0, 1, ... 80; row "4.50" and the last row "359.50".
      {&kXpert, 0, 0, 0.5, 5.00},
      {&kXpert, 0, 1, 0.5, 20.00},
      {&kXpert, 0, 80, 0.5, 80.00},
      {&kXpert, 0, 0, 4.5, 24.20},
      {&kXpert, 0, 80, 359.5, 151.25},
      // Range 1 (KHI 0) starts 2436, 2464; range 2 (KHI 5) 2829; range 18 opens the second
      // figure with 379; the file ends with PHI 350 137, 355 160 (range 68, KHI 80).
      {&kUxd, 0, 0, 0, 2436},
      {&kUxd, 0, 0, 5, 2464},
      {&kUxd, 0, 5, 0, 2829},
      {&kUxd, 1, 0, 0, 379},
      {&kUxd, 3, 80, 350, 137},
      {&kUxd, 3, 80, 355, 160},
      // The last scan (alpha 90) is tilt 0: 653, 636, 657, 606 ... 594 at 360; the first (alpha
      // 15) is tilt 75: 175 ... its 144th count 203 at beta 357.5, the 145th 211 at 360. Beta
      // 360 measures beta 0 again: the two are merged, their mean.
      {&kAsc, 0, 0, 0, (653 + 594) / 2.0},
      {&kAsc, 0, 0, 7.5, 606},
      {&kAsc, 0, 75, 0, (175 + 211) / 2.0},
      {&kAsc, 0, 75, 357.5, 203},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout->name) + " tilt " + std::to_string(c.tilt) + " azimuth " +
                 std::to_string(c.azimuth));
    const RawReadResult r = Read(*c.layout, Read_File(c.layout->sample));
    ASSERT_GT(r.figures.size(), c.figure) << r.error;
    const RawFigure& f = r.figures[c.figure];
    EXPECT_DOUBLE_EQ(f.values[Index_Of(f.tilts, c.tilt)][Index_Of(f.azimuths, c.azimuth)], c.value);
  }
}

TEST(InstrumentSamples, EachLayoutKnowsOnlyItsOwnFiles) {
  const char* const others[] = {"popla.epf", "formats/LaboTEX.epf", "formats/xrdml.xrdml"};
  for (const Layout* layout : kLayouts) {
    for (const Layout* sample : kLayouts) {
      const std::string bytes = Read_File(sample->sample);
      EXPECT_EQ(layout->looks(Bytes(bytes), bytes.size()), layout == sample)
          << layout->name << " on " << sample->sample;
    }
    for (const char* other : others) {
      const std::string bytes = Read_File(other);
      EXPECT_FALSE(layout->looks(Bytes(bytes), bytes.size())) << layout->name << " on " << other;
    }
    EXPECT_FALSE(layout->looks(nullptr, 0)) << layout->name;
    const RawReadResult empty = layout->read(nullptr, 0);
    Expect_Bare_Reason(empty.error);
    EXPECT_TRUE(empty.figures.empty());
  }
}

// The reflection where the file names it: X'Pert's hkl line, ASC's *INDEX.
TEST(InstrumentSamples, LabelsFromTheFile) {
  struct Case {
    const Layout* layout;
    std::string from, to, label;
  } cases[] = {
      {&kXpert, "hkl:\t\t\t0 0 0", "hkl:\t\t\t2 0 0", "(200)"},
      {&kXpert, "hkl:\t\t\t0 0 0", "hkl:\t\t\t10 0 2", "(10 0 2)"},
      {&kAsc, "*INDEX\t\t=  1, 1, 1", "*INDEX\t\t=  1, -1, 1", "(1-11)"},
      {&kAsc, "*INDEX\t\t=  1, 1, 1", "*INDEX\t\t=  0, 0, 0", ""},
  };
  for (const auto& c : cases) {
    std::string bytes = Read_File(c.layout->sample);
    const size_t at = bytes.find(c.from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, c.from.size(), c.to);
    const RawReadResult r = Read(*c.layout, bytes);
    ASSERT_EQ(r.figures.size(), 1u) << r.error;
    EXPECT_EQ(r.figures[0].label, c.label) << c.to;
  }
}

// Other grids than the samples': several counts to a line, a descending azimuth scan that ends
// one turn after it starts, tilts in descending order, _DRIVE given once for all ranges.
TEST(InstrumentSamples, UxdScansInAnyOrderComeOutAscending) {
  const std::string uxd =
      "; written by hand\n_FILEVERSION=1\n_DRIVE='PHI'\n_2THETA=38.4\n"
      "_START=360\n_STEPSIZE=-90\n_KHI=10\n_COUNTS\n 1 2 3\n 4 5\n"
      "_START=360\n_STEPSIZE=-90\n_KHI=0\n_COUNTS\n 6 7 8 9 10\n";
  const RawReadResult r = Read_Bruker_Uxd(Bytes(uxd), uxd.size());
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.figures.size(), 1u);
  const RawFigure& f = r.figures[0];
  EXPECT_EQ(f.tilts, (std::vector<double>{0, 10}));
  EXPECT_EQ(f.azimuths, (std::vector<double>{0, 90, 180, 270}));
  // Azimuth 360 measures 0 again: the two merged, their mean.
  EXPECT_EQ(f.values[0], (std::vector<double>{(10 + 6) / 2.0, 9, 8, 7}));
  EXPECT_EQ(f.values[1], (std::vector<double>{(5 + 1) / 2.0, 4, 3, 2}));
}

// Counts are the doubles nearest to what the file writes, the same from_chars gives, whatever the
// locale: written decimals of every length, signs, exponents and leading zeros.
TEST(InstrumentSamples, CountsReadExactlyAsWritten) {
  const char* const written[] = {"0.1",
                                 "0.3",
                                 "-2.675",
                                 "999999999999.999",
                                 "1.00000000000001",
                                 "5.",
                                 ".5",
                                 "+7.25",
                                 "0.000000000000001",
                                 "00012.50",
                                 "1e3",
                                 "2.5E-3",
                                 "123456789.123456789",
                                 "-0"};
  std::string uxd = "_FILEVERSION=1\n_DRIVE='PHI'\n_START=0\n_STEPSIZE=1\n_KHI=0\n_COUNTS\n";
  for (const char* w : written) uxd += std::string(w) + "\n";
  const RawReadResult r = Read_Bruker_Uxd(Bytes(uxd), uxd.size());
  ASSERT_EQ(r.figures.size(), 1u) << r.error;
  ASSERT_EQ(r.figures[0].values[0].size(), std::size(written));
  for (size_t n = 0; n < std::size(written); ++n) {
    const std::string text = written[n][0] == '+' ? written[n] + 1 : written[n];
    double expected = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    EXPECT_EQ(r.figures[0].values[0][n], expected) << written[n];
    EXPECT_EQ(std::signbit(r.figures[0].values[0][n]), std::signbit(expected)) << written[n];
  }
}

// ---------------------------------------------------------------------------------------------
// Broken and hostile files, made from the samples.

// Position of the n-th (1-based) occurrence of marker, at or after from.
size_t Find(const std::string& s, const std::string& marker, int n = 1, size_t from = 0) {
  size_t at = from;
  for (int i = 0; i < n; ++i) {
    at = s.find(marker, i == 0 ? at : at + 1);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no " << marker;
      return s.size();
    }
  }
  return at;
}

// The bytes from the start of the line holding position at to the start of the next line.
std::string Erase_Line(std::string s, size_t at) {
  const size_t start = s.rfind('\n', at) + 1;
  const size_t end = s.find('\n', at);
  return s.erase(start, end == std::string::npos ? s.size() : end + 1 - start);
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  return s.replace(Find(s, from), from.size(), to);
}

struct BrokenCase {
  const Layout* layout;
  const char* what;
  std::function<std::string(const std::string&)> make;
  const char* reason;  // part of the message
};

TEST(InstrumentBrokenFiles, RefusedWithTheLayoutAndTheReason) {
  const std::string row12 = "\n  12.50 ";
  const std::string range12 = "; (Data for Range number 12)";
  const BrokenCase cases[] = {
      {&kXpert, "cut in the header", [](auto s) { return s.substr(0, Find(s, "Phi\\Psi")); },
       "ends before the table"},
      {&kXpert, "cut between rows", [](auto s) { return s.substr(0, Find(s, "\n 200.50") + 1); },
       "the table has 200 rows of Phi, 360 expected"},
      {&kXpert, "cut inside a row", [](auto s) { return s.substr(0, Find(s, "\n 100.50") + 300); },
       "row 101 (Phi 100.5) has 33 values, 81 expected"},
      {&kXpert, "a row left out", [&](auto s) { return Erase_Line(s, Find(s, row12) + 1); },
       "row 13 (Phi 13.5) follows Phi 11.5, Phi 12.5 expected"},
      {&kXpert, "a count as text",
       [](auto s) { return Replace(s, "\n   0.50     5.00", "\n 0.50 x"); },
       "row 1 (Phi 0.5): \"x\" is not a count"},
      {&kXpert, "a decimal comma",
       [](auto s) { return Replace(s, "   0.50     5.00", " 0.50 5,00"); },
       "\"5,00\" is not a count"},
      {&kXpert, "no Psi range", [](auto s) { return Replace(s, "Psi:", "Psy:"); },
       "no Psi and Phi ranges"},
      {&kXpert, "a broken Phi range",
       [](auto s) { return Replace(s, "360.00   1.00", "360.00   0.00"); }, "the Phi line"},

      {&kUxd, "cut in a range's counts",
       [&](auto s) { return s.substr(0, Find(s, " 100.0000", 1, Find(s, range12))); },
       "range 12 has 20 counts, 72 expected"},
      {&kUxd, "cut in a range's keys",
       [&](auto s) { return s.substr(0, Find(s, "_KHI", 1, Find(s, range12))); },
       "range 12 has no counts"},
      {&kUxd, "a range left out",
       [&](auto s) {
         return s.erase(Find(s, range12),
                        Find(s, "; (Data for Range number 13)") - Find(s, range12));
       },
       "figure 1 (from range 1): no range at KHI 55 (its ranges step KHI by 5)"},
      {&kUxd, "a line of counts left out",
       [&](auto s) { return Erase_Line(s, Find(s, "  50.0000", 1, Find(s, range12))); },
       "range 12 has 71 counts, 72 expected"},
      {&kUxd, "a count as text", [](auto s) { return Replace(s, "2436.0", "24x6.0"); },
       "range 1, line 60: \"24x6.0\" is not a count"},
      {&kUxd, "a key that is no number",
       [&](auto s) { return Replace(s, "_KHI=5.000000", "_KHI=five"); },
       "range 2: _KHI is \"five\", not a number"},
      {&kUxd, "a range without its tilt",
       [&](auto s) { return Erase_Line(s, Find(s, "_KHI=20.000000")); }, "range 5 has no _KHI"},
      {&kUxd, "a scan of another axis",
       [&](auto s) { return Replace(s, "_DRIVE='PHI'", "_DRIVE='2THETA'"); },
       "range 1 drives \"2THETA\", not PHI"},
      {&kUxd, "a stated step count",
       [&](auto s) { return Replace(s, "_STEPMODE='C'", "_STEPCOUNT=73"); },
       "range 1 has 72 counts, 73 expected"},
      {&kUxd, "a tilt beyond 90", [&](auto s) { return Replace(s, "_KHI=80.000000", "_KHI=95"); },
       "tilt 95 lies outside 0 to 90 degrees"},

      {&kAsc, "cut in a scan", [](auto s) { return s.substr(0, Find(s, "*COUNT\t", 10) + 200); },
       "scan 10 is cut short (no *END)"},
      {&kAsc, "cut after a scan", [](auto s) { return s.substr(0, Find(s, "*BEGIN", 12)); },
       "11 beta scans, 31 expected for alpha 15 to 90 by 2.5"},
      {&kAsc, "a scan left out",
       [](auto s) {
         return s.erase(Find(s, "*BEGIN", 5), Find(s, "*BEGIN", 6) - Find(s, "*BEGIN", 5));
       },
       "30 beta scans, 31 expected"},
      {&kAsc, "a line of counts left out",
       [](auto s) { return Erase_Line(s, Find(s, "*COUNT\t", 3) + 20); },
       "scan 3 has 141 counts, 145 expected"},
      {&kAsc, "a count as text", [](auto s) { return Replace(s, "175, 202", "175, 2o2"); },
       "scan 1, line 105: \"2o2\" is not a count"},
      {&kAsc, "no *END", [](auto s) { return s.erase(Find(s, "*END", 4), 4); },
       "scan 4 has no *END"},
      {&kAsc, "an alpha out of order",
       [](auto s) { return Replace(s, "*PF_AANGLE\t=  17.5", "*PF_AANGLE\t=  20"); },
       "scan 2 is at alpha 20, 17.5 expected"},
      {&kAsc, "another class", [](auto s) { return Replace(s, "Polefig", "General"); },
       "not a pole figure (*CLASS is \"General\")"},
      {&kAsc, "no alpha range",
       [](auto s) { return Replace(s, "*PF_ASTEP\t=  1, 2.5", "*PF_ASTEP\t=  1, 0"); },
       "no alpha range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout->name) + ": " + c.what);
    const RawReadResult r = Read(*c.layout, c.make(Read_File(c.layout->sample)));
    EXPECT_TRUE(r.figures.empty());
    Expect_Bare_Reason(r.error);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
}

// Counts no instrument writes: not a number, or a number too large to sum over a figure.
TEST(InstrumentBrokenFiles, NonFiniteAndHugeCountsRefused) {
  // Where each sample's first count stands, and the text around it.
  struct Place {
    const Layout* layout;
    std::string line, before, after;
  } places[] = {{&kXpert, "\n   0.50     5.00", "\n   0.50     ", ""},
                {&kUxd, "   0.0000    2436.0", "   0.0000    ", ""},
                {&kAsc, "\n175, 202", "\n", ", 202"}};
  const char* const hostile[] = {"nan", "inf", "-inf", "1e999", "1e300", "0x10", "--5", "+-5"};
  for (const auto& p : places) {
    const std::string sample = Read_File(p.layout->sample);
    for (const char* value : hostile) {
      const RawReadResult r = Read(*p.layout, Replace(sample, p.line, p.before + value + p.after));
      EXPECT_TRUE(r.figures.empty()) << p.layout->name << " " << value;
      EXPECT_NE(r.error.find(std::string("\"") + value + "\" is not a count"), std::string::npos)
          << p.layout->name << " " << value << ": " << r.error;
    }
  }
}

// Every prefix of every sample: a reason or well-formed figures, never a crash or a half grid.
TEST(InstrumentBrokenFiles, EveryCutIsSafe) {
  for (const Layout* layout : kLayouts) {
    const std::string sample = Read_File(layout->sample);
    const size_t stride = sample.size() / 300 + 1;
    for (size_t cut = 0; cut < sample.size(); cut += stride) {
      const std::string part = sample.substr(0, cut);
      layout->looks(Bytes(part), part.size());
      const RawReadResult r = Read(*layout, part);
      Expect_Well_Formed(r, std::string(layout->name) + " cut at " + std::to_string(cut));
      if (!r.error.empty()) {
        Expect_Bare_Reason(r.error);
      }
    }
  }
}

// 17 MiB of one scan, one table or of figures: more than a figure or a file may hold, refused
// without reading on to the end of what the file claims.
TEST(InstrumentBrokenFiles, OversizedFiguresRefused) {
  constexpr size_t kSize = 17u << 20;
  auto repeat = [](std::string head, const std::string& unit) {
    while (head.size() < kSize) head += unit;
    return head;
  };
  std::string xpertHead =
      "Type:\t\tRaw pole figure\nPsi:\t0.00\t80.00\t1.00\nPhi:\t0\t100\t0.001\nhkl:\t0 0 0\n"
      "Phi\\Psi";
  for (int psi = 0; psi <= 80; ++psi) xpertHead += " " + std::to_string(psi);
  std::string xpert = xpertHead + "\n";
  std::string row;
  for (int psi = 0; psi <= 80; ++psi) row += " 1";
  char phi[32];
  for (int k = 0; xpert.size() < kSize; ++k) {
    std::snprintf(phi, sizeof phi, "%.3f", k * 0.001);
    xpert += phi + row + "\n";
  }
  struct Case {
    const Layout* layout;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {&kXpert, xpert, "one figure may hold"},
      {&kUxd,
       repeat("_FILEVERSION=2\n_DRIVE='PHI'\n_START=0\n_STEPSIZE=0.0001\n_KHI=0\n_COUNTS\n",
              "1 1 1 1 1 1 1 1\n"),
       "one figure may hold"},
      // Every range at tilt 0 begins a figure of its own.
      {&kUxd,
       repeat("_FILEVERSION=2\n_DRIVE='PHI'\n",
              "_START=0\n_STEPSIZE=5\n_KHI=0\n_COUNTS\n1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"),
       "range 101 would begin figure 101; more figures than one file may hold"},
      {&kAsc,
       repeat("*CLASS = Polefig\n*PF_ASTART = 90\n*PF_ASTOP = 90\n*PF_ASTEP = 1\n*BEGIN\n"
              "*START = 0\n*STEP = 0.0001\n*COUNT = 9000000\n",
              "1, 1, 1, 1\n"),
       "one figure may hold"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.layout->looks(Bytes(c.bytes), c.bytes.size())) << c.layout->name;
    const RawReadResult r = Read(*c.layout, c.bytes);
    EXPECT_TRUE(r.figures.empty()) << c.layout->name;
    Expect_Bare_Reason(r.error);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
}

}  // namespace
