#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "formats/PopLA.h"
#include "geometry/Stereo.h"
#include "measured/Normalise.h"
#include "measured/PoleFigureStore.h"
#include "poles/Figures.h"
#include "publish/ColorMap.h"
#include "publish/Field.h"
#include "publish/PaperFigure.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes allocated and not yet freed (its allocator replaces
// malloc's, whose own counts then stay empty).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr double MmPerPt = 25.4 / 72.0;

PoleFigureStore Popla() {
  PoleFigureStore store;
  Load_PF_File(store, POLE_TEST_DATA "/popla.epf");
  return store;
}

// A figure of the usual header whose intensity is a smooth bump around the centre, v = 10 at the
// middle falling to 0 at the rim.
PoleFigureStore Bump() {
  PoleFigureStore store;
  const int f = 1;
  store.PFLoaded[f] = 1;
  store.AlphaStep[f] = 5;
  store.AlphaMax[f] = 90;
  store.BetaStep[f] = 5;
  store.BetaMax[f] = 360;
  store.PFDivisor[f] = 100;
  store.PFData[f].assign(20, std::vector<double>(73, 0.0));
  for (int i = 0; i <= 18; ++i)
    for (int j = 0; j < 72; ++j) store.PFData[f][i][j] = 10.0 * std::cos(i * 5.0 * M_PI / 180);
  store.PFMax[f] = 10;
  store.PFLabel[f] = "(220)";
  return store;
}

TEST(ColorMaps, PublishedTablesAndTheWindowsGrey) {
  struct Case {
    const char* name;
    Rgb first, last;
  };
  const Case cases[] = {
      {"grey", {1, 1, 1}, {0, 0, 0}},
      {"viridis", {0.267004, 0.004874, 0.329415}, {0.993248, 0.906157, 0.143936}},
      {"magma", {0.001462, 0.000466, 0.013866}, {0.987053, 0.991438, 0.749504}},
      {"cividis", {0.0, 0.135112, 0.304751}, {0.995737, 0.909344, 0.217772}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorMap map, reversed;
    ASSERT_TRUE(Color_Map_By_Name(c.name, false, map));
    ASSERT_TRUE(Color_Map_By_Name(c.name, true, reversed));
    EXPECT_EQ(map.At(0), c.first);
    EXPECT_EQ(map.At(1), c.last);
    EXPECT_EQ(reversed.At(0), c.last);
    EXPECT_EQ(reversed.At(1), c.first);
    EXPECT_EQ(map.At(-3), c.first);  // held to the ends
    EXPECT_EQ(map.At(7), c.last);
    EXPECT_EQ(map.At(std::nan("")), c.first);
    for (const Rgb& e : map.table) EXPECT_TRUE(e.r >= 0 && e.r <= 1 && e.g >= 0 && e.b <= 1);
  }
  ColorMap none;
  EXPECT_FALSE(Color_Map_By_Name("jet", false, none));
  EXPECT_EQ(Color_Map_Names().front(), "grey");
}

// The field passes through every node the window's shading places, and ends where it ends.
TEST(PaperField, NodesAndEdgesOfTheShading) {
  const PoleFigureStore store = Popla();
  int checked = 0;
  for (int f = 0; f < 3; ++f) {
    FigureField field;
    if (!field.Build(store, f)) continue;
    // The nodes are the measured values at their own tilt and azimuth; ring 0 is the centre,
    // where the field takes the mean of its values.
    double centre = 0;
    for (int j = 0; j < 72; ++j) centre += store.PFData[f][0][j] / 72;
    EXPECT_NEAR(field.At(0, 0), centre, 1e-9);
    for (int i : {1, 3, 15})
      for (int j : {0, 1, 17, 40, 71}) {
        const StereoOffset p = StereoPoint(i * store.AlphaStep[f], j * store.BetaStep[f]);
        EXPECT_NEAR(field.At(p.dx, p.dy), store.PFData[f][i][j], 1e-6) << f << " " << i << " " << j;
        ++checked;
      }
    EXPECT_FALSE(std::isnan(field.At(0, field.OuterRadius() - 0.01)));
    EXPECT_TRUE(std::isnan(field.At(0, field.OuterRadius() + 0.01)));
    // Between the last node of a ring and its first, the wedge closes the turn.
    const StereoOffset a = StereoPoint(5 * store.AlphaStep[f], 357.5);
    EXPECT_NEAR(field.At(a.dx, a.dy), (store.PFData[f][5][71] + store.PFData[f][5][0]) / 2, 1e-6);
  }
  EXPECT_GT(checked, 0);
  FigureField empty;
  EXPECT_FALSE(empty.Build(PoleFigureStore{}, 0));
}

// The contour levels are in mrd and the same in every figure: those given, else one set for the
// shared range (doubling from 1 mrd below the largest value of any figure, this set reaching
// 4.7 mrd); each figure's lines lie on them, and the picture prints them once.
TEST(PaperLevels, SharedInMrdAndOnTheirLines) {
  const PoleFigureStore store = Popla();
  ComposeSettings s;
  s.mode = DisplayMode::Contours;
  double top = 0;  // the largest value in mrd, from the fields and the normalisation
  for (int f = 0; f < 3; ++f) {
    FigureField field;
    if (field.Build(store, f)) top = std::max(top, field.MaxValue() * PF_Mrd_Factor(store, f));
  }
  ASSERT_GT(top, 4);
  std::vector<double> doubling;
  for (double l = 1; l < top; l *= 2) doubling.push_back(l);
  for (const std::vector<double>& given : {std::vector<double>{}, {0.5, 1.5, 3}}) {
    SCOPED_TRACE(given.empty() ? "chosen" : "given");
    PaperSettings paper;
    paper.levelsAt = given;
    const PaperScene scene = Build_Paper_Scene(&store, s, {}, paper);
    const std::vector<double> want = given.empty() ? doubling : given;
    EXPECT_EQ(scene.levels, want);
    int figures = 0;
    for (const PaperFigure& fig : scene.figures) {
      if (!fig.loaded) continue;
      ++figures;
      ASSERT_EQ(fig.levels.size(), want.size());
      for (size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(fig.levels[k] * fig.shown, want[k], 1e-9);
      FigureField field;
      ASSERT_TRUE(field.Build(*fig.store, fig.slot));
      for (const ContourLine& line : fig.contours)
        for (const FieldPoint& p : line.points)
          ASSERT_NEAR(field.At(p.x, p.y), line.level, 1e-9 * field.MaxValue());
    }
    EXPECT_EQ(figures, 2);
    PaperOutput out;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Scene(PaperFormat::Pdf, &store, s, scene, paper, out, error)) << error;
    std::string line = "levels (mrd):";
    for (double l : want) line += " " + Paper_Number(l);
    EXPECT_EQ(std::count_if(out.texts.begin(), out.texts.end(),
                            [](const PaperTextBox& t) { return t.text.rfind("levels", 0) == 0; }),
              1);
    EXPECT_TRUE(std::any_of(out.texts.begin(), out.texts.end(), [&](const PaperTextBox& t) {
      return t.text == line;
    })) << line;
  }
}

// The window's "Save figure for paper" lays its slider's n levels over the shared range: n - 1
// lines at equal steps of the largest value in mrd, the same in every figure.
TEST(PaperLevels, TheWindowsSliderOverTheSharedRange) {
  const PoleFigureStore store = Popla();
  for (int n : {5, 8}) {
    ComposeSettings s;
    s.mode = DisplayMode::Contours;
    s.levels = n;
    const PaperScene scene = Build_Paper_Scene(&store, s, {}, Window_Paper_Settings(false));
    ASSERT_EQ(scene.levels.size(), static_cast<size_t>(n - 1));
    for (int k = 1; k < n; ++k) {
      // Two significant digits: within half a unit of the second.
      const double v = scene.scaleMax * k / n;
      EXPECT_NEAR(scene.levels[k - 1], v, 0.05 * std::pow(10, std::floor(std::log10(v))) + 1e-9);
    }
    for (const PaperFigure& fig : scene.figures)
      if (fig.loaded) {
        EXPECT_EQ(fig.levels.size(), scene.levels.size());
      }
  }
}

// A single peak gives one closed, round line per level, centred on the figure.
TEST(PaperContours, APeakGivesClosedRings) {
  const PoleFigureStore store = Bump();
  FigureField field;
  ASSERT_TRUE(field.Build(store, 1));
  const std::vector<ContourLine> lines = Contour_Lines(field, {2.5, 5.0, 7.5});
  ASSERT_EQ(lines.size(), 3u);
  for (const ContourLine& line : lines) {
    EXPECT_TRUE(line.closed);
    double rMin = 1e9, rMax = 0;
    for (const FieldPoint& p : line.points) {
      rMin = std::min(rMin, std::hypot(p.x, p.y));
      rMax = std::max(rMax, std::hypot(p.x, p.y));
    }
    EXPECT_LT(rMax - rMin, 0.05 * rMax) << line.level;
  }
  EXPECT_TRUE(Contour_Lines(field, {10.5, -1}).empty());  // levels outside the field
}

// Red discs found in the pixels, as (x, y) centres.
std::vector<std::pair<double, double>> RedDiscs(const PaperOutput& png) {
  const int w = png.width, h = png.height;
  std::vector<int> seen(static_cast<size_t>(w) * h, 0);
  auto red = [&](int x, int y) {
    const uint8_t* p = &png.rgb[(static_cast<size_t>(y) * w + x) * 3];
    return p[0] > 200 && p[1] < 80 && p[2] < 80;
  };
  std::vector<std::pair<double, double>> discs;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[y * w + x] || !red(x, y)) continue;
      double sx = 0, sy = 0;
      int count = 0;
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[y * w + x] = 1;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        sx += px + 0.5;
        sy += py + 0.5;
        ++count;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int qx = px + dx, qy = py + dy;
          if (qx < 0 || qy < 0 || qx >= w || qy >= h || seen[qy * w + qx] || !red(qx, qy)) continue;
          seen[qy * w + qx] = 1;
          stack.push_back({qx, qy});
        }
      }
      discs.push_back({sx / count, sy / count});
    }
  return discs;
}

