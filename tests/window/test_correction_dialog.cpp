// "Korekcja rozogniskowania..." in the picture's menu: the corrections of an instrument's raw
// counts chosen in a dialog, kept for the session, applied to the files shown and to every later
// load, and said in the picture's note.

#include <QAction>
#include <QDir>
#include <QMenu>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "NjaSynth.h"
#include "WindowFixture.h"
#include "app/CorrectionsDialog.h"
#include "app/Language.h"
#include "app/OdfAction.h"
#include "formats/FigureFile.h"
#include "odf/OdfFigures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStep = 5, kMaxTilt = 70, kTime = 2, kBackgroundTime = 5;

// The texture, in counts per second: a ring of high intensity at 35 degrees over a two-fold wave.
double Truth(double tilt, double azimuth) {
  return 100 + 50 * std::cos(2 * azimuth * kPi / 180) * std::sin(tilt * kPi / 180) +
         80 * std::exp(-std::pow((tilt - 35) / 12, 2));
}
// Defocusing: the intensity lost at high tilt, 1 at the centre, half at 70 degrees.
double Falloff(double tilt) {
  return 1 - 0.5 * std::pow(tilt / kMaxTilt, 2);
}
// Counts per second under the peak.
double Under(double tilt, double) {
  return 20 + 0.3 * tilt;
}

// Seifert's layout: perSecond plus the background counted for kTime seconds, the background column
// counted for kBackgroundTime seconds.
QByteArray Nja(int h, int k, int l, double twoTheta,
               const std::function<double(double, double)>& perSecond) {
  synth::NjaFigure figure;
  figure.h = h;
  figure.k = k;
  figure.l = l;
  figure.twoTheta = twoTheta;
  figure.maxTilt = kMaxTilt;
  figure.step = kStep;
  figure.time = kTime;
  figure.backgroundTime = kBackgroundTime;
  figure.peak = perSecond;
  figure.under = Under;
  return QByteArray::fromStdString(synth::Seifert_Nja(figure));
}

class CorrectionsWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    measured =
        WriteFile(dir, "al_111.nja",
                  Nja(1, 1, 1, 38.47, [](double t, double a) { return Truth(t, a) * Falloff(t); }));
    random = WriteFile(dir, "random_111.nja",
                       Nja(1, 1, 1, 38.47, [](double t, double) { return 300 * Falloff(t); }));
    // A random standard of another reflection, kept apart so "auto" never meets it.
    EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    otherRandom = WriteFile(dir, "other/random_200.nja",
                            Nja(2, 0, 0, 44.74, [](double t, double) { return 300 * Falloff(t); }));
  }

  TCorrectionsDialog* OpenDialog() {
    form->DefocusCorrection->trigger();
    TCorrectionsDialog* shown = nullptr;
    for (auto* d : form->findChildren<TCorrectionsDialog*>())
      if (d->isVisible()) shown = d;
    EXPECT_NE(shown, nullptr);
    return shown;
  }

  // How far the {111} figure shown is from the texture: the worst relative difference of a tilt
  // ring's mean, each ring against the centre's, so the normalisation does not count.
  double RingError() const {
    const PoleFigureStore& s = Process.Store;
    EXPECT_TRUE(s.PFLoaded[0]);
    if (!s.PFLoaded[0]) return 1e9;
    const int nA = PF_Last_Ring(s, 0), nB = PF_Ring_Values(s, 0);
    auto mean = [&](int i) {
      double sum = 0;
      for (int j = 0; j < nB; ++j) sum += s.PFData[0][i][j];
      return sum / nB;
    };
    auto truthMean = [&](int i) {
      double sum = 0;
      for (int j = 0; j < nB; ++j) sum += Truth(i * s.AlphaStep[0], j * s.BetaStep[0]);
      return sum / nB;
    };
    double worst = 0;
    for (int i = 1; i <= nA; ++i)
      worst = std::max(worst, std::fabs(mean(i) / mean(0) / (truthMean(i) / truthMean(0)) - 1));
    return worst;
  }
  // A radio button is clicked on its indicator: a wide one's middle may lie past its caption.
  void Choose(QRadioButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
  QString Note() const { return form->FigureTip(QPoint(1, 1)); }

  QTemporaryDir dir;
  QString measured, random, otherRandom;
};

