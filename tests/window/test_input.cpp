/*
 * Checks how the main window takes typed edge lengths and Miller indices and keeps indices and
 * Euler angles in step. The two conversions run in opposite directions: a moved Euler bar rewrites
 * the six index edits, while a typed index puts the window into Miller editing, where the Euler
 * side is disabled until BToEuler converts the indices. Process.MillerFromEuler and
 * Process.EulerFromMiller must be back at 0 once an exchange is over. Results are read from the
 * label and edit texts, the panel colours, and the beeps and message boxes recorded by the
 * platform.
 */
#include <QClipboard>

#include "WindowFixture.h"

// Keystroke checks, mirrors, the Euler/Miller synchronisation and the Miller editing state.
class Input : public WindowTest {
 protected:
  // Joins the texts, not parsed numbers, in the order h k l u v w, so a stray sign, a leading zero
  // or an empty edit would show up in the comparison.
  QString Miller() {
    QStringList parts;
    for (QLineEdit* e : {form->EH, form->EK, form->EL, form->EU, form->EV, form->EW})
      parts << e->text();
    return parts.join(QLatin1Char(' '));
  }
  // Checks the whole state from both sides: what is swapped, what is greyed out and what must stay
  // usable. With on = false it also expects Redraw and BClean to be enabled, so it does not fit a
  // window where both "Zawsze" boxes are checked.
  void ExpectMillerEditing(bool on) {
    EXPECT_EQ(form->BToEuler->isVisible(), on);
    EXPECT_EQ(form->CBSimply->isVisible(), !on);
    // The whole caption of a row greys out with it: φ1 and φ2 with their subscripts.
    for (QWidget* w : std::initializer_list<QWidget*>{
             form->SBalfa, form->SBfi1, form->SBFI, form->Ea, form->Redraw, form->BClean,
             form->Label1, form->Lfi2, form->Label17, form->Label12, form->Label25, form->Label16,
             form->Label26})
      EXPECT_EQ(w->isEnabled(), !on) << w->objectName().toStdString();
    // Outside the list: still usable.
    for (QWidget* w : std::initializer_list<QWidget*>{form->EH, form->BLoad, form->CBAll,
                                                      form->Label18, form->BLanguage})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  }
  void TypeMiller(const char* h, const char* k, const char* l, const char* u, const char* v,
                  const char* w) {
    const char* texts[] = {h, k, l, u, v, w};
    QLineEdit* edits[] = {form->EH, form->EK, form->EL, form->EU, form->EV, form->EW};
    for (int i = 0; i < 6; ++i) {
      // Type adds to what the edit already holds, so a "1" typed into an edit showing 1 would read
      // 11.
      edits[i]->clear();
      Type(edits[i], QString::fromUtf8(texts[i]));
    }
  }
  // Reads the angles from the labels; a test that cares about the bar positions has to compare
  // those as well.
  QString Euler() {
    return QStringLiteral("%1 %2 %3")
        .arg(form->Lfi1->text(), form->LFI->text(), form->Lfi2->text());
  }
};

TEST_F(Input, EdgeLengthKeystrokes) {
  form->Ea->clear();
  Type(form->Ea, QStringLiteral("1.5x"));
  EXPECT_EQ(form->Ea->text(), QStringLiteral("1.5"));
  EXPECT_EQ(form->La->text(), QStringLiteral("1.5"));
  EXPECT_EQ(platform.beeps, 1);
  Type(form->Ea, QStringLiteral("-"));
  EXPECT_EQ(form->Ea->text(), QStringLiteral("1.5"));
  EXPECT_EQ(platform.beeps, 2);
  Type(form->Ea, QStringLiteral("664917"));  // a ninth character is refused by the edit itself
  EXPECT_EQ(form->Ea->text(), QStringLiteral("1.566491"));
  EXPECT_EQ(form->La->text(), QStringLiteral("1.566491"));
  EXPECT_TRUE(PanelsAre(kRed));

  form->Eb->setText(QStringLiteral("ab"));  // every rejected last character is removed in turn
  EXPECT_EQ(form->Eb->text(), QString());
  EXPECT_EQ(form->Lb->text(), QStringLiteral("???"));
  // Two beeps from the refused "x" and "-", then one each for "b" and "a". The overlong last
  // character above adds none: "1.5" leaves room for five of the six typed, and the 7 is dropped
  // silently.
  EXPECT_EQ(platform.beeps, 4);
}

