/*
 * Holds the main window to a written description of its controls and start state. One table lists
 * the expected object name, class, box and caption of the controls, and the first test looks up
 * each row by name in the live window and compares. The other tests read the same window for start
 * values, ranges, file filters, focus order and the first painted picture. They expect the form as
 * it first appears, with no file loaded and no control touched, so a step that changes a setting
 * belongs after the checks that read it.
 */
#include <QMenuBar>
#include <QStyle>
#include <vector>

#include "WindowFixture.h"

namespace {

// The box is in pixels at 100 %, relative to the control's parent widget, as QWidget::x() and y()
// report it. For labels, check boxes and radio buttons the width is a lower bound, not an exact
// size.
struct ControlRow {
  const char* name;
  // The exact class, not a base: TBContur has to report TTrackBar here, although a later test
  // finds it as a QSlider.
  const char* kind;
  int x, y, w, h;
  const char* text;  // caption or text; nullptr where there is none
};

// The window description: every control with its kind, place, size and initial caption.
const std::vector<ControlRow> kControls = {
    {"Label1", "QLabel", 32, 240, 153, 13, "Parametry komórki elementarnej."},
    {"Label2", "QLabel", 32, 368, 10, 13, "A:"},
    {"Label3", "QLabel", 32, 392, 10, 13, "B:"},
    {"Label4", "QLabel", 32, 416, 10, 13, "C:"},
    {"Label5", "QLabel", 28, 272, 8, 16, "α"},
    {"Lalfa", "QLabel", 181, 272, 12, 13, "90"},
    {"Label6", "QLabel", 29, 304, 7, 16, "β"},
    {"Lbeta", "QLabel", 181, 304, 12, 13, "90"},
    {"Label7", "QLabel", 30, 336, 7, 16, "γ"},
    {"Lgamma", "QLabel", 181, 336, 12, 13, "90"},
    {"Label8", "QLabel", 196, 264, 6, 13, "o"},
    {"Label9", "QLabel", 196, 296, 6, 13, "o"},
    {"Label10", "QLabel", 196, 328, 6, 13, "o"},
    {"La", "QLabel", 96, 368, 6, 13, "1"},
    {"Lb", "QLabel", 96, 392, 6, 13, "1"},
    {"Lc", "QLabel", 96, 416, 6, 13, "1"},
    {"Label11", "QLabel", 280, 240, 88, 13, "Podaj kąty Eulera:"},
    {"Label12", "QLabel", 240, 272, 8, 16, "φ"},
    {"Lfi1", "QLabel", 419, 272, 6, 13, "0"},
    {"Label13", "QLabel", 428, 266, 6, 13, "o"},
    {"LFI", "QLabel", 419, 304, 6, 13, "0"},
    {"Label15", "QLabel", 240, 304, 11, 16, "Φ"},
    {"Label16", "QLabel", 240, 336, 8, 16, "φ"},
    {"Label14", "QLabel", 428, 298, 6, 13, "o"},
    {"Lfi2", "QLabel", 419, 336, 6, 13, "0"},
    {"Label17", "QLabel", 428, 330, 6, 13, "o"},
    {"Label18", "QLabel", 512, 240, 85, 13, "Wskaźniki Millera:"},
    {"Label19", "QLabel", 472, 272, 14, 13, "H :"},
    {"Label20", "QLabel", 472, 304, 10, 13, "K:"},
    {"Label21", "QLabel", 472, 336, 9, 13, "L:"},
    {"Label22", "QLabel", 552, 272, 11, 13, "U:"},
    {"Label23", "QLabel", 552, 304, 10, 13, "V:"},
    {"Label24", "QLabel", 552, 336, 14, 13, "W:"},
    {"Progress", "QProgressBar", 8, 448, 289, 17, nullptr},
    {"Label25", "QLabel", 248, 280, 6, 13, "1"},
    {"Label26", "QLabel", 248, 344, 6, 13, "2"},
    {"Panel1", "TPanel", 16, 176, 25, 17, "111"},
    {"Panel2", "TPanel", 232, 176, 25, 17, "110"},
    {"Panel3", "TPanel", 456, 176, 25, 17, "100"},
    {"Ea", "QLineEdit", 48, 368, 33, 21, "1"},
    {"Eb", "QLineEdit", 48, 392, 33, 21, "1"},
    {"Ec", "QLineEdit", 48, 416, 33, 21, "1"},
    {"SBalfa", "QScrollBar", 48, 272, 121, 16, nullptr},
    {"SBbeta", "QScrollBar", 48, 304, 121, 16, nullptr},
    {"SBgamma", "QScrollBar", 48, 336, 121, 16, nullptr},
    {"Redraw", "QPushButton", 120, 384, 75, 25, "Przerysuj"},
    {"BClean", "QPushButton", 216, 384, 75, 25, "Czyść"},
    {"SBfi1", "QScrollBar", 264, 272, 121, 16, nullptr},
    {"SBFI", "QScrollBar", 264, 304, 121, 16, nullptr},
    {"SBfi2", "QScrollBar", 264, 336, 121, 16, nullptr},
    {"EH", "QLineEdit", 488, 272, 49, 21, "0"},
    {"EK", "QLineEdit", 488, 304, 49, 21, "0"},
    {"EL", "QLineEdit", 488, 336, 49, 21, "1"},
    {"EU", "QLineEdit", 568, 272, 49, 21, "1"},
    {"EV", "QLineEdit", 568, 304, 49, 21, "0"},
    {"EW", "QLineEdit", 568, 336, 49, 21, "0"},
    {"BToEuler", "QPushButton", 520, 368, 75, 25, "<-- Euler"},
    {"CBCzysc", "QCheckBox", 224, 416, 65, 17, "Zawsze"},
    {"CBPrzerysuj", "QCheckBox", 128, 416, 65, 17, "Zawsze"},
    {"RBShow1", "QRadioButton", 312, 416, 73, 17, "Pola"},
    {"RBShow2", "QRadioButton", 312, 432, 113, 17, "Pola-Interpolowane"},
    {"RBShow3", "QRadioButton", 312, 448, 81, 17, "Kontury"},
    {"BLoad", "QPushButton", 312, 384, 75, 25, "Wczytaj Plik"},
    {"TBContur", "TTrackBar", 376, 448, 57, 22, nullptr},
    {"EDContur", "QLineEdit", 440, 448, 20, 21, "5"},
    {"BRedrawContur", "QPushButton", 488, 448, 75, 17, "<- Przerysuj"},
    {"CBExact", "QCheckBox", 464, 424, 121, 17, "Wygładzaj kontury."},
    {"CBSymmetry", "QCheckBox", 464, 400, 153, 17, "Pokaż punkty symetryczne."},
    {"CBSimply", "QCheckBox", 480, 368, 153, 17, "Uprość wskaźniki Millera."},
    {"CBAll", "QCheckBox", 152, 360, 233, 17, "Nie pokazuj refleksów od dolnej części sfery."},
    {"BAbout", "QPushButton", 600, 448, 75, 25, "O programie"},
    {"BLanguage", "QPushButton", 600, 416, 75, 25, "English"},
};

// Tries the casts in turn; QAbstractButton covers push buttons, check boxes and radio buttons at
// once. A widget of another class gives an empty string, so a row that expects a caption from one
// fails instead of being skipped.
QString TextOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  return {};
}

}  // namespace

