#include <sys/stat.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUrl>
#include <cmath>
#include <fstream>

#include "WindowFixture.h"
#include "app/AppState.h"
#include "app/CommandLine.h"
#include "publish/PaperFigure.h"

// Pictures out through the menu, the keys and the clipboard; files in by a drop; the readout
// under the pointer.
class Exchange : public WindowTest {
 protected:
  QWidget* View() { return Find<QWidget>("FigureView"); }

  // The image shows exactly the surface.
  void ExpectSurface(const QImage& image) {
    ASSERT_EQ(image.size(), QSize(680, 220));
    int differ = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 680; ++x) {
        const QRgb p = image.pixel(x, y);
        const Color c = SurfacePixel(x, y);
        differ += qRed(p) != c.r || qGreen(p) != c.g || qBlue(p) != c.b;
      }
    EXPECT_EQ(differ, 0);
  }

  // Sends a drag entering the window and then, when accepted, its drop.
  bool Drop(const QList<QUrl>& urls, const QString& text = {}) {
    QMimeData data;
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!text.isEmpty()) data.setText(text);
    const QPoint at(340, 300);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
  }

  void ActivateWindow() {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  QTemporaryDir dir;
};

// "Save picture..." makes the paper figure of what the window shows, picked by the typed
// extension or by the filter: the same file the core makes for the same settings and poles.
TEST_F(Exchange, SavedPaperFiguresOfTheWindowsSettings) {
  platform.fileAnswers << QStringLiteral(POLE_TEST_DATA "/popla.epf");
  Click(form->BLoad);
  Click(form->RBShow3);
  form->SBfi1->setValue(35);
  form->SBFI->setValue(45);
  Click(form->Redraw);
  // Only the load's note on the figures left out.
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Information);
  platform.messages.clear();

  ComposeSettings s;
  s.mode = DisplayMode::Contours;
  s.poles = PoleSettings{{1, 1, 1, 90, 90, 90, 35, 45, 0}, false, false};
  auto core = [&](PaperFormat format) {
    PaperOutput out;
    std::string error;
    EXPECT_TRUE(Draw_Paper_Figure(format, &Process.Store, s, Paper_Poles(s),
                                  Window_Paper_Settings(false), out, error));
    return out;
  };
  auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };

  // The typed extension wins over the filter left at its first entry.
  platform.saveAnswers << dir.filePath(QStringLiteral("fig.svg"));
  form->SavePicture->trigger();
  EXPECT_EQ(platform.lastSaveFilters.size(), 4);
  const std::vector<uint8_t> svg = core(PaperFormat::Svg).bytes;
  EXPECT_EQ(read(dir.filePath(QStringLiteral("fig.svg"))),
            QByteArray(reinterpret_cast<const char*>(svg.data()), svg.size()));

  // A name without extension takes the filter's kind.
  platform.saveAnswers << dir.filePath(QStringLiteral("figure"));
  platform.saveFilterAnswers << QStringLiteral("PDF figure (*.pdf)");
  form->SavePicture->trigger();
  EXPECT_TRUE(read(dir.filePath(QStringLiteral("figure"))).startsWith("%PDF"));

  platform.saveAnswers << dir.filePath(QStringLiteral("print.png"));
  platform.saveFilterAnswers << QStringLiteral("PNG for print (*.png)");
  form->SavePicture->trigger();
  const QImage print(dir.filePath(QStringLiteral("print.png")));
  EXPECT_EQ(print.width(), core(PaperFormat::Png).width);
  EXPECT_GT(print.width(), 2000);  // 170 mm at 300 dots an inch
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Exchange, SavedPictureIsTheSurface) {
  Click(form->Redraw);  // poles on the picture
  const QString path = dir.filePath(QStringLiteral("figures.png"));
  platform.saveAnswers << path;
  form->SavePicture->trigger();
  EXPECT_EQ(platform.saveDialogs, 1);
  EXPECT_EQ(platform.lastSaveFilter, QStringLiteral("PNG image (*.png)"));
  EXPECT_EQ(platform.lastSuggestedPath, QStringLiteral("pole-figures.png"));
  EXPECT_TRUE(platform.messages.empty());
  QImage saved(path);
  ASSERT_FALSE(saved.isNull());
  ExpectSurface(saved);
  // Written by the encoder `render` uses: a picture of few colours gets a palette.
  EXPECT_GT(saved.colorCount(), 0);
  EXPECT_EQ(SurfacePixel(155, 145), kRed);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("figures.png")});

  // Replacing a file; a cancelled dialog writes nothing.
  Click(form->BClean);
  platform.saveAnswers << path << QString();
  form->SavePicture->trigger();
  ExpectSurface(QImage(path));
  form->SavePicture->trigger();
  EXPECT_EQ(platform.saveDialogs, 3);
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(Exchange, SaveSuggestsANameBesideTheLoadedFile) {
  const QString data = dir.filePath(QStringLiteral("sample.figures.epf"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(POLE_TEST_DATA "/popla.epf"), data));
  platform.fileAnswers << data;
  Click(form->BLoad);
  platform.saveAnswers << QString();
  form->SavePicture->trigger();
  EXPECT_EQ(platform.lastSuggestedPath, dir.filePath(QStringLiteral("sample.figures.png")));
}

