// The circles' families in the window: the panel menu, typed families, the families of the files
// shown, a hexagonal cell's circles and its four-index Miller fields.

#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <set>

#include "PoleSynth.h"
#include "WindowFixture.h"
#include "app/CellEditors.h"
#include "app/CirclePanels.h"
#include "compose/Compose.h"
#include "poles/Figures.h"
#include "poles/Poles.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class Families : public WindowTest {
 protected:
  // Opens the menu of a circle's panel with a click, as the user does.
  QMenu* OpenMenu(TPanel* panel) {
    QTest::mouseClick(panel, Qt::LeftButton);
    return form->FamilyMenu;
  }
  static QAction* Entry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  static QStringList Texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) out << a->text();
    return out;
  }
  QMenu* FromFile() {
    return form->FamilyMenu->findChild<QMenu*>(QStringLiteral("FamiliesFromFile"));
  }
  void SetCell(const char* a, const char* b, const char* c, int gamma) {
    const QString sep = DecimalSeparator();
    form->Ea->setText(QString::fromLatin1(a).replace(QLatin1Char('.'), sep));
    form->Eb->setText(QString::fromLatin1(b).replace(QLatin1Char('.'), sep));
    form->Ec->setText(QString::fromLatin1(c).replace(QLatin1Char('.'), sep));
    form->SBgamma->setValue(gamma);
  }
  // The red discs of figure `f` as separate blobs (4-connected), each by its pixel count.
  std::vector<int> RedBlobs(int f) const {
    const int x0 = FigureCentre[f].x - 105, x1 = FigureCentre[f].x + 105;
    std::vector<std::vector<char>> seen(220, std::vector<char>(680, 0));
    std::vector<int> blobs;
    for (int y = 0; y < 220; ++y)
      for (int x = x0; x <= x1; ++x) {
        if (seen[y][x] || SurfacePixel(x, y) != kRed) continue;
        int n = 0;
        std::vector<std::pair<int, int>> stack{{x, y}};
        seen[y][x] = 1;
        while (!stack.empty()) {
          auto [px, py] = stack.back();
          stack.pop_back();
          ++n;
          const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
          for (int d = 0; d < 4; ++d) {
            const int qx = px + dx[d], qy = py + dy[d];
            if (qx < x0 || qx > x1 || qy < 0 || qy >= 220 || seen[qy][qx]) continue;
            if (SurfacePixel(qx, qy) != kRed) continue;
            seen[qy][qx] = 1;
            stack.push_back({qx, qy});
          }
        }
        blobs.push_back(n);
      }
    return blobs;
  }
};