// In a print PNG each pole's centre, from its circle's centre in units of the circle's radius, is
// where the window puts it (within one of the window's pixels, its rim radius being 100).
TEST(PaperGeometry, PolesLieWhereTheWindowPutsThem) {
  for (const CellOrientation& cell : {CellOrientation{1, 1, 1, 90, 90, 90, 30, 40, 50},
                                      CellOrientation{1, 1.5, 2, 90, 90, 90, 10, 70, 200}}) {
    ComposeSettings s;
    s.poles = PoleSettings{cell, false, false};
    const std::vector<PlottedPole> poles = Paper_Poles(s);
    ASSERT_FALSE(poles.empty());
    PaperSettings paper;
    paper.dpi = 150;
    PaperOutput png;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Figure(PaperFormat::Png, nullptr, s, poles, paper, png, error)) << error;
    const PaperScene scene = Build_Paper_Scene(nullptr, s, poles, paper);
    const double pxPerMm = paper.dpi / 25.4;
    const PaperLayout& L = scene.layout;
    const std::vector<std::pair<double, double>> discs = RedDiscs(png);
    // Discs drawn twice at one place are one blob; every blob is some pole, every pole a blob.
    for (const PlottedPole& p : poles) {
      const double wx = (p.x - FigureCentre[p.figure].x) / 100,
                   wy = (p.y - FigureCentre[p.figure].y) / 100;
      double best = 1e9;
      for (auto [x, y] : discs) {
        const double ux = (x / pxPerMm - L.cx[p.figure]) / L.radius;
        const double uy = (y / pxPerMm - L.cy[p.figure]) / L.radius;
        best = std::min(best, std::hypot(ux - wx, uy - wy));
      }
      EXPECT_LT(best, 0.01) << p.figure << " at " << p.x << ", " << p.y;
    }
  }
}

// ---- SVG read back with libxml2 -------------------------------------------------------------

struct SvgDoc {
  xmlDocPtr doc = nullptr;
  explicit SvgDoc(const std::vector<uint8_t>& bytes) {
    doc = xmlReadMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                        "figure.svg", nullptr, XML_PARSE_NONET);
  }
  ~SvgDoc() { xmlFreeDoc(doc); }
};

void Walk(xmlNodePtr node, const std::function<void(xmlNodePtr)>& visit) {
  for (xmlNodePtr n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) visit(n);
    Walk(n->children, visit);
  }
}

