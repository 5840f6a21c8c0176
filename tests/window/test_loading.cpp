#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cerrno>
#include <cmath>

#include "WindowFixture.h"
#include "formats/FigureFile.h"
#include "formats/Layouts.h"

namespace {

// One figure at alpha steps of 5 degrees up to alphaMax, 18 values to a ring (beta 20 to 360).
QByteArray SmallFigure(const char* label, double alphaMax = 10.0) {
  QByteArray out = QByteArray("figure ") + label + "\r\n";
  out += QByteArray(label) + "  5.0" + QByteArray::number(alphaMax, 'f', 1).rightJustified(5) +
         " 20.0360.0" + QByteArray(10, ' ') + "    1" + QByteArray(5, ' ') + "\r\n";
  for (int i = 0; i <= static_cast<int>(alphaMax / 5); ++i) {
    out += ' ';
    for (int j = 0; j < 18; ++j) out += QByteArray::number(10 * i + j + 1).rightJustified(4);
    out += "\r\n";
  }
  return out + "\r\n";
}

// Kills the test program if a load blocks or runs away, so a regression fails at once.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
};

class Loading : public WindowTest {
 protected:
  QString Write(const char* name, const QByteArray& bytes) { return WriteFile(dir, name, bytes); }
  void Load(const QString& path) {
    Watchdog guard(20);
    platform.fileAnswers << path;
    Click(form->BLoad);
  }
  bool NothingLoaded() const { return Process.Store.PFLoaded == std::array<uint8_t, 3>{0, 0, 0}; }
  QString LastMessage() const {
    return platform.messages.empty() ? QString() : platform.messages.back().text;
  }

  QTemporaryDir dir;
};

TEST_F(Loading, FilesThatAreNoRegularFileOrTooLargeWarnAtOnceAndChangeNothing) {
  const QString fifo = dir.filePath(QStringLiteral("pipe.pf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString big = Write("big.pf", SmallFigure("(110)"));
  ASSERT_TRUE(QFile::resize(big, 20 * 1024 * 1024));  // sparse zeros after a good figure
  struct Case {
    QString path;
    const char* polish;
    const char* english;
  };
  const Case cases[] = {
      {dir.path(), "jest katalogiem", "is a directory"},
      {fifo, "jest potokiem nazwanym (FIFO)", "is a named pipe (FIFO)"},
      {QStringLiteral("/dev/zero"), "jest urządzeniem znakowym", "is a character device"},
      {big, "ma 20.0 MiB (20971520 bajtów), więcej niż limit 16 MiB",
       "is 20.0 MiB (20971520 bytes), larger than the 16 MiB limit"},
  };
  for (bool english : {false, true}) {
    if (english) Click(form->BLanguage);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path.toStdString());
      Load(Write("good.pf", SmallFigure("(110)")));
      ASSERT_FALSE(NothingLoaded());
      const size_t before = platform.messages.size();
      const QImage shown = form->SurfaceImage();
      Load(c.path);
      ASSERT_EQ(platform.messages.size(), before + 1);
      EXPECT_EQ(platform.messages.back().icon, MsgIcon::Warning);
      const QString expected = QString::fromUtf8(english ? "Cannot open the file \"%1\": %2"
                                                         : "Nie można otworzyć pliku \"%1\": %2")
                                   .arg(c.path, QString::fromUtf8(english ? c.english : c.polish));
      EXPECT_EQ(LastMessage(), expected);
      // The figures shown stay, and so does the picture.
      EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 0}));
      EXPECT_EQ(Process.FrameReady, 1);
      EXPECT_EQ(form->SurfaceImage(), shown);
    }
  }
}

