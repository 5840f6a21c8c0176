#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "WindowFixture.h"
#include "app/Legend.h"
#include "formats/Layouts.h"
#include "poles/Figures.h"

namespace {

// A measured figure of the usual header (alpha 5 to 90, beta 5 to 360, divisor 100) whose field
// for ring i, value j is value(i, j).
QByteArray Figure(const char* label, const std::function<int(int, int)>& value) {
  QByteArray out = "measured figure " + QByteArray(label) + "\r\n";
  out += QByteArray(label) + "  5.0 90.0  5.0360.0" + QByteArray(10, ' ') + "  100" +
         QByteArray(5, ' ') + "\r\n";
  for (int i = 0; i <= 18; ++i)
    for (int line = 0; line < 4; ++line) {
      out += ' ';
      for (int f = 0; f < 18; ++f)
        out += QByteArray::number(value(i, line * 18 + f)).rightJustified(4);
      out += "\r\n";
    }
  return out + "\r\n";
}

class Measured : public WindowTest {
 protected:
  QString Write(const char* name, const QByteArray& bytes) { return WriteFile(dir, name, bytes); }
  void Load(const QString& path) {
    platform.fileAnswers << path;
    Click(form->BLoad);
  }
  // Something other than the empty frame's white shows inside figure k's disc.
  bool Rendered(int k) {
    const int cx = 120 + 220 * k;
    int other = 0;
    for (int y = 30; y < 190; y += 7)
      for (int x = cx - 80; x < cx + 80; x += 7)
        if (std::hypot(x - cx, y - 110) < 85 && x != cx && y != 110 && SurfacePixel(x, y) != kWhite)
          ++other;
    return other > 50;
  }

  QTemporaryDir dir;
};

auto Ramp = [](int i, int j) { return 10 * i + j; };

}  // namespace

TEST_F(Measured, OnlyTheLoadedFamiliesAreRendered) {
  Load(Write("one.pf", Figure("(110)", Ramp)));
  EXPECT_EQ(platform.dialogs, 1);
  EXPECT_EQ(platform.lastDefaultExt, QStringLiteral("pf"));
  EXPECT_EQ(platform.lastInitialName, QStringLiteral("*.pf"));
  // First every file of every layout read, then one filter a layout, then every file.
  EXPECT_EQ(platform.lastFilterName, QString::fromUtf8("Wszystkie pliki figur biegunowych"));
  EXPECT_EQ(platform.lastFilterPattern.split(QLatin1Char(' ')).mid(0, 2),
            (QStringList{QStringLiteral("*.pf"), QStringLiteral("*.epf")}));
  for (const PFLayout& layout : PF_Layouts()) {
    const QString filter = QString::fromUtf8(layout.filter);
    const QString patterns = filter.mid(filter.indexOf(QLatin1Char('(')) + 1).chopped(1);
    for (const QString& p : patterns.split(QLatin1Char(' ')))
      EXPECT_TRUE(platform.lastFilterPattern.split(QLatin1Char(' ')).contains(p)) << layout.name;
    EXPECT_EQ(
        platform.lastMoreFilters.filter(QLatin1String(layout.name) + QStringLiteral(" (")).size(),
        1)
        << layout.name;
  }
  EXPECT_EQ(platform.lastMoreFilters.first(),
            QStringLiteral("popLA (*.pf *.epf *.gpf *.PF *.EPF *.GPF)"));
  EXPECT_EQ(platform.lastMoreFilters.last(), QStringLiteral("All files (*)"));
  EXPECT_TRUE(platform.lastMoreFilters.contains(QStringLiteral("LaboTex EPF (*.epf *.EPF)")));
  EXPECT_EQ(Process.MeasuredShown, 1);
  EXPECT_EQ(Process.FrameReady, 1);
  EXPECT_FALSE(Rendered(0));
  EXPECT_TRUE(Rendered(1));
  EXPECT_FALSE(Rendered(2));
  EXPECT_FALSE(form->Progress->isVisible());
  EXPECT_EQ(form->Progress->maximum(), 18);
  EXPECT_EQ(platform.hourglass, (std::vector<bool>{true, false}));
  EXPECT_TRUE(platform.messages.empty());

  // The next dialog opens on the file loaded last, in its folder.
  Load(Write("two.pf", Figure("(100)", Ramp)));
  EXPECT_EQ(platform.lastInitialName,
            dir.filePath(QStringLiteral("one.pf")));  // the reader clears every flag first
  EXPECT_FALSE(Rendered(0));
  EXPECT_FALSE(Rendered(1));
  EXPECT_TRUE(Rendered(2));
}

