// The menu bar: every entry in both languages, the menus' mnemonics, and each entry doing what it
// names.

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "WindowFixture.h"
#include "app/CorrectionsDialog.h"

namespace {

// Entries are looked up by their Qt object names, so the tests depend on those names as much as on
// the texts shown.
class MenuBar : public WindowTest {
 protected:
  // findChild searches the form's whole tree. EXPECT is used because ASSERT cannot stand in a
  // function that returns a value; a wrong name is reported and null is returned.
  QAction* Action(const char* name) {
    auto* a = form->findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  QMenu* Menu(const char* name) {
    auto* m = form->findChild<QMenu*>(QLatin1String(name));
    EXPECT_NE(m, nullptr) << name;
    return m;
  }
  // Loads the sample whose {110} and {100} figures the circles show.
  void LoadSample() {
    form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/popla.epf"));
    // Messages raised by loading are dropped, so any found later come from the action under test.
    platform.messages.clear();
  }
};

// Compares titles and texts in two passes over the same tables, the language button being clicked
// at the end of each pass.
TEST_F(MenuBar, EveryEntryInBothLanguagesWithTheMenusMnemonics) {
  struct Row {
    const char* name;
    const char* polish;
    const char* english;
  };
  // The menus first: Alt and the underlined letter opens each.
  const Row menus[] = {
      {"FileMenu", "&Plik", "&File"},
      {"EditMenu", "&Edycja", "&Edit"},
      {"TextureMenu", "&Tekstura", "&Texture"},
      {"ViewMenu", "&Widok", "&View"},
      {"HelpMenu", "P&omoc", "&Help"},
      {"RecentMenu", "Ostatnio otwierane", "Recent files"},
      {"ModeMenu", "Sposób pokazania", "Display mode"},
      {"ZoomMenu", "Powiększenie", "Zoom"},
      {"ProjectionMenu", "Rzut", "Projection"},
  };
  // SwitchLanguage is the crossed row: its text names the language it would change to, so it reads
  // English in the Polish window and Polski in the English one.
  const Row actions[] = {
      {"OpenFile", "Otwórz...", "Open..."},
      {"SavePicture", "Zapisz obraz...", "Save picture..."},
      {"SavePaper", "Zapisz figurę do publikacji...", "Save figure for paper..."},
      {"ExportData", "Eksportuj dane...", "Export data..."},
      {"Quit", "Zakończ", "Quit"},
      {"CopyPicture", "Kopiuj obraz", "Copy picture"},
      {"FitOrientation", "Dopasuj orientację", "Fit orientation"},
      {"DefocusCorrection", "Korekcja rozogniskowania...", "Defocusing correction..."},
      {"ComputeOdf", "Oblicz ODF", "Compute ODF"},
      {"ShowRecalculated", "Figury przeliczone z ODF", "Figures recalculated from the ODF"},
      {"ShowCells", "Pola", "Cells"},
      {"ShowShading", "Pola-Interpolowane", "Shading"},
      {"ShowContours", "Kontury", "Contours"},
      {"Zoom100", "100 %", "100 %"},
      {"Zoom150", "150 %", "150 %"},
      {"Zoom200", "200 %", "200 %"},
      {"ZoomFit", "Dopasuj do okna", "Fit to window"},
      {"Stereographic", "Stereograficzny", "Stereographic"},
      {"SwitchLanguage", "English", "Polski"},
      {"Manual", "Instrukcja", "Manual"},
      {"About", "O programie", "About"},
  };
  // The five menus of the bar, in this order.
  QStringList bar;
  // Every entry of the bar must own a menu, since its name is read through menu(); the list
  // compared next fixes the order too.
  for (QAction* a : form->menuBar()->actions()) bar << a->menu()->objectName();
  EXPECT_EQ(bar, (QStringList{"FileMenu", "EditMenu", "TextureMenu", "ViewMenu", "HelpMenu"}));
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Polish");
    for (const Row& r : menus)
      EXPECT_EQ(Menu(r.name)->title(), QString::fromUtf8(english ? r.english : r.polish));
    for (const Row& r : actions)
      EXPECT_EQ(Action(r.name)->text(), QString::fromUtf8(english ? r.english : r.polish));
    // Clicked only after the checks: the first pass needs the starting Polish, and this click
    // gives the second its English.
    Click(form->BLanguage);
  }
  // Each texture action is in the menu bar as well as in the picture's menu: one action.
  for (QAction* a : form->PictureMenu->actions())
    EXPECT_TRUE(form->TextureMenu->actions().contains(a) || form->FileMenu->actions().contains(a) ||
                form->EditMenu->actions().contains(a))
        << a->objectName().toStdString();
}

TEST_F(MenuBar, EachEntryDoesWhatItNames) {
  QTemporaryDir dir;
  // One entry's run: before prepares the new window, the action is triggered, then check looks at
  // the result. Where a fresh window might already show the expected state, before moves it away
  // first, as Zoom100 does by setting zoom 2.
  struct Case {
    const char* action;
    std::function<void()> before;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"OpenFile", [] {}, [&] { EXPECT_EQ(platform.dialogs, 1); }},
      {"SavePicture", [] {},
       [&] {
         EXPECT_EQ(platform.saveDialogs, 1);
         EXPECT_EQ(platform.lastSaveFilters.first(), QStringLiteral("PNG image (*.png)"));
       }},
      {"SavePaper", [] {},
       [&] {
         EXPECT_EQ(platform.saveDialogs, 1);
         EXPECT_EQ(platform.lastSaveFilters.first(), QStringLiteral("PDF figure (*.pdf)"));
         EXPECT_TRUE(platform.lastSuggestedPath.endsWith(QStringLiteral(".pdf")));
       }},
      // The figures in the circles as popLA's layout and as text columns, in mrd: the layout
      // read back gives the same figures, and a figure's weighted mean over its band is 1 mrd.
      {"ExportData",
       [&] {
         LoadSample();
         // The answer has to be queued before the trigger. The .txt path is expected to give text
         // columns, although the first filter offered is popLA's.
         platform.saveAnswers << dir.filePath(QStringLiteral("out.txt"));
       },
       [&] {
         EXPECT_EQ(platform.lastSaveFilters.first(), QStringLiteral("Figury popLA (*.epf)"));
         QFile f(dir.filePath(QStringLiteral("out.txt")));
         ASSERT_TRUE(f.open(QIODevice::ReadOnly));
         const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
         QStringList headers;
         // The mean of each figure, each ring weighted by its sin(alpha).
         std::vector<double> sum, weight;
         for (const QString& line : lines) {
           if (line.startsWith(QLatin1Char('#'))) {
             // Field 1 between spaces is the figure's name: a line beginning "# (110)" gives
             // "(110)". Each header also opens a new sum and weight, so back() below means the
             // current figure.
             headers << line.section(QLatin1Char(' '), 1, 1);
             sum.push_back(0);
             weight.push_back(0);
             continue;
           }
           const QStringList v = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
           // Passes over blank lines and anything that is not three columns; the empty test keeps
           // back() from being called before the first header.
           if (v.size() != 3 || sum.empty()) continue;
           // Column 0 is the tilt in degrees: a row at 30 weighs 0.5, one at 90 weighs 1, and one
           // at 0 nothing, though the small disc round the pole has some area. The mean is
           // therefore compared within 0.05, not exactly.
           const double w = std::sin(v[0].toDouble() * M_PI / 180);
           sum.back() += w * v[2].toDouble();
           weight.back() += w;
         }
         // Two headers also mean two sums, so the loop after this cannot pass merely by having
         // nothing to check.
         EXPECT_EQ(headers, (QStringList{QStringLiteral("(110)"), QStringLiteral("(200)")}));
         for (size_t k = 0; k < sum.size(); ++k) EXPECT_NEAR(sum[k] / weight[k], 1, 0.05) << k;
       }},
      {"CopyPicture", [] {}, [&] { EXPECT_EQ(platform.clipboardImages.size(), 1u); }},
      {"FitOrientation", [&] { LoadSample(); },
       [&] {
         ASSERT_FALSE(platform.messages.empty());
         EXPECT_EQ(platform.messages.back().icon, MsgIcon::Information);
       }},
      {"DefocusCorrection", [] {},
       [&] {
         auto* d = form->findChild<TCorrectionsDialog*>();
         ASSERT_NE(d, nullptr);
         // The check runs after trigger() has returned, so a visible dialog here also shows that
         // opening it does not block the caller.
         EXPECT_TRUE(d->isVisible());
         d->reject();
       }},
      {"ShowShading", [] {}, [&] { EXPECT_TRUE(form->RBShow2->isChecked()); }},
      {"ShowContours", [] {}, [&] { EXPECT_TRUE(form->RBShow3->isChecked()); }},
      {"ShowCells", [&] { form->RBShow3->setChecked(true); },
       [&] { EXPECT_TRUE(form->RBShow1->isChecked()); }},
      {"Zoom150", [] {}, [&] { EXPECT_EQ(form->Picture_Scale(), 1.5); }},
      {"Zoom200", [] {}, [&] { EXPECT_EQ(form->Picture_Scale(), 2.0); }},
      {"Zoom100", [&] { form->Set_Zoom(2); }, [&] { EXPECT_EQ(form->Picture_Scale(), 1.0); }},
      {"SwitchLanguage", [] {},
       [&] {
         EXPECT_EQ(Process.LanguageFlag, 1);
         EXPECT_EQ(form->BLanguage->text(), QStringLiteral("Polski"));
       }},
      {"Manual", [] {},
       [&] {
         auto* manual = form->findChild<QDialog*>(QStringLiteral("ManualWindow"));
         ASSERT_NE(manual, nullptr);
         EXPECT_TRUE(manual->isVisible());
         EXPECT_TRUE(manual->findChild<QPlainTextEdit*>()->toPlainText().contains(
             QStringLiteral("render --help")));
         manual->close();
       }},
      {"About", [] {},
       [&] {
         EXPECT_TRUE(about->isVisible());
         // The form is held back by being disabled while the About window shows, not by a trigger
         // that waits for it to close.
         EXPECT_FALSE(form->isEnabled());
         Click(about->Button1);
       }},
      {"Quit", [] {}, [&] { EXPECT_FALSE(form->isVisible()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // The framework has already called SetUp before the test body, and calls TearDown after it.
    // Starting each round with TearDown keeps the two paired.
    TearDown();
    // Replaced between the two calls, so that the dialog counts, queued answers and messages start
    // afresh and a check can ask for exactly 1.
    platform = FakePlatform();
    SetUp();
    c.before();
    QAction* a = Action(c.action);
    // Tested after before() has run, as trigger() does nothing on a disabled action. A failure
    // here ends the whole test, while an ASSERT inside check leaves only that lambda.
    ASSERT_TRUE(a->isEnabled());
    a->trigger();
    c.check();
  }
}

// The display modes of the menu and the form's buttons are one choice, whichever is used.
TEST_F(MenuBar, ModesFollowTheFormsButtons) {
  // Goes both ways: a click on the form's button must move the menu's mark, then a menu entry must
  // move the button.
  Click(form->RBShow3);
  EXPECT_TRUE(form->ShowContours->isChecked());
  EXPECT_FALSE(form->ShowCells->isChecked());
  form->ShowShading->trigger();
  EXPECT_TRUE(form->RBShow2->isChecked());
  EXPECT_TRUE(form->ShowShading->isChecked());
}

// The files opened lately, each a click away, the latest first.
TEST_F(MenuBar, RecentFilesOpenAgain) {
  EXPECT_FALSE(form->RecentMenu->isEnabled());
  const QString sample = QStringLiteral(POLE_TEST_DATA "/popla.epf");
  const QString gpf = QStringLiteral(POLE_TEST_DATA "/popla.GPF");
  for (const QString& f : {sample, gpf}) {
    platform.fileAnswers << f;
    Click(form->BLoad);
  }
  // The menu is never opened on screen, so the signal that precedes showing it is sent by hand
  // before its entries are read.
  emit form->RecentMenu->aboutToShow();
  const QList<QAction*> recent = form->RecentMenu->actions();
  ASSERT_EQ(recent.size(), 2);
  EXPECT_EQ(recent[0]->text(), QStringLiteral("popla.GPF"));
  EXPECT_EQ(recent[1]->text(), QStringLiteral("popla.epf"));
  // The loads above have already asked for files, so the count is compared with its value just
  // before the trigger, not with zero.
  const int dialogs = platform.dialogs;
  recent[1]->trigger();
  EXPECT_EQ(platform.dialogs, dialogs);  // no dialog asked
  // popla.GPF was loaded last, so this title can only come from the entry having opened the older
  // file again.
  EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("popla.epf - ")));
}

}  // namespace