// A new edge changes the poles: the panels turn red, also with "Zawsze", which leaves an edge
// being typed alone until the next recomputation.
TEST_F(Input, EdgeLengthChangeTurnsThePanelsRed) {
  form->CBPrzerysuj->click();
  ASSERT_TRUE(PanelsAre(kLime));
  Type(form->Ea, QStringLiteral("2"));
  EXPECT_TRUE(PanelsAre(kRed));
  EXPECT_EQ(form->Ea->text(), QStringLiteral("12"));
  form->SBalfa->setValue(60);  // an angle recomputes at once
  EXPECT_EQ(form->Lalfa->text(), QStringLiteral("60"));
  EXPECT_TRUE(PanelsAre(kLime));
}

TEST_F(Input, MillerKeystrokesAndPaste) {
  form->EH->clear();
  // A lone minus has to pass, since it is the first keystroke of every negative index.
  Type(form->EH, QStringLiteral("-"));
  EXPECT_EQ(form->EH->text(), QStringLiteral("-"));
  EXPECT_EQ(platform.beeps, 0);
  form->EH->clear();
  // A paste brings both bad characters in at once; they are taken off the end one by one, with a
  // beep for each.
  QApplication::clipboard()->setText(QStringLiteral("12ab"));
  form->EH->paste();
  EXPECT_EQ(form->EH->text(), QStringLiteral("12"));
  EXPECT_EQ(platform.beeps, 2);
}

TEST_F(Input, TypingAMillerIndexEntersMillerEditingEvenWhenRejected) {
  // Turns the panels green first, otherwise finding them red at the end would not show that the
  // keystroke did it.
  form->Redraw->click();
  ASSERT_TRUE(PanelsAre(kLime));
  Type(form->EL, QStringLiteral("x"));
  EXPECT_EQ(form->EL->text(), QStringLiteral("1"));
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_TRUE(PanelsAre(kRed));
  ExpectMillerEditing(true);
}

TEST_F(Input, EulerScrollBarsRewriteTheMillerIndices) {
  form->SBFI->setValue(45);
  EXPECT_EQ(form->LFI->text(), QStringLiteral("45"));
  // Tilt 45 gives equal k and l, already in lowest terms, so unchecking the reduction below
  // changes nothing.
  EXPECT_EQ(Miller(), QStringLiteral("0 1 1 1 0 0"));
  form->CBSimply->click();
  EXPECT_EQ(Miller(), QStringLiteral("0 1 1 1 0 0"));
  EXPECT_EQ(Process.MillerFromEuler, 0);
  ExpectMillerEditing(false);  // the window's own writes are no editing
}

// Reduced indices are an approximation: 4/7 is the tangent of about 29.7 degrees, while 209/362
// matches 30 degrees closely. Switching between them rewrites the edits only, so poles already
// drawn stay valid.
TEST_F(Input, ReducingTheIndicesToggles) {
  form->SBFI->setValue(30);
  EXPECT_EQ(Miller(), QStringLiteral("0 4 7 1 0 0"));
  form->Redraw->click();
  form->CBSimply->click();
  EXPECT_EQ(Miller(), QStringLiteral("0 209 362 1 0 0"));
  form->CBSimply->click();
  EXPECT_EQ(Miller(), QStringLiteral("0 4 7 1 0 0"));
  EXPECT_TRUE(PanelsAre(kLime));  // the orientation did not change
}

TEST_F(Input, ApplyingMillerIndicesSetsTheEulerAngles) {
  TypeMiller("1", "1", "1", "1", "-1", "0");
  ExpectMillerEditing(true);
  form->BToEuler->click();
  EXPECT_TRUE(platform.messages.empty());
  // The (111) plane is tilted by 54.7 degrees, and the angles are kept in whole degrees, hence 55.
  EXPECT_EQ(Euler(), QStringLiteral("0 55 45"));
  EXPECT_EQ(form->SBFI->value(), 55);
  EXPECT_EQ(form->SBfi2->value(), 45);
  EXPECT_EQ(Miller(), QStringLiteral("1 1 1 1 -1 0"));  // the typed indices stay
  ExpectMillerEditing(false);
  form->CBSimply->click();  // unchecks: the edits follow the angles again
  // These indices come from the rounded angles, not from what was typed: 205 times the square root
  // of 2, divided by 203, is the tangent of 55 degrees. That is why 1 1 1 does not return.
  EXPECT_EQ(Miller(), QStringLiteral("205 205 203 1 -1 0"));
  form->CBSimply->click();
  EXPECT_EQ(Miller(), QStringLiteral("2 2 2 1 -1 0"));
}

