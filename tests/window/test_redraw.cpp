#include "WindowFixture.h"

// Redraw cycle: when the picture is composed, copied and the poles plotted, and the panels.
class Redraw : public WindowTest {
 protected:
  QPushButton* redraw() { return Find<QPushButton>("Redraw"); }
  QPushButton* clean() { return Find<QPushButton>("BClean"); }
  QCheckBox* czysc() { return Find<QCheckBox>("CBCzysc"); }
  QCheckBox* przerysuj() { return Find<QCheckBox>("CBPrzerysuj"); }
  // The red disc of {111} pole 1 of the unturned cube: box (154, 144) .. (157, 147).
  bool CubePoleShown() { return SurfacePixel(155, 145) == kRed; }
  int RedPixels() { return CountColour(kRed, 0, 0, 679, 219); }
};

TEST_F(Redraw, FirstRedrawPlotsTheCubeAndTurnsThePanelsGreen) {
  EXPECT_TRUE(PanelsAre(kRed));
  EXPECT_FALSE(CubePoleShown());
  Click(redraw());
  EXPECT_TRUE(CubePoleShown());
  EXPECT_EQ(SurfacePixel(559, 109), kRed);  // {100} pole at the centre of the right figure
  EXPECT_TRUE(PanelsAre(kLime));
  // The poles live on the window only; the composed picture has none.
  EXPECT_EQ(Process.FigureBitmap.Pixel(155, 145), kWhite);
  EXPECT_EQ(Process.Crystal.ProjectionRadius, 99.5);
}

TEST_F(Redraw, TrailStaysUnlessClearAlways) {
  Click(redraw());
  const int one = RedPixels();
  form->SBfi1->setValue(30);  // stale: panels red, poles of the old orientation stay
  EXPECT_TRUE(PanelsAre(kRed));
  EXPECT_TRUE(CubePoleShown());
  Click(redraw());
  EXPECT_TRUE(CubePoleShown());
  EXPECT_GT(RedPixels(), one);

  czysc()->click();  // checking "Zawsze" under "Czyść" wipes at once
  EXPECT_FALSE(clean()->isEnabled());
  EXPECT_EQ(Process.ClearAlways, 1);
  EXPECT_EQ(RedPixels(), 0);
  EXPECT_TRUE(PanelsAre(kRed));
  form->SBfi1->setValue(0);
  Click(redraw());
  EXPECT_TRUE(CubePoleShown());
  EXPECT_EQ(RedPixels(), one);  // only the current orientation
  form->SBfi1->setValue(30);
  Click(redraw());
  EXPECT_FALSE(CubePoleShown());

  czysc()->click();
  EXPECT_TRUE(clean()->isEnabled());
  EXPECT_EQ(Process.ClearAlways, 0);
}

TEST_F(Redraw, CleanWipesTheTrailAndKeepsTheCurrentPoles) {
  Click(redraw());
  form->SBfi1->setValue(30);
  Click(redraw());
  const int both = RedPixels();
  Click(clean());
  EXPECT_LT(RedPixels(), both);
  EXPECT_FALSE(CubePoleShown());  // old orientation gone
  EXPECT_GT(RedPixels(), 0);      // current one plotted again
  EXPECT_TRUE(PanelsAre(kRed));   // and left red without "Zawsze" under "Przerysuj"
}

TEST_F(Redraw, RedrawAlwaysRecomputesOnEveryChange) {
  przerysuj()->click();
  EXPECT_FALSE(redraw()->isEnabled());
  EXPECT_EQ(Process.RedrawAlways, 1);
  EXPECT_TRUE(PanelsAre(kLime));
  EXPECT_TRUE(CubePoleShown());
  form->SBfi1->setValue(30);
  EXPECT_TRUE(PanelsAre(kLime));
  Click(clean());
  EXPECT_TRUE(PanelsAre(kLime));

  czysc()->click();  // with both "Zawsze": wiped, then plotted again at once
  EXPECT_TRUE(PanelsAre(kLime));
  EXPECT_GT(RedPixels(), 0);

  const int before = RedPixels();
  przerysuj()->click();  // unchecking recomputes nothing
  EXPECT_TRUE(redraw()->isEnabled());
  EXPECT_EQ(RedPixels(), before);
  form->SBalfa->setValue(80);
  EXPECT_TRUE(PanelsAre(kRed));
}

TEST_F(Redraw, SymmetryAndLowerHemisphereRecomputeAtOnce) {
  auto* sym = Find<QCheckBox>("CBSymmetry");
  form->SBfi1->setValue(30);
  form->SBFI->setValue(40);
  form->SBfi2->setValue(50);
  sym->click();
  EXPECT_EQ(Process.ShowSymmetric, 1);
  EXPECT_TRUE(PanelsAre(kLime));
  const int greens = CountColour(kGreen);
  EXPECT_GT(greens, 0);
  sym->click();  // recomputes, but the mirror markers already shown stay until the next copy
  EXPECT_EQ(Process.ShowSymmetric, 0);
  EXPECT_GT(CountColour(kGreen), 0);

  const int upper = RedPixels();
  Find<QCheckBox>("CBAll")->click();  // lower-hemisphere poles now shown too
  EXPECT_GT(RedPixels(), upper);
}

TEST_F(Redraw, BadEdgeLengthShowsTheConversionErrorAndChangesNothing) {
  Click(redraw());
  const CrystalState before = Process.Crystal;
  form->SBfi1->setValue(30);  // panels red
  Type(form->Ea, ".");        // "1." is a number: the locale's separator is let through
  Type(form->Ea, ".");        // "1.." is not
  ASSERT_EQ(form->Ea->text(), QStringLiteral("1.."));
  Click(redraw());
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Error);
  EXPECT_EQ(platform.messages[0].text, QStringLiteral("'1..' is not a valid floating point value"));
  EXPECT_TRUE(PanelsAre(kRed));
  EXPECT_TRUE(CubePoleShown());
  EXPECT_EQ(Process.Crystal.Corner[0].x, before.Corner[0].x);
  EXPECT_EQ(Process.Crystal.Corner[4].y, before.Corner[4].y);
}

TEST_F(Redraw, EmptyEdgeLengthIsRepairedToOne) {
  form->Eb->clear();
  EXPECT_EQ(form->Lb->text(), QStringLiteral("???"));
  Click(redraw());
  EXPECT_EQ(form->Eb->text(), QStringLiteral("1"));
  EXPECT_EQ(form->Lb->text(), QStringLiteral("1"));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(CubePoleShown());
}

TEST_F(Redraw, PaintWithClearAlwaysShowsTheFiguresWithoutPoles) {
  Click(redraw());
  czysc()->click();
  Click(redraw());
  EXPECT_TRUE(PanelsAre(kLime));
  form->FormPaint(form.get());  // as when the window is uncovered
  EXPECT_EQ(RedPixels(), 0);
  EXPECT_TRUE(PanelsAre(kLime));  // panels as they were
  czysc()->click();
  form->FormPaint(form.get());  // without "Zawsze" the current poles come back
  EXPECT_TRUE(CubePoleShown());
}

TEST_F(Redraw, ScalingTheCellChangesNoPole) {
  Click(redraw());
  std::vector<Color> first;
  for (int x = 0; x < 680; ++x) first.push_back(SurfacePixel(x, 146));
  czysc()->click();
  form->Ea->setText(QStringLiteral("2.5"));
  form->Eb->setText(QStringLiteral("2.5"));
  form->Ec->setText(QStringLiteral("2.5"));
  Click(redraw());
  for (int x = 0; x < 680; ++x) EXPECT_EQ(SurfacePixel(x, 146), first[x]) << x;
}