std::string Attr(xmlNodePtr n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

std::string Texts(xmlDocPtr doc) {
  std::string all;
  Walk(xmlDocGetRootElement(doc), [&](xmlNodePtr n) {
    if (std::string(reinterpret_cast<const char*>(n->name)) != "text") return;
    xmlChar* t = xmlNodeGetContent(n);
    all += std::string(reinterpret_cast<const char*>(t)) + "\n";
    xmlFree(t);
  });
  return all;
}

PaperOutput Draw(PaperFormat format, const PoleFigureStore* store, const ComposeSettings& s,
                 const PaperSettings& paper = {}) {
  PaperOutput out;
  std::string error;
  EXPECT_TRUE(Draw_Paper_Figure(format, store, s, Paper_Poles(s), paper, out, error)) << error;
  return out;
}

// The bytes the program holds on its heap now.
size_t Heap_In_Use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A page drawn again and again holds no more memory: everything drawn into a figure's group is let
// go with the page (a vector page and the group it painted otherwise keep each other, and every
// cell with them, about a megabyte a page).
TEST(PaperSvg, DrawingAgainKeepsNoMemory) {
  const PoleFigureStore store = Popla();
  for (PaperFormat format : {PaperFormat::Svg, PaperFormat::Pdf}) {
    ComposeSettings s;
    s.mode = DisplayMode::Cells;
    Draw(format, &store, s);  // fonts and caches made once
    const size_t before = Heap_In_Use();
    for (int i = 0; i < 4; ++i) Draw(format, &store, s);
    const size_t after = Heap_In_Use();
    EXPECT_LT(after, before + 4 * 64 * 1024) << int(format) << ": " << after - before;
  }
}

// The SVG parses, clips three figures to their discs and writes the scale as text.
TEST(PaperSvg, ParsesWithClippedFiguresAndTheScale) {
  const PoleFigureStore store = Popla();
  for (DisplayMode mode : {DisplayMode::Cells, DisplayMode::Shaded, DisplayMode::Contours}) {
    ComposeSettings s;
    s.mode = mode;
    s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, 35, 45, 0}, false, false};
    const PaperOutput svg = Draw(PaperFormat::Svg, &store, s);
    SvgDoc doc(svg.bytes);
    ASSERT_NE(doc.doc, nullptr);
    int clips = 0;
    Walk(xmlDocGetRootElement(doc.doc), [&](xmlNodePtr n) {
      clips += std::string(reinterpret_cast<const char*>(n->name)) == "clipPath";
    });
    EXPECT_GE(clips, 3);
    const std::string text = Texts(doc.doc);
    EXPECT_NE(text.find("mrd"), std::string::npos);  // popLA's divisor of 100
    EXPECT_NE(text.find("min"), std::string::npos);
    for (int f = 0; f < 3; ++f) {
      if (store.PFLoaded[f]) {
        EXPECT_NE(text.find(store.PFLabel[f]), std::string::npos) << f;
      }
    }
    EXPECT_NE(text.find("\u03a6 = 45\u00b0"), std::string::npos);
    EXPECT_EQ(svg.bytes, Draw(PaperFormat::Svg, &store, s).bytes);
  }
}

// A title is the user's bytes and a label the file's: odd bytes, markup and a character the font
// lacks still give a whole picture in every format, the SVG still XML, with the odd byte written
// as in the messages.
TEST(PaperText, AnyTitleOrLabelGivesAWholePicture) {
  ComposeSettings s;
  s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, 35, 45, 0}, false, false};
  const struct {
    std::string text, shown;
  } cases[] = {
      {"Cu \xff rolled", "Cu \\xFF rolled"},
      {"<b>&amp; \"x\"</b>", "<b>&amp; \"x\"</b>"},
      {"\u6f22 \u03c6\u2081", "\u6f22 \u03c6\u2081"},  // no Han in DejaVu Sans
  };
  for (const auto& c : cases)
    for (const bool label : {false, true}) {
      SCOPED_TRACE(c.shown + (label ? " as the {110} figure's label" : " as the title"));
      PoleFigureStore store = Popla();
      PaperSettings paper;
      paper.dpi = 40;
      (label ? store.PFLabel[1] : paper.title) = c.text;
      for (PaperFormat format : {PaperFormat::Png, PaperFormat::Pdf, PaperFormat::Svg}) {
        const PaperOutput out = Draw(format, &store, s, paper);
        EXPECT_FALSE(out.bytes.empty() && out.rgb.empty()) << static_cast<int>(format);
      }
      SvgDoc doc(Draw(PaperFormat::Svg, &store, s, paper).bytes);
      ASSERT_NE(doc.doc, nullptr);
      EXPECT_NE(Texts(doc.doc).find(c.shown), std::string::npos) << Texts(doc.doc);
    }
}

// Every cell sector of the SVG is filled with the colour map's colour of its own measured value.
TEST(PaperSvg, CellsCarryTheirValuesColour) {
  const PoleFigureStore store = Popla();
  ComposeSettings s;
  PaperSettings paper;
  paper.colorMap = "viridis";
  const PaperOutput svg = Draw(PaperFormat::Svg, &store, s, paper);
  const PaperScene scene = Build_Paper_Scene(&store, s, {}, paper);
  ColorMap map;
  ASSERT_TRUE(Color_Map_By_Name("viridis", false, map));
  SvgDoc doc(svg.bytes);
  ASSERT_NE(doc.doc, nullptr);
  std::map<int, int> cells;  // per figure
  Walk(xmlDocGetRootElement(doc.doc), [&](xmlNodePtr n) {
    if (std::string(reinterpret_cast<const char*>(n->name)) != "path") return;
    const std::string style = Attr(n, "style"), d = Attr(n, "d");
    double r, g, b, x, y;
    const size_t fill = style.find("fill:rgb(");
    if (fill == std::string::npos ||
        std::sscanf(style.c_str() + fill, "fill:rgb(%lf%%,%lf%%,%lf%%)", &r, &g, &b) != 3 ||
        std::sscanf(d.c_str(), "M %lf %lf", &x, &y) != 2)
      return;
    // Which figure, and where in it: the sector starts at its outer corner on the betaTo side.
    for (int f = 0; f < 3; ++f) {
      const PaperLayout& L = scene.layout;
      const double dx = (x * MmPerPt - L.cx[f]) / L.radius * 100;
      const double dy = (y * MmPerPt - L.cy[f]) / L.radius * 100;
      // The white disc under the cells starts on the rim; cells end inside it.
      if (std::hypot(dx, dy) > 99.9 || !scene.figures[f].loaded) continue;
      const StereoAngles a = StereoAnglesAt(dx, dy);
      const double aStep = store.AlphaStep[f], bStep = store.BetaStep[f];
      // Cells centred on their own tilt and azimuth: the outer edge half a step beyond both.
      const int i = static_cast<int>(std::lround((a.alpha - aStep / 2) / aStep));
      const int nB = static_cast<int>(store.BetaMax[f] / bStep);
      const int j = ((static_cast<int>(std::lround((a.beta - bStep / 2) / bStep))) % nB + nB) % nB;
      const int nA = static_cast<int>(store.AlphaMax[f] / aStep);
      ASSERT_TRUE(i >= 0 && i <= nA) << a.alpha << " " << a.beta;
      // In mrd on the shared scale: the figure's top is the scale's top over its own factor.
      const Rgb want = map.At(store.PFData[f][i][j] / scene.figures[f].top);
      EXPECT_NEAR(r / 100, want.r, 0.005) << f << " " << i << " " << j;
      EXPECT_NEAR(g / 100, want.g, 0.005) << f << " " << i << " " << j;
      EXPECT_NEAR(b / 100, want.b, 0.005) << f << " " << i << " " << j;
      ++cells[f];
    }
  });
  for (int f = 0; f < 3; ++f)
    if (scene.figures[f].loaded) {
      const int nA = static_cast<int>(store.AlphaMax[f] / store.AlphaStep[f]);
      const int nB = static_cast<int>(store.BetaMax[f] / store.BetaStep[f]);
      EXPECT_EQ(cells[f], (nA + 1) * nB) << f;
    }
}