// The system's common answers in the window's own words in both languages, whatever the locale
// makes of them; a rarer one keeps the system's text.
TEST_F(Loading, SystemReasonsAreGivenInTheWindowsLanguage) {
  struct Case {
    int error;
    const char* polish;
    const char* english;
  };
  const Case cases[] = {
      {ENOENT, "nie ma takiego pliku", "no such file"},
      {EACCES, "brak uprawnień do odczytu", "permission denied"},
      {EPERM, "brak uprawnień do odczytu", "permission denied"},
      {ENOTDIR, "część ścieżki nie jest katalogiem", "a part of the path is not a folder"},
      {ENAMETOOLONG, "nazwa jest za długa", "the name is too long"},
      {EIO, "system says EIO", "system says EIO"},
  };
  for (const Case& c : cases) {
    FigureLoad r;
    r.refusal = PFRefusal::SystemError;
    r.errorNumber = c.error;
    r.error = "system says EIO";
    EXPECT_EQ(RefusalReason(r, false), QString::fromUtf8(c.polish));
    EXPECT_EQ(RefusalReason(r, true), QString::fromUtf8(c.english));
  }

  // Through the window: a file that is not there, and one that may not be read (a test run by
  // root reads anything, so that case needs an ordinary user).
  const QString missing = dir.filePath(QStringLiteral("missing.pf"));
  QString locked;
  if (::geteuid() != 0) {
    locked = Write("locked.pf", SmallFigure("(110)"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
  }
  for (bool english : {false, true}) {
    if (english) Click(form->BLanguage);
    Load(missing);
    EXPECT_EQ(LastMessage(), QString::fromUtf8(english ? "Cannot open the file \"%1\": no such file"
                                                       : "Nie można otworzyć pliku \"%1\": nie "
                                                         "ma takiego pliku")
                                 .arg(missing));
    if (locked.isEmpty()) continue;
    Load(locked);
    EXPECT_TRUE(LastMessage().endsWith(
        QString::fromUtf8(english ? ": permission denied" : ": brak uprawnień do odczytu")))
        << LastMessage().toStdString();
  }
}

// The title names the file whose figures are shown, before the program's title, in either
// language; a load that shows nothing takes the name away.
TEST_F(Loading, TitleNamesTheFileShown) {
  const QString polish = QStringLiteral("Figury biegunowe - O.P. (ver 1.0 Final)");
  const QString english = QStringLiteral("Pole figures by O.P. (ver 1.0 Final)");
  EXPECT_EQ(form->windowTitle(), polish);
  Load(Write("popla.epf", SmallFigure("(111)")));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("popla.epf - ") + polish);
  Click(form->BLanguage);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("popla.epf - ") + english);
  // A file that shows nothing leaves the figures, and the title, as they were.
  Load(Write("other.pf", "no figure here\r\n"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("popla.epf - ") + english);
  Load(Write("third.pf", SmallFigure("(100)")));
  Load(dir.filePath(QStringLiteral("missing.pf")));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("third.pf - ") + english);
  Click(form->BLanguage);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("third.pf - ") + polish);
}

TEST_F(Loading, FileGivingNoFigureWarnsInTheCurrentLanguage) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* polish = "";  // the load note, when a figure was left out
    const char* english = "";
  };
  const Case cases[] = {
      {"empty", QByteArray()},
      {"text", QByteArray("no figure here\r\njust words\r\n")},
      {"cut inside the data", SmallFigure("(110)").left(120),
       "nothing.pf: nic nie narysowano; (110): urwana po pierścieniu 0 z 3; nie narysowano",
       "nothing.pf: nothing drawn; (110): cut off after ring 0 of 3; not drawn"},
      {"only figure tilts beyond one turn", SmallFigure("(110)", 400.0)},
  };
  for (bool english : {false, true}) {
    if (english) Click(form->BLanguage);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      for (QRadioButton* mode : {form->RBShow1, form->RBShow2, form->RBShow3}) {
        Click(mode);
        Load(Write("good.pf", SmallFigure("(111)")));
        const size_t before = platform.messages.size();
        const QImage shown = form->SurfaceImage();
        const QString path = Write("nothing.pf", c.bytes);
        Load(path);
        ASSERT_EQ(platform.messages.size(), before + 1);
        EXPECT_EQ(platform.messages.back().icon, MsgIcon::Warning);
        const QString expected =
            english ? QStringLiteral("No pole figure could be read from the file \"%1\".").arg(path)
                    : QString::fromUtf8(
                          "Z pliku \"%1\" nie udało się odczytać żadnej figury biegunowej.")
                          .arg(path);
        // Then the layouts the file was tried as, every one the readers know; a figure that was
        // there but left out is named on a last line.
        QStringList tried{QStringLiteral("popLA")};
        for (const PFLayout& layout : PF_Layouts()) tried << QString::fromUtf8(layout.name);
        const QString layouts = (english ? QStringLiteral("Layouts tried: ")
                                         : QString::fromUtf8("Sprawdzone układy plików: ")) +
                                tried.join(QStringLiteral(", "));
        const QString note = QString::fromUtf8(english ? c.english : c.polish);
        EXPECT_EQ(LastMessage(),
                  expected + '\n' + layouts + (note.isEmpty() ? QString() : '\n' + note));
        EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 0, 0}));
        EXPECT_EQ(form->Progress->value(), form->Progress->maximum());
        EXPECT_EQ(form->SurfaceImage(), shown);  // the picture stays as it was
      }
    }
  }
}

