// The ODF's sections as a paper figure: any number of sections in a grid that fits the page, one
// colour bar, each section titled, the named components numbered with their names in a key, and
// the fibres with the components along them. Checked on the picture's own texts (their boxes).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "odf/Odf.h"
#include "publish/OdfPaper.h"
#include "publish/OdfSections.h"

namespace {

// A sheet's ODF of 5 degree cells with one smooth peak round Goss (0, 45, 0) on a random ground.
Odf Goss_Sheet() {
  Odf odf;
  odf.grid = OrientationGrid(5, SampleSymmetry::Orthorhombic);
  odf.f.resize(odf.grid.Size());
  for (size_t c = 0; c < odf.f.size(); ++c) {
    const EulerAngles e = odf.grid.Centre(c);
    const double d2 = e.phi1 * e.phi1 + (e.Phi - 45) * (e.Phi - 45) + e.phi2 * e.phi2;
    odf.f[c] = 0.5 + 9.0 * std::exp(-d2 / 200.0);
  }
  return odf;
}

bool Apart(const PaperTextBox& a, const PaperTextBox& b) {
  return a.x1 <= b.x0 + 1e-6 || b.x1 <= a.x0 + 1e-6 || a.y1 <= b.y0 + 1e-6 || b.y1 <= a.y0 + 1e-6;
}

bool Has(const PaperOutput& out, const std::string& text) {
  return std::any_of(out.texts.begin(), out.texts.end(),
                     [&](const PaperTextBox& t) { return t.text == text; });
}

}  // namespace

