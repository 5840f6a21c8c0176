// Readers of the Seifert, Bruker GADDS, LaboTex PPF, X'Pert binary and Rigaku SmartLab RAS
// layouts: each real sample read to the values the test's own parse of the file gives,
// recognition by content, damaged forms refused with the file named, and files that are no
// regular file or too large refused before a byte is read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "formats/FigureFile.h"
#include "formats/GaddsPole.h"
#include "formats/LaboTexPpf.h"
#include "formats/Layouts.h"
#include "formats/RigakuRas.h"
#include "formats/SeifertNja.h"
#include "formats/XpertBinary.h"

namespace fs = std::filesystem;

namespace {

std::string Sample(const std::string& name) {
  return ReadFile(std::string(POLE_TEST_DATA) + "/formats/" + name);
}

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

struct Layout {
  const char* name;  // as the layout table names it
  const char* sample;
  bool (*looks)(const uint8_t*, size_t);
  RawReadResult (*read)(const uint8_t*, size_t);
};

const Layout kNja{"Seifert", "seifert-111.nja", Looks_Like_Seifert_Nja, Read_Seifert_Nja};
const Layout kGpol{"GADDS", "Al_111.gpol", Looks_Like_Gadds_Pole, Read_Gadds_Pole};
const Layout kPpf{"LaboTex PPF", "LaboTEX.PPF", Looks_Like_LaboTex_Ppf, Read_LaboTex_Ppf};
const Layout kRw1{"X'Pert binary", "philipsXpert.rw1", Looks_Like_Xpert_Binary, Read_Xpert_Binary};
const Layout kRas{"Rigaku RAS", "Bruker_xrd_10-10.ras", Looks_Like_Rigaku_Ras, Read_Rigaku_Ras};
const Layout* const kLayouts[] = {&kNja, &kGpol, &kPpf, &kRw1, &kRas};

RawReadResult Read(const Layout& layout, const std::string& bytes) {
  return layout.read(Bytes(bytes), bytes.size());
}

size_t Index_Of(const std::vector<double>& grid, double angle) {
  for (size_t i = 0; i < grid.size(); ++i)
    if (std::fabs(grid[i] - angle) < 1e-9) return i;
  ADD_FAILURE() << "no grid line at " << angle;
  return 0;
}

double At(const RawFigure& f, double tilt, double azimuth) {
  return f.values[Index_Of(f.tilts, tilt)][Index_Of(f.azimuths, azimuth)];
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A file in a fresh temporary folder.
class TempFiles {
 public:
  TempFiles() {
    static int serial = 0;
    dir_ = fs::path(::testing::TempDir()) /
           ("readers_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::create_directories(dir_);
  }
  ~TempFiles() { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

 private:
  fs::path dir_;
};

// ---------------------------------------------------------------------------------------------
// The samples against the test's own reading of their bytes.

TEST(LayoutSamples, SeifertLinesAndTheirBackground) {
  const std::string text = Sample(kNja.sample);
  // The lines after "&NoValues=2121": alpha beta intensity background.
  const auto words = Words(text.substr(text.find('\n', text.find("&NoValues")) + 1));
  ASSERT_EQ(words.size(), 4u * 2121);
  const RawReadResult r = Read(kNja, text);
  ASSERT_EQ(r.figures.size(), 1u) << r.error;
  const RawFigure& f = r.figures[0];
  EXPECT_EQ(f.label, "(111)");
  EXPECT_DOUBLE_EQ(f.twoTheta, 57.0);
  EXPECT_DOUBLE_EQ(f.countTime, 10.0);
  EXPECT_DOUBLE_EQ(f.backgroundTime, 10.0);
  // Alpha 0..70 by 3.5; beta 0..360 by 3.6, the 360 column (beta 0 measured again) merged with
  // beta 0: their mean.
  EXPECT_EQ(f.tilts.size(), 21u);
  ASSERT_EQ(f.azimuths.size(), 100u);
  EXPECT_DOUBLE_EQ(f.azimuths.back(), 356.4);
  ASSERT_EQ(f.background.size(), 21u);
  EXPECT_EQ(f.notes, (std::vector<std::string>{"azimuth 360° merged with 0° (their mean)"}));
  for (size_t line : {0, 1, 37, 505, 1000, 2119}) {
    const double alpha = std::stod(words[4 * line]), beta = std::stod(words[4 * line + 1]);
    SCOPED_TRACE("line " + std::to_string(line));
    const size_t i = Index_Of(f.tilts, std::round(alpha * 10) / 10);
    const size_t j = Index_Of(f.azimuths, f.azimuths[static_cast<size_t>(line % 101)]);
    EXPECT_NEAR(f.tilts[i], alpha, 1e-9);
    EXPECT_NEAR(f.azimuths[j], beta, 1e-9);
    // Beta 0 and beta 360 of a ring are lines 101 i and 101 i + 100.
    auto word = [&](size_t column) {
      const double v = std::stod(words[4 * line + column]);
      return j == 0 ? 0.5 * (v + std::stod(words[4 * (line + 100) + column])) : v;
    };
    EXPECT_EQ(f.values[i][j], word(2));
    EXPECT_EQ(f.background[i][j], word(3));
  }
}

TEST(LayoutSamples, LaboTexPpfValuesFigureAfterFigure) {
  const std::string text = Sample(kPpf.sample);
  // Past the three rows of the table, every word is a value: 3 figures x 17 tilts x 72 azimuths.
  size_t at = text.find("P/B");
  for (int row = 0; row < 4; ++row) at = text.find('\n', at) + 1;
  const auto words = Words(text.substr(at));
  ASSERT_EQ(words.size(), 3u * 17 * 72);
  const RawReadResult r = Read(kPpf, text);
  ASSERT_EQ(r.figures.size(), 3u) << r.error;
  const char* const labels[] = {"(111)", "(100)", "(110)"};
  for (size_t n = 0; n < 3; ++n) {
    const RawFigure& f = r.figures[n];
    EXPECT_EQ(f.label, labels[n]);
    EXPECT_DOUBLE_EQ(f.twoTheta, 55.0);
    EXPECT_EQ(f.tilts.size(), 17u);
    EXPECT_EQ(f.azimuths.size(), 72u);
    for (size_t i : {0, 1, 9, 16})
      for (size_t j : {0, 1, 40, 71})
        EXPECT_EQ(f.values[i][j], std::stod(words[n * 17 * 72 + i * 72 + j]))
            << labels[n] << " tilt " << 5 * i << " azimuth " << 5 * j;
  }
}

TEST(LayoutSamples, XpertBinaryCountsAfterTheHeader) {
  const std::string bytes = Sample(kRw1.sample);
  ASSERT_EQ(bytes.size(), 2998u);
  // Counts of two bytes, least significant first, from byte 406: Psi 0..85 by 5, Phi 0..355.
  auto count = [&](size_t i, size_t j) {
    const size_t at = 406 + 2 * (i * 72 + j);
    return static_cast<double>(static_cast<uint8_t>(bytes[at]) +
                               256 * static_cast<uint8_t>(bytes[at + 1]));
  };
  EXPECT_EQ(count(0, 0), 821);  // 0x0335, read off the dump
  const RawReadResult r = Read(kRw1, bytes);
  ASSERT_EQ(r.figures.size(), 1u) << r.error;
  const RawFigure& f = r.figures[0];
  EXPECT_EQ(f.label, "(002)");
  EXPECT_DOUBLE_EQ(f.twoTheta, 34.4);
  EXPECT_EQ(f.tilts.size(), 18u);
  EXPECT_DOUBLE_EQ(f.tilts.back(), 85.0);
  EXPECT_EQ(f.azimuths.size(), 72u);
  for (size_t i : {0, 5, 17})
    for (size_t j : {0, 3, 71}) EXPECT_EQ(At(f, 5.0 * i, 5.0 * j), count(i, j)) << i << " " << j;
}

TEST(LayoutSamples, RigakuRasOneBlockPerChi) {
  const std::string text = Sample(kRas.sample);
  // Each block: its Chi (axis 4 of this file) and its "phi count factor" lines.
  std::map<double, std::map<double, double>> byChi;
  size_t at = 0;
  while ((at = text.find("*MEAS_COND_AXIS_POSITION-4 \"", at)) != std::string::npos) {
    const double chi = std::stod(text.substr(at + 28));
    size_t line = text.find('\n', text.find("*RAS_INT_START", at)) + 1;
    const size_t end = text.find("*RAS_INT_END", line);
    while (line < end) {
      const auto w = Words(text.substr(line, text.find('\n', line) - line));
      byChi[chi][std::stod(w[0])] = std::stod(w[1]) * std::stod(w[2]);
      line = text.find('\n', line) + 1;
    }
    at = end;
  }
  ASSERT_EQ(byChi.size(), 19u);
  const RawReadResult r = Read(kRas, text);
  ASSERT_EQ(r.figures.size(), 1u) << r.error;
  const RawFigure& f = r.figures[0];
  EXPECT_EQ(f.label, "");  // the file names no reflection
  EXPECT_DOUBLE_EQ(f.twoTheta, 32.2446);
  EXPECT_DOUBLE_EQ(f.countTime, 1.5);  // 5 degrees at 200 degrees a minute
  EXPECT_EQ(f.tilts.size(), 19u);
  EXPECT_EQ(f.azimuths.size(), 72u);
  // Phi 360 measures phi 0 again: the two are merged, their mean.
  for (double chi : {90.0, 85.0, 45.0, 0.0})
    for (double phi : {0.0, 5.0, 180.0, 355.0})
      EXPECT_EQ(At(f, 90.0 - chi, phi),
                phi == 0 ? 0.5 * (byChi[chi][0] + byChi[chi][360]) : byChi[chi][phi])
          << chi << " " << phi;
}

// The GADDS picture: each value of the figure is the mean of the measured pixels around its
// node. The test finds them its own way: the tilt of a pixel from the cosine of the stereographic
// inverse, cos t = (1 - q^2) / (1 + q^2) with q = r / R, and its azimuth as an angle to the node's
// direction by the dot product.
TEST(LayoutSamples, GaddsPictureMeansAroundEachNode) {
  std::string bytes = Sample(kGpol.sample);
  constexpr size_t kHeader = 15 * 512, kSide = 512;
  constexpr double kCentre = 255.5, kR = 256.0, kDeg = std::numbers::pi / 180.0;
  size_t overflowAt = kSide * kSide;  // the pixel the overflow table replaces, none at first
  double overflowCount = 0;
  auto pixel = [&](size_t row, size_t col) {
    if (row * kSide + col == overflowAt) return overflowCount;
    const size_t at = kHeader + 2 * (row * kSide + col);
    return static_cast<double>(static_cast<uint8_t>(bytes[at]) +
                               256 * static_cast<uint8_t>(bytes[at + 1]));
  };
  auto mean = [&](double tilt, double azimuth) {
    double sum = 0, n = 0;
    for (size_t row = 0; row < kSide; ++row)
      for (size_t col = 0; col < kSide; ++col) {
        const double v = pixel(row, col);
        if (v == 0) continue;
        const double x = col - kCentre, y = row - kCentre, q2 = (x * x + y * y) / (kR * kR);
        if (q2 > 1) continue;
        const double t = std::acos((1 - q2) / (1 + q2)) / kDeg;
        if (tilt == 0 ? t >= 2.5 : (t < tilt - 2.5 || t >= tilt + 2.5)) continue;
        if (tilt > 0) {
          const double cosine = (x * std::cos(azimuth * kDeg) + y * std::sin(azimuth * kDeg)) /
                                std::sqrt(x * x + y * y);
          if (cosine <= std::cos(2.5 * kDeg)) continue;
        }
        sum += v;
        n += 1;
      }
    EXPECT_GT(n, 0) << tilt << " " << azimuth;
    return sum / n;
  };
  const RawReadResult r = Read(kGpol, bytes);
  ASSERT_EQ(r.figures.size(), 1u) << r.error;
  const RawFigure& f = r.figures[0];
  EXPECT_EQ(f.label, "");
  EXPECT_DOUBLE_EQ(f.twoTheta, 44.65);
  EXPECT_EQ(f.azimuths.size(), 72u);  // INCREME 5
  EXPECT_DOUBLE_EQ(f.tilts.back(), 80.0);
  const double nodes[][2] = {{0, 0}, {0, 185}, {20, 0}, {40, 90}, {60, 180}, {75, 270}};
  for (const auto& node : nodes)
    EXPECT_NEAR(At(f, node[0], node[1]), mean(node[0], node[1]), 1e-9) << node[0] << " " << node[1];

  // One overflow entry (a 9-digit count, a 7-digit pixel index) after the picture replaces the
  // count of a pixel by the centre.
  overflowAt = 255 * kSide + 256;
  overflowCount = 123456;
  const std::string noted = "NOVERFL:         1";
  bytes.replace(bytes.find("NOVERFL:         0"), noted.size(), noted);
  const std::string entry = "   123456 " + std::to_string(overflowAt);
  bytes.replace(kHeader + 2 * kSide * kSide, entry.size(), entry);
  const RawReadResult over = Read(kGpol, bytes);
  ASSERT_EQ(over.figures.size(), 1u) << over.error;
  EXPECT_NEAR(At(over.figures[0], 0, 0), mean(0, 0), 1e-9);
  EXPECT_GT(At(over.figures[0], 0, 0), At(f, 0, 0) + 100);
}

// Every sample is taken for its own layout by content alone, whatever the order of the table.
// The wavelength each sample states, in the way its layout holds it, and the sample edited to
// state it otherwise: K-alpha1 where the file gives it, the anode's K-alpha1 (Bearden's values)
// where it names only the anode, 0 where it states neither. Replacements keep a line's length
// where the layout has fixed fields.
TEST(LayoutSamples, WavelengthsAsTheFilesStateThem) {
  struct Case {
    const char* sample;
    std::string from, to;
    double wavelength, twoTheta;  // of the first figure; twoTheta < 0: not checked
  };
  const Case cases[] = {
      // <usedWavelength><kAlpha1>, else <xRayTube><anodeMaterial>; 2-theta from the scan.
      {"xrdml.xrdml", "", "", 1.5405980, 43.249},
      {"xrdml.xrdml", "<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>", "", 1.540562, 43.249},
      {"xrdml.xrdml", "<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>",
       "<kAlpha1 unit=\"nm\">0.17889</kAlpha1>", 1.7889, 43.249},
      {"xrdml.xrdml", "<kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>",
       "<kAlpha1 unit=\"Angstrom\">150</kAlpha1>", 1.540562, 43.249},
      // Seifert names the anode alone.
      {"seifert-111.nja", "", "", 2.289700, 57.0},
      {"seifert-111.nja", "&Anode=Cr", "&Anode=Mo", 0.709300, 57.0},
      {"seifert-111.nja", "&Anode=Cr", "&Anode=Xx", 0.0, 57.0},
      {"seifert-111.nja", "&Anode=Cr", "&Other=Cr", 0.0, 57.0},
      // GADDS: WAVELEN's second value is K-alpha1 (the first the mean), else TARGET.
      {"Al_111.gpol", "", "", 1.78897, 44.65},
      {"Al_111.gpol", "WAVELEN:", "NOTHING:", 1.788965, 44.65},
      {"Al_111.gpol", "TARGET :Co", "TARGET :Mo", 1.78897, 44.65},
      // Rigaku RAS: the header's K-alpha1, else the target's name.
      {"Bruker_xrd_10-10.ras", "", "", 1.540593, -1},
      {"Bruker_xrd_10-10.ras", "*HW_XG_WAVE_LENGTH_ALPHA1", "*HW_XG_WAVE_LENGTH_OTHER1", 1.540562,
       -1},
      // X'Pert text: "Wavelength (A):"; its anode is "Unknown".
      {"philips-111.txt", "", "", 1.5406, 44.3},
      {"philips-111.txt", "Wavelength (A):", "Wavelength (B):", 0.0, 44.3},
      // Bruker UXD: _WL1.
      {"bruker.UXD", "", "", 1.5406, 34.4},
      // LaboTex PPF states none: "Cu pole figures" is the title, not the tube.
      {"LaboTEX.PPF", "", "", 0.0, 55.0},
      // Rigaku ASC: *WAVE_LENGTH1, and the 2-theta of the method whose alpha range the scans
      // follow (*PF_2THANGLE of method 1; method 0 states 0).
      {"Rigaku_xrd_111.asc", "", "", 1.54056, 38.3845},
      {"Rigaku_xrd_111.asc", "*WAVE_LENGTH1", "*WAVE_LENGTHX", 0.0, 38.3845},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " " + c.to);
    std::string bytes = Sample(c.sample);
    if (!c.from.empty()) {
      const size_t at = bytes.find(c.from);
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at, c.from.size(), c.to);
    }
    const RawReadResult r = Read_Raw_Figures(Bytes(bytes), bytes.size());
    ASSERT_FALSE(r.figures.empty()) << r.error;
    for (const RawFigure& f : r.figures) EXPECT_NEAR(f.wavelength, c.wavelength, 1e-6);
    if (c.twoTheta >= 0) {
      EXPECT_NEAR(r.figures[0].twoTheta, c.twoTheta, 1e-3);
    }
  }
}

// A figure measured with another tube is indexed through its own wavelength: Al's (200) and
// (111) at the 2-theta Bragg's law gives for Co and Mo K-alpha1 are placed by --material Al; the
// same 2-theta read as Cu radiation matches no reflection of Al.
TEST(LayoutSamples, IndexedByTheFilesOwnWavelength) {
  const double aAl = 4.0495;
  struct Case {
    const char* anode;
    double wavelength;
    int h, k, l;
  };
  const Case cases[] = {{"Co", 1.788965, 2, 0, 0},
                        {"Mo", 0.709300, 2, 0, 0},
                        {"Co", 1.788965, 1, 1, 1},
                        {"Cr", 2.289700, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.anode) + " " + std::to_string(c.h) + std::to_string(c.k) +
                 std::to_string(c.l));
    const double d = aAl / std::sqrt(c.h * c.h + c.k * c.k + c.l * c.l);
    const double twoTheta = 2 * std::asin(c.wavelength / (2 * d)) * 180 / std::numbers::pi;
    char angle[32];
    std::snprintf(angle, sizeof angle, "&2Theta=%.3f", twoTheta);
    std::string bytes = Sample("seifert-111.nja");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&H=1\t&K=1\t&L=1", "&Note=none"},
             {"&Anode=Cr", std::string("&Anode=") + c.anode},
             {"&2Theta=57.000", angle}}) {
      const size_t at = bytes.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      bytes.replace(at, from.size(), to);
    }
    PFPlacing placing;
    placing.material = Find_Material("Al");
    PoleFigureStore store;
    const FigureLoad load = Load_Figure_Bytes(store, Bytes(bytes), bytes.size(), "x.nja", placing);
    EXPECT_TRUE(load.error.empty()) << load.error;
    ASSERT_EQ(load.familiesHeld.size(), 1u);
    EXPECT_TRUE(Same_Family(load.familiesHeld[0], PlaneHkl{c.h, c.k, c.l}, CrystalSystem::Cubic));