TEST_F(Loading, UndrawableFigureBesideAGoodOneIsLeftOutAndTheGaugeFills) {
  for (QRadioButton* mode : {form->RBShow1, form->RBShow2, form->RBShow3}) {
    Click(mode);
    const size_t before = platform.messages.size();
    Load(Write("mixed.pf", SmallFigure("(111)", 400.0) + SmallFigure("(100)")));
    ASSERT_EQ(platform.messages.size(), before + 1);
    EXPECT_EQ(platform.messages.back().icon, MsgIcon::Information);
    EXPECT_EQ(LastMessage(),
              QString::fromUtf8("mixed.pf: (100) w {100}; (111): nagłówek nie opisuje "
                                "figury do narysowania; nie narysowano; {111}, "
                                "{110} puste"));
    EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 1}));
    EXPECT_EQ(form->Progress->maximum(), mode == form->RBShow3 ? 202 : 2);
    EXPECT_EQ(form->Progress->value(), form->Progress->maximum());
    EXPECT_TRUE(form->Progress->isHidden());
  }
}

TEST_F(Loading, ALoadThatLeftFiguresOutSaysSoOnceInTheWindowsLanguage) {
  const QString popla = QStringLiteral(POLE_TEST_DATA "/popla.epf");
  Load(popla);
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(LastMessage(),
            QString::fromUtf8("popla.epf: (110) w {110}, (200) w {100}; nie narysowano: (103), "
                              "(112) (brak koła dla tych rodzin); {103}, {112}: nadaj kołu tę "
                              "rodzinę (menu etykiety koła); {111} puste"));
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 1}));
  Click(form->BLanguage);
  Load(popla);
  ASSERT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(LastMessage(), QStringLiteral("popla.epf: (110) in {110}, (200) in {100}; not drawn: "
                                          "(103), (112) (no circle for these families); {103}, "
                                          "{112}: give a circle the family (the menu of a "
                                          "circle's label); {111} empty"));
  // Nothing left out: no message.
  Load(Write("all.pf", SmallFigure("(111)") + SmallFigure("(110)")));
  EXPECT_EQ(platform.messages.size(), 2u);
}

// A load that drew every figure asks for no click: what it did is the picture's tooltip off the
// figures, in the window's language; one that left a figure out says so in a box as well.
TEST_F(Loading, ANoteWithNothingLeftOutIsATooltipNotABox) {
  const QPoint off(2, 2);  // on the picture, outside the three circles
  EXPECT_EQ(form->FigureTip(off), QString());
  Load(Write("all.pf", SmallFigure("(111)") + SmallFigure("(100)")));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(form->FigureTip(off),
            QString::fromUtf8("all.pf: (111) w {111}, (100) w {100}; {110} puste"));
  Click(form->BLanguage);
  EXPECT_EQ(form->FigureTip(off),
            QStringLiteral("all.pf: (111) in {111}, (100) in {100}; {110} empty"));
  // Inside a figure the readout stays.
  EXPECT_TRUE(form->FigureTip(QPoint(110, 110)).startsWith(QString::fromUtf8("α = ")));

  Load(QStringLiteral(POLE_TEST_DATA "/popla.epf"));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Information);
  EXPECT_EQ(form->FigureTip(off), LastMessage());
  // A file that gives nothing leaves the figures shown, and their note.
  const QString note = form->FigureTip(off);
  Load(Write("none.pf", "no figure here\r\n"));
  EXPECT_EQ(form->FigureTip(off), note);
}

