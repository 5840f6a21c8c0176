#include <QAction>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cmath>

#include "PoleSynth.h"
#include "WindowFixture.h"
#include "app/Legend.h"
#include "app/OdfAction.h"
#include "app/OdfWindow.h"
#include "app/StatusLine.h"
#include "poles/Figures.h"
#include "texture/Components.h"

namespace {

// The surface pixel of a figure at tilt alpha and azimuth beta (degrees), by the window's own
// stereographic rule: r = 99.5 tan(alpha / 2), azimuth 0 to the right, counted anticlockwise.
Color PixelAt(const TForm1& form, int slot, double alpha, double beta) {
  const double d = synth::kPi / 180, r = 99.5 * std::tan(alpha * d / 2);
  const int x = int(std::lround(FigureCentre[slot].x + r * std::cos(beta * d)));
  const int y = int(std::lround(FigureCentre[slot].y - r * std::sin(beta * d)));
  return form.Surface().Pixel(x, y);
}

class OdfMenu : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Coarse cells keep the reconstruction quick, also under the address sanitiser.
    form->OdfWork->Options.resolution = 10;
    form->OdfWork->Options.sample = SampleSymmetry::Orthorhombic;
  }
  // popLA's sample: (110), (200) and the (103), (112) the window has no circle for; the message
  // saying so is not the ODF's.
  void OpenPopla() {
    form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/popla.epf"));
    platform.messages.clear();
  }
  void Open(const synth::Texture& t, const char* name) {
    form->Open_PF_File(form.get(),
                       WriteFile(dir, name, QByteArray::fromStdString(synth::PopLA(t))));
  }
  // Computes and waits for the end, the event loop running meanwhile.
  void Compute() {
    form->ComputeOdf->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!form->OdfWork->Running(), 120000);
  }
  OdfWindow* Window() const { return form->OdfWork->Window(); }
  static QString Text(QTableWidget* t, int row, int column) {
    return t->item(row, column) ? t->item(row, column)->text() : QString();
  }
  static double Number(QTableWidget* t, int row, int column) {
    bool ok = false;
    const double v = QLocale().toDouble(Text(t, row, column), &ok);
    EXPECT_TRUE(ok) << Text(t, row, column).toStdString();
    return v;
  }

  QTemporaryDir dir;
};

TEST_F(OdfMenu, ComputesInTheBackgroundFromEveryFigureAndShowsTheTables) {
  EXPECT_FALSE(form->ComputeOdf->isEnabled());  // nothing measured shown yet
  EXPECT_FALSE(form->ShowRecalculated->isEnabled());
  OpenPopla();
  ASSERT_TRUE(form->ComputeOdf->isEnabled());
  EXPECT_FALSE(form->ShowRecalculated->isEnabled());  // no ODF yet

  platform.hourglass.clear();
  form->ComputeOdf->trigger();
  // Still running when the handler returns: the window goes on with its events meanwhile.
  EXPECT_TRUE(form->OdfWork->Running());
  EXPECT_FALSE(form->ComputeOdf->isEnabled());
  EXPECT_TRUE(form->Progress->isVisible());
  ASSERT_EQ(platform.hourglass, std::vector<bool>{true});
  QTRY_VERIFY_WITH_TIMEOUT(!form->OdfWork->Running(), 120000);
  EXPECT_EQ(platform.hourglass, (std::vector<bool>{true, false}));
  EXPECT_FALSE(form->Progress->isVisible());
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.front().text.toStdString();
  EXPECT_TRUE(form->ComputeOdf->isEnabled());
  EXPECT_TRUE(form->ShowRecalculated->isEnabled());

  // A second window above the main one, in the window's language.
  OdfWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), form.get());
  EXPECT_EQ(w->BSave->text(), QStringLiteral("Zapisz..."));

  // All four figures of the file, the two without a circle ((103), (112)) included, each with
  // its RP.
  QStringList labels;
  for (int k = 0; k < w->Figures->rowCount(); ++k) {
    labels << Text(w->Figures, k, 0);
    const double rp = Number(w->Figures, k, 2);
    EXPECT_TRUE(rp > 0 && rp < 100) << rp;
  }
  labels.sort();
  EXPECT_EQ(labels.join(QLatin1Char(' ')), QStringLiteral("(103) (110) (112) (200)"));
  EXPECT_TRUE(w->Summary->text().contains(QStringLiteral("J = ")))
      << w->Summary->text().toStdString();

  // Every named component with its fraction, each a share of the volume.
  ASSERT_EQ(w->Components->rowCount(), int(Texture_Components().size()));
  double sum = 0;
  for (int k = 0; k < w->Components->rowCount(); ++k) {
    EXPECT_EQ(Text(w->Components, k, 0).toStdString(), Texture_Components()[size_t(k)].name);
    const double fraction = Number(w->Components, k, 5);
    EXPECT_TRUE(fraction >= 0 && fraction <= 100) << fraction;
    sum += fraction;
  }
  EXPECT_GT(sum, 0);

  // Both languages, the open window included.
  form->BLanguageClick(form->BLanguage);
  EXPECT_EQ(form->ComputeOdf->text(), QStringLiteral("Compute ODF"));
  EXPECT_EQ(w->BSave->text(), QStringLiteral("Save..."));
  EXPECT_EQ(w->Components->horizontalHeaderItem(0)->text(), QStringLiteral("Component"));
}