TEST_F(Families, AFamilyChosenInThePanelMenuGoesIntoThatCircleWithItsPoles) {
  QMenu* menu = OpenMenu(form->Panel1);
  EXPECT_TRUE(menu->isVisible());
  const QStringList usual = Texts(menu);
  for (const char* f : {"{111}", "{110}", "{100}", "{112}", "{311}"})
    EXPECT_TRUE(usual.contains(QLatin1String(f))) << f << " " << usual.join(' ').toStdString();
  EXPECT_TRUE(Entry(menu, QStringLiteral("{111}"))->isChecked());  // what the circle shows
  Entry(menu, QStringLiteral("{112}"))->trigger();

  EXPECT_EQ(form->Panel1->text(), QStringLiteral("112"));
  EXPECT_EQ(Process.Store.SlotFamily[0], (PlaneHkl{1, 1, 2}));
  EXPECT_EQ(Process.Store.SlotFamily[1], (PlaneHkl{1, 1, 0}));  // the others keep theirs
  EXPECT_TRUE(PanelsAre(kLime));                                // the poles were recomputed

  // At Euler (0, 0, 0) the sample axes are the cube's: of the 24 {112} normals the 12 with a
  // positive l lie in the upper hemisphere, each at r = 99.5 tan(tilt / 2) from the centre along
  // its (h, k) azimuth. The family is symmetric under x -> -x and y -> -y, so no sign convention
  // of the picture's axes enters.
  int upper = 0;
  for (int h : {-2, -1, 1, 2})
    for (int k : {-2, -1, 1, 2})
      for (int l : {1, 2}) {
        if (std::abs(h) + std::abs(k) + l != 4 || std::abs(h * k * l) != 2) continue;
        ++upper;
        const double len = std::sqrt(h * h + k * k + l * l);
        const double r = kStereoEquator * std::tan(std::acos(l / len) / 2);
        const double s = std::hypot(h, k);
        const int x = static_cast<int>(std::floor(FigureCentre[0].x + r * h / s));
        const int y = static_cast<int>(std::floor(FigureCentre[0].y + r * k / s));
        EXPECT_EQ(SurfacePixel(x, y), kRed) << h << k << l;
        // The readout names a plane of the family there.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\((-?\\d)(-?\\d)(-?\\d)\\)"))
                .match(form->FigureTip(QPoint(x, y)));
        ASSERT_TRUE(m.hasMatch()) << h << k << l;
        std::array<int, 3> idx{std::abs(m.captured(1).toInt()), std::abs(m.captured(2).toInt()),
                               std::abs(m.captured(3).toInt())};
        std::sort(idx.begin(), idx.end());
        EXPECT_EQ(idx, (std::array<int, 3>{1, 1, 2}));
      }
  EXPECT_EQ(upper, 12);
  EXPECT_EQ(RedBlobs(0).size(), 12u);

  // While typed Miller indices wait for "<-- Euler", a choice waits with the poles too.
  form->EH->setText(QStringLiteral("2"));
  Entry(OpenMenu(form->Panel2), QStringLiteral("{311}"))->trigger();
  EXPECT_EQ(form->Panel2->text(), QStringLiteral("311"));
  EXPECT_TRUE(PanelsAre(kRed));
}

TEST_F(Families, ATypedFamilyIsTakenAndABadOneRefusedByName) {
  struct Case {
    const char* typed;
    bool taken;
    PlaneHkl family;
    const char* caption;
  };
  const Case cases[] = {
      {"311", true, {3, 1, 1}, "311"},   {"(1 1 2)", true, {1, 1, 2}, "112"},
      {"{221}", true, {2, 2, 1}, "221"}, {"11x", false, {}, nullptr},
      {"000", false, {}, nullptr},       {"10-11", false, {}, nullptr},  // hexagonal axes
  };
  for (const Case& c : cases) {
    Process.Store.SlotFamily = kDefaultCircleFamilies;
    platform.messages.clear();
    platform.textAnswers = {QString::fromLatin1(c.typed)};
    QMenu* menu = OpenMenu(form->Panel3);
    menu->findChild<QAction*>(QStringLiteral("TypeFamily"))->trigger();
    ASSERT_FALSE(platform.textQuestions.isEmpty());
    if (c.taken) {
      EXPECT_EQ(Process.Store.SlotFamily[2], c.family) << c.typed;
      EXPECT_EQ(form->Panel3->text(), QLatin1String(c.caption));
      EXPECT_TRUE(platform.messages.empty()) << c.typed;
    } else {
      EXPECT_EQ(Process.Store.SlotFamily[2], (PlaneHkl{1, 0, 0})) << c.typed;
      ASSERT_EQ(platform.messages.size(), 1u) << c.typed;
      EXPECT_EQ(platform.messages[0].icon, MsgIcon::Warning);
      EXPECT_TRUE(platform.messages[0].text.contains(QLatin1String(c.typed)))
          << platform.messages[0].text.toStdString();
    }
  }
  // Cancelled: nothing changes, nothing is said.
  platform.messages.clear();
  platform.textAnswers.clear();
  OpenMenu(form->Panel1)->findChild<QAction*>(QStringLiteral("TypeFamily"))->trigger();
  EXPECT_EQ(Process.Store.SlotFamily[0], (PlaneHkl{1, 1, 1}));
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Families, TheFilesFamiliesWithoutACircleAreOfferedAndLandInTheCircleChosen) {
  OpenMenu(form->Panel1);
  ASSERT_NE(FromFile(), nullptr);
  EXPECT_FALSE(FromFile()->isEnabled());  // no file shown

  // popla.GPF: magnesium's 001, 100, 110, 101, 102, 103; the cubic circles take four of them.
  form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/popla.GPF"));
  platform.messages.clear();
  OpenMenu(form->Panel1);
  ASSERT_TRUE(FromFile()->isEnabled());
  EXPECT_EQ(Texts(FromFile()), (QStringList{QStringLiteral("{102}"), QStringLiteral("{103}")}));
  EXPECT_EQ(Process.Store.PFLoaded[0], 0);  // nothing of {111}

  Entry(FromFile(), QStringLiteral("{103}"))->trigger();
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("103"));
  EXPECT_EQ(Process.Store.PFLoaded[0], 1);
  EXPECT_EQ(Process.Store.PFLabel[0], "103");
  EXPECT_EQ(Process.Store.PFLoaded[1], 1);  // the other circles keep their figures
  EXPECT_EQ(Process.Store.PFLoaded[2], 1);
  // {103} is shown now; {102} is still offered.
  OpenMenu(form->Panel1);
  EXPECT_EQ(Texts(FromFile()), QStringList{QStringLiteral("{102}")});
}