// Loading new figures wipes the poles drawn over the old ones: the panels turn red until Redraw,
// or stay green when "Zawsze" redraws at once.
TEST_F(Loading, PanelsTurnRedWhenALoadWipesThePoles) {
  const QString path = Write("one.pf", SmallFigure("(110)"));
  Click(form->Redraw);
  ASSERT_TRUE(PanelsAre(kLime));
  Load(path);
  EXPECT_TRUE(PanelsAre(kRed));
  Click(form->Redraw);
  Load(dir.filePath(QStringLiteral("missing.pf")));  // a failed load leaves picture and poles
  EXPECT_TRUE(PanelsAre(kLime));
  Click(form->CBPrzerysuj);
  ASSERT_TRUE(PanelsAre(kLime));
  Load(path);
  EXPECT_TRUE(PanelsAre(kLime));
}

// The open dialog's first filter is named in the window's language.
TEST_F(Loading, FirstFilterFollowsTheLanguage) {
  Load(QString());
  EXPECT_EQ(platform.lastFilterName, QString::fromUtf8("Wszystkie pliki figur biegunowych"));
  Click(form->BLanguage);
  Load(QString());
  EXPECT_EQ(platform.lastFilterName, QStringLiteral("All pole-figure files"));
  EXPECT_EQ(platform.dialogs, 2);
}

// An XRDML figure of two scans and four azimuths that names no reflection.
QByteArray XrdmlWithoutHkl() {
  QByteArray scans;
  for (const char* psi : {"0", "5"})
    scans += QByteArray(
                 "<scan><dataPoints><positions axis=\"Phi\"><startPosition>45"
                 "</startPosition><endPosition>315</endPosition></positions>"
                 "<positions axis=\"Psi\"><commonPosition>") +
             psi +
             "</commonPosition></positions><intensities>10 20 30 40</intensities>"
             "</dataPoints></scan>";
  return "<?xml version=\"1.0\"?><xrdMeasurements><xrdMeasurement measurementType=\"Texture "
         "pole figure\">" +
         scans + "</xrdMeasurement></xrdMeasurements>";
}

TEST_F(Loading, AFigureOfNoNamedFamilyIsPlacedWhereTheUserSays) {
  const QString path = Write("plain.xrdml", XrdmlWithoutHkl());
  platform.choiceAnswers << 1;
  Load(path);
  ASSERT_EQ(platform.questions.size(), 1);
  EXPECT_EQ(platform.questions[0],
            QString::fromUtf8("Jaka to rodzina płaszczyzn? | {111}, {110}, {100}"));
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_EQ(Process.Store.PFMax[1], 35.0);  // azimuth 270, halfway between the counts 30 and 40
  EXPECT_TRUE(platform.messages.empty());

  // Closed without an answer: nothing new is loaded and nothing more is said.
  Load(path);
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 1, 0}));
  EXPECT_TRUE(platform.messages.empty());
  Click(form->BLanguage);
  platform.choiceAnswers << 2;
  Load(path);
  EXPECT_EQ(platform.questions.last(),
            QStringLiteral("Which family is this figure? | {111}, {110}, {100}"));
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 1}));
  // A name that says the family asks nothing.
  Load(Write("cu_111.xrdml", XrdmlWithoutHkl()));
  EXPECT_EQ(platform.questions.size(), 3);
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 0, 0}));
}

