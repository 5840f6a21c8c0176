/*
 * Switches the window between Polish and English and checks the captions, the control positions,
 * the About window and the language passed on to the platform. A test starts in Polish with
 * Process.LanguageFlag at 0; one click on BLanguage gives English and 1, the next goes back. The
 * About window shows the language current when it is opened. The main window is disabled while
 * About is open, so the tests close it before they click BLanguage again.
 */
#include "WindowFixture.h"
#include "app/FormView.h"

class Language : public WindowTest {};

TEST_F(Language, ToggleTwiceRestoresPolish) {
  auto* lang = Find<QPushButton>("BLanguage");
  // Every control keeps its place in both languages; only label boxes grow to their text.
  std::vector<std::pair<QWidget*, QPoint>> places;
  // Only direct children are recorded, and pos() is relative to the parent, so moving the whole
  // window would not disturb the comparison. Sizes are left out because labels may grow.
  for (QWidget* w : form->Form().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    places.emplace_back(w, w->pos());
  Click(lang);
  for (const auto& [w, at] : places) EXPECT_EQ(w->pos(), at) << w->objectName().toStdString();
  EXPECT_EQ(Process.LanguageFlag, 1);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Pole figures by O.P. (ver 1.0 Final)"));
  // The button names the language a click would switch to, not the one in use.
  EXPECT_EQ(lang->text(), QStringLiteral("Polski"));
  EXPECT_EQ(form->CBPrzerysuj->text(), QStringLiteral("Always"));
  EXPECT_EQ(form->CBCzysc->text(), QStringLiteral("Always"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Unit cell."));
  EXPECT_EQ(form->Label18->text(), QStringLiteral("Miller indices:"));
  EXPECT_EQ(form->CBSimply->text(), QStringLiteral("Reduce Miller indices."));
  // The words of the command line and the README.
  EXPECT_EQ(form->RBShow1->text(), QStringLiteral("Cells"));
  EXPECT_EQ(form->RBShow2->text(), QStringLiteral("Shading"));
  EXPECT_EQ(form->CBAll->text(), QStringLiteral("Hide poles of the lower hemisphere."));
  EXPECT_EQ(form->CBSymmetry->text(), QStringLiteral("Show mirror-image poles."));
  // Not translated.
  EXPECT_EQ(form->BToEuler->text(), QStringLiteral("<-- Euler"));
  EXPECT_EQ(form->Label19->text(), QStringLiteral("H :"));
  EXPECT_EQ(form->Panel2->text(), QStringLiteral("110"));

  Click(lang);
  EXPECT_EQ(Process.LanguageFlag, 0);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Figury biegunowe - O.P. (ver 1.0 Final)"));
  EXPECT_EQ(lang->text(), QStringLiteral("English"));
  EXPECT_EQ(form->BClean->text(), QString::fromUtf8("Czyść"));
  EXPECT_EQ(form->CBAll->text(),
            QString::fromUtf8("Nie pokazuj refleksów od dolnej części sfery."));
  EXPECT_EQ(form->RBShow3->text(), QStringLiteral("Kontury"));
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Parametry komórki elementarnej."));
  EXPECT_EQ(form->Label18->text(), QStringLiteral("Wskaźniki Millera:"));
  // Compared again after the way back, since a shift made while restoring Polish would not show in
  // the first comparison.
  for (const auto& [w, at] : places) EXPECT_EQ(w->pos(), at) << w->objectName().toStdString();
}

TEST_F(Language, AboutWindowInTheCurrentLanguage) {
  Click(form->BLanguage);
  Click(form->BAbout);
  // About blocks the main window by disabling it, so every way of closing it has to enable the
  // main window again.
  EXPECT_FALSE(form->isEnabled());
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
  // What the program is, then whose work it was.
  EXPECT_EQ(about->L3->text(),
            QStringLiteral("  Pole figures of crystal textures, a master's thesis"));
  EXPECT_FALSE(about->L3->text().contains(QStringLiteral("promotion")));
  // Together with the next line this pins the indent to exactly 13 spaces: the first 13 characters
  // are blanks and the one at index 13 is not. The Polish text further down is checked the same
  // way with 15.
  EXPECT_TRUE(about->L4->text().startsWith(QString(13, QLatin1Char(' '))));
  EXPECT_NE(about->L4->text().at(13), QLatin1Char(' '));
  EXPECT_NE(about->L1->text().at(0), QLatin1Char(' '));
  EXPECT_NE(about->L2->text().at(0), QLatin1Char(' '));
  EXPECT_TRUE(about->L2->text().contains(QStringLiteral("2002")));
  EXPECT_TRUE(about->L5->text().isEmpty());
  EXPECT_EQ(about->size(), QSize(288, 174));
  // The button ends at 144 + 25 = 169 of the 174 pixels of height, so any added text has to fit
  // above it.
  EXPECT_EQ(about->Button1->geometry(), QRect(112, 144, 67, 25));

  Click(about->Button1);
  EXPECT_FALSE(about->isVisible());
  EXPECT_TRUE(form->isEnabled());

  // This click works only because closing About has enabled the form again; the next opening must
  // then replace every English text.
  Click(form->BLanguage);
  Click(form->BAbout);
  EXPECT_EQ(about->windowTitle(), QStringLiteral("O programie"));
  EXPECT_EQ(about->L3->text(),
            QString::fromUtf8("     Program ten stanowi część pracy magisterskiej."));
  EXPECT_TRUE(about->L2->text().startsWith(QStringLiteral("     ")));
  EXPECT_NE(about->L2->text().at(5), QLatin1Char(' '));
  EXPECT_TRUE(about->L4->text().startsWith(QString(15, QLatin1Char(' '))));
  EXPECT_NE(about->L4->text().at(15), QLatin1Char(' '));
}

// Under the credits, one line with the version and the licence, whole and clear of the button.
TEST_F(Language, AboutNamesTheVersionAndTheLicence) {
  // The order matters: the window starts in Polish, and reaching the English entry triggers the
  // single language click. POLE_VERSION has to be a string literal, as it is joined to its
  // neighbours at compile time.
  for (const char* expected :
       {"Wersja " POLE_VERSION ", licencja MIT", "Version " POLE_VERSION ", MIT licence"}) {
    if (QLatin1String(expected).startsWith(QLatin1String("Version"))) Click(form->BLanguage);
    Click(form->BAbout);
    const QLabel* line = about->LVersion;
    EXPECT_EQ(line->text(), QString::fromUtf8(expected));
    EXPECT_TRUE(line->isVisible());
    // The text must be no wider than its label, or its end would be cut off.
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    EXPECT_LE(line->geometry().top() + line->fontMetrics().height(),
              about->Button1->geometry().top());
    // Below the last credit line as it is drawn.
    EXPECT_GE(line->geometry().top(), about->L4->y() + about->L4->fontMetrics().height());
    // Without closing About the form would stay disabled for the language click of the next round.
    Click(about->Button1);
  }
}

// Message boxes and file dialogs are titled in the window's language.
TEST_F(Language, TheDesktopIsToldTheLanguage) {
  EXPECT_FALSE(platform.english);
  Click(form->BLanguage);
  // The platform shows the boxes and dialogs itself, so it has to hear of each switch, the one
  // back to Polish included.
  EXPECT_TRUE(platform.english);
  Click(form->BLanguage);
  EXPECT_FALSE(platform.english);
}

// Closing by the frame does not pass through Button1, so the main window must be enabled on this
// path too, or it would stay dead after About has gone.
TEST_F(Language, ClosingAboutByItsFrameEnablesTheMainWindow) {
  // Kept to show that opening and closing About leaves the bars, like the language, untouched.
  const int fi = form->SBfi1->value();
  Click(form->BAbout);
  ASSERT_FALSE(form->isEnabled());
  about->close();
  EXPECT_FALSE(about->isVisible());
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(form->SBfi1->value(), fi);
  EXPECT_EQ(Process.LanguageFlag, 0);
  // Closing may only hide the window: the pointer is used again here, so the object has to
  // survive.
  Click(form->BAbout);  // the same window opens again
  EXPECT_TRUE(about->isVisible());
}