TEST_F(Families, AHexagonalCellTakesTheBasalPrismAndPyramidalCirclesAndGivesThemBack) {
  EXPECT_EQ(form->SBgamma->maximum(), 120);
  form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/popla.GPF"));
  platform.messages.clear();
  SetCell("3.21", "3.21", "5.21", 120);
  // Placed anew without a box at every step of the cell: the picture's tooltip says where.
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(form->FigureTip(QPoint(230, 110)).contains(QStringLiteral("001 w {0002}")))
      << form->FigureTip(QPoint(230, 110)).toStdString();
  EXPECT_EQ(form->Lgamma->text(), QStringLiteral("120"));
  EXPECT_EQ(Process.Store.SlotFamily, kHexagonalCircleFamilies);
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("0002"));
  EXPECT_EQ(form->Panel2->text(), QStringLiteral("10-10"));
  EXPECT_EQ(form->Panel3->text(), QStringLiteral("10-11"));
  for (TPanel* p : {form->Panel1, form->Panel2, form->Panel3}) {
    EXPECT_GE(p->width(), p->sizeHint().width()) << p->text().toStdString();  // not clipped
    EXPECT_EQ(p->x(), p->property("describedBox").toRect().x());              // grown to the right
  }
  // Each figure of magnesium in the circle of its own family.
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(Process.Store.PFLabel[0], "001");
  EXPECT_EQ(Process.Store.PFLabel[1], "100");
  EXPECT_EQ(Process.Store.PFLabel[2], "101");
  // The menu offers the hexagonal families in four indices.
  QMenu* menu = OpenMenu(form->Panel2);
  for (const char* f : {"{0002}", "{10-10}", "{10-11}", "{11-20}", "{10-12}"})
    EXPECT_TRUE(Texts(menu).contains(QLatin1String(f))) << f;
  EXPECT_EQ(Texts(FromFile()), (QStringList{QStringLiteral("{11-20}"), QStringLiteral("{10-12}"),
                                            QStringLiteral("{10-13}")}));
  menu->hide();

  // The poles of a hexagonal cell at a gamma above 90 draw: {0002} at Euler (0, 0, 0) is the
  // centre of the first circle.
  Click(form->Redraw);
  EXPECT_EQ(SurfacePixel(FigureCentre[0].x, FigureCentre[0].y), kRed);
  EXPECT_TRUE(form->FigureTip(QPoint(FigureCentre[0].x, FigureCentre[0].y))
                  .contains(QString::fromUtf8("Płaszczyzna: (0002)")));

  form->SBgamma->setValue(90);  // no longer hexagonal: the cubic circles come back
  EXPECT_EQ(Process.Store.SlotFamily, kDefaultCircleFamilies);
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("111"));
  EXPECT_EQ(Process.Store.PFLabel[1], "110");

  // A circle the user chose belongs to the crystal system it was chosen for: {311} of a cubic
  // cell would read as (31-41) of a hexagonal one. Another system brings its own circles, and
  // the figures go where its equivalence puts them.
  form->Circles().Set_Circle_Family(form.get(), 0, {3, 1, 1});
  ASSERT_EQ(Process.Store.SlotFamily[0], (PlaneHkl{3, 1, 1}));
  form->SBgamma->setValue(120);
  EXPECT_EQ(Process.Store.SlotFamily, kHexagonalCircleFamilies);
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("0002"));
  EXPECT_EQ(form->Panel2->text(), QStringLiteral("10-10"));
  EXPECT_EQ(Process.Store.PFLabel[0], "001");
  EXPECT_EQ(Process.Store.PFLabel[1], "100");
  EXPECT_EQ(Process.Store.PFLabel[2], "101");
}