TEST_F(Measured, CellsCarryTheGreyOfTheirValue) {
  // Ring i holds 25 * i everywhere: PFMax 4.5 at ring 18, grey = trunc(255 - v * 255 / 4.5).
  Load(Write("rings.pf", Figure("(111)", [](int i, int) { return 25 * i; })));
  for (int i : {2, 6, 10, 14}) {
    // The middle of ring i's cell: its own tilt, on the poles' projection.
    const double alpha = i * 5 * 0.017453292;
    const double r = 99.5 * std::tan(alpha / 2);
    const int x = static_cast<int>(120 + r * std::cos(0.785398)),
              y = static_cast<int>(110 + r * std::sin(0.785398));
    const int grey = static_cast<int>(255.0 - 0.25 * i * (255.0 / 4.5));
    EXPECT_EQ(SurfacePixel(x, y), (Color{static_cast<uint8_t>(grey), static_cast<uint8_t>(grey),
                                         static_cast<uint8_t>(grey)}))
        << "ring " << i;
  }
}

TEST_F(Measured, RealFileRendersItsCubicFigures) {
  Load(QStringLiteral(POLE_TEST_DATA "/popla.epf"));
  // (110) and (200) are drawn; (103) and (112) have no circle, so {111} stays empty.
  EXPECT_FALSE(Rendered(0));
  for (int k = 1; k < 3; ++k) EXPECT_TRUE(Rendered(k)) << k;
  // A cell at beta 45 of every ring holds the grey its value gives.
  for (int k = 1; k < 3; ++k) {
    const double pfmax = Process.Store.PFMax[k];
    for (int i = 7; i <= 16; i += 3) {  // cells at least two pixels wide
      const double v = Process.Store.PFData[k][i][9];
      const double r = 99.5 * std::tan(i * 5 * 0.017453292 / 2);
      const int x = static_cast<int>(120 + 220 * k + r * std::cos(0.785398));
      const int y = static_cast<int>(110 + r * std::sin(0.785398));
      const uint8_t g = static_cast<uint8_t>(static_cast<int>(255.0 - v * (255.0 / pfmax)));
      EXPECT_EQ(SurfacePixel(x, y), (Color{g, g, g})) << "figure " << k << " ring " << i;
    }
  }
  // The measured range ends at 80 degrees: the dotted blue circle at its last ring's edge, 82.5.
  EXPECT_GT(CountColour({0, 0, 255}), 100);

  Click(form->RBShow2);
  EXPECT_TRUE(Rendered(1));
  Click(form->RBShow3);
  EXPECT_TRUE(form->RBShow3->isChecked());
  EXPECT_FALSE(form->RBShow1->isChecked());
  EXPECT_EQ(form->Progress->maximum(), 2 * 16 + 2 * 200);
  EXPECT_GT(CountColour(kBlack, 250, 20, 430, 200), 100);  // contour lines
}

TEST_F(Measured, DisplayModeBeforeAnyLoadRecomposesTheEmptyFrames) {
  Click(form->Redraw);
  ASSERT_TRUE(PanelsAre(kLime));
  ASSERT_GT(CountColour(kRed), 0);
  Click(form->RBShow2);
  EXPECT_TRUE(PanelsAre(kRed));
  EXPECT_EQ(CountColour(kRed), 0);
  EXPECT_EQ(SurfacePixel(0, 0), kGround);
  EXPECT_EQ(Process.FrameReady, 1);
  EXPECT_TRUE(platform.hourglass.empty());  // nothing measured to compose

  form->CBPrzerysuj->click();  // with "Zawsze" the poles come back at once
  Click(form->RBShow1);
  EXPECT_TRUE(PanelsAre(kLime));
  EXPECT_GT(CountColour(kRed), 0);
}

TEST_F(Measured, RedrawContourWipesPolesWithoutTurningPanelsRed) {
  form->CBPrzerysuj->click();
  ASSERT_GT(CountColour(kRed), 0);
  Click(form->BRedrawContur);
  EXPECT_EQ(CountColour(kRed), 0);
  EXPECT_TRUE(PanelsAre(kLime));
}

TEST_F(Measured, CancelledDialogChangesNothing) {
  Click(form->Redraw);
  Click(form->BLoad);  // the fake answers as a cancelled dialog
  EXPECT_EQ(platform.dialogs, 1);
  EXPECT_EQ(Process.MeasuredShown, 0);
  EXPECT_GT(CountColour(kRed), 0);
  EXPECT_TRUE(PanelsAre(kLime));
}

TEST_F(Measured, FileThatCannotBeOpenedIsReportedAndTheFramesStayEmpty) {
  Load(Write("good.pf", Figure("(110)", Ramp)));
  ASSERT_TRUE(Rendered(1));
  Load(dir.filePath(QStringLiteral("missing.pf")));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(platform.messages[0].text.contains(QStringLiteral("missing.pf")));
  EXPECT_TRUE(platform.messages[0].text.startsWith(QString::fromUtf8("Nie można")));
  EXPECT_EQ(Process.MeasuredShown, 1);
  EXPECT_TRUE(Rendered(1));  // a load that fails leaves the picture as it was

  Click(form->BLanguage);
  Load(dir.filePath(QStringLiteral("missing.pf")));
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_TRUE(platform.messages[1].text.startsWith(QStringLiteral("Cannot open")));
}