TEST_F(Exchange, FailedWriteWarnsNamingTheFile) {
  const QString path = dir.filePath(QStringLiteral("no-such-folder/figures.png"));
  for (int language = 0; language < 2; ++language) {
    platform.messages.clear();
    platform.saveAnswers << path;
    form->SavePicture->trigger();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].icon, MsgIcon::Warning);
    const QString text = platform.messages[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(language == 0 ? QString::fromUtf8("Nie można zapisać")
                                              : QStringLiteral("Cannot write")))
        << text.toStdString();
    EXPECT_GT(text.length(), QDir::toNativeSeparators(path).length() + 30);  // and the reason
    Click(form->BLanguage);
  }
  EXPECT_FALSE(QFile::exists(path));
}

// The window's save goes through the same writer as the renderer: a pipe (or a device) chosen in
// the dialog is refused with its kind and left as it was.
TEST_F(Exchange, SaveNeverReplacesAPipe) {
  const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  platform.saveAnswers << pipe;
  form->SavePicture->trigger();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.endsWith(
      QStringLiteral("\": is a named pipe (FIFO); not replaced")))
      << platform.messages[0].text.toStdString();
  struct stat st;
  ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("pipe.png")});
}

// A file whose name is not valid UTF-8 opens by its bytes from the command line, the dialog
// (which hands back the name with its odd bytes replaced) and a drop (whose address keeps them);
// a message shows such a name with the bytes escaped.
TEST_F(Exchange, ANameThatIsNotUtf8OpensEveryWay) {
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray name = folder + "/\xff\xfe bad.pf";
  {
    QFile real(QStringLiteral(POLE_TEST_DATA "/popla.epf"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    std::ofstream(name.toStdString(), std::ios::binary) << real.readAll().toStdString();
  }
  const QString lossy = QFile::decodeName(name);  // what the toolkit makes of it
  ASSERT_FALSE(QFile::exists(lossy));
  const auto expectLoaded = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));
    // The one message says which figures were left out, under the name with its bytes escaped.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith(QStringLiteral("\\xFF\\xFE bad.pf: (110)")))
        << platform.messages[0].text.toStdString();
    form->Open_PF_File(form.get(), folder + "/gone.pf");  // empties the store again
    platform.messages.clear();
  };

  const CommandLine cl = ParseCommandLine({"pole-figures", lossy}, {"pole-figures", name});
  EXPECT_EQ(cl.fileBytes, name);
  form->Open_PF_File(form.get(), cl.fileBytes);
  expectLoaded("command line");

  platform.fileAnswers << lossy;
  Click(form->BLoad);
  expectLoaded("dialog");

  EXPECT_TRUE(Drop({QUrl::fromEncoded("file://" + name.toPercentEncoding("/"))}));
  expectLoaded("drop");

  form->Open_PF_File(form.get(), folder + "/\xff gone.pf");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.contains(QFile::decodeName(folder) +
                                                 QStringLiteral("/\\xFF gone.pf")))
      << platform.messages[0].text.toStdString();
  ::unlink(name.constData());  // the toolkit's clean-up cannot name it
}