// One {110} figure of the given header, value(i, j) at ring i and azimuth j, with the rings and
// values a store of that header holds.
PoleFigureStore Grid(double aStep, double aMax, double bStep, double bMax,
                     const std::function<double(int, int)>& value) {
  PoleFigureStore store;
  const int f = 1;
  store.PFLoaded[f] = 1;
  store.AlphaStep[f] = aStep;
  store.AlphaMax[f] = aMax;
  store.BetaStep[f] = bStep;
  store.BetaMax[f] = bMax;
  store.PFDivisor[f] = 100;
  const int nA = PF_Last_Ring(store, f), nB = PF_Ring_Values(store, f);
  store.PFData[f].assign(nA + 2, std::vector<double>(nB + 1, 0.0));
  for (int i = 0; i <= nA; ++i)
    for (int j = 0; j < nB; ++j) {
      store.PFData[f][i][j] = value(i, j);
      store.PFMax[f] = std::max(store.PFMax[f], value(i, j));
    }
  store.PFLabel[f] = "(220)";
  return store;
}

// A header's tilt range beyond the equator (up to a full turn, as popLA's columns allow) is drawn
// as its rings up to 90 degrees and nothing beyond: the same picture as the figure cut there.
// (Beyond it, the projection's radii grow without bound, and cairo never finished such arcs.)
TEST(PaperGeometry, ATiltRangeBeyondTheEquatorIsDrawnToIt) {
  // Every ring holds each value of 1 .. 10, so the cut does not change the figure's range.
  const auto value = [](int i, int j) { return 1.0 + (i * 7 + j * 3) % 10; };
  const PoleFigureStore cut = Grid(5, 90, 5, 360, value);
  for (const double range : {95.0, 175.0, 270.0, 360.0}) {
    const PoleFigureStore wide = Grid(5, range, 5, 360, value);
    for (DisplayMode mode : {DisplayMode::Cells, DisplayMode::Shaded, DisplayMode::Contours}) {
      SCOPED_TRACE(std::to_string(range) + " degrees, mode " + std::to_string(int(mode)));
      ComposeSettings s;
      s.mode = mode;
      PaperSettings paper;
      paper.dpi = 60;
      EXPECT_EQ(Draw(PaperFormat::Svg, &wide, s, paper).bytes,
                Draw(PaperFormat::Svg, &cut, s, paper).bytes);
      EXPECT_EQ(Draw(PaperFormat::Png, &wide, s, paper).rgb,
                Draw(PaperFormat::Png, &cut, s, paper).rgb);
    }
  }
  // A step so wide that its one ring's cell reaches past the rim: drawn, and to the rim only.
  const PoleFigureStore coarse = Grid(100, 100, 30, 360, [](int, int j) { return 1.0 + j; });
  const PaperOutput svg = Draw(PaperFormat::Svg, &coarse, {});
  SvgDoc doc(svg.bytes);
  ASSERT_NE(doc.doc, nullptr);
}

// Cells finer than a reader can tell apart at the figure's size (here 0.5 by 0.1 degrees, 650 000
// of them) are one image of their values clipped to the disc: a file of a few hundred kilobytes,
// each cell's colour where its tilt and azimuth put it. The positions are found here with the
// projection's own formula, r = 99.5 tan(alpha / 2) of the rim's 100.
TEST(PaperCells, FineCellsAreAnImageOfTheirValues) {
  // Blocks of 20 rings by 600 azimuths (10 by 60 degrees) of one value each.
  const auto value = [](int i, int j) { return 1.0 + (i / 20 + 2 * (j / 600)) % 7; };
  const PoleFigureStore store = Grid(0.5, 90, 0.1, 360, value);
  ComposeSettings s;
  PaperSettings paper;
  paper.colorMap = "viridis";
  paper.dpi = 300;
  const PaperOutput svg = Draw(PaperFormat::Svg, &store, s, paper);
  EXPECT_LT(svg.bytes.size(), 3u << 20);
  SvgDoc doc(svg.bytes);
  ASSERT_NE(doc.doc, nullptr);
  int images = 0, paths = 0;
  Walk(xmlDocGetRootElement(doc.doc), [&](xmlNodePtr n) {
    const std::string name = reinterpret_cast<const char*>(n->name);
    images += name == "image";
    paths += name == "path";
  });
  EXPECT_GE(images, 1);
  EXPECT_LT(paths, 200);
  const PaperOutput pdf = Draw(PaperFormat::Pdf, &store, s, paper);
  EXPECT_LT(pdf.bytes.size(), 3u << 20);

  const PaperOutput png = Draw(PaperFormat::Png, &store, s, paper);
  const PaperScene scene = Build_Paper_Scene(&store, s, {}, paper);
  ColorMap map;
  ASSERT_TRUE(Color_Map_By_Name("viridis", false, map));
  const double pxPerMm = paper.dpi / 25.4, d = M_PI / 180;
  const PaperLayout& L = scene.layout;
  int checked = 0;
  for (int bi = 0; bi < 9; ++bi)
    for (int bj = 0; bj < 6; ++bj) {
      const int i = 20 * bi + 10, j = 600 * bj + 300;
      const double alpha = 0.5 * i, beta = 0.1 * j;  // the value's own tilt and azimuth
      const double r = 99.5 * std::tan(alpha / 2 * d) / 100 * L.radius;  // millimetres
      // Azimuth 0 straight below the centre, 90 degrees to its right.
      const double x = (L.cx[1] + r * std::sin(beta * d)) * pxPerMm;
      const double y = (L.cy[1] + r * std::cos(beta * d)) * pxPerMm;
      const uint8_t* p =
          &png.rgb[(static_cast<size_t>(y) * png.width + static_cast<size_t>(x)) * 3];
      const Rgb want = map.At(value(i, j) / scene.figures[1].top);
      EXPECT_NEAR(p[0], want.r * 255, 2) << alpha << " " << beta;
      EXPECT_NEAR(p[1], want.g * 255, 2) << alpha << " " << beta;
      EXPECT_NEAR(p[2], want.b * 255, 2) << alpha << " " << beta;
      ++checked;
    }
  EXPECT_EQ(checked, 54);
}

