#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include "PoleSynth.h"
#include "WindowFixture.h"
#include "app/Legend.h"
#include "app/OdfAction.h"
#include "app/OdfSettings.h"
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
  QAction* Action(const char* name) const {
    auto* a = form->findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  // The texture menu as it opens: the settings' checks and the cell's Laue classes.
  void OpenTextureMenu() { emit form->TextureMenu->aboutToShow(); }
  // The Laue classes the opened menu offers, the checked one marked "*".
  QStringList LaueChoices() {
    OpenTextureMenu();
    QStringList names;
    for (QAction* a : form->findChild<QMenu*>(QStringLiteral("LaueMenu"))->actions())
      names << a->text() + (a->isChecked() ? "*" : "");
    return names;
  }
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
  }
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

// The settings are chosen in the menu before computing; the window shows all sections as a grid,
// and "Export..." writes the grid as text, the tables as CSV and the figures.
TEST_F(OdfMenu, SettingsFromTheMenuThenTheGridAndThreeExports) {
  form->OdfWork->Options = OdfOptions{};  // the session's defaults, not the fixture's
  OpenTextureMenu();
  EXPECT_TRUE(Action("OdfSampleTriclinic")->isChecked());
  EXPECT_TRUE(Action("OdfCells50")->isChecked());
  EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("OdfSampleMenu"))->title(),
            QString::fromUtf8("ODF: symetria próbki"));
  Action("OdfSampleOrthorhombic")->trigger();
  Action("OdfCells100")->trigger();
  OpenTextureMenu();
  EXPECT_TRUE(Action("OdfSampleOrthorhombic")->isChecked());
  EXPECT_FALSE(Action("OdfSampleTriclinic")->isChecked());
  EXPECT_TRUE(Action("OdfCells100")->isChecked());
  OpenPopla();
  Compute();
  OdfWindow* w = Window();
  ASSERT_NE(w, nullptr);
  const Odf& odf = w->Result()->odf;
  EXPECT_EQ(odf.grid.Sample(), SampleSymmetry::Orthorhombic);
  EXPECT_EQ(odf.grid.Resolution(), 10);
  EXPECT_TRUE(w->Summary->text().contains(QString::fromUtf8("próbka rombowa, komórki 10°")))
      << w->Summary->text().toStdString();

  // Four views; the grid of every section 0, 5, ..., 90 is one picture, taller than one section.
  ASSERT_EQ(w->Views->count(), 4);
  EXPECT_EQ(Grid_Sections(odf).size(), 19u);
  EXPECT_EQ(Grid_Sections(odf).back(), 90);
  ASSERT_FALSE(w->GridImage().isNull());
  EXPECT_GT(w->GridImage().height(), w->SectionImage().height());
  EXPECT_NE(w->GridImage(), w->SectionImage());
  EXPECT_FALSE(w->FibresImage().isNull());
  EXPECT_FALSE(w->IpfImage().isNull());

  struct Export {
    const char* name;
    int filter;  // the filter chosen in the dialog
  };
  const Export exports[] = {
      {"grid.txt", 0}, {"tables.csv", 0}, {"sections.pdf", 2}, {"fibres.png", 3}, {"ipf.svg", 4}};
  // The dialog's filters in the window's language: what the chosen one names is written.
  const QStringList filters{QStringLiteral("Siatka ODF, tekst (*.txt)"),
                            QStringLiteral("Tabele, CSV (*.csv)"),
                            QStringLiteral("Wszystkie przekroje (*.pdf *.svg *.png)"),
                            QString::fromUtf8("Włókna (*.pdf *.svg *.png)"),
                            QStringLiteral("Odwrotne figury biegunowe (*.pdf *.svg *.png)")};
  for (const Export& e : exports) {
    platform.saveAnswers << dir.filePath(QLatin1String(e.name));
    platform.saveFilterAnswers << filters[e.filter];
    Click(w->BExport);
    EXPECT_EQ(platform.lastSaveFilters, filters);
  }
  ASSERT_TRUE(platform.messages.empty()) << platform.messages.front().text.toStdString();

  // The grid: a line a cell, and f integrates to 1 over orientation space. Cells of 10 degrees
  // centred on Phi have volumes proportional to sin(Phi), exactly.
  const QStringList lines = QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("grid.txt"))))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  double sum = 0, weight = 0;
  size_t cells = 0;
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1Char('#'))) continue;
    const QStringList v = line.split(QLatin1Char(' '));
    ASSERT_EQ(v.size(), 4) << line.toStdString();
    const double s = std::sin(v[1].toDouble() * synth::kPi / 180);
    sum += s * v[3].toDouble();
    weight += s;
    ++cells;
  }
  EXPECT_EQ(cells, odf.grid.Size());
  EXPECT_NEAR(sum / weight, 1, 1e-3);

  // The tables: the figures' and the components' as the window shows them.
  const QList<QByteArray> csv = ReadAll(dir.filePath(QStringLiteral("tables.csv"))).split('\n');
  const int figures = w->Figures->rowCount(), components = w->Components->rowCount();
  ASSERT_GE(csv.size(), 3 + figures + components);
  EXPECT_TRUE(csv[0].startsWith("figure,"));
  for (int k = 0; k < figures; ++k) {
    const QList<QByteArray> f = csv[1 + k].split(',');
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0], '"' + Text(w->Figures, k, 0).toUtf8() + '"');
    EXPECT_NEAR(f[3].toDouble(), Number(w->Figures, k, 2), 0.051);
  }
  EXPECT_TRUE(csv[1 + figures].isEmpty());
  EXPECT_TRUE(csv[2 + figures].startsWith("component,"));
  for (int k = 0; k < components; ++k) {
    const QList<QByteArray> c = csv[3 + figures + k].split(',');
    EXPECT_NEAR(c.last().toDouble(), Number(w->Components, k, 5), 0.051);
  }
  // The figures, each in the format its name asks for.
  EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("sections.pdf"))).startsWith("%PDF"));
  EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("fibres.png"))).startsWith("\x89PNG"));
  EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("ipf.svg"))).startsWith("<?xml"));
}