TEST_F(Families, CellsOfAnyAngleWithinTheBarsDrawFinitePoles) {
  // Gamma beyond 90 for cells that are not hexagonal too: every pole a finite point.
  const CellOrientation cells[] = {
      {1, 1, 1, 90, 90, 120, 10, 20, 30}, {1, 2, 3, 90, 90, 120, 0, 45, 0},
      {1, 1, 1, 60, 60, 120, 0, 0, 0},    {1, 1.5, 1, 1, 1, 120, 30, 60, 90},
      {2, 2, 2, 90, 90, 1, 0, 90, 0},     {1, 1, 1, 90, 1, 120, 0, 0, 0}};
  for (const CellOrientation& c : cells) {
    CrystalState state;
    state.Families = {{{1, 1, 1}, {1, 1, 0}, {1, 0, 0}}};
    Orient_Crystal(state, c);
    for (const PlottedPole& p : ListPoles(state, false)) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.alpha << " " << c.gamma;
    }
  }
}

// Bunge angles (degrees) of a hexagonal orientation: the plane (hkil) parallel to the sheet and
// the direction [uvtw] along its first axis, crystal axes x along a1 and z along c.
EulerAngles Hex_Bunge(std::array<int, 4> p, std::array<int, 4> d, double a, double c) {
  const double s3 = std::sqrt(3.0);
  // Direction: u a1 + v a2 + t a3 + w c.
  const double dir[3] = {a * (d[0] - d[1] / 2.0 - d[2] / 2.0), a * s3 / 2 * (d[1] - d[2]),
                         c * d[3]};
  // Plane normal: h a1* + k a2* + l c*, with a1* = (1, 1/sqrt3, 0) / a, a2* = (0, 2/sqrt3, 0) / a.
  const double nrm[3] = {p[0] / a, (p[0] + 2.0 * p[1]) / (s3 * a), p[3] / c};
  auto unit = [](const double v[3], double out[3]) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) out[i] = v[i] / l;
  };
  double rd[3], nd[3];
  unit(dir, rd);
  unit(nrm, nd);
  const double td[3] = {nd[1] * rd[2] - nd[2] * rd[1], nd[2] * rd[0] - nd[0] * rd[2],
                        nd[0] * rd[1] - nd[1] * rd[0]};
  // The columns of Bunge's g are the sample axes in crystal coordinates: g31 = RD_z, g32 = TD_z,
  // g13 = ND_x, g23 = ND_y, g33 = ND_z.
  auto deg = [](double r) { return std::fmod(r * 180 / kPi + 360, 360); };
  return {deg(std::atan2(rd[2], -td[2])), std::acos(nd[2]) * 180 / kPi,
          deg(std::atan2(nd[0], nd[1]))};
}