TEST_F(CorrectionsWindow, ChoiceCorrectsTheFiguresShownAndEveryLaterLoad) {
  EXPECT_EQ(form->DefocusCorrection->text(), QString::fromUtf8("Korekcja rozogniskowania..."));
  EXPECT_TRUE(form->PictureMenu->actions().contains(form->DefocusCorrection));
  form->Open_PF_File(form.get(), measured);
  // By default the measurement's own background only: the outer rings read low.
  EXPECT_TRUE(Note().endsWith(QString::fromUtf8("\n(111): tło z pliku, zliczenia na sekundę")))
      << Note().toStdString();
  EXPECT_GT(RingError(), 0.2);

  TCorrectionsDialog* d = OpenDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->DefocusNone->isChecked());
  EXPECT_TRUE(d->BackgroundFromFile->isChecked());
  const size_t composed = platform.hourglass.size();
  Choose(d->DefocusAuto);
  Click(d->BOk);
  // The file shown is loaded again, corrected by the random standard beside it.
  EXPECT_GT(platform.hourglass.size(), composed);
  EXPECT_LT(RingError(), 0.01);
  EXPECT_TRUE(Note().endsWith(QString::fromUtf8(
      "\n(111): tło z pliku, zliczenia na sekundę, rozogniskowanie z random_111.nja")))
      << Note().toStdString();
  EXPECT_TRUE(platform.messages.empty());

  // The choice is the session's: the dialog shows it again, and cancelling it changes nothing.
  d = OpenDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->DefocusAuto->isChecked());
  Choose(d->DefocusNone);
  const size_t before = platform.hourglass.size();
  Click(d->BCancel);
  EXPECT_EQ(platform.hourglass.size(), before);
  EXPECT_EQ(form->Corrections().defocusPath, "auto");
  // A later load is corrected too.
  form->Open_PF_File(form.get(), measured);
  EXPECT_LT(RingError(), 0.01);
  // Accepting the same choice loads nothing again.
  d = OpenDialog();
  ASSERT_NE(d, nullptr);
  const size_t same = platform.hourglass.size();
  Click(d->BOk);
  EXPECT_EQ(platform.hourglass.size(), same);

  // In English, the menu and the dialog.
  form->BLanguageClick(form->BLanguage);
  EXPECT_EQ(form->DefocusCorrection->text(), QStringLiteral("Defocusing correction..."));
  EXPECT_TRUE(
      Note().endsWith("\n(111): background from file, per second, defocusing from random_111.nja"))
      << Note().toStdString();
  d = OpenDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Defocusing correction"));
  Click(d->BCancel);
}

// The random standard chosen through the desktop's open dialog, with a constant background.
TEST_F(CorrectionsWindow, FilesChosenThroughTheOpenDialog) {
  TCorrectionsDialog* d = OpenDialog();
  ASSERT_NE(d, nullptr);
  platform.fileAnswers << QString() << random;  // the first dialog cancelled
  Click(d->DefocusBrowse);
  EXPECT_TRUE(d->DefocusNone->isChecked());
  EXPECT_TRUE(d->DefocusPath->text().isEmpty());
  Click(d->DefocusBrowse);
  EXPECT_EQ(platform.dialogs, 2);
  EXPECT_TRUE(d->DefocusFile->isChecked());
  EXPECT_EQ(d->DefocusPath->text(), random);
  Type(d->BackgroundValue, QStringLiteral("10"));  // typing a count chooses the constant
  EXPECT_TRUE(d->BackgroundConstant->isChecked());
  Click(d->BOk);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(form->Corrections().background, PFCorrections::Background::Value);
  EXPECT_EQ(form->Corrections().backgroundValue, 10);
  form->Open_PF_File(form.get(), measured);
  EXPECT_TRUE(Note().endsWith(
      QString::fromUtf8("\n(111): tło 10, zliczenia na sekundę, rozogniskowanie z random_111.nja")))
      << Note().toStdString();
  // The background is the file's instead: the truth again.
  d = OpenDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->DefocusFile->isChecked());
  EXPECT_EQ(d->BackgroundValue->text(), QStringLiteral("10"));
  Choose(d->BackgroundFromFile);
  Click(d->BOk);
  EXPECT_LT(RingError(), 0.01);
}

TEST_F(CorrectionsWindow, Refusals) {
  TCorrectionsDialog* d = OpenDialog();
  ASSERT_NE(d, nullptr);
  // A choice that needs what is not given keeps the dialog open and the choice as it was.
  struct Case {
    QRadioButton* choice;
    QLineEdit* edit;
    const char* text;
    const char* message;
  } cases[] = {
      {d->DefocusFile, d->DefocusPath, "", "Wybierz plik pomiaru próbki bezteksturowej."},
      {d->BackgroundConstant, d->BackgroundValue, "dużo", "nie \"dużo\""},
      {d->BackgroundConstant, d->BackgroundValue, "-4", "0 lub więcej"},
      {d->BackgroundFigure, d->BackgroundPath, "", "Wybierz plik figury zmierzonej obok piku."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Choose(d->DefocusNone);
    Choose(d->BackgroundFromFile);
    c.edit->setText(QString::fromUtf8(c.text));
    Choose(c.choice);
    platform.messages.clear();
    Click(d->BOk);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains(QString::fromUtf8(c.message)))
        << platform.messages[0].text.toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(form->Corrections().defocusPath.empty());
    EXPECT_EQ(form->Corrections().background, PFCorrections::Background::FromFile);
  }
  // A random standard of another reflection: the figure is shown uncorrected, with the reason.
  form->Open_PF_File(form.get(), measured);
  ASSERT_TRUE(Process.Store.PFLoaded[0]);
  Choose(d->DefocusNone);
  Choose(d->BackgroundFromFile);
  d->DefocusPath->setText(otherRandom);
  Choose(d->DefocusFile);
  platform.messages.clear();
  Click(d->BOk);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.contains(
      "(111): the defocusing measurement random_200.nja measured at 2-theta 44.74, the figure at "
      "38.47 (more than 0.5 degrees apart)"))
      << platform.messages[0].text.toStdString();
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Warning);
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 0, 0}));
  // popLA's figures are corrected already: a correction asked of one is not made.
  platform.messages.clear();
  form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/popla.epf"));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(platform.messages[0].text.contains(kCorrectedLayoutRefusal))
      << platform.messages[0].text.toStdString();
  EXPECT_TRUE(Any_PF_Loaded(Process.Store));  // as measured
  // Without corrections it loads as it is.
  d = OpenDialog();
  ASSERT_NE(d, nullptr);
  Choose(d->DefocusNone);
  platform.messages.clear();
  Click(d->BOk);
  // (Only the note of the figures it has no circle for.)
  for (const auto& m : platform.messages) EXPECT_EQ(m.icon, MsgIcon::Information);
  EXPECT_TRUE(Any_PF_Loaded(Process.Store));
}