    // Without the anode the file states no wavelength, Cu K-alpha1 is taken, and nothing fits.
    const size_t at = bytes.find(std::string("&Anode=") + c.anode);
    bytes.replace(at, 9, "&Other=Cu");
    PoleFigureStore cu;
    const FigureLoad none = Load_Figure_Bytes(cu, Bytes(bytes), bytes.size(), "x.nja", placing);
    EXPECT_TRUE(none.needsFamily) << none.error;
  }
}

TEST(LayoutSamples, RecognisedByContent) {
  const std::pair<const char*, const char*> samples[] = {
      {"seifert-111.nja", "Seifert"},         {"Al_111.gpol", "GADDS"},
      {"LaboTEX.PPF", "LaboTex PPF"},         {"philipsXpert.rw1", "X'Pert binary"},
      {"Bruker_xrd_10-10.ras", "Rigaku RAS"}, {"LaboTEX.epf", "LaboTex EPF"},
      {"Rigaku_xrd_111.asc", "Rigaku ASC"},   {"bruker.UXD", "Bruker UXD"},
      {"philips-111.txt", "X'Pert text"},     {"xrdml.xrdml", "XRDML"},
  };
  for (const auto& [file, layout] : samples) {
    const std::string bytes = Sample(file);
    const PFLayout* found = PF_Layout_Of(Bytes(bytes), bytes.size());
    ASSERT_NE(found, nullptr) << file;
    EXPECT_STREQ(found->name, layout) << file;
    for (const Layout* l : kLayouts)
      EXPECT_EQ(l->looks(Bytes(bytes), bytes.size()), std::strcmp(l->name, layout) == 0)
          << l->name << " on " << file;
  }
  const std::string popla = ReadFile(std::string(POLE_TEST_DATA) + "/popla.epf");
  EXPECT_EQ(PF_Layout_Of(Bytes(popla), popla.size()), nullptr);
  for (const Layout* l : kLayouts) {
    EXPECT_FALSE(l->looks(nullptr, 0)) << l->name;
    EXPECT_FALSE(l->read(nullptr, 0).error.empty()) << l->name;
  }
}