// A drawing asked to stop ends at its next check and hands nothing back.
TEST(PaperStop, AStoppedDrawingFailsAndGivesNothing) {
  const PoleFigureStore store = Popla();
  const std::atomic<int> stop{15};
  PaperSettings paper;
  paper.stop = &stop;
  for (PaperFormat format : {PaperFormat::Png, PaperFormat::Pdf, PaperFormat::Svg}) {
    PaperOutput out;
    std::string error;
    EXPECT_FALSE(Draw_Paper_Figure(format, &store, {}, {}, paper, out, error));
    EXPECT_EQ(error, "stopped");
    EXPECT_TRUE(out.bytes.empty() && out.rgb.empty());
  }
}

// The scale's units: mrd by normalisation whatever the file's divisor, the file's own values
// ("intensity", each figure on its own scale) with raw.
TEST(PaperScale, UnitsAndRange) {
  PoleFigureStore store = Bump();
  for (auto& ring : store.PFData[1])
    for (double& v : ring) v = 4.0;  // uniform: 1 mrd everywhere, whatever its level
  store.PFMax[1] = 4.0;
  EXPECT_EQ(Build_Paper_Scene(&store, {}, {}, {}).units, "mrd");
  EXPECT_NEAR(Build_Paper_Scene(&store, {}, {}, {}).scaleMax, 1.0, 1e-9);
  store.PFDivisor[1] = 1;
  EXPECT_EQ(Build_Paper_Scene(&store, {}, {}, {}).units, "mrd");
  PaperSettings raw;
  raw.raw = true;
  const PaperScene r = Build_Paper_Scene(&store, {}, {}, raw);
  EXPECT_EQ(r.units, "intensity");
  EXPECT_DOUBLE_EQ(r.figures[1].top, 4.0);
  EXPECT_EQ(Build_Paper_Scene(nullptr, {}, {}, {}).units, "intensity");
}

// The paper figure draws the equator's poles at both ends, as the window does.
TEST(PaperPoles, EquatorialPlanesKeepBothEnds) {
  ComposeSettings s;
  s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, 35, 45, 90}, false, false};
  std::set<std::array<int, 3>> planes;
  for (const PlottedPole& p : Paper_Poles(s)) planes.insert(p.plane);
  for (const std::array<int, 3>& p : std::initializer_list<std::array<int, 3>>{
           {1, 1, -1}, {1, -1, -1}, {1, 0, -1}, {0, -1, 0}, {-1, -1, 1}, {-1, 1, 1}, {0, 1, 0}})
    EXPECT_TRUE(planes.count(p)) << p[0] << " " << p[1] << " " << p[2];
}

// The caption names a plane and a direction in it that a paper can print: coprime indices up to
// 12, perpendicular, one bar over the whole of a negative index, and the angle by which the pair
// misses the orientation when that is more than a degree, checked against the test's own turn.
TEST(PaperCaption, ReducedPerpendicularPairsWithWholeBars) {
  const double cases[][3] = {{200, 88, 5}, {24, 31, 17}, {35, 45, 0},     {0, 45, 0},
                             {10, 20, 30}, {59, 37, 63}, {200, 100, 300}, {17.3, 63.2, 28.1}};
  const std::string bar = "\u0305";
  for (const auto& e : cases) {
    SCOPED_TRACE(::testing::Message() << e[0] << ", " << e[1] << ", " << e[2]);
    ComposeSettings s;
    s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, e[0], e[1], e[2]}, false, false};
    std::string text;
    for (const TextRun& run : Build_Paper_Scene(nullptr, s, Paper_Poles(s), {}).caption)
      text += run.text;
    const size_t at = text.find("(hkl)[uvw] ");
    ASSERT_NE(at, std::string::npos) << text;
    // The indices, read back: a number is negative when every digit of it carries a bar.
    const auto read = [&](char open, char close) {
      const size_t from = text.find(open, at + 11), to = text.find(close, from);
      const std::string inside = text.substr(from + 1, to - from - 1);
      const bool spaced = inside.find(' ') != std::string::npos;
      std::vector<int> v;
      for (size_t i = 0; i < inside.size();) {
        int value = 0, digits = 0, barred = 0;
        while (i < inside.size() && inside[i] != ' ') {
          value = value * 10 + (inside[i] - '0');
          ++digits;
          ++i;
          if (inside.compare(i, bar.size(), bar) == 0) {
            ++barred;
            i += bar.size();
          }
          if (!spaced) break;
        }
        EXPECT_TRUE(barred == 0 || barred == digits) << inside;
        v.push_back(barred ? -value : value);
        if (i < inside.size() && inside[i] == ' ') ++i;
      }
      EXPECT_EQ(v.size(), 3u) << inside;
      v.resize(3);
      return v;
    };
    const std::vector<int> h = read('(', ')'), u = read('[', ']');
    EXPECT_EQ(std::gcd(std::gcd(std::abs(h[0]), std::abs(h[1])), std::abs(h[2])), 1);
    EXPECT_EQ(std::gcd(std::gcd(std::abs(u[0]), std::abs(u[1])), std::abs(u[2])), 1);
    EXPECT_EQ(h[0] * u[0] + h[1] * u[1] + h[2] * u[2], 0);
    // The test's own turn: Bunge's g has the sample normal as its third column and the rolling
    // direction as its first, in crystal axes.
    const double d = std::acos(-1.0) / 180;
    const double c1 = std::cos(e[0] * d), s1 = std::sin(e[0] * d), c = std::cos(e[1] * d),
                 sn = std::sin(e[1] * d), c2 = std::cos(e[2] * d), s2 = std::sin(e[2] * d);
    const double nd[3] = {s2 * sn, c2 * sn, c},
                 rd[3] = {c1 * c2 - s1 * s2 * c, -c1 * s2 - s1 * c2 * c, s1 * sn};
    const double hl = std::hypot(h[0], h[1], h[2]), ul = std::hypot(u[0], u[1], u[2]);
    const double n2[3] = {h[0] / hl, h[1] / hl, h[2] / hl},
                 r2[3] = {u[0] / ul, u[1] / ul, u[2] / ul};
    const auto cross = [](const double* a, const double* b, double* out) {
      out[0] = a[1] * b[2] - a[2] * b[1];
      out[1] = a[2] * b[0] - a[0] * b[2];
      out[2] = a[0] * b[1] - a[1] * b[0];
    };
    double td[3], t2[3];
    cross(nd, rd, td);
    cross(n2, r2, t2);
    double trace = 0;
    for (int k = 0; k < 3; ++k) trace += nd[k] * n2[k] + rd[k] * r2[k] + td[k] * t2[k];
    const double miss = std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) / d;
    EXPECT_LT(miss, 3.0);
    if (miss > 1.0) {
      char apart[32];
      std::snprintf(apart, sizeof apart, "(%.1f\u00b0 apart)", miss);
      EXPECT_NE(text.find("\u2248"), std::string::npos) << text;
      EXPECT_NE(text.find(apart), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("(hkl)[uvw] = "), std::string::npos) << text;
      EXPECT_EQ(text.find("apart"), std::string::npos) << text;
    }
  }
}