// The tables' cells are copied as a spreadsheet pastes them: tab between cells, a line a row.
TEST_F(OdfMenu, SelectedCellsAreCopiedTabSeparated) {
  OpenPopla();
  Compute();
  OdfWindow* w = Window();
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->Figures->rowCount(), 2);
  w->Figures->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
  w->Figures->actions().first()->trigger();
  ASSERT_EQ(platform.clipboardTexts.size(), 1);
  QString expected;
  for (int row = 0; row < 2; ++row)
    expected += Text(w->Figures, row, 0) + QLatin1Char('\t') + Text(w->Figures, row, 1) +
                QLatin1Char('\t') + Text(w->Figures, row, 2) + QLatin1Char('\n');
  EXPECT_EQ(platform.clipboardTexts[0], expected);
}

// What the reader must know is said in the window: a sharp fibre film at 5 degrees is sharper
// than the cells can hold.
TEST_F(OdfMenu, TheResultsWarningsAreShown) {
  form->OdfWork->Options.resolution = 5;
  form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/formats/LaboTEX.PPF"));
  platform.messages.clear();
  Compute();
  OdfWindow* w = Window();
  ASSERT_NE(w, nullptr);
  const OdfResult& r = *w->Result();
  ASSERT_FALSE(r.warnings.empty());
  EXPECT_TRUE(w->Warnings->isVisibleTo(w));
  for (const std::string& warning : r.warnings)
    EXPECT_TRUE(w->Warnings->text().contains(QString::fromStdString(warning)));
  EXPECT_TRUE(w->Warnings->text().startsWith(QStringLiteral("Uwaga: ")));
}

// The Laue classes of the cell's lattice are offered, and the one chosen is the ODF's.
TEST_F(OdfMenu, TheLaueClassIsChosenAmongTheLatticesOwn) {
  OpenPopla();
  EXPECT_EQ(LaueChoices(), (QStringList{QStringLiteral("m-3m*"), QStringLiteral("m-3")}));
  QMenu* laue = form->findChild<QMenu*>(QStringLiteral("LaueMenu"));
  EXPECT_TRUE(laue->isEnabled());
  Action("Lauem-3")->trigger();
  Compute();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->Result()->odf.grid.Crystal().Laue(), LaueClass::Th);
  EXPECT_TRUE(Window()->Summary->text().contains(QStringLiteral("regularny m-3,")))
      << Window()->Summary->text().toStdString();

  // A lattice of one class: nothing to choose; the choice waits for a lattice that has it.
  form->Eb->setText(QStringLiteral("2"));
  form->Ec->setText(QStringLiteral("3"));
  OpenTextureMenu();
  ASSERT_EQ(laue->actions().size(), 1);
  EXPECT_EQ(laue->actions()[0]->text(), QStringLiteral("mmm"));
  EXPECT_FALSE(laue->isEnabled());
}