TEST_F(Measured, ContourLevelsShownAndUsedAtTheNextComposition) {
  Load(Write("one.pf", Figure("(110)", Ramp)));
  Click(form->RBShow3);
  const int five = CountColour(kBlack, 250, 20, 430, 200);
  form->TBContur->setValue(8);
  EXPECT_EQ(form->EDContur->text(), QStringLiteral("8"));
  EXPECT_EQ(CountColour(kBlack, 250, 20, 430, 200), five);  // nothing redrawn yet
  Click(form->BRedrawContur);
  EXPECT_GT(CountColour(kBlack, 250, 20, 430, 200), five);
  EXPECT_EQ(form->Progress->maximum(), 200 + 18);

  form->CBExact->setChecked(true);
  Click(form->BRedrawContur);
  EXPECT_GT(CountColour({216, 216, 216}, 250, 20, 430, 200), 0);  // smoothed diagonals
}

TEST_F(Measured, BrokenFileNeverDrawsOutsideOrCrashes) {
  QByteArray wild = Figure("(111)", Ramp);
  wild.replace("  5.0 90.0", "  9.9999.9");  // rings far beyond the equator
  Load(Write("wild.pf", wild));
  EXPECT_EQ(Process.FrameReady, 1);
  for (QRadioButton* mode : {form->RBShow2, form->RBShow3}) Click(mode);
  EXPECT_EQ(Process.FrameReady, 1);
}

// The legend beside the picture: white is nothing and black each figure's maximum, in mrd, the
// figure divided by its mean over the measured range with each ring weighted by the area of its
// band on the sphere; in contours mode the levels drawn, as many as the track bar asks.
TEST_F(Measured, TheLegendGivesEachFiguresRangeInMrd) {
  Load(Write("rings.pf", Figure("(111)", [](int i, int) { return 25 * i; })));
  // The mean worked out here: ring i stands for the band half a step (5 degrees) to either side
  // of i * 5 degrees, ring 0 for the disc within 2.5 degrees, none beyond the equator.
  constexpr double kDeg = 3.14159265358979323846 / 180;
  double sum = 0, area = 0;
  for (int i = 0; i <= 18; ++i) {
    const double from = i == 0 ? 0 : std::min(5.0 * i - 2.5, 90.0);
    const double to = std::min(5.0 * i + 2.5, 90.0);
    const double w = std::cos(from * kDeg) - std::cos(to * kDeg);
    sum += w * 0.25 * i;  // the file's 25 i over its divisor 100
    area += w;
  }
  const double topMrd = 0.25 * 18 / (sum / area);
  const Legend::Scale& s = form->Scale_Legend().Scales()[0];
  ASSERT_TRUE(s.shown);
  EXPECT_TRUE(s.mrd);
  EXPECT_NEAR(s.top, topMrd, 1e-9 * topMrd);
  EXPECT_FALSE(form->Scale_Legend().Scales()[1].shown);
  const QString text = form->Scale_Legend().Text()->text();
  EXPECT_TRUE(
      text.contains(QString::fromUtf8("{111}: 0 – %1 mrd").arg(QLocale().toString(topMrd, 'g', 3))))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Figury zmierzone."))) << text.toStdString();

  form->TBContur->setValue(7);
  Click(form->RBShow3);
  // Seven levels evenly from nothing to the maximum: the five between them are drawn, each
  // within a grey step of its share of the maximum.
  const Legend::Scale& c = form->Scale_Legend().Scales()[0];
  ASSERT_EQ(c.levels.size(), 5u);
  for (size_t k = 0; k < c.levels.size(); ++k)
    EXPECT_NEAR(c.levels[k], topMrd * double(k + 1) / 6, topMrd / 255) << k;
}

// Outside its circles the contours mode leaves the ground of the picture as every other mode
// does, behind each of the three circles alike: no lighter box behind the second and third.
TEST_F(Measured, ContoursLeaveTheGroundRoundEveryCircleAsTheOtherModesDo) {
  Load(QStringLiteral(POLE_TEST_DATA "/popla.epf"));
  platform.messages.clear();
  const auto grounds = [&] {
    std::vector<Color> out;
    for (const FigurePoint& c : FigureCentre)
      for (int dx : {-104, 104})
        for (int dy : {-104, 104}) out.push_back(SurfacePixel(int(c.x) + dx, int(c.y) + dy));
    return out;
  };
  const std::vector<Color> cells = grounds();
  for (const Color& c : cells) EXPECT_EQ(c, cells.front());
  Click(form->RBShow3);
  EXPECT_EQ(grounds(), cells);
  Click(form->RBShow2);
  EXPECT_EQ(grounds(), cells);
}