// bruker.UXD with its four figures moved to the 2-theta of aluminium's (111), (200), (220), (311)
// at Cu K-alpha1, found here by Bragg's law.
QByteArray Aluminium_Uxd() {
  QFile f(QStringLiteral(POLE_TEST_DATA "/formats/bruker.UXD"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  const char* const original[4] = {"_2THETA=34.400002", "_2THETA=36.450001", "_2THETA=31.000000",
                                   "_2THETA=47.799999"};
  const int hkl[4][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}};
  for (int k = 0; k < 4; ++k) {
    const double d =
        4.0495 /
        std::sqrt(double(hkl[k][0] * hkl[k][0] + hkl[k][1] * hkl[k][1] + hkl[k][2] * hkl[k][2]));
    const double twoTheta = 2 * std::asin(1.5406 / (2 * d)) * 180 / M_PI;
    text.replace(original[k], "_2THETA=" + QByteArray::number(twoTheta, 'f', 4));
  }
  return text;
}

// A figure with a 2-theta and no (hkl): the question shows the 2-theta and the families of the
// cubic structure the d-spacings suggest; taking the suggestion indexes every figure.
TEST_F(Loading, TheQuestionShowsTheTwoThetaAndSuggestedFamilies) {
  const QString path = Write("scan.uxd", Aluminium_Uxd());
  Click(form->BLanguage);  // English
  platform.choiceAnswers << 0;
  Load(path);
  ASSERT_EQ(platform.questions.size(), 1);
  EXPECT_EQ(platform.questions[0],
            QString::fromUtf8("Which family is this figure? (2θ = 38.47°, 44.72°, 65.10°, "
                              "78.23°) | fcc, a = 4.050 Å: (111), (200), (220), (311), {111}, "
                              "{110}, {100}"))
      << platform.questions[0].toStdString();
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(Process.Store.PFLabel, (std::array<std::string, 3>{"(111)", "(220)", "(200)"}));
  // (311) has no circle: the message says so.
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_TRUE(
      platform.messages[0].text.contains(QStringLiteral("(311) (no circle for this family)")))
      << platform.messages[0].text.toStdString();

  // A circle's family chosen instead: every figure takes it, the first fills the circle.
  platform.choiceAnswers << 3;
  Load(path);
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{0, 0, 1}));

  // A figure whose family has no circle is read, not refused: the note says how to show it.
  Load(Write("lone.pf", SmallFigure("(113)")));
  EXPECT_TRUE(NothingLoaded());
  EXPECT_EQ(platform.messages.back().icon, MsgIcon::Information);
  EXPECT_EQ(LastMessage(),
            QStringLiteral("lone.pf: nothing drawn; not drawn: (113) (no circle for this family); "
                           "{113}: give a circle the family (the menu of a circle's label)"));
}

TEST_F(Loading, SeveralFilesChosenAtOnceMakeOnePicture) {
  const QString a = Write("a.pf", SmallFigure("(111)")), b = Write("b.pf", SmallFigure("(200)"));
  Load(a + '\n' + b);
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 0, 1}));
  EXPECT_EQ(form->OpenDialog->FileName, a);
  EXPECT_TRUE(platform.messages.empty());
  const Picture both = form->Surface();
  Load(Write("ab.pf", SmallFigure("(111)") + SmallFigure("(200)")));
  int changed = 0;
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 680; ++x) changed += !(form->Surface().Pixel(x, y) == both.Pixel(x, y));
  EXPECT_EQ(changed, 0);
}

TEST_F(Loading, FigureBeyondTheEquatorStaysInItsSquare) {
  // The middle figure's header reaches 180 degrees; the left and right squares must show what
  // they show when the middle figure is left out.
  const QByteArray left = SmallFigure("(111)"), right = SmallFigure("(100)");
  for (QRadioButton* mode : {form->RBShow1, form->RBShow2}) {
    Click(mode);
    Load(Write("two.pf", left + right));
    const Picture without = form->Surface();
    Load(Write("three.pf", left + SmallFigure("(110)", 180.0) + right));
    ASSERT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 1, 1}));
    const Picture& with = form->Surface();
    int changed = 0;
    for (int y = 0; y < 220; ++y)
      for (int x = 0; x < 680; ++x)
        if (x < 220 || x >= 440) changed += !(with.Pixel(x, y) == without.Pixel(x, y));
    EXPECT_EQ(changed, 0);
  }
}

}  // namespace