TEST_F(OdfMenu, TheSectionFollowsPhi2AndSaveWritesTheSectionsFigure) {
  // Goss {110}<001> at (0, 45, 0): on the phi2 = 0 section, not on phi2 = 45.
  synth::Texture goss;
  goss.components = {{0, 45, 0, 1, 7}};
  Open(goss, "goss.epf");
  Compute();
  OdfWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->SectionPhi2->value(), 45);
  const QImage at45 = w->SectionImage();
  ASSERT_FALSE(at45.isNull());
  w->SectionPhi2->setValue(0);
  EXPECT_EQ(w->LPhi2->text(), QString::fromUtf8("φ2 = 0°"));
  const QImage at0 = w->SectionImage();
  ASSERT_EQ(at0.size(), at45.size());
  EXPECT_NE(at0, at45);
  // The Goss peak shades the phi2 = 0 map more than the phi2 = 45 one: more pixels far from
  // white (the paper's ground) in the map's half of the picture.
  auto shaded = [](const QImage& im) {
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width() * 3 / 4; ++x) n += qGray(im.pixel(x, y)) < 128;
    return n;
  };
  EXPECT_GT(shaded(at0), shaded(at45));

  // Save: the kind by the name's ending, through the save dialog the desktop answers.
  struct Case {
    const char* name;
    QByteArray magic;
  };
  for (const Case& c : {Case{"s.pdf", "%PDF"}, Case{"s.svg", "<?xml"}, Case{"s.png", "\x89PNG"}}) {
    const QString path = dir.filePath(QLatin1String(c.name));
    platform.saveAnswers << path;
    Click(w->BSave);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
    EXPECT_TRUE(f.read(8).startsWith(c.magic)) << c.name;
  }
  EXPECT_TRUE(platform.lastSuggestedPath.endsWith(QStringLiteral("goss_odf.pdf")))
      << platform.lastSuggestedPath.toStdString();
  EXPECT_TRUE(platform.messages.empty());
  // Cancelled: nothing written, nothing said.
  const int dialogs = platform.saveDialogs;
  Click(w->BSave);
  EXPECT_EQ(platform.saveDialogs, dialogs + 1);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(OdfMenu, TheSwitchShowsTheRecalculatedFiguresUntilAnotherFileIsLoaded) {
  OpenPopla();
  const QImage measured = form->SurfaceImage();
  // popLA's file has no {111} figure: that circle is empty, and the others end at 80 degrees.
  EXPECT_EQ(Process.Store.PFLoaded[0], 0);
  const Color beyond = PixelAt(*form, 1, 86, 30), empty = PixelAt(*form, 0, 40, 30);
  Compute();
  ASSERT_TRUE(form->ShowRecalculated->isEnabled());
  EXPECT_EQ(form->SurfaceImage(), measured);  // computing alone changes nothing

  form->ShowRecalculated->trigger();
  EXPECT_TRUE(form->ShowRecalculated->isChecked());
  EXPECT_EQ(Process.Store.PFLoaded[0], 1);
  EXPECT_DOUBLE_EQ(Process.Store.AlphaMax[1], 90);
  EXPECT_NE(form->SurfaceImage(), measured);
  // Complete to 90 degrees, and the {111} circle filled.
  EXPECT_NE(PixelAt(*form, 1, 86, 30), beyond);
  EXPECT_NE(PixelAt(*form, 0, 40, 30), empty);

  form->ShowRecalculated->trigger();  // back to the measured figures, pixel for pixel
  EXPECT_FALSE(form->ShowRecalculated->isChecked());
  EXPECT_EQ(form->SurfaceImage(), measured);

  // A new computation is shown over the measured figures it comes from.
  form->ShowRecalculated->trigger();
  ASSERT_TRUE(form->ShowRecalculated->isChecked());
  Compute();
  EXPECT_FALSE(form->ShowRecalculated->isChecked());
  EXPECT_EQ(form->SurfaceImage(), measured);

  form->ShowRecalculated->trigger();
  ASSERT_TRUE(form->ShowRecalculated->isChecked());
  // Another file: its ODF is not computed yet, and its own measured figures show.
  synth::Texture cube;
  cube.components = {{0, 0, 0, 1, 7}};
  Open(cube, "cube.epf");
  EXPECT_FALSE(form->ShowRecalculated->isEnabled());
  EXPECT_FALSE(form->ShowRecalculated->isChecked());
  EXPECT_DOUBLE_EQ(Process.Store.AlphaMax[0], 80);
  EXPECT_FALSE(Window()->isVisible());
  EXPECT_TRUE(form->ComputeOdf->isEnabled());
}