// A hexagonal cell's caption names the plane and direction by four indices in its own axes (a1
// along x, c along z), worked out by hand: at (0, 0, 0) the c axis is the normal and a1 the
// rolling direction; phi2 = 30 turns a1 to -30 degrees, along a1 - a2 = [1-100]; Phi = 90 lays
// a2* (the (01-10) normal) along the normal; phi1 = 90 then brings c to the rolling direction.
TEST(PaperCaption, HexagonalCellInFourIndices) {
  const std::string bar = "\u0305";
  const struct {
    double phi1, Phi, phi2;
    std::string pair;
  } cases[] = {{0, 0, 0, "(0001)[21" + bar + "1" + bar + "0]"},
               {0, 0, 30, "(0001)[11" + bar + "00]"},
               {0, 90, 0, "(011" + bar + "0)[21" + bar + "1" + bar + "0]"},
               {90, 90, 0, "(011" + bar + "0)[0001]"}};
  for (const auto& c : cases) {
    ComposeSettings s;
    s.poles = PoleSettings{{3.21, 3.21, 5.21, 90, 90, 120, c.phi1, c.Phi, c.phi2}, false, false};
    std::string text;
    for (const TextRun& run : Build_Paper_Scene(nullptr, s, Paper_Poles(s), {}).caption)
      text += run.text;
    EXPECT_NE(text.find("(hkil)[uvtw] = " + c.pair), std::string::npos) << text;
  }
}

}  // namespace

// Each circle is titled with the family it shows, in four indices for a hexagonal cell, and its
// poles are named (hkil).
TEST(PaperScene, CircleFamiliesTitleTheFigures) {
  ComposeSettings s;
  s.poles = PoleSettings{{3.21, 3.21, 5.21, 90, 90, 120, 0, 0, 0}, false, false};
  s.poles->families = {{{0, 0, 2}, {1, 0, 0}, {1, 0, 1}}};
  const PaperScene scene = Build_Paper_Scene(nullptr, s, Paper_Poles(s), {});
  EXPECT_EQ(scene.figures[0].family, "{0002}");
  EXPECT_EQ(scene.figures[1].family, "{10-10}");
  EXPECT_EQ(scene.figures[2].family, "{10-11}");
  EXPECT_TRUE(scene.figures[2].fourIndex);
  EXPECT_EQ(scene.figures[0].poles.size(), 1u);  // (0002) at the centre, (000-2) hidden
  TextRuns runs;
  Append_Plane(runs, {1, 0, -1}, true);
  std::string text;
  for (const TextRun& r : runs) text += r.text;
  EXPECT_EQ(text, "(101\u03051\u0305)");  // (1 0 -1 -1)
  PoleFigureStore store;
  store.SlotFamily = {{{1, 1, 2}, {2, 0, 0}, {1, 1, 0}}};
  const PaperScene cubic = Build_Paper_Scene(&store, {}, {}, {});
  EXPECT_EQ(cubic.figures[0].family, "{112}");
  EXPECT_FALSE(cubic.figures[0].fourIndex);
}

namespace {

// Every text of a drawn picture lies on its page and no two lie over each other.
void ExpectTextsApart(const PaperOutput& out, const PaperLayout& L) {
  const double slack = 1e-6;
  for (size_t i = 0; i < out.texts.size(); ++i) {
    const PaperTextBox& a = out.texts[i];
    EXPECT_TRUE(a.x0 >= -slack && a.x1 <= L.width + slack && a.y0 >= -slack &&
                a.y1 <= L.height + slack)
        << "'" << a.text << "' at " << a.x0 << ".." << a.x1 << ", " << a.y0 << ".." << a.y1
        << " on a page of " << L.width << " x " << L.height;
    for (size_t j = 0; j < i; ++j) {
      const PaperTextBox& b = out.texts[j];
      const bool apart = a.x1 <= b.x0 + slack || b.x1 <= a.x0 + slack || a.y1 <= b.y0 + slack ||
                         b.y1 <= a.y0 + slack;
      EXPECT_TRUE(apart) << "'" << a.text << "' " << a.x0 << ".." << a.x1 << ", " << a.y0 << ".."
                         << a.y1 << " over '" << b.text << "' " << b.x0 << ".." << b.x1 << ", "
                         << b.y0 << ".." << b.y1;
    }
  }
}

bool HasText(const PaperOutput& out, const std::string& text) {
  return std::any_of(out.texts.begin(), out.texts.end(),
                     [&](const PaperTextBox& t) { return t.text == text; });
}

const std::vector<PlaneHkl> kSeven{{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1},
                                   {3, 3, 1}, {4, 2, 0}, {4, 2, 2}};

}  // namespace