TEST_F(Families, AHexagonalCellsMillerFieldsTakeAndShowFourIndices) {
  SetCell("3.21", "3.21", "5.21", 120);
  EXPECT_FALSE(form->Ei->isHidden());
  EXPECT_FALSE(form->Et->isHidden());
  EXPECT_TRUE(form->Label18->text().contains(QString::fromUtf8("x ∥ a1, z ∥ c")));
  // Euler (0, 0, 0): the basal plane on the sheet, a1 along its first axis.
  EXPECT_EQ(form->EL->text(), QStringLiteral("1"));
  EXPECT_EQ(form->EH->text(), QStringLiteral("0"));
  EXPECT_EQ(form->EU->text(), QStringLiteral("2"));
  EXPECT_EQ(form->EV->text(), QStringLiteral("-1"));
  EXPECT_EQ(form->Et->text(), QStringLiteral("t = -1"));

  struct Case {
    std::array<int, 4> hkil, uvtw;
  };
  const Case cases[] = {{{1, 0, -1, 0}, {0, 0, 0, 1}},
                        {{1, 0, -1, 0}, {-1, 2, -1, 0}},
                        {{1, 1, -2, 0}, {0, 0, 0, 1}},
                        {{1, 1, -2, 0}, {-1, 1, 0, 0}}};
  for (const Case& c : cases) {
    // Typed: h, k, l and u, v, w; i and t follow.
    QLineEdit* edits[6] = {form->EH, form->EK, form->EL, form->EU, form->EV, form->EW};
    const int typed[6] = {c.hkil[0], c.hkil[1], c.hkil[3], c.uvtw[0], c.uvtw[1], c.uvtw[3]};
    for (int i = 0; i < 6; ++i) edits[i]->setText(QString::number(typed[i]));
    EXPECT_EQ(form->Ei->text(), QStringLiteral("i = %1").arg(c.hkil[2]));
    EXPECT_EQ(form->Et->text(), QStringLiteral("t = %1").arg(c.uvtw[2]));
    Click(form->BToEuler);
    const EulerAngles want = Hex_Bunge(c.hkil, c.uvtw, 3.21, 5.21);
    const int bars[3] = {form->SBfi1->value(), form->SBFI->value(), form->SBfi2->value()};
    const double wanted[3] = {want.phi1, want.Phi, want.phi2};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(bars[i], std::lround(wanted[i]) % 360, 0)
          << i << " " << c.hkil[0] << c.hkil[1] << c.hkil[3] << c.uvtw[0] << c.uvtw[1];
    // Back through the bars: the same four indices.
    form->SBfi1->setValue((bars[0] + 1) % 360);
    form->SBfi1->setValue(bars[0]);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(edits[i]->text().toInt(), typed[i]) << i;
  }
  EXPECT_TRUE(platform.messages.empty());

  // Back to a cubic cell: three indices, no derived labels.
  form->SBgamma->setValue(90);
  EXPECT_TRUE(form->Ei->isHidden());
  EXPECT_EQ(form->Label18->text(), QString::fromUtf8("Wskaźniki Millera:"));
}

TEST_F(Families, TheFitOfAHexagonalCellGivesFourIndicesAndFollowsTheCircles) {
  // Magnesium's basal, prism and pyramidal figures of one orientation, synthesised from the
  // hexagonal metric.
  synth::Texture t;
  t.components = {{20, 35, 10, 1, 6}};
  t.labels = {"0002", "10-10", "10-11"};  // popLA's label field holds five characters
  t.families = {"(0002)", "(10-10)", "(10-11)"};
  t.a = t.b = 3.21;
  t.c = 5.21;
  t.hexagonal = true;
  QTemporaryDir dir;
  SetCell("3.21", "3.21", "5.21", 120);
  form->Open_PF_File(form.get(),
                     WriteFile(dir, "mg.epf", QByteArray::fromStdString(synth::PopLA(t))));
  for (const auto& msg : platform.messages) ADD_FAILURE() << msg.text.toStdString();
  ASSERT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  platform.messages.clear();
  form->FitOrientation->trigger();
  ASSERT_EQ(platform.messages.size(), 1u);
  const QString text = platform.messages[0].text;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("\\((-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)\\)"
                                        "\\[(-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)\\]"))
          .match(text);
  ASSERT_TRUE(m.hasMatch()) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Wskaźniki Millera-Bravais (x ∥ a1, z ∥ c): (")));
  auto at = [&](int i) { return m.captured(i).toInt(); };
  EXPECT_EQ(at(3), -(at(1) + at(2)));
  EXPECT_EQ(at(7), -(at(5) + at(6)));
  // The orientation synthesised, on the bars (this one is in the fundamental zone the search
  // reports).
  EXPECT_NEAR(form->SBfi1->value(), 20, 2);
  EXPECT_NEAR(form->SBFI->value(), 35, 2);
  EXPECT_NEAR(form->SBfi2->value(), 10, 2);
  // The figures the fit used are the circles' families, as the window writes them.
  EXPECT_TRUE(text.contains(QStringLiteral("0002, 10-10, 10-11"))) << text.toStdString();
}

}  // namespace