// An error leaves the angles alone and the window in Miller editing, so the indices can be
// corrected. Directions that are not perpendicular, such as (111) and [111] with product 3, only
// bring a warning: the conversion goes ahead and editing ends.
TEST_F(Input, MillerConversionMessages) {
  struct Case {
    const char* idx[6];
    MsgIcon icon;
    const char* text;
    MsgButton button;
    bool stays;         // still in Miller editing afterwards
    const char* euler;  // angles shown afterwards
  };
  // The last three rows hold texts that the keystroke check lets through, because each is made of
  // permitted characters: nothing at all, a minus after the digit, and a number too large for an
  // int. The conversion has to catch them.
  const Case cases[] = {
      {{"0", "0", "0", "1", "0", "0"},
       MsgIcon::Error,
       "Wektor HKL ma długość 0 !!!",
       MsgButton::Ok,
       true,
       "0 0 0"},
      {{"1", "0", "0", "0", "0", "0"},
       MsgIcon::Error,
       "Wektor UVW ma długość 0 !!!",
       MsgButton::Ok,
       true,
       "0 0 0"},
      {{"1", "1", "1", "1", "1", "1"},
       MsgIcon::Warning,
       "Wektor (UVW)*(HKL)<>0 !",
       MsgButton::Ignore,
       false,
       "90 55 45"},
      {{"", "0", "1", "1", "0", "0"},
       MsgIcon::Error,
       "'' is not a valid integer value",
       MsgButton::Ok,
       true,
       "0 0 0"},
      {{"1-", "0", "1", "1", "0", "0"},
       MsgIcon::Error,
       "'1-' is not a valid integer value",
       MsgButton::Ok,
       true,
       "0 0 0"},
      {{"99999999999", "0", "1", "1", "0", "0"},
       MsgIcon::Error,
       "'99999999999' is not a valid integer value",
       MsgButton::Ok,
       true,
       "0 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every row needs a fresh window: the warning row leaves the angles at 90 55 45, and the rows
    // after it expect 0 0 0.
    SetUp();
    TypeMiller(c.idx[0], c.idx[1], c.idx[2], c.idx[3], c.idx[4], c.idx[5]);
    form->BToEuler->click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].icon, c.icon);
    EXPECT_EQ(platform.messages[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(platform.messages[0].button, c.button);
    EXPECT_EQ(form->BToEuler->isVisible(), c.stays);
    EXPECT_EQ(Euler(), QString::fromUtf8(c.euler));
    platform.messages.clear();
  }
}

// At zero tilt φ1 and φ2 turn about the same axis, so only their sum counts. The whole turn goes
// into φ1 and φ2 stays 0; v is then minus the sine of φ1, which is 1 at 270 degrees.
TEST_F(Input, ZeroTiltShowsTheTypedDirection) {
  TypeMiller("0", "0", "1", "0", "1", "0");
  form->BToEuler->click();
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_EQ(Euler(), QStringLiteral("270 0 0"));
  // Unchecking and checking again makes the window rewrite the edits from the angles, so the
  // comparison no longer sees the typed text.
  form->CBSimply->click();
  form->CBSimply->click();
  EXPECT_EQ(Miller(), QStringLiteral("0 0 1 0 1 0"));  // the angles give back what was typed
}

TEST_F(Input, ApplyingWithRedrawAlwaysRedrawsAndKeepsButtonsDisabled) {
  form->CBPrzerysuj->click();
  form->CBCzysc->click();
  TypeMiller("0", "1", "1", "1", "0", "0");
  // Even with redrawing set to "Zawsze" the poles wait while indices are being typed; BToEuler
  // brings the recomputation.
  EXPECT_TRUE(PanelsAre(kRed));
  form->BToEuler->click();
  EXPECT_EQ(Euler(), QStringLiteral("0 45 0"));
  EXPECT_TRUE(PanelsAre(kLime));
  // Leaving Miller editing enables the Euler controls again, but these two buttons must stay
  // disabled as long as their "Zawsze" boxes are checked.
  EXPECT_FALSE(form->Redraw->isEnabled());
  EXPECT_FALSE(form->BClean->isEnabled());
  EXPECT_EQ(Process.EulerFromMiller, 0);
}

TEST_F(Input, EulerChangeWithRedrawAlwaysRedrawsOnceAndDoesNotLoop) {
  form->CBPrzerysuj->click();
  // The bar's handler writes the Miller edits, and that write must not come back as typing and set
  // the angles again.
  form->SBfi2->setValue(90);
  EXPECT_TRUE(PanelsAre(kLime));
  EXPECT_EQ(form->Lfi2->text(), QStringLiteral("90"));
  form->SBfi2->setValue(90);  // the same value notifies nobody
  EXPECT_EQ(Process.MillerFromEuler, 0);
  EXPECT_EQ(Process.EulerFromMiller, 0);
}