using WindowLayout = WindowTest;

TEST_F(WindowLayout, EveryControlInPlaceWithItsCaption) {
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    // findChild searches the whole tree below the form, so a control may move to another container
    // and still be found. Its coordinates would then count from that new parent.
    QWidget* w = form->findChild<QWidget*>(QLatin1String(row.name));
    // Ends the test at the first missing control, because the lines below dereference the pointer;
    // later rows then go unchecked.
    ASSERT_NE(w, nullptr);
    // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(w->metaObject()->className(), row.kind);
    EXPECT_EQ(w->y(), row.y);
    EXPECT_EQ(w->height(), row.h);
    // A caption may widen its box on a desktop with a wider font, away from its alignment side;
    // the box described always stays covered.
    EXPECT_LE(w->x(), row.x);
    // With the check on x above, this makes the real box cover the described one. A right-aligned
    // label described at x 181 and 12 wide may start at 178 if it is 15 wide, since both end at
    // 193.
    EXPECT_GE(w->x() + w->width(), row.x + row.w);
    // Only a right-aligned label may grow to the left, so every other control must keep its exact
    // x.
    if (!(qobject_cast<QLabel*>(w) && (qobject_cast<QLabel*>(w)->alignment() & Qt::AlignRight))) {
      EXPECT_EQ(w->x(), row.x);
    }
    // Controls outside these three kinds do not grow with their caption, so their width must match
    // exactly.
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) &&
        !qobject_cast<QRadioButton*>(w)) {
      EXPECT_EQ(w->width(), row.w);
    }
    // A null text skips the caption check, as for scroll bars, which have none.
    if (row.text) {
      EXPECT_EQ(TextOf(w), QString::fromUtf8(row.text));
    }
  }
}