// One figure, four, seven, in one row (wrapped only where the circles would be too small to read)
// or in rows of --columns, at widths from 40 to 1000 mm, with one colour bar or a bar each: every
// circle and every text (titles, axes, the legend's lines, the caption) on the page, no two texts
// over each other, no two circles either.
TEST(PaperLayout, AnyNumberOfFiguresInRowsAndColumns) {
  const PoleFigureStore store = Bump();  // slot 1
  struct Case {
    size_t figures;
    int columns;
    double width;
    bool each, raw;
    int rows;  // 0: as many as the width needs
    SampleDirection x = SampleDirection::South;
  };
  const Case cases[] = {{1, 0, 170, false, false, 1},
                        {4, 0, 170, false, false, 1},
                        {4, 2, 170, false, false, 2},
                        {7, 3, 170, false, false, 3},
                        {7, 0, 40, false, false, 0},
                        {7, 4, 1000, true, false, 2},
                        {3, 0, 40, true, false, 0},
                        {4, 2, 40, false, true, 2},
                        {2, 0, 1000, false, true, 1},
                        {5, 3, 170, true, false, 2, SampleDirection::East},
                        {3, 0, 85, false, false, 1, SampleDirection::North},
                        {3, 0, 85, false, false, 1, SampleDirection::West}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.figures << " figures, " << c.columns << " columns, " << c.width << " mm"
                 << (c.each ? ", each" : "") << (c.raw ? ", raw" : ""));
    const std::vector<PlaneHkl> families(kSeven.begin(), kSeven.begin() + c.figures);
    std::vector<PaperCircle> circles;
    for (const PlaneHkl& f : families) circles.push_back({f, &store, 1});
    ComposeSettings s;
    s.mode = DisplayMode::Contours;
    s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, 35, 45, 0}, false, false};
    PaperSettings paper;
    paper.widthMm = c.width;
    paper.columns = c.columns;
    paper.scaleEach = c.each;
    paper.raw = c.raw;
    paper.dpi = 50;
    paper.title = "Rolled aluminium, 80 % reduction";
    paper.xDirection = c.x;
    paper.axes = {"RD", "TD", "ND"};
    paper.labelLevels = true;
    const PaperScene scene =
        Build_Paper_Circles(circles, {}, s, Paper_Circle_Poles(s, families), paper);
    const PaperLayout& L = scene.layout;
    if (c.rows > 0) {
      EXPECT_EQ(L.rows, c.rows);
    } else {
      EXPECT_GT(L.rows, 1);
    }
    EXPECT_EQ(L.rows, (static_cast<int>(c.figures) + L.columns - 1) / L.columns);
    for (size_t f = 0; f < c.figures; ++f) {
      EXPECT_GE(L.cx[f] - L.radius, 0);
      EXPECT_LE(L.cx[f] + L.radius, L.width);
      EXPECT_GE(L.cy[f] - L.radius, 0);
      EXPECT_LE(L.cy[f] + L.radius, L.height);
      for (size_t g = 0; g < f; ++g)
        EXPECT_GE(std::hypot(L.cx[f] - L.cx[g], L.cy[f] - L.cy[g]), 2 * L.radius);
    }
    PaperOutput out;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Scene(PaperFormat::Pdf, nullptr, s, scene, paper, out, error)) << error;
    ExpectTextsApart(out, L);
    for (const PlaneHkl& f : families)
      EXPECT_TRUE(std::any_of(out.texts.begin(), out.texts.end(), [&](const PaperTextBox& t) {
        return t.text.rfind(Family_Text(f, {}) + "  (220)", 0) == 0;
      })) << Family_Text(f, {});
  }
}

// Recalculated and difference figures say what they are, each titled with its circle's family
// alone (the file's own plane only on a measured figure) and its RP under it; a signed difference
// lies on a diverging map centred on 0 mrd. A hexagonal cell's families read in four indices,
// a bar over each negative one, in the titles and the min-max lines, with or without poles.
TEST(PaperTitles, RecalculatedDifferenceAndHexagonalFigures) {
  PoleFigureStore store = Bump();  // slot 1, "(220)", 0 .. 10
  const std::vector<PaperCircle> circles{{{1, 1, 0}, &store, 1, 4.25}};
  ComposeSettings s;
  struct Case {
    PaperKind kind;
    const char* says;  // "" for none
    const char* title;
  };
  for (const Case& c :
       {Case{PaperKind::Measured, "", "{110}  (220)"},
        Case{PaperKind::Recalculated, "recalculated from the ODF", "{110}"},
        Case{PaperKind::Difference, "difference: measured \u2212 recalculated", "{110}"},
        Case{PaperKind::DifferenceSize, "difference: |measured \u2212 recalculated|", "{110}"}}) {
    SCOPED_TRACE(c.title + std::string(" ") + c.says);
    PaperSettings paper;
    paper.kind = c.kind;
    const PaperScene scene = Build_Paper_Circles(circles, {}, s, {}, paper);
    PaperOutput out;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Scene(PaperFormat::Pdf, nullptr, s, scene, paper, out, error)) << error;
    EXPECT_TRUE(HasText(out, c.title));
    EXPECT_EQ(HasText(out, "{110}  (220)"), c.kind == PaperKind::Measured);
    if (*c.says) {
      EXPECT_TRUE(HasText(out, c.says));
    }
    EXPECT_TRUE(HasText(out, "RP 4.2 %"));
    const bool difference = c.kind == PaperKind::Difference || c.kind == PaperKind::DifferenceSize;
    EXPECT_EQ(scene.units, difference ? "\u0394 mrd" : "mrd");
    EXPECT_TRUE(HasText(out, scene.units));
  }
  // A file that writes its plane bare ("220", as popLA's do) is titled with it in brackets.
  {
    PoleFigureStore bare = Bump();
    bare.PFLabel[1] = "220";
    const std::vector<PaperCircle> bareCircle{{{1, 1, 0}, &bare, 1}};
    PaperOutput out;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Scene(PaperFormat::Pdf, nullptr, s,
                                 Build_Paper_Circles(bareCircle, {}, s, {}, {}), {}, out, error))
        << error;
    EXPECT_TRUE(HasText(out, "{110}  (220)"));
  }
  // Signed: -5 .. +5 mrd on a scale symmetric about 0, 0 the map's middle.
  for (auto& ring : store.PFData[1])
    for (double& v : ring) v -= 5;
  PaperSettings signedPaper;
  signedPaper.kind = PaperKind::Difference;
  const PaperScene d = Build_Paper_Circles(circles, {}, s, {}, signedPaper);
  EXPECT_DOUBLE_EQ(d.figures[0].shown, 1.0);  // a difference is in mrd already
  EXPECT_DOUBLE_EQ(d.scaleMin, -d.scaleMax);
  EXPECT_NEAR(d.scaleMax, 5, 1e-9);
  EXPECT_DOUBLE_EQ((0 - d.figures[0].bottom) / (d.figures[0].top - d.figures[0].bottom), 0.5);

  const UnitCell hex{3.21, 3.21, 5.21, 90, 90, 120};
  const PoleFigureStore bump = Bump();
  for (bool poles : {false, true}) {
    ComposeSettings h;
    if (poles) h.poles = PoleSettings{{3.21, 3.21, 5.21, 90, 90, 120, 0, 0, 0}, false, false};
    const std::vector<PaperCircle> hexCircles{{{0, 0, 2}, &bump, 1}, {{1, 0, 0}, &bump, 1}};
    const PaperScene scene =
        Build_Paper_Circles(hexCircles, hex, h, Paper_Circle_Poles(h, {{0, 0, 2}, {1, 0, 0}}), {});
    PaperOutput out;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Scene(PaperFormat::Pdf, nullptr, h, scene, {}, out, error)) << error;
    for (const char* family : {"{0002}", "{101\u03050}"}) {
      const auto n = std::count_if(out.texts.begin(), out.texts.end(), [&](const PaperTextBox& t) {
        return t.text.rfind(family, 0) == 0;
      });
      EXPECT_EQ(n, 2) << family << " in its title and its min-max line";
    }
  }
}