// A hexagonal cell: its four Laue classes offered, the highest by default, and every view in the
// ranges of its box (phi2 over 60 degrees).
TEST_F(OdfMenu, AHexagonalOdfOffersItsClassesAndShowsEveryView) {
  form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/popla.GPF"));
  const QString sep = QLocale().decimalPoint();
  form->Ea->setText(QStringLiteral("3.21").replace(QLatin1Char('.'), sep));
  form->Eb->setText(QStringLiteral("3.21").replace(QLatin1Char('.'), sep));
  form->Ec->setText(QStringLiteral("5.21").replace(QLatin1Char('.'), sep));
  form->SBgamma->setValue(120);
  platform.messages.clear();
  EXPECT_TRUE(form->findChild<QMenu*>(QStringLiteral("LaueMenu"))->isEnabled());
  EXPECT_EQ(LaueChoices(), (QStringList{QStringLiteral("6/mmm*"), QStringLiteral("6/m"),
                                        QStringLiteral("-3m"), QStringLiteral("-3")}));
  Compute();
  ASSERT_TRUE(platform.messages.empty()) << platform.messages.front().text.toStdString();
  OdfWindow* w = Window();
  ASSERT_NE(w, nullptr);
  const Odf& odf = w->Result()->odf;
  EXPECT_EQ(odf.grid.Crystal().Laue(), LaueClass::D6h);
  EXPECT_TRUE(w->Summary->text().contains(QStringLiteral("heksagonalny 6/mmm")))
      << w->Summary->text().toStdString();
  EXPECT_EQ(w->SectionPhi2->maximum(), 60);
  EXPECT_EQ(Grid_Sections(odf).back(), 60);
  EXPECT_FALSE(w->GridImage().isNull());
  EXPECT_FALSE(w->IpfImage().isNull());
  EXPECT_GT(w->Figures->rowCount(), 1);
}

// While the ODF is computed the gauge names the iteration and its RP, and the window goes on:
// a repaint and a click are served meanwhile. Cancel ends it with nothing shown and nothing said.
TEST_F(OdfMenu, TheGaugeShowsIterationsTheWindowAnswersAndCancelEndsIt) {
  // Fine cells and no sample symmetry: long enough to act while it runs (Cancel ends it).
  form->OdfWork->Options.resolution = 2.5;
  form->OdfWork->Options.sample = SampleSymmetry::Triclinic;
  OpenPopla();
  struct Served : QObject {
    OdfComputation* work;
    QWidget *picture, *button;
    int paints = 0, clicks = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (work->Running() && o == picture && e->type() == QEvent::Paint) ++paints;
      if (work->Running() && o == button && e->type() == QEvent::MouseButtonRelease) ++clicks;
      return false;
    }
  } served;
  served.work = form->OdfWork;
  served.picture = form->centralWidget();
  served.button = form->BLanguage;
  served.picture->installEventFilter(&served);
  served.button->installEventFilter(&served);

  form->ComputeOdf->trigger();
  ASSERT_TRUE(form->OdfWork->Running());
  QPushButton* cancel = form->findChild<QPushButton*>(QStringLiteral("OdfCancel"));
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_EQ(cancel->text(), QStringLiteral("Przerwij"));
  QTRY_VERIFY_WITH_TIMEOUT(form->Progress->text().startsWith(QStringLiteral("Iteracja ")), 60000);
  EXPECT_TRUE(form->Progress->text().contains(QStringLiteral(", RP ")))
      << form->Progress->text().toStdString();
  // Through the event loop only: a timer's click and a repaint request.
  QTimer::singleShot(0, form.get(), [&] { Click(form->BLanguage); });
  served.picture->update();
  QTRY_VERIFY_WITH_TIMEOUT(served.paints > 0 && served.clicks > 0, 60000);
  ASSERT_TRUE(form->OdfWork->Running());
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));  // the click switched the language

  Click(cancel);
  QTRY_VERIFY_WITH_TIMEOUT(!form->OdfWork->Running(), 120000);
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_FALSE(form->Progress->isVisible());
  EXPECT_EQ(form->Progress->format(), QStringLiteral("%p%"));  // the redraws' gauge again
  EXPECT_EQ(Window(), nullptr);  // cancelled: nothing shown, whenever the flag was read
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(form->ComputeOdf->isEnabled());
  EXPECT_FALSE(form->ShowRecalculated->isEnabled());
}

}  // namespace