// "Compute ODF" reads the files shown again: corrected as their load was, it gives the ODF of the
// figures without background and defocusing.
TEST_F(CorrectionsWindow, OdfOfTheFilesShownIsCorrectedToo) {
  form->OdfWork->Options.resolution = 10;  // coarse cells keep it quick
  form->OdfWork->Options.sample = SampleSymmetry::Orthorhombic;
  const struct {
    int h, k, l;
    double twoTheta;
    const char *name, *random, *truth;
  } more[] = {{2, 0, 0, 44.74, "al_200.nja", "random_200.nja", "truth_200.nja"},
              {2, 2, 0, 65.13, "al_220.nja", "random_220.nja", "truth_220.nja"}};
  QList<QByteArray> shown{measured.toLocal8Bit()};
  std::vector<std::string> truth{
      WriteFile(dir, "truth_111.nja",
                Nja(1, 1, 1, 38.47, [](double t, double a) { return Truth(t, a); }))
          .toStdString()};
  for (const auto& m : more) {
    // Each family its own shape: the texture turned by the family's index.
    const double turn = 20.0 * m.h + 10.0 * m.k;
    shown << WriteFile(dir, m.name,
                       Nja(m.h, m.k, m.l, m.twoTheta,
                           [turn](double t, double a) { return Truth(t, a + turn) * Falloff(t); }))
                 .toLocal8Bit();
    WriteFile(dir, m.random,
              Nja(m.h, m.k, m.l, m.twoTheta, [](double t, double) { return 300 * Falloff(t); }));
    // The truth, over a background its own column takes off again, without defocusing.
    truth.push_back(WriteFile(dir, m.truth,
                              Nja(m.h, m.k, m.l, m.twoTheta,
                                  [turn](double t, double a) { return Truth(t, a + turn); }))
                        .toStdString());
  }
  // The ODF of the truth, from the core.
  std::vector<RawFigure> figures;
  for (const std::string& f : truth) {
    std::string error;
    ASSERT_TRUE(Read_Odf_Figures(f, figures, error)) << error;
  }
  const OdfResult want = Compute_Odf(figures, UnitCell{}, form->OdfWork->Options);
  ASSERT_TRUE(want.error.empty()) << want.error;

  TCorrectionsDialog* d = OpenDialog();
  ASSERT_NE(d, nullptr);
  Choose(d->DefocusAuto);
  Click(d->BOk);
  form->Open_PF_Files(form.get(), shown);
  ASSERT_TRUE(Process.Store.PFLoaded[0] && Process.Store.PFLoaded[1] && Process.Store.PFLoaded[2]);
  form->ComputeOdf->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(!form->OdfWork->Running(), 120000);
  ASSERT_TRUE(form->OdfWork->Result());
  EXPECT_NEAR(form->OdfWork->Result()->textureIndex, want.textureIndex, 0.01 * want.textureIndex);
}

// The lines of the corrections in the window's Polish, every wording the load gives.
TEST(CorrectedLine, InPolish) {
  const struct {
    const char* line;
    const char* polish;
  } cases[] = {
      {"(111): background from file, per second, defocusing from random_111.nja",
       "(111): tło z pliku, zliczenia na sekundę, rozogniskowanie z random_111.nja"},
      {"figure 2: background 400 (17 values below it set to 0), per second",
       "figura 2: tło 400 (17 wartości poniżej tła ustawiono na 0), zliczenia na sekundę"},
      {"(200): background from file_off.nja (3 values below it set to 0)",
       "(200): tło z file_off.nja (3 wartości poniżej tła ustawiono na 0)"},
      {"(220): background from the file's background scans, defocusing from defocus.uxd",
       "(220): tło ze skanów tła w pliku, rozogniskowanie z defocus.uxd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CorrectedLine(c.line, false), QString::fromUtf8(c.polish));
    EXPECT_EQ(CorrectedLine(c.line, true), QString::fromUtf8(c.line));
  }
}

}  // namespace