// Recalculated figures say so: the readout gives the ODF's values in mrd (they are no counts),
// and the status bar and the legend name where the figures come from.
TEST_F(OdfMenu, RecalculatedFiguresAreNamedAndReadInMrd) {
  OpenPopla();
  Compute();
  const QPoint at(FigureCentre[1].x + 20, FigureCentre[1].y - 30);
  const QString measured = form->FigureTip(at);
  EXPECT_TRUE(measured.contains(QString::fromUtf8("zliczenia"))) << measured.toStdString();
  EXPECT_TRUE(form->Status().Recalculated->text().isEmpty());
  form->ShowRecalculated->trigger();
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Polish");
    const QString tip = form->FigureTip(at);
    EXPECT_FALSE(tip.contains(english ? QStringLiteral("counts") : QStringLiteral("zliczenia")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(english ? QStringLiteral(" mrd, recalculated from the ODF")
                                     : QString::fromUtf8(" mrd, przeliczona z ODF")))
        << tip.toStdString();
    EXPECT_EQ(form->Status().Recalculated->text(), english
                                                       ? QStringLiteral("Recalculated from the ODF")
                                                       : QStringLiteral("Przeliczone z ODF"));
    EXPECT_TRUE(form->Scale_Legend().Text()->text().contains(
        english ? QStringLiteral("Figures recalculated from the ODF.")
                : QStringLiteral("Figury przeliczone z ODF.")));
    Click(form->BLanguage);
  }
  form->ShowRecalculated->trigger();
  EXPECT_TRUE(form->Status().Recalculated->text().isEmpty());
  EXPECT_EQ(form->FigureTip(at), measured);
}

TEST_F(OdfMenu, ALoadDuringTheComputationLeavesItsResultUnshown) {
  OpenPopla();
  form->ComputeOdf->trigger();
  ASSERT_TRUE(form->OdfWork->Running());
  synth::Texture cube;
  cube.components = {{0, 0, 0, 1, 7}};
  Open(cube, "cube.epf");
  QTRY_VERIFY_WITH_TIMEOUT(!form->OdfWork->Running(), 120000);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_FALSE(form->ShowRecalculated->isEnabled());
  EXPECT_TRUE(form->ComputeOdf->isEnabled());
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(OdfMenu, RefusalsNameTheReason) {
  struct Case {
    const char* what;
    std::vector<std::string> labels;
    const char* b;  // the cell's edge b
    const char* polish;
  };
  const Case cases[] = {
      {"one family", {"(111)"}, "1", "co najmniej dwóch figur biegunowych różnych rodzin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.messages.clear();
    synth::Texture t;
    t.components = {{0, 0, 0, 1, 7}};
    t.labels = c.labels;
    Open(t, "refused.epf");
    form->Eb->setText(QString::fromLatin1(c.b));
    ASSERT_TRUE(form->ComputeOdf->isEnabled());
    Compute();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(platform.messages[0].text.contains(QString::fromUtf8(c.polish)))
        << platform.messages[0].text.toStdString();
    EXPECT_FALSE(form->ShowRecalculated->isEnabled());
    EXPECT_EQ(Window(), nullptr);
  }
}

}  // namespace
