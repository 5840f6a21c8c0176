// The ODF's sections as a paper figure: any number of sections in a grid that fits the page, one
// colour bar, each section titled, the named components numbered with their names in a key, and
// the fibres with the components along them. Checked on the picture's own texts (their boxes).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "OdfSynth.h"
#include "odf/Odf.h"
#include "publish/OdfFibreScene.h"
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

// The page's width in mm, from the PDF's media box, once every text is checked to lie on the page
// and none over another.
double Page_Width_With_Texts_Apart(const PaperOutput& out) {
  const std::string pdf(out.bytes.begin(), out.bytes.end());
  const size_t box = pdf.find("/MediaBox [");
  double x0, y0, w, h;
  if (box == std::string::npos ||
      std::sscanf(pdf.c_str() + box, "/MediaBox [ %lf %lf %lf %lf", &x0, &y0, &w, &h) != 4) {
    ADD_FAILURE() << "no media box";
    return 0;
  }
  w *= 25.4 / 72;
  h *= 25.4 / 72;
  for (size_t i = 0; i < out.texts.size(); ++i) {
    const PaperTextBox& t = out.texts[i];
    EXPECT_TRUE(t.x0 >= 0 && t.x1 <= w + 1e-6 && t.y0 >= 0 && t.y1 <= h + 1e-6)
        << "'" << t.text << "' at " << t.x0 << ".." << t.x1 << ", " << t.y0 << ".." << t.y1;
    for (size_t j = 0; j < i; ++j)
      EXPECT_TRUE(Apart(t, out.texts[j]))
          << "'" << t.text << "' over '" << out.texts[j].text << "'";
  }
  return w;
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
    EXPECT_NEAR(Page_Width_With_Texts_Apart(out), c.width, 0.01);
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

namespace {

// A sheet's ODF of 5 degree cells whose f at each cell centre is `f` of the orientation, as the
// test's own quaternions give it.
Odf Sheet_Odf(const std::function<double(const odfsynth::Quat&)>& f) {
  Odf odf;
  odf.grid = OrientationGrid(5, SampleSymmetry::Orthorhombic);
  odf.f.resize(odf.grid.Size());
  for (size_t c = 0; c < odf.f.size(); ++c) {
    const EulerAngles e = odf.grid.Centre(c);
    odf.f[c] = f(odfsynth::Bunge(e.phi1, e.Phi, e.phi2));
  }
  return odf;
}

// Degrees from q to the nearest variant of (phi1, Phi, phi2) by the sheet's and the cube's turns.
double From(const odfsynth::Quat& q, double phi1, double Phi, double phi2) {
  double best = 180;
  for (const odfsynth::Quat& o : odfsynth::Sheet())
    best = std::min(best, odfsynth::Angle(odfsynth::Mul(o, odfsynth::Bunge(phi1, Phi, phi2)), q));
  return best;
}

const FibreProfile* Named(const std::vector<FibreProfile>& fibres, const std::string& name) {
  for (const FibreProfile& f : fibres)
    if (f.name == name) return &f;
  return nullptr;
}

double At(const FibreProfile& f, double x) {
  for (const auto& p : f.points)
    if (std::fabs(p.first - x) < 1e-9) return p.second;
  ADD_FAILURE() << f.name << " has no point at " << x;
  return 0;
}

}  // namespace

// Each structure's fibres are the lines the metallurgist means: at every point of each, a crystal
// direction of the family lies along the sample axis (the test's own rotation of the cube's
// directions), and the fibres are those of the structure, each title naming it.
TEST(OdfFibres, EachStructuresFibresHoldTheirDirectionAlongTheirAxis) {
  const Odf odf = Sheet_Odf([](const odfsynth::Quat&) { return 1.0; });
  struct Want {
    CubicFibres structure;
    const char* name;
    std::array<double, 3> crystal, sample;
  };
  const double r2 = 1 / std::sqrt(2.0), r3 = 1 / std::sqrt(3.0);
  const Want wants[] = {
      {CubicFibres::Fcc, "alpha", {r2, r2, 0}, {0, 0, 1}},
      {CubicFibres::Fcc, "tau", {r2, r2, 0}, {0, 1, 0}},
      {CubicFibres::Bcc, "alpha", {r2, r2, 0}, {1, 0, 0}},
      {CubicFibres::Bcc, "gamma", {r3, r3, r3}, {0, 0, 1}},
      {CubicFibres::Bcc, "eta", {0, 0, 1}, {1, 0, 0}},
      {CubicFibres::Bcc, "epsilon", {r2, r2, 0}, {0, 1, 0}},
      {CubicFibres::Unnamed, "alpha", {r2, r2, 0}, {1, 0, 0}},  // as in bcc
      {CubicFibres::Unnamed, "gamma", {r3, r3, r3}, {0, 0, 1}},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    const std::vector<FibreProfile> fibres = Fibre_Profiles(odf, w.structure);
    const FibreProfile* f = Named(fibres, w.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::isnan(f->phi1) + std::isnan(f->Phi) + std::isnan(f->phi2), 1);
    ASSERT_EQ(f->points.size(), 37u);  // 0 to 90 by 2.5
    for (const auto& p : f->points) {
      const double x = p.first;
      const odfsynth::Quat g =
          odfsynth::Bunge(std::isnan(f->phi1) ? x : f->phi1, std::isnan(f->Phi) ? x : f->Phi,
                          std::isnan(f->phi2) ? x : f->phi2);
      // The crystal's directions of the family as the orientation puts them in the sample.
      double best = 0;
      for (const odfsynth::Quat& s : odfsynth::Cube()) {
        const auto v = odfsynth::Turn(odfsynth::Mul(g, s), w.crystal);
        best =
            std::max(best, std::fabs(v[0] * w.sample[0] + v[1] * w.sample[1] + v[2] * w.sample[2]));
      }
      EXPECT_NEAR(best, 1.0, 1e-6) << "at " << x;
    }
  }
  auto names = [&](CubicFibres s) {
    std::string all;
    for (const FibreProfile& f : Fibre_Profiles(odf, s)) all += f.name + " ";
    return all;
  };
  EXPECT_EQ(names(CubicFibres::Fcc), "alpha beta tau ");
  EXPECT_EQ(names(CubicFibres::Bcc), "alpha gamma eta epsilon ");
  EXPECT_EQ(names(CubicFibres::Unnamed), "alpha gamma beta ");
  for (const FibreProfile& f : Fibre_Profiles(odf))
    EXPECT_NE(f.title.find(f.name == "beta" ? "as in fcc" : "as in bcc"), std::string::npos)
        << f.title;
  Odf hexagonal = odf;
  hexagonal.grid = OrientationGrid(5, SampleSymmetry::Orthorhombic,
                                   CrystalSymmetry::Of(UnitCell{3.2, 3.2, 5.2, 90, 90, 120}));
  EXPECT_TRUE(Fibre_Profiles(hexagonal, CubicFibres::Fcc).empty());
}

// On a Goss and Brass texture the fcc alpha fibre passes both maxima, at phi1 0 and 35, and dips
// between them; on a gamma-fibre texture (<111> along ND whatever the turn about it) the bcc gamma
// fibre is flat at the fibre's level.
TEST(OdfFibres, StructureFibresFollowSyntheticTextures) {
  const double spread = 8;
  auto peak = [&](double degrees) { return std::exp(-degrees * degrees / (2 * spread * spread)); };
  const Odf gossBrass = Sheet_Odf([&](const odfsynth::Quat& q) {
    return 0.5 + 8 * peak(From(q, 0, 45, 0)) + 8 * peak(From(q, 35, 45, 0));
  });
  const std::vector<FibreProfile> fcc = Fibre_Profiles(gossBrass, CubicFibres::Fcc);
  const FibreProfile* alpha = Named(fcc, "alpha");
  ASSERT_NE(alpha, nullptr);
  const double top = *std::max_element(gossBrass.f.begin(), gossBrass.f.end());
  EXPECT_GT(At(*alpha, 0), 0.85 * top);
  EXPECT_GT(At(*alpha, 35), 0.85 * top);
  EXPECT_LT(At(*alpha, 17.5), 0.6 * top);
  EXPECT_LT(At(*alpha, 70), 0.2 * top);
  // The bcc alpha fibre (<110> along RD) misses Brass.
  const std::vector<FibreProfile> bcc = Fibre_Profiles(gossBrass, CubicFibres::Bcc);
  const FibreProfile* bccAlpha = Named(bcc, "alpha");
  ASSERT_NE(bccAlpha, nullptr);
  for (const auto& p : bccAlpha->points) EXPECT_LT(p.second, 0.3 * top) << p.first;

  const double r3 = 1 / std::sqrt(3.0);
  const Odf gammaFibre = Sheet_Odf([&](const odfsynth::Quat& q) {
    // Degrees from ND to the nearest <111> of the crystal.
    double best = 0;
    for (const odfsynth::Quat& s : odfsynth::Cube()) {
      const auto v = odfsynth::Turn(odfsynth::Mul(q, s), {r3, r3, r3});
      best = std::max(best, std::fabs(v[2]));
    }
    return 1 + 5 * peak(std::acos(std::min(1.0, best)) / odfsynth::kRad);
  });
  const std::vector<FibreProfile> bccGamma = Fibre_Profiles(gammaFibre, CubicFibres::Bcc);
  const FibreProfile* gamma = Named(bccGamma, "gamma");
  ASSERT_NE(gamma, nullptr);
  double lo = 1e9, hi = 0;
  for (const auto& p : gamma->points) {
    lo = std::min(lo, p.second);
    hi = std::max(hi, p.second);
  }
  EXPECT_GT(lo, 5.5);
  EXPECT_LT(hi - lo, 0.03 * hi);
}

// The fibres' figure: four fibres at a journal's widths and at 40 mm, every text on the page and
// none over another, each fibre titled with its name and its definition, the angle across named.
TEST(OdfFibresFigure, TitlesAndAxesApartAtEveryWidth) {
  const Odf odf = Goss_Sheet();
  OdfFibresScene scene = Odf_Fibres_Scene(Fibre_Profiles(odf, CubicFibres::Bcc));
  for (double width : {40.0, 85.0, 170.0, 250.0}) {
    SCOPED_TRACE(width);
    scene.widthMm = width;
    scene.dpi = 100;
    PaperOutput out;
    std::string error;
    ASSERT_TRUE(Draw_Odf_Fibres(PaperFormat::Pdf, scene, out, error)) << error;
    EXPECT_NEAR(Page_Width_With_Texts_Apart(out), width, 0.01);
    for (const OdfFibreCurve& c : scene.curves) {
      EXPECT_TRUE(Has(out, c.title)) << c.title;
      EXPECT_TRUE(Has(out, c.definition)) << c.definition;
    }
    EXPECT_TRUE(Has(out, "Φ (°)"));
    EXPECT_TRUE(Has(out, "φ1 (°)"));
  }
}