TEST_F(Exchange, CopiedPictureIsTheSurface) {
  form->SBFI->setValue(30);
  Click(form->Redraw);
  form->CopyPicture->trigger();
  ASSERT_EQ(platform.clipboardImages.size(), 1u);
  ExpectSurface(platform.clipboardImages[0]);
}

TEST_F(Exchange, PictureMenuInTheCurrentLanguage) {
  for (int language = 0; language < 2; ++language) {
    const QPoint at(100, 100);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, View()->mapToGlobal(at));
    QApplication::sendEvent(View(), &e);
    QMenu* menu = form->PictureMenu;
    EXPECT_TRUE(menu->isVisible());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0], form->SavePicture);
    EXPECT_EQ(actions[1], form->CopyPicture);
    EXPECT_EQ(actions[2], form->FitOrientation);
    EXPECT_EQ(actions[3], form->DefocusCorrection);
    // Chosen before a load as well as after it.
    EXPECT_TRUE(actions[3]->isEnabled());
    EXPECT_EQ(actions[3]->text(), language == 0 ? QStringLiteral("Korekcja rozogniskowania...")
                                                : QStringLiteral("Defocusing correction..."));
    EXPECT_EQ(actions[4], form->ComputeOdf);
    EXPECT_EQ(actions[5], form->ShowRecalculated);
    EXPECT_EQ(actions[4]->text(),
              language == 0 ? QStringLiteral("Oblicz ODF") : QStringLiteral("Compute ODF"));
    EXPECT_EQ(actions[5]->text(), language == 0
                                      ? QStringLiteral("Figury przeliczone z ODF")
                                      : QStringLiteral("Figures recalculated from the ODF"));
    EXPECT_FALSE(actions[4]->isEnabled());
    EXPECT_FALSE(actions[5]->isEnabled());
    EXPECT_EQ(actions[2]->text(), language == 0 ? QString::fromUtf8("Dopasuj orientację")
                                                : QStringLiteral("Fit orientation"));
    EXPECT_FALSE(actions[2]->isEnabled());  // no measured figures shown
    EXPECT_EQ(actions[0]->text(), language == 0 ? QStringLiteral("Zapisz obraz...")
                                                : QStringLiteral("Save picture..."));
    EXPECT_EQ(actions[1]->text(),
              language == 0 ? QStringLiteral("Kopiuj obraz") : QStringLiteral("Copy picture"));
    menu->hide();
    Click(form->BLanguage);
  }
  // A status panel lies on the picture; below the picture there is no menu.
  QContextMenuEvent onPanel(QContextMenuEvent::Mouse, QPoint(5, 5),
                            form->Panel2->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(form->Panel2, &onPanel);
  EXPECT_TRUE(form->PictureMenu->isVisible());
  form->PictureMenu->hide();
  QContextMenuEvent below(QContextMenuEvent::Mouse, QPoint(300, 300),
                          form->mapToGlobal(QPoint(300, 300)));
  QApplication::sendEvent(form.get(), &below);
  EXPECT_FALSE(form->PictureMenu->isVisible());
}