TEST_F(WindowLayout, WindowAndSettingsAtStart) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Figury biegunowe - O.P. (ver 1.0 Final)"));
  // The form of the description, 680 x 481 at 100 %, right under the menu bar; the window
  // around it grows, and the picture with it.
  QWidget* area = form->findChild<QWidget*>(QStringLiteral("FormArea"));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->size(), QSize(680, 481));
  // mapTo gives the area's corner in window coordinates however deeply it is nested, so wrapping
  // it in another container does not break the check.
  EXPECT_EQ(area->mapTo(form.get(), QPoint(0, 0)), QPoint(0, form->menuBar()->height()));
  // A window of fixed size has equal minimum and maximum, so this fails if resizing is locked.
  EXPECT_LT(form->minimumSize().width(), form->maximumSize().width());
  EXPECT_EQ(form->pos(), QPoint(193, 105));

  // Eight characters: zinc's a = 2.665 and more.
  for (const char* name : {"Ea", "Eb", "Ec"}) EXPECT_EQ(Find<QLineEdit>(name)->maxLength(), 8);
  // QLineEdit allows 32767 characters by default; passing 1000 shows that these fields were not
  // given the short limit of the cell edges.
  for (const char* name : {"EH", "EK", "EL", "EU", "EV", "EW"})
    EXPECT_GT(Find<QLineEdit>(name)->maxLength(), 1000);
  // Gamma reaches 120, the hexagonal cell's angle.
  for (auto [name, max] : {std::pair{"SBalfa", 90}, {"SBbeta", 90}, {"SBgamma", 120}}) {
    auto* s = Find<QScrollBar>(name);
    // The lower end is 1, so the bars cannot set a cell angle of zero.
    EXPECT_EQ(s->minimum(), 1);
    EXPECT_EQ(s->maximum(), max);
    EXPECT_EQ(s->value(), 90);
  }
  for (const char* name : {"SBfi1", "SBFI", "SBfi2"}) {
    auto* s = Find<QScrollBar>(name);
    EXPECT_EQ(s->minimum(), 0);
    // The range stops at 359 because 360 would repeat 0.
    EXPECT_EQ(s->maximum(), 359);
    EXPECT_EQ(s->value(), 0);
  }
  auto* tb = Find<QSlider>("TBContur");
  EXPECT_EQ(tb->minimum(), 5);
  EXPECT_EQ(tb->maximum(), 8);
  // Agrees with the "5" that the table expects in EDContur.
  EXPECT_EQ(tb->value(), 5);
  EXPECT_EQ(tb->tickPosition(), QSlider::TicksBelow);
  EXPECT_TRUE(Find<QLineEdit>("EDContur")->isReadOnly());
  // isVisible() is also false for a child of a hidden window, so this check and the next say
  // something only because the form is already shown.
  EXPECT_FALSE(Find<QProgressBar>("Progress")->isVisible());
  EXPECT_FALSE(Find<QPushButton>("BToEuler")->isVisible());
  EXPECT_TRUE(Find<QRadioButton>("RBShow1")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("RBShow2")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CBSimply")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CBAll")->isChecked());
  for (const char* name : {"CBCzysc", "CBPrzerysuj", "CBExact", "CBSymmetry"})
    EXPECT_FALSE(Find<QCheckBox>(name)->isChecked()) << name;
  for (const char* name : {"Panel1", "Panel2", "Panel3"})
    EXPECT_EQ(PanelColour(Find<TPanel>(name)), kRed) << name;

  auto* dialog = form->findChild<TOpenDialog*>(QStringLiteral("OpenDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DefaultExt, QStringLiteral("pf"));
  EXPECT_EQ(dialog->FileName, QStringLiteral("*.pf"));
  EXPECT_EQ(dialog->FilterName, QString::fromUtf8("Wszystkie pliki figur biegunowych"));
  EXPECT_TRUE(dialog->FilterPattern.startsWith(QStringLiteral("*.pf *.epf *.xrdml")));
  // One filter per layout, popLA's first, then every file.
  EXPECT_EQ(dialog->MoreFilters.first(),
            QStringLiteral("popLA (*.pf *.epf *.gpf *.PF *.EPF *.GPF)"));
  // Splitting at the spaces asks for a whole pattern; a plain substring search would also accept a
  // longer one that merely contains it.
  EXPECT_TRUE(dialog->FilterPattern.split(QLatin1Char(' ')).contains(QStringLiteral("*.gpf")));
  EXPECT_EQ(dialog->MoreFilters.last(), QStringLiteral("All files (*)"));
  EXPECT_TRUE(dialog->MoreFilters.contains(QStringLiteral("LaboTex EPF (*.epf *.EPF)")));
}

// Walks the focus chain instead of pressing Tab, because the chain also holds hidden widgets:
// BToEuler is hidden at the start and still has its place between EW and CBCzysc.
TEST_F(WindowLayout, TabOrderFollowsTheDescription) {
  const char* order[] = {"Ea",       "Eb",          "Ec",
                         "SBalfa",   "SBbeta",      "SBgamma",
                         "Redraw",   "BClean",      "SBfi1",
                         "SBFI",     "SBfi2",       "EH",
                         "EK",       "EL",          "EU",
                         "EV",       "EW",          "BToEuler",
                         "CBCzysc",  "CBPrzerysuj", "RBShow1",
                         "RBShow2",  "RBShow3",     "BLoad",
                         "TBContur", "EDContur",    "BRedrawContur",
                         "CBExact",  "CBSymmetry",  "CBSimply",
                         "CBAll",    "BAbout",      "BLanguage"};
  // Starts at 1 because each name is checked against the one before it; a new control that takes
  // focus must be added at its place in the list, or the pair around it fails.
  for (size_t i = 1; i < std::size(order); ++i) {
    QWidget* prev = form->findChild<QWidget*>(QLatin1String(order[i - 1]));
    ASSERT_NE(prev, nullptr);
    // The chain is a ring, so skipping widgets without focus ends at the latest when it comes back
    // round to prev.
    QWidget* next = prev->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();  // labels
    EXPECT_EQ(next->objectName(), QLatin1String(order[i])) << order[i - 1];
  }
}

TEST_F(WindowLayout, StartStateAndFirstPaintShowTheEmptyFrames) {
  EXPECT_EQ(Process.FrameReady, 1);  // the first show composed the empty frames
  EXPECT_EQ(Process.ClearAlways, 0);
  EXPECT_EQ(Process.RedrawAlways, 0);
  EXPECT_EQ(Process.MeasuredShown, 0);
  EXPECT_EQ(Process.ShowSymmetric, 0);
  EXPECT_EQ(Process.LanguageFlag, 0);
  EXPECT_EQ(Process.FigureBitmap.Width(), 680);
  // One entry for each row of the picture, hence 220 beside the width of 680.
  EXPECT_EQ(Process.FigureBitmap.ScanLines.size(), 220u);
  // Three pixels with three different colours: a picture filled with a single colour, or one whose
  // frames were not drawn, cannot pass them all.
  EXPECT_EQ(SurfacePixel(0, 0), kGround);
  EXPECT_EQ(SurfacePixel(120, 110), kBlack);
  EXPECT_EQ(SurfacePixel(60, 60), kWhite);
  EXPECT_EQ(CountColour(kRed), 0);  // no poles before the first recomputation

  // Has to come after the checks above, since it empties the bitmap they read.
  ResetProcessState();
  EXPECT_TRUE(Process.FigureBitmap.Empty());
  // The row table must go together with the bitmap; a reset that left its 220 entries behind fails
  // here.
  EXPECT_TRUE(Process.FigureBitmap.ScanLines.empty());
}