// --range clips the colour scale: values above its top take the top colour, and the bar says
// ">= MAX"; given levels are the bar's ticks.
TEST(PaperScale, RangeClipsAndTheBarSaysSo) {
  const PoleFigureStore store = Popla();
  ComposeSettings s;
  PaperSettings paper;
  paper.rangeMin = 0;
  paper.rangeMax = 2;
  paper.levelsAt = {0.5, 1, 1.5};
  const PaperScene scene = Build_Paper_Scene(&store, s, {}, paper);
  EXPECT_TRUE(scene.clippedHigh);
  EXPECT_FALSE(scene.clippedLow);
  EXPECT_DOUBLE_EQ(scene.scaleMax, 2);
  PaperOutput out;
  std::string error;
  ASSERT_TRUE(Draw_Paper_Scene(PaperFormat::Pdf, &store, s, scene, paper, out, error)) << error;
  EXPECT_TRUE(HasText(out, "\u2265 2"));
  for (const char* tick : {"0.5", "1", "1.5"}) EXPECT_TRUE(HasText(out, tick)) << tick;
  EXPECT_FALSE(HasText(out, "0"));  // only the given ticks
  for (const PaperFigure& fig : scene.figures)
    if (fig.loaded) {
      EXPECT_NEAR(fig.top * fig.shown, 2, 1e-9);
    }
}

// Cells of a uniform figure print as one flat colour right to the pole with every colour map: no
// seam of the ground where the sectors of the innermost rings meet.
TEST(PaperCells, NoSeamAtThePoleWithAnyColourMap) {
  PoleFigureStore store = Bump();  // slot 1
  for (auto& ring : store.PFData[1])
    for (double& v : ring) v = 4.0;
  ComposeSettings s;
  for (const std::string& name : Color_Map_Names()) {
    SCOPED_TRACE(name);
    PaperSettings paper;
    paper.colorMap = name;
    paper.dpi = 600;
    paper.scale = false;
    const PaperScene scene = Build_Paper_Scene(&store, s, {}, paper);
    PaperOutput png;
    std::string error;
    ASSERT_TRUE(Draw_Paper_Scene(PaperFormat::Png, &store, s, scene, paper, png, error)) << error;
    ColorMap map;
    ASSERT_TRUE(Color_Map_By_Name(name, false, map));
    const Rgb want = map.At(1.0);  // 1 mrd everywhere, the top of the scale
    const double pxPerMm = paper.dpi / 25.4;
    const double cx = scene.layout.cx[1] * pxPerMm, cy = scene.layout.cy[1] * pxPerMm;
    const double r = 0.15 * scene.layout.radius * pxPerMm;  // the innermost rings
    int worst = 0;
    for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
      for (int x = static_cast<int>(cx - r); x <= cx + r; ++x) {
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r) continue;
        const uint8_t* p = png.rgb.data() + 3 * (static_cast<size_t>(y) * png.width + x);
        worst = std::max({worst, std::abs(p[0] - static_cast<int>(std::lround(want.r * 255))),
                          std::abs(p[1] - static_cast<int>(std::lround(want.g * 255))),
                          std::abs(p[2] - static_cast<int>(std::lround(want.b * 255)))});
      }
    EXPECT_LE(worst, 2);
  }
}

// The window's "Save figure for paper" of a file of one figure is one circle, with that circle's
// poles; with no figure shown, the three circles of the poles.
TEST(PaperScene, TheWindowsSaveShowsTheCirclesThatHoldAFigure) {
  const PoleFigureStore store = Bump();  // {110} alone
  ComposeSettings s;
  s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, 35, 45, 0}, false, false};
  const std::vector<PlottedPole> poles = Paper_Poles(s);
  const PaperScene one = Build_Paper_Scene(&store, s, poles, Window_Paper_Settings(false));
  ASSERT_EQ(one.figures.size(), 1u);
  EXPECT_EQ(one.figures[0].family, "{110}");
  const auto of110 =
      std::count_if(poles.begin(), poles.end(), [](const PlottedPole& p) { return p.figure == 1; });
  EXPECT_EQ(one.figures[0].poles.size(), static_cast<size_t>(of110));
  for (const PlottedPole& p : one.figures[0].poles) {
    EXPECT_EQ(p.figure, 0);
    EXPECT_EQ(std::abs(p.plane[0]) + std::abs(p.plane[1]) + std::abs(p.plane[2]), 2);  // {110}
  }
  EXPECT_EQ(Build_Paper_Scene(nullptr, s, poles, Window_Paper_Settings(false)).figures.size(), 3u);
  EXPECT_EQ(Build_Paper_Scene(&store, s, poles, {}).figures.size(), 3u);  // as the window shows
}