TEST_F(Exchange, KeysSaveAndCopyFromAnywhereButAnEditKeepsItsCopy) {
  ActivateWindow();
  form->BLoad->setFocus();
  QTest::keyClick(form->BLoad, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(platform.clipboardImages.size(), 1u);
  form->SBfi1->setFocus();
  platform.saveAnswers << QString();
  QTest::keyClick(form->SBfi1, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(platform.saveDialogs, 1);
  EXPECT_EQ(form->SBfi1->value(), 0);

  form->EH->setText(QStringLiteral("12"));
  form->EH->setFocus();
  form->EH->selectAll();
  QApplication::clipboard()->clear();
  QTest::keyClick(form->EH, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12"));
  EXPECT_EQ(platform.clipboardImages.size(), 1u);
  QTest::keyClick(form->EH, Qt::Key_S, Qt::ControlModifier);  // no edit saves: the window does
  EXPECT_EQ(platform.saveDialogs, 2);
}

TEST_F(Exchange, DroppedFilesLoadAsTheButtonWould) {
  // The (110) and (200) figures of the sample, one file each: together one picture.
  QFile sample(QStringLiteral(POLE_TEST_DATA "/popla.epf"));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = sample.readAll().split('\n');
  auto figure = [&](int k, const QString& name) {
    QFile out(dir.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    for (int line = 79 * k; line < 79 * (k + 1); ++line) out.write(lines[line] + '\n');
    return out.fileName();
  };
  const QString first = figure(1, QStringLiteral("one.pf")),
                second = figure(3, QStringLiteral("two.pf"));
  EXPECT_TRUE(Drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
  EXPECT_EQ(platform.dialogs, 0);
  EXPECT_EQ(Process.MeasuredShown, 1);
  EXPECT_EQ(form->OpenDialog->FileName, first);
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));
  EXPECT_EQ(Process.Store.PFLabel[2], "(200)");
  EXPECT_NE(SurfacePixel(340, 60), kWhite);  // the {110} figure is drawn
  EXPECT_TRUE(platform.messages.empty());

  // Two files for one circle: one message naming both, the picture as it was.
  const QString gpf = QStringLiteral(POLE_TEST_DATA "/popla.GPF");
  EXPECT_TRUE(Drop({QUrl::fromLocalFile(second), QUrl::fromLocalFile(gpf)}));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages.back().text, second + QStringLiteral(" and ") + gpf +
                                               QStringLiteral(" both give {100}; load only one"));
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));

  const QString missing = dir.filePath(QStringLiteral("gone.epf"));
  EXPECT_TRUE(Drop({QUrl::fromLocalFile(missing)}));
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back().icon, MsgIcon::Warning);
  EXPECT_TRUE(platform.messages.back().text.contains(missing));
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));
}

TEST_F(Exchange, AnythingButALocalFileIsRefused) {
  EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.org/figure.epf"))}));
  EXPECT_FALSE(Drop({}, QStringLiteral("some text")));
  EXPECT_FALSE(Drop({QUrl(QStringLiteral("https://example.org/a.epf")),
                     QUrl::fromLocalFile(QStringLiteral(POLE_TEST_DATA "/popla.epf"))}));
  EXPECT_EQ(Process.MeasuredShown, 0);
  EXPECT_TRUE(platform.messages.empty());
}

namespace {

// Field k of a data line of the sample file, in the file's units.
double Field(const QByteArray& line, int k, double divisor) {
  return line.mid(1 + 4 * k, 4).trimmed().toInt() / divisor;
}

}  // namespace

// Raw counts have no mrd of their own: the choice is refused, says which file and why, and stays.
TEST_F(Exchange, FileNormalisationRefusedForRawCounts) {
  platform.fileAnswers << QStringLiteral(POLE_TEST_DATA "/formats/seifert-111.nja");
  Click(form->BLoad);
  form->NormaliseFile->trigger();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(platform.messages[0].text.contains(QStringLiteral("seifert-111.nja")));
  EXPECT_TRUE(platform.messages[0].text.contains(QStringLiteral("Seifert")));
  EXPECT_TRUE(form->NormaliseRange->isChecked());
}