// ---------------------------------------------------------------------------------------------
// Damaged files: refused whole, the message naming the file and the layout.

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

std::string Erase_Line_At(std::string s, size_t at) {
  const size_t start = s.rfind('\n', at) + 1;
  return s.erase(start, s.find('\n', at) + 1 - start);
}

std::string Poke16(std::string s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>(v >> 8);
  return s;
}

std::string Poke64(std::string s, size_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (size_t b = 0; b < 8; ++b) s[at + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
  return s;
}

// A step the header states beyond any figure's (or too large to be a number the reader keeps) is
// not taken: the figure falls back to 5 degrees instead of a grid of no azimuths (found by the
// fuzz smoke run, which read past the end of that empty grid).
TEST(LayoutSamples, GaddsStepBeyondAnyFigureFallsBackToFive) {
  const std::string sample = Sample(kGpol.sample);
  for (const char* step : {"1e300    ", "720.00000", "0.0100000", "-5.000000"}) {
    SCOPED_TRACE(step);
    const RawReadResult r =
        Read(kGpol, Replace(sample, "INCREME:     5.0000000", std::string("INCREME:     ") + step));
    ASSERT_EQ(r.figures.size(), 1u) << r.error;
    EXPECT_EQ(r.figures[0].azimuths.size(), 72u);
  }
}

// MTEX's steel set: X'Pert binary scans of 73 points, Phi 0 to 360 by 5 as the header says. The
// count at 360 measures Phi 0 again; the two are merged (their mean) and the note says so. The
// file is the sample with a 73rd count a scan, written here.
TEST(LayoutSamples, XpertBinaryScansThatCloseTheTurn) {
  const std::string sample = Sample(kRw1.sample);
  constexpr size_t kStart = 406;
  auto count = [&](size_t i, size_t j) {
    const size_t at = kStart + 2 * (i * 72 + j);
    return static_cast<unsigned>(static_cast<uint8_t>(sample[at]) +
                                 256 * static_cast<uint8_t>(sample[at + 1]));
  };
  auto again = [&](size_t i) { return count(i, 0) + 2 * static_cast<unsigned>(i) + 1; };
  std::string bytes = Poke16(Poke16(sample.substr(0, kStart), 0x62, 73), kStart - 2, 18 * 73 * 2);
  for (size_t i = 0; i < 18; ++i)
    for (size_t j = 0; j <= 72; ++j)
      bytes += Poke16(std::string(2, '\0'), 0, j < 72 ? count(i, j) : again(i));
  const RawReadResult r = Read(kRw1, bytes);
  ASSERT_EQ(r.figures.size(), 1u) << r.error;
  const RawFigure& f = r.figures[0];
  ASSERT_EQ(f.azimuths.size(), 72u);
  EXPECT_DOUBLE_EQ(f.azimuths.back(), 355.0);
  for (size_t i : {0, 7, 17}) {
    EXPECT_EQ(At(f, 5.0 * i, 0), 0.5 * (count(i, 0) + again(i))) << i;
    EXPECT_EQ(At(f, 5.0 * i, 355), count(i, 71)) << i;
  }
  TempFiles tmp;
  PoleFigureStore store;
  const FigureLoad load = Load_Figure_File(store, tmp.Write("AcAR200p.rw1", bytes));
  ASSERT_EQ(load.error, "");
  EXPECT_NE(PF_Load_Note_Text("AcAR200p.rw1", load.note)
                .find("(002): azimuth 360° merged with 0° (their mean)"),
            std::string::npos)
      << PF_Load_Note_Text("AcAR200p.rw1", load.note);
  // 74 counts a scan are more than the header's range holds: refused as before.
  EXPECT_NE(Read(kRw1, Poke16(bytes, 0x62, 74)).error.find("18 scans of 74 counts"),
            std::string::npos);
}

struct Damage {
  const Layout* layout;
  const char* what;
  std::function<std::string(const std::string&)> make;
  const char* reason;
};

TEST(LayoutDamage, RefusedWithTheFileAndTheReason) {
  const std::string rasChi = "*MEAS_COND_AXIS_POSITION-4 \"45.0000000000\"";
  const Damage cases[] = {
      {&kNja, "cut in the table", [](auto s) { return s.substr(0, s.size() / 2); },
       "the table has 1055 values, 2121 expected"},
      {&kNja, "a line left out",
       [](auto s) { return Erase_Line_At(s, s.find("  35.000\t 108.000")); },
       "is at alpha 35, beta 111.6; alpha 35, beta 108 expected"},
      {&kNja, "a value as text", [](auto s) { return Replace(s, "    74.900\t", "    7x.900\t"); },
       "line 21: \"7x.900\" is not a number"},
      {&kNja, "NoValues disagrees",
       [](auto s) { return Replace(s, "&NoValues=2121", "&NoValues=2120"); },
       "&NoValues is 2120, the alpha and beta ranges hold 2121"},
      {&kNja, "no alpha step",
       [](auto s) { return Replace(s, "&AlphaStep=3.500", "&AlphaStep=0"); },
       "the Alpha range 0 to 70 by 0 is no grid"},
      {&kNja, "no values section", [](auto s) { return Replace(s, "#Values", "#Other"); },
       "no #Values section"},
      {&kNja, "a count beyond any instrument",
       [](auto s) { return Replace(s, "    74.900\t", "    1e300\t"); },
       "\"1e300\" is not a number"},

      {&kNja, "a counting time of 0", [](auto s) { return Replace(s, "&Time=10.0", "&Time=0"); },
       "&Time is 0; a counting time is a positive number of seconds"},
      {&kNja, "a negative background time",
       [](auto s) { return Replace(s, "&BGTime=10.0", "&BGTime=-10"); },
       "&BGTime is -10; a counting time is a positive number of seconds"},

      // A damaged step or figure count would move values from one figure into the next.
      {&kPpf, "a tilt step 5 read as 10",
       [](auto s) { return Replace(s, "80.00    5.00", "80.00   10.00"); },
       "the table of figures accounts for 3096 values, the file holds 3672"},
      {&kPpf, "a tilt step of 1e308",
       [](auto s) { return Replace(s, "80.00    5.00", "80.00   1e308"); },
       "the table of figures accounts for 2520 values, the file holds 3672"},
      {&kPpf, "a figure count 3 read as 2",
       [](auto s) { return Replace(s, " 3 number of Pole Figures", " 2 number of Pole Figures"); },
       "the table of figures accounts for 2448 values, the file holds 3685"},
      {&kPpf, "the last two lines left out",
       [](auto s) { return s.substr(0, s.rfind('\n', s.rfind('\n', s.size() - 2) - 1) + 1); },
       "figure 3 (110) has 1208 values, 1224 expected"},
      {&kPpf, "a table row short",
       [](auto s) { return Replace(s, "   0      1   0   0   1   1", "   0      1"); },
       "line 8: row 2 of the table of figures is not 2theta"},
      {&kPpf, "a value as text", [](auto s) { return Replace(s, "0.50000E+01", "0.5000QE+01"); },
       "line 19: \"0.5000QE+01\" is not a number"},
      {&kPpf, "a range of no grid",
       [](auto s) { return Replace(s, "80.00    5.00", "80.00    0.00"); },
       "row 1 of the table of figures: its alf range 0 to 80 by 0 is no grid"},
      {&kPpf, "no figure count",
       [](auto s) { return Replace(s, " 3 number of Pole Figures", " number of Pole Figures"); },
       "no number of figures before the table of figures"},

      {&kRw1, "cut short", [](auto s) { return s.substr(0, s.size() - 2); },
       "no data block where the header points"},
      {&kRw1, "one scan too many", [](auto s) { return Poke16(s, 0x60, 19); },
       "19 scans of 72 counts, but Psi 0 to 85 by 5 and Phi 0 to 360 by 5"},
      {&kRw1, "a Psi step of nothing", [](auto s) { return Poke64(s, 0x74, 0.0); },
       "the Psi or Phi range is no grid"},
      {&kRw1, "a Psi step of NaN", [](auto s) { return Poke64(s, 0x74, std::nan("")); },
       "the Psi or Phi range is no grid"},
      {&kRw1, "tilts beyond 90", [](auto s) { return Poke64(Poke64(s, 0x64, 10.0), 0x6c, 95.0); },
       "tilt 95 lies outside 0 to 90 degrees"},

      {&kRas, "cut in a block", [](auto s) { return s.substr(0, s.size() / 2); }, "is cut short"},
      {&kRas, "a block of another scan axis",
       [](auto s) {
         return Replace(s, "*MEAS_SCAN_AXIS_X \"Phi\"", "*MEAS_SCAN_AXIS_X \"2-Theta\"");
       },
       "block 1 scans \"2-Theta\", not Phi"},
      {&kRas, "a count as text", [](auto s) { return Replace(s, "5.000 1513.000", "5.000 15x3"); },
       "block 1, line 372: \"15x3\" is not a number"},
      {&kRas, "a point left out",
       [](auto s) { return Erase_Line_At(s, s.find("\n180.000 ", s.find("*RAS_INT_START")) + 1); },
       "block 2 has 73 points, block 1 72"},
      {&kRas, "no Chi", [&](auto s) { return Replace(s, rasChi, "*X \"45\""); },
       "block 10 gives no position of the axis Chi"},
      {&kRas, "two blocks at one tilt",
       [&](auto s) { return Replace(s, rasChi, "*MEAS_COND_AXIS_POSITION-4 \"50\""); },
       "two scans at tilt 40"},
      {&kRas, "another data type",
       [](auto s) {
         return Replace(s, "RAS_3DE_POLEFIG\"\r\n*FILE_MD5", "RAS_RAW\"\r\n*FILE_MD5");
       },
       "block 1 is not a pole figure (*FILE_DATA_TYPE is \"RAS_RAW\")"},

      {&kGpol, "cut in the picture", [](auto s) { return s.substr(0, 300000); },
       "the picture of 512 x 512 pixels is cut short"},
      {&kGpol, "cut in the header", [](auto s) { return s.substr(0, 4000); },
       "the header of 15 blocks is cut short"},
      {&kGpol, "pixels of three bytes",
       [](auto s) { return Replace(s, "NPIXELB:         2", "NPIXELB:         3"); },
       "NPIXELB is \"3\", not 1, 2 or 4"},
      {&kGpol, "an overflow table that is not there",
       [](auto s) { return Replace(s, "NOVERFL:         0", "NOVERFL:      1000"); },
       "the overflow table of 1000 entries is cut short"},
      {&kGpol, "a centre outside",
       [](auto s) { return Replace(s, "CENTER :   255.5000000", "CENTER :  9255.5000000"); },
       "not within the picture"},
      {&kGpol, "no measured centre",
       [](auto s) {
         for (size_t row = 250; row < 262; ++row)
           for (size_t col = 0; col < 1024; ++col) s[15 * 512 + row * 1024 + col] = 0;
         return s;
       },
       "no measured pixel at the centre of the figure"},
  };
  TempFiles tmp;
  int n = 0;
  for (const Damage& c : cases) {
    SCOPED_TRACE(std::string(c.layout->name) + ": " + c.what);
    const std::string bytes = c.make(Sample(c.layout->sample));
    const RawReadResult raw = Read(*c.layout, bytes);
    EXPECT_TRUE(raw.figures.empty());
    EXPECT_NE(raw.error.find(c.reason), std::string::npos) << raw.error;
    // Through the loader: the file named apart, the layout before the reason.
    const std::string path = tmp.Write("damaged" + std::to_string(n++) + "_111.x", bytes);
    PoleFigureStore store;
    const FigureLoad load = Load_Figure_File(store, path);
    EXPECT_EQ(load.errorFile, path);
    EXPECT_FALSE(load.error.empty());
    if (c.layout->looks(Bytes(bytes), bytes.size())) {
      EXPECT_EQ(load.error, std::string(c.layout->name) + ": " + raw.error);
    }
    EXPECT_EQ(store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 0}));
  }
}

