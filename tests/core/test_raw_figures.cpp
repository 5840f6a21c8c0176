#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "files/FileBytes.h"
#include "formats/Layouts.h"

// Every figure of every layout from one call, and the guarded reading of bytes under it.

namespace {

// One popLA figure as the test itself reads it from the text: the header's steps and divisor by
// their fixed columns, and the first ring's values, 18 four-column fields a line from column 2.
struct TextFigure {
  std::string label;
  double alphaStep, alphaMax, betaStep, betaMax;
  int divisor;
  std::vector<double> firstRing;
};

std::vector<TextFigure> Parse_Popla_Text(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  std::vector<TextFigure> figures;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& h = lines[i];
    if (h.size() < 45 || h[0] != '(' || !lines[i - 1].size()) continue;
    TextFigure f;
    f.label = h.substr(0, h.find(')') + 1);
    f.alphaStep = std::stod(h.substr(5, 5));
    f.alphaMax = std::stod(h.substr(10, 5));
    f.betaStep = std::stod(h.substr(15, 5));
    f.betaMax = std::stod(h.substr(20, 5));
    f.divisor = std::stoi(h.substr(35, 5));
    const int perRing = static_cast<int>(f.betaMax / f.betaStep);
    for (size_t l = i + 1; static_cast<int>(f.firstRing.size()) < perRing; ++l)
      for (int k = 0; k < 18 && static_cast<int>(f.firstRing.size()) < perRing; ++k)
        f.firstRing.push_back(std::stoi(lines[l].substr(1 + 4 * k, 4)) / double(f.divisor));
    figures.push_back(f);
  }
  return figures;
}

TEST(RawFigures, PoplaFileGivesEveryFigureAlsoThoseWithoutACircle) {
  const std::string text = ReadFile(POLE_TEST_DATA "/popla.epf");
  const std::vector<TextFigure> want = Parse_Popla_Text(text);
  ASSERT_EQ(want.size(), 4u);  // (103), (110), (112), (200)
  std::string layout;
  const RawReadResult raw =
      Read_Raw_Figures(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &layout);
  EXPECT_EQ(layout, "popLA");
  EXPECT_EQ(raw.error, "");
  ASSERT_EQ(raw.figures.size(), want.size());
  for (size_t n = 0; n < want.size(); ++n) {
    const RawFigure& got = raw.figures[n];
    const TextFigure& w = want[n];
    SCOPED_TRACE(w.label);
    EXPECT_EQ(got.label, w.label);
    const size_t rings = static_cast<size_t>(w.alphaMax / w.alphaStep) + 1;
    ASSERT_EQ(got.tilts.size(), rings);
    ASSERT_EQ(got.values.size(), rings);
    EXPECT_DOUBLE_EQ(got.tilts.front(), 0.0);
    EXPECT_DOUBLE_EQ(got.tilts.back(), w.alphaMax);
    ASSERT_EQ(got.azimuths.size(), w.firstRing.size());
    EXPECT_DOUBLE_EQ(got.azimuths[1], w.betaStep);
    for (const auto& ring : got.values) ASSERT_EQ(ring.size(), w.firstRing.size());
    for (size_t k = 0; k < w.firstRing.size(); ++k)
      EXPECT_DOUBLE_EQ(got.values[0][k], w.firstRing[k]) << k;
  }
}

TEST(RawFigures, CutOffAndDamagedPoplaFiguresAreLeftOut) {
  // A figure whose header asks for a zero tilt step, then one cut off in its data.
  const std::string damaged =
      "title\r\n(110)  0.0 10.0  5.0 10.0 1-1 2-1 3  100   30\r\n   10   10\r\n\r\n";
  const std::string cut = "title\r\n(200)  5.0 10.0  5.0 10.0 1-1 2-1 3  100   30\r\n  10  20\r\n";
  for (const std::string& text : {damaged, cut, damaged + cut}) {
    const RawReadResult raw =
        Read_Raw_Figures(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_TRUE(raw.figures.empty());
    EXPECT_EQ(raw.error, "no pole figure could be read");
  }
  // Beside a whole figure: read, and each one left out named, for the ODF's and the export's
  // notes as for a picture's.
  const std::string whole = ReadFile(POLE_TEST_DATA "/popla.epf");
  const std::string both = whole + damaged + cut;
  const RawReadResult raw =
      Read_Raw_Figures(reinterpret_cast<const uint8_t*>(both.data()), both.size());
  EXPECT_EQ(raw.figures.size(), 4u);
  EXPECT_EQ(raw.notes,
            (std::vector<std::string>{"(110): no drawable figure in the header; left out",
                                      "(200): cut off after ring 1 of 3; left out"}));
}

TEST(RawFigures, EachLayoutIsNamedAndReadWhole) {
  const struct {
    const char* file;
    const char* layout;
  } cases[] = {
      {"/formats/xrdml.xrdml", "XRDML"},
      {"/formats/LaboTEX.epf", "LaboTex EPF"},
      {"/formats/philips-111.txt", "X'Pert text"},
      {"/formats/bruker.UXD", "Bruker UXD"},
      {"/formats/Rigaku_xrd_111.asc", "Rigaku ASC"},
      {"/popla.GPF", "popLA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const RawFileRead read = Read_Raw_Figure_File(std::string(POLE_TEST_DATA) + c.file);
    EXPECT_TRUE(read.file.opened);
    EXPECT_EQ(read.layout, c.layout);
    EXPECT_EQ(read.raw.error, "");
    EXPECT_FALSE(read.raw.figures.empty());
  }
}

// The bytes come back exactly (NULs, lone CRs, no line-end rewriting); what is no regular file is
// refused at once, also on the route that gives raw figures.
TEST(FileBytes, ReadsExactBytesAndRefusesWhatIsNoRegularFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("raw_figures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "bytes.bin").string();
  const std::string content("a\0b\rc\r\n\xff", 8);
  std::ofstream(file, std::ios::binary) << content;
  std::vector<uint8_t> bytes{1, 2, 3};
  PFFileRead read = Read_PF_File_Bytes(file, bytes);
  EXPECT_TRUE(read.opened);
  EXPECT_EQ(read.fileSize, 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);

  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(10);  // a blocking open would hang here
  read = Read_PF_File_Bytes(fifo, bytes);
  EXPECT_FALSE(read.opened);
  EXPECT_EQ(read.refusal, PFRefusal::NamedPipe);
  EXPECT_TRUE(bytes.empty());
  const RawFileRead raw = Read_Raw_Figure_File(fifo);
  ::alarm(0);
  EXPECT_FALSE(raw.file.opened);
  EXPECT_EQ(raw.raw.error, "is a named pipe (FIFO)");
  EXPECT_TRUE(raw.raw.figures.empty());

  const RawFileRead folder = Read_Raw_Figure_File(dir.string());
  EXPECT_EQ(folder.file.refusal, PFRefusal::Directory);
  std::filesystem::remove_all(dir);
}

}  // namespace
