#include <QAction>
#include <QTemporaryDir>
#include <cmath>

#include "PoleSynth.h"
#include "WindowFixture.h"
#include "geometry/Miller.h"
#include "geometry/Stereo.h"
#include "poles/Figures.h"
#include "texture/Orientation.h"

namespace {

class FitOrientationMenu : public WindowTest {
 protected:
  void Open(const synth::Texture& t, const char* name) {
    const QString path = WriteFile(dir, name, QByteArray::fromStdString(synth::PopLA(t)));
    form->Open_PF_File(form.get(), path);
  }
  QAction* Action() { return form->FitOrientation; }
  void Fit() { Action()->trigger(); }
  std::array<int, 3> Bars() const {
    return {form->SBfi1->value(), form->SBFI->value(), form->SBfi2->value()};
  }
  QString LastMessage() const {
    return platform.messages.empty() ? QString() : platform.messages.back().text;
  }
  static synth::Texture Goss() {
    synth::Texture t;
    t.components = {{0, 45, 0, 1, 6}};
    t.noise = 0.05;
    return t;
  }

  // Checks that every red disc of the last recomputation sits on a peak of its measured figure:
  // the pole's tilt and azimuth, read back from where it is drawn, fall where the figure is at
  // least half its maximum. Gives the number of discs inside the measured ranges.
  int PolesOnPeaks() {
    const std::vector<PlottedPole> poles = ListPoles(Process.Crystal, true);
    int read = 0;
    for (const PlottedPole& p : poles) {
      const double dx = p.x - FigureCentre[p.figure].x, dy = p.y - FigureCentre[p.figure].y;
      const double alpha = 2 * std::atan(std::hypot(dx, dy) / 99.5) * 180 / synth::kPi;
      const double beta = StereoAnglesAt(dx, dy).beta;
      const int slot = p.figure;
      if (alpha > Process.Store.AlphaMax[slot]) continue;
      const int ring = static_cast<int>(std::lround(alpha / 5)),
                value = static_cast<int>(std::lround(beta / 5)) % 72;
      EXPECT_GT(Process.Store.PFData[slot][ring][value], 0.5 * Process.Store.PFMax[slot])
          << "figure " << slot << " alpha " << alpha << " beta " << beta;
      ++read;
    }
    return read;
  }

  QTemporaryDir dir;
};

TEST_F(FitOrientationMenu, OnGossTheBarsMilleredEditsAndPolesFollow) {
  EXPECT_FALSE(Action()->isEnabled());  // no measured figures yet
  form->SBfi1->setValue(100);           // somewhere else first
  Open(Goss(), "goss.epf");
  ASSERT_TRUE(Action()->isEnabled());
  Fit();

  // The bars hold Goss, or one of its equivalents, and the labels and Miller edits follow them.
  const std::array<int, 3> bars = Bars();
  EXPECT_LT(Misorientation(Orientation_Matrix(bars[0], bars[1], bars[2]),
                           Orientation_Matrix(0, 45, 0), Cubic_Rotations()),
            2.0)
      << bars[0] << " " << bars[1] << " " << bars[2];
  EXPECT_EQ(form->Lfi1->text().toInt(), bars[0]);
  EXPECT_EQ(form->LFI->text().toInt(), bars[1]);
  EXPECT_EQ(form->Lfi2->text().toInt(), bars[2]);
  MillerTriple hkl, uvw;
  Euler_To_HKLUVW(bars[0], bars[1], bars[2], hkl, uvw);
  Simplify_Miller(hkl);
  Simplify_Miller(uvw);
  const QLineEdit* edits[6] = {form->EH, form->EK, form->EL, form->EU, form->EV, form->EW};
  const int want[6] = {hkl.p, hkl.q, hkl.r, uvw.p, uvw.q, uvw.r};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(edits[k]->text().toInt(), want[k]) << k;
  EXPECT_TRUE(PanelsAre(kLime));  // the poles were recomputed

  EXPECT_GE(PolesOnPeaks(), 8);

  // One information box says what was found, in Polish at first.
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Information);
  EXPECT_TRUE(LastMessage().contains(QStringLiteral("Goss"))) << LastMessage().toStdString();
  EXPECT_TRUE(LastMessage().contains(QString::fromUtf8("Najlepsze dopasowanie")));
  EXPECT_TRUE(LastMessage().contains(QStringLiteral("(111), (220), (200)")));
  const QString miller = QStringLiteral("(%1 %2 %3)[%4 %5 %6]")
                             .arg(want[0])
                             .arg(want[1])
                             .arg(want[2])
                             .arg(want[3])
                             .arg(want[4])
                             .arg(want[5]);
  EXPECT_TRUE(LastMessage().contains(miller)) << LastMessage().toStdString();
  // A wait cursor, each time one was put up (the search when it takes long, the redraw), was
  // taken down again.
  for (size_t k = 0; k < platform.hourglass.size(); ++k)
    EXPECT_EQ(platform.hourglass[k], k % 2 == 0) << k;
  EXPECT_EQ(platform.hourglass.size() % 2, 0u);
}