// A start a rounding error below tilt 0 (as a fuzzer found in an X'Pert header) is the centre:
// no figure leaves its reader with a tilt outside 0 to 90.
TEST(LayoutDamage, ATiltARoundingErrorBelowZeroIsTheCentre) {
  const std::string bytes = Poke64(Poke64(Sample(kRw1.sample), 0x64, -2e-173), 0x6c, 85.0 - 2e-173);
  const RawReadResult r = Read(kRw1, bytes);
  ASSERT_EQ(r.figures.size(), 1u) << r.error;
  EXPECT_EQ(r.figures[0].tilts.front(), 0.0);
  EXPECT_FALSE(std::signbit(r.figures[0].tilts.front()));
}

// Every prefix of every sample: a reason or well-formed figures, never a crash or half a grid.
TEST(LayoutDamage, EveryCutIsSafe) {
  for (const Layout* layout : kLayouts) {
    const std::string sample = Sample(layout->sample);
    const size_t stride = sample.size() / 200 + 1;
    for (size_t cut = 0; cut < sample.size(); cut += stride) {
      const std::string part = sample.substr(0, cut);
      layout->looks(Bytes(part), part.size());
      const RawReadResult r = Read(*layout, part);
      ASSERT_NE(r.error.empty(), r.figures.empty()) << layout->name << " cut at " << cut;
      for (const RawFigure& f : r.figures) {
        ASSERT_EQ(f.values.size(), f.tilts.size());
        for (const auto& scan : f.values) ASSERT_EQ(scan.size(), f.azimuths.size());
      }
    }
  }
}

// Kills the test program if a load blocks, so a regression fails at once instead of hanging.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
};

// A 2 GB sparse file and a named pipe under each new layout's name: refused before any read.
TEST(LayoutDamage, HugeFilesAndPipesRefusedAtOnce) {
  TempFiles tmp;
  for (const char* ext : {"nja", "gpol", "PPF", "rw1", "ras"}) {
    SCOPED_TRACE(ext);
    const std::string big = tmp.Path(std::string("big_111.") + ext);
    std::ofstream(big, std::ios::binary) << Sample(kNja.sample).substr(0, 512);
    fs::resize_file(big, 2ull << 30);  // sparse: no disk is used for the zeros
    const std::string fifo = tmp.Path(std::string("pipe_111.") + ext);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [path, refusal] :
         {std::pair{big, PFRefusal::TooLarge}, std::pair{fifo, PFRefusal::NamedPipe}}) {
      PoleFigureStore store;
      FigureLoad load;
      {
        Watchdog guard(10);
        load = Load_Figure_File(store, path);
      }
      EXPECT_FALSE(load.opened);
      EXPECT_EQ(load.refusal, refusal);
      EXPECT_EQ(load.errorFile, path);
    }
  }
}

}  // namespace