TEST_F(Exchange, TooltipReadsTheCellUnderThePointer) {
  const QString path = QStringLiteral(POLE_TEST_DATA "/popla.epf");
  platform.fileAnswers << path;
  Click(form->BLoad);
  // The fourth figure of the file, (200), is the {100} one: header 5 / 80 / 5 / 360, divisor 100,
  // four lines of 18 fields per ring from its third line on.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  const int first = 3 * 79 + 2;
  // Its mean over the measured range, each ring weighted by the area of the band it stands for
  // (half a step to either side, ring 0 a cap of half a step, the last ring to 82.5 degrees).
  double sum = 0, area = 0;
  for (int ring = 0; ring <= 16; ++ring) {
    double ringSum = 0;
    for (int line = 0; line < 4; ++line)
      for (int k = 0; k < 18; ++k) ringSum += Field(lines[first + ring * 4 + line], k, 100);
    const double from = std::max(0.0, ring * 5 - 2.5), to = ring * 5 + 2.5;
    const double w = std::cos(from * M_PI / 180) - std::cos(to * M_PI / 180);
    sum += w * ringSum / 72;
    area += w;
  }
  const double mean = sum / area;
  // Pixel (578, 109) of the right figure: its middle lies 18.5 pixels right of the centre and
  // half a pixel above it, at tilt 2 atan(18.51 / 99.5) = 21.1 and azimuth 91.5: ring 4 (17.5 to
  // 22.5 degrees), value 18 (87.5 to 92.5 degrees), the first field of the ring's second line.
  const double value = Field(lines[first + 4 * 4 + 1], 0, 100);
  const QString mrd = QString::number(value / mean, 'f', 2);
  const QString polish =
      QString::fromUtf8(
          "α = 21.1°, β = 91.5°\nfigura (200)\nWartość: %1 mrd (normalizacja w zmierzonym "
          "zakresie), zliczenia: %2")
          .arg(mrd, QString::number(value));
  EXPECT_EQ(form->FigureTip(QPoint(578, 109)), polish);

  QHelpEvent help(QEvent::ToolTip, QPoint(578, 109), View()->mapToGlobal(QPoint(578, 109)));
  QApplication::sendEvent(View(), &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), polish);

  Click(form->BLanguage);
  EXPECT_EQ(form->FigureTip(QPoint(578, 109)),
            QString::fromUtf8("α = 21.1°, β = 91.5°\nfigure (200)\nValue: %1 mrd (normalised "
                              "over the measured range), %2 counts")
                .arg(mrd, QString::number(value)));

  // The file's own mrd: a popLA file's value over its divisor is the figure in mrd already.
  const size_t messages = platform.messages.size();
  form->NormaliseFile->trigger();
  EXPECT_TRUE(form->NormaliseFile->isChecked());
  EXPECT_EQ(platform.messages.size(), messages);
  EXPECT_EQ(form->FigureTip(QPoint(578, 109)),
            QString::fromUtf8("α = 21.1°, β = 91.5°\nfigure (200)\nValue: %1 mrd (the file's "
                              "own), %2 counts")
                .arg(QString::number(value, 'f', 2), QString::number(value)));
  form->NormaliseRange->trigger();
  EXPECT_TRUE(form->FigureTip(QPoint(578, 109)).contains(mrd + QStringLiteral(" mrd (normalised")));

  // Between the figures and in a square's corner: no readout, but what the load did.
  const QString note = QStringLiteral(
      "popla.epf: (110) in {110}, (200) in {100}; not drawn: (103), (112) (no circle for these "
      "families); {103}, {112}: give a circle the family (the menu of a circle's label); {111} "
      "empty");
  for (QPoint outside : {QPoint(230, 110), QPoint(21, 11), QPoint(600, 215)}) {
    EXPECT_EQ(form->FigureTip(outside), note) << outside.x() << " " << outside.y();
  }
  QHelpEvent away(QEvent::ToolTip, QPoint(230, 110), View()->mapToGlobal(QPoint(230, 110)));
  QApplication::sendEvent(View(), &away);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), note);
}

TEST_F(Exchange, TooltipNamesThePlaneOfAPole) {
  Click(form->Redraw);
  // The (111) pole of the unturned cube: its disc fills (154, 144) .. (157, 147).
  const QString tip = form->FigureTip(QPoint(156, 146));
  const QStringList lines = tip.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2) << tip.toStdString();  // no file: the angles and the plane
  EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("α = "))) << tip.toStdString();
  EXPECT_EQ(lines[1], QString::fromUtf8("Płaszczyzna: (111)"));
  EXPECT_EQ(form->FigureTip(QPoint(559, 109)).section(QLatin1Char('\n'), 1),
            QString::fromUtf8("Płaszczyzna: (001)"));
  Click(form->BLanguage);
  EXPECT_TRUE(form->FigureTip(QPoint(156, 146)).endsWith(QStringLiteral("\nPlane: (111)")));
  EXPECT_EQ(form->FigureTip(QPoint(130, 110)).count(QLatin1Char('\n')), 0);  // no pole here

  form->CBCzysc->click();  // the poles are wiped from the picture
  EXPECT_EQ(form->FigureTip(QPoint(156, 146)).count(QLatin1Char('\n')), 0);
}