TEST_F(FitOrientationMenu, AnOrientationWithoutMirrorSymmetryPutsThePolesOnThePeaks) {
  synth::Texture t;
  t.components = {{38, 51, 22, 1, 6}};
  Open(t, "general.epf");
  Fit();
  const std::array<int, 3> bars = Bars();
  EXPECT_LT(Misorientation(Orientation_Matrix(bars[0], bars[1], bars[2]),
                           Orientation_Matrix(38, 51, 22), Cubic_Rotations()),
            2.5)
      << bars[0] << " " << bars[1] << " " << bars[2];
  EXPECT_GE(PolesOnPeaks(), 8);
}

// One set of indices on the screen: the box names the orientation as the Miller edits show it,
// reduced or not as "Uprość wskaźniki Millera." says; and only the fitted orientation's poles
// show, not those of the orientation the bars held before.
TEST_F(FitOrientationMenu, TheBoxNamesTheEditsIndicesAndOnlyTheFittedPoles) {
  synth::Texture t;
  t.components = {{38, 51, 22, 1, 6}};
  Open(t, "general.epf");
  for (bool reduce : {true, false}) {
    SCOPED_TRACE(reduce ? "reduced" : "as converted");
    if (form->CBSimply->isChecked() != reduce) Click(form->CBSimply);
    form->SBfi1->setValue(200);  // somewhere else, its poles drawn
    Click(form->Redraw);
    Fit();
    const QString edits = QStringLiteral("(%1 %2 %3)[%4 %5 %6]")
                              .arg(form->EH->text(), form->EK->text(), form->EL->text(),
                                   form->EU->text(), form->EV->text(), form->EW->text());
    EXPECT_TRUE(LastMessage().contains(QString::fromUtf8("Wskaźniki Millera: ") + edits + '\n'))
        << LastMessage().toStdString() << " / " << edits.toStdString();
    // The picture is the figures with the fitted poles alone: what "Czyść" leaves of it.
    const QImage fitted = form->SurfaceImage();
    Click(form->BClean);
    EXPECT_EQ(form->SurfaceImage(), fitted);
  }
}

TEST_F(FitOrientationMenu, SpeaksTheWindowsLanguageAndSaysWhenThereIsNoComponent) {
  Click(form->BLanguage);
  EXPECT_EQ(Action()->text(), QStringLiteral("Fit orientation"));
  synth::Texture uniform;  // background alone
  Open(uniform, "uniform.epf");
  const std::array<int, 3> before = Bars();
  Fit();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("No clear texture component (best score ")))
      << LastMessage().toStdString();
  EXPECT_EQ(Bars(), before);  // nothing to set

  Open(Goss(), "goss.epf");
  Fit();
  EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("Best fit:"))) << LastMessage().toStdString();
  EXPECT_TRUE(LastMessage().contains(QStringLiteral("Component: Goss {110}<001>")));
  EXPECT_TRUE(LastMessage().contains(QStringLiteral("(0 1 1)[1 0 0]")))
      << LastMessage().toStdString();
  Click(form->BLanguage);
  EXPECT_EQ(Action()->text(), QString::fromUtf8("Dopasuj orientację"));
}

// A figure measured to 10 degrees of tilt cannot fix the orientation: the window says so, names
// the free turn and no component, and leaves the bars where they were.
TEST_F(FitOrientationMenu, SaysWhenTheRangeCannotFixTheOrientation) {
  Click(form->BLanguage);  // English
  synth::Texture t;
  t.components = {{0, 54.7, 45, 1, 7}};
  t.labels = {"(111)"};
  t.alphaMax = 10;
  t.noise = 0.03;
  Open(t, "ten.epf");
  const std::array<int, 3> before = Bars();
  Fit();
  EXPECT_TRUE(LastMessage().startsWith(
      QStringLiteral("The measured range cannot fix the orientation.\nThe turn about the (111) "
                     "pole at ")))
      << LastMessage().toStdString();
  EXPECT_FALSE(LastMessage().contains(QStringLiteral("Component"))) << LastMessage().toStdString();
  EXPECT_EQ(Bars(), before);
}

TEST_F(FitOrientationMenu, EndsMillerEditingAndOutlivesAFailedLoad) {
  Open(Goss(), "goss.epf");
  Type(form->EH, QStringLiteral("3"));  // Miller editing: the Euler bars are disabled
  ASSERT_FALSE(form->SBfi1->isEnabled());
  Fit();
  EXPECT_TRUE(form->SBfi1->isEnabled());
  EXPECT_TRUE(form->CBSimply->isVisibleTo(form.get()));
  EXPECT_FALSE(form->BToEuler->isVisibleTo(form.get()));

  // A file that cannot be read leaves the figures shown, and what to fit with them.
  form->Open_PF_File(form.get(), dir.filePath(QStringLiteral("missing.epf")));
  EXPECT_TRUE(Action()->isEnabled());
}

}  // namespace
