// State that changes what the figures show, on screen: the status bar's files, cell and crystal
// system, the corrections in force each a click away from off, and a session's correction that
// does not apply to a file, which loads it uncorrected with a warning.

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include "WindowFixture.h"
#include "app/FileLoader.h"
#include "app/StatusLine.h"

namespace {

class State : public WindowTest {
 protected:
  StatusLine& Status() { return form->Status(); }
};

TEST_F(State, TheStatusBarNamesTheFilesAndTheCellWithItsSystem) {
  EXPECT_EQ(Status().Files->text(), QStringLiteral("Brak pliku"));
  EXPECT_TRUE(Status().Cell->text().endsWith(QStringLiteral(": regularny m-3m")))
      << Status().Cell->text().toStdString();
  form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/popla.epf"));
  EXPECT_EQ(Status().Files->text(), QStringLiteral("Pliki: popla.epf"));
  // Zinc: a = 2.665 typed whole, c = 4.947, gamma 120.
  struct Case {
    const char *a, *b, *c;
    int gamma;
    const char *polish, *english;
  };
  const Case cases[] = {
      {"2.665", "2.665", "4.947", 120, "heksagonalny 6/mmm", "hexagonal 6/mmm"},
      {"2.665", "2.665", "4.947", 90, "tetragonalny 4/mmm", "tetragonal 4/mmm"},
      {"2.665", "3", "4.947", 90, "rombowy mmm", "orthorhombic mmm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    for (auto [edit, text] : {std::pair{form->Ea, c.a}, {form->Eb, c.b}, {form->Ec, c.c}}) {
      edit->clear();
      Type(edit, QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale().decimalPoint()));
    }
    form->SBgamma->setValue(c.gamma);
    EXPECT_TRUE(Status().Cell->text().endsWith(QString::fromUtf8(c.polish)))
        << Status().Cell->text().toStdString();
    // The edge as typed, all eight characters of it allowed.
    EXPECT_TRUE(Status().Cell->text().startsWith(QStringLiteral("a=") + form->Ea->text() +
                                                 QStringLiteral(" b=") + form->Eb->text()))
        << Status().Cell->text().toStdString();
    Click(form->BLanguage);
    EXPECT_TRUE(Status().Cell->text().endsWith(QString::fromUtf8(c.english)));
    EXPECT_EQ(Status().Files->text(), QStringLiteral("Files: popla.epf"));
    Click(form->BLanguage);
  }
}

// The Zn set corrected against a random standard, then MTEX's Al .gpol with no standard beside
// it: shown as measured, with a warning, instead of refused; the correction stays in force for
// the session, a click away from off.
TEST_F(State, ACorrectionThatDoesNotApplyLoadsTheFileUncorrected) {
  PFCorrections beside;
  beside.defocusPath = "auto";
  form->Loader().Set_Corrections(form.get(), beside);
  EXPECT_TRUE(Status().Defocusing->isVisibleTo(form.get()));
  EXPECT_TRUE(Status().Defocusing->text().startsWith(QStringLiteral("Rozogniskowanie: ")));
  EXPECT_FALSE(Status().Background->isVisibleTo(form.get()));

  form->Open_PF_File(form.get(), QStringLiteral(POLE_TEST_DATA "/formats/Al_111.gpol"));
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 0, 0}));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(platform.messages[0].text.contains(QString::fromUtf8("bez korekcji")))
      << platform.messages[0].text.toStdString();
  EXPECT_EQ(Status().Uncorrected->text(), QStringLiteral("Pokazane bez korekcji"));
  EXPECT_FALSE(Status().Uncorrected->toolTip().isEmpty());
  EXPECT_EQ(form->Corrections().defocusPath, "auto");

  // The correction off with one click: the file is loaded again, as measured, without a word.
  platform.messages.clear();
  Click(Status().Defocusing);
  EXPECT_TRUE(form->Corrections().defocusPath.empty());
  EXPECT_FALSE(Status().Defocusing->isVisibleTo(form.get()));
  EXPECT_TRUE(Status().Uncorrected->text().isEmpty());
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(Process.Store.PFLoaded, (std::array<uint8_t, 3>{1, 0, 0}));
}

TEST_F(State, ABackgroundCorrectionIsShownAndTurnedOffTheSameWay) {
  PFCorrections constant;
  constant.background = PFCorrections::Background::Value;
  constant.backgroundValue = 12.5;
  form->Loader().Set_Corrections(form.get(), constant);
  EXPECT_EQ(Status().Background->text(),
            QString::fromUtf8("Tło: %1 ✕").arg(QLocale().toString(12.5)));
  Click(form->BLanguage);
  EXPECT_EQ(Status().Background->text(),
            QString::fromUtf8("Background: %1 ✕").arg(QLocale().toString(12.5)));
  Click(Status().Background);
  EXPECT_EQ(form->Corrections().background, PFCorrections::Background::FromFile);
  EXPECT_FALSE(Status().Background->isVisibleTo(form.get()));
}

}  // namespace