// Three, seven and nineteen sections (0 to 90 by 5), of constant phi2 or phi1, at a journal's
// two widths and at 40 mm: every text on the page (the titles, the bar's levels, the key), no two
// over each other, each section titled once, the axes named once a row and once a column.
TEST(OdfSectionsFigure, GridsOfSectionsWithTheirTextsApart) {
  const Odf odf = Goss_Sheet();
  struct Case {
    size_t sections;
    bool ofPhi1;
    double width;
    int columns;
    int rows;  // expected, 0 for any
  };
  const Case cases[] = {{3, false, 170, 0, 1},  {7, false, 170, 0, 0}, {19, false, 170, 5, 4},
                        {19, false, 170, 4, 5}, {19, true, 85, 0, 0},  {7, false, 40, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sections << " sections of " << (c.ofPhi1 ? "phi1" : "phi2")
                                    << ", " << c.width << " mm, " << c.columns << " columns");
    std::vector<double> values;
    for (size_t k = 0; k < c.sections; ++k) values.push_back(c.sections == 19 ? 5.0 * k : 15.0 * k);
    OdfSectionsScene scene = Odf_Sections_Scene(odf, values, {1, 2, 4, 8}, c.ofPhi1);
    scene.widthMm = c.width;
    scene.columns = c.columns;
    scene.dpi = 100;
    PaperOutput out;
    std::string error;
    ASSERT_TRUE(Draw_Odf_Sections(PaperFormat::Pdf, scene, out, error)) << error;
    // The page's size, from its media box.
    const std::string pdf(out.bytes.begin(), out.bytes.end());
    const size_t box = pdf.find("/MediaBox [");
    ASSERT_NE(box, std::string::npos);
    double x0, y0, w, h;
    ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [ %lf %lf %lf %lf", &x0, &y0, &w, &h), 4);
    w *= 25.4 / 72;
    h *= 25.4 / 72;
    EXPECT_NEAR(w, c.width, 0.01);
    for (size_t i = 0; i < out.texts.size(); ++i) {
      const PaperTextBox& t = out.texts[i];
      EXPECT_TRUE(t.x0 >= 0 && t.x1 <= w + 1e-6 && t.y0 >= 0 && t.y1 <= h + 1e-6)
          << "'" << t.text << "' at " << t.x0 << ".." << t.x1 << ", " << t.y0 << ".." << t.y1;
      for (size_t j = 0; j < i; ++j)
        EXPECT_TRUE(Apart(t, out.texts[j]))
            << "'" << t.text << "' over '" << out.texts[j].text << "'";
    }
    const std::string held = c.ofPhi1 ? "\u03c6\u2081" : "\u03c6\u2082";
    for (double v : values) {
      char title[64];
      std::snprintf(title, sizeof title, "%s = %g°", held.c_str(), v);
      EXPECT_EQ(std::count_if(out.texts.begin(), out.texts.end(),
                              [&](const PaperTextBox& t) { return t.text == title; }),
                1)
          << title;
    }
    // The bar's units and each level beside it.
    EXPECT_TRUE(Has(out, "mrd"));
    for (const char* level : {"1", "2", "4"}) EXPECT_TRUE(Has(out, level)) << level;
    // The angle across once a column, Phi once a row.
    const std::string across = (c.ofPhi1 ? "\u03c6\u2082" : "\u03c6\u2081") + std::string(" (°)");
    const auto columns = std::count_if(out.texts.begin(), out.texts.end(),
                                       [&](const PaperTextBox& t) { return t.text == across; });
    const auto rows = std::count_if(out.texts.begin(), out.texts.end(),
                                    [](const PaperTextBox& t) { return t.text == "\u03a6"; });
    EXPECT_EQ((c.sections + columns - 1) / columns, static_cast<size_t>(rows));
    if (c.columns > 0) {
      EXPECT_EQ(columns, c.columns);
    }
    if (c.rows > 0) {
      EXPECT_EQ(rows, c.rows);
    }
  }
}

// The named components of a cubic sheet where their Bunge angles put them: Cube, Goss and Brass
// in the section phi2 = 0, Copper and rotated Goss in phi2 = 45, none outside its map or more than
// 2.5 degrees from its section; numbered in the maps, named once in the key; none with
// --no-components.
TEST(OdfSectionsFigure, ComponentsNumberedWithAKey) {
  const Odf odf = Goss_Sheet();
  const OdfSectionsScene scene = Odf_Sections_Scene(odf, {0, 45, 65}, {1, 2, 4});
  struct Want {
    size_t section;
    const char* name;
    double phi1, Phi;
  };
  for (const Want& w : {Want{0, "Cube", 0, 0}, Want{0, "Goss", 0, 45}, Want{0, "Brass", 35, 45},
                        Want{1, "Copper", 90, 35}, Want{1, "Rotated Goss", 0, 90}}) {
    const auto& m = scene.sections[w.section].markers;
    EXPECT_TRUE(std::any_of(m.begin(), m.end(),
                            [&](const OdfSectionMarker& k) {
                              return k.name == w.name &&
                                     std::hypot(k.phi1 - w.phi1, k.Phi - w.Phi) < 1.0;
                            }))
        << w.name << " in section " << w.section;
  }
  for (const OdfSection& sec : scene.sections)
    for (const OdfSectionMarker& k : sec.markers) {
      EXPECT_TRUE(k.phi1 >= -0.01 && k.phi1 <= 90.01 && k.Phi >= -0.01 && k.Phi <= 90.01) << k.name;
    }
  // Goss (0, 45, 0) lies in no section of phi2 = 65 (its variants by the sheet's and the cube's
  // symmetry keep phi2 at 0 or 90).
  for (const OdfSectionMarker& k : scene.sections[2].markers) EXPECT_NE(k.name, "Goss");

  PaperOutput out;
  std::string error;
  ASSERT_TRUE(Draw_Odf_Sections(PaperFormat::Svg, scene, out, error)) << error;
  std::vector<std::string> names;
  for (const OdfSection& sec : scene.sections)
    for (const OdfSectionMarker& k : sec.markers)
      if (std::find(names.begin(), names.end(), k.name) == names.end()) names.push_back(k.name);
  for (size_t k = 0; k < names.size(); ++k)
    EXPECT_TRUE(Has(out, std::to_string(k + 1) + "  " + names[k])) << names[k];
  EXPECT_TRUE(Has(out, "1"));  // Cube's number in its map (and the level 1 beside the bar)
  OdfSectionsScene bare = scene;
  bare.components = false;
  ASSERT_TRUE(Draw_Odf_Sections(PaperFormat::Svg, bare, out, error)) << error;
  EXPECT_FALSE(Has(out, "1  " + names[0]));
}

// More sections than a figure holds are refused with the reason; a map of points finer than a
// reader can tell apart is one image, so nineteen sections stay a small file.
TEST(OdfSectionsFigure, BoundedAndDenseMapsAsImages) {
  const Odf odf = Goss_Sheet();
  std::vector<double> many(OdfMaxSections + 1, 45.0);
  PaperOutput out;
  std::string error;
  EXPECT_FALSE(
      Draw_Odf_Sections(PaperFormat::Pdf, Odf_Sections_Scene(odf, many, {1, 2}), out, error));
  EXPECT_NE(error.find("at most 37 sections"), std::string::npos) << error;
  std::vector<double> nineteen;
  for (int k = 0; k <= 18; ++k) nineteen.push_back(5.0 * k);
  ASSERT_TRUE(
      Draw_Odf_Sections(PaperFormat::Svg, Odf_Sections_Scene(odf, nineteen, {1, 2, 4}), out, error))
      << error;
  const std::string svg(out.bytes.begin(), out.bytes.end());
  size_t images = 0;
  for (size_t at = svg.find("<image"); at != std::string::npos; at = svg.find("<image", at + 1))
    ++images;
  EXPECT_EQ(images, 19u);
  EXPECT_LT(out.bytes.size(), 8u << 20);
}

// Along the alpha fibre (phi1 = 0, phi2 = 45, Phi running) lie rotated cube at Phi 0, the
// rotated copper at 35 and rotated Goss at 90; along the gamma fibre (Phi = 54.7, phi2 = 45) the
// E and F components.
TEST(OdfFibresFigure, NamedComponentsAlongTheFibres) {
  auto near = [](const std::vector<OdfFibreMark>& marks, const std::string& name, double at) {
    return std::any_of(marks.begin(), marks.end(), [&](const OdfFibreMark& m) {
      return m.name == name && std::fabs(m.at - at) <= 2.5;
    });
  };
  const std::vector<OdfFibreMark> alpha = Odf_Fibre_Marks(0, NAN, 45);
  EXPECT_TRUE(near(alpha, "Rotated cube", 0));
  EXPECT_TRUE(near(alpha, "Rotated copper", 35));
  EXPECT_TRUE(near(alpha, "Rotated Goss", 90));
  const std::vector<OdfFibreMark> gamma = Odf_Fibre_Marks(NAN, 54.7356, 45);
  EXPECT_TRUE(near(gamma, "E", 0));
  EXPECT_TRUE(near(gamma, "F", 30));
  for (const OdfFibreMark& m : alpha) EXPECT_NE(m.name, "Cube");
}
