// Editing the unit cell, the Euler angles and the Miller indices, each kept in step with the
// others.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/WindowShared.h"
#include "geometry/Miller.h"

// Keeps the controls of the unit cell, the Euler angles and the Miller indices in step. Moving an
// Euler bar rewrites the index edits through Update_HLKUVW; typing an index instead locks the
// other controls until BToEulerClick converts the indices back to angles. Writing a control from
// code fires the same change handlers as the user does, so MillerFromEuler and EulerFromMiller in
// Process mark which side is being written and stop the round trip. Each flag has to be raised
// before the writes and lowered after them. The character checks look at the last character of an
// edit, not at the whole text.
bool Check_Cell_Char(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QString(c) == DecimalSeparator();
}

// The minus passes at any place, as a lone "-" is a step on the way to "-1". A text such as "1-2"
// therefore gets through here and is stopped by toInt in BToEulerClick.
bool Check_Miller_Char(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

void TForm1::CellAngleChange(QScrollBar* bar, QLabel* label) {
  label->setText(QString::number(bar->value()));
  PanelRed(bar);
  if (Cell_Changed(bar)) return;  // the files shown placed anew, the poles with them
  if (Process.RedrawAlways == 1) RedrawClick(bar);
}

void TForm1::SBalfaChange(QObject*) {
  CellAngleChange(SBalfa, Lalfa);
}
void TForm1::SBbetaChange(QObject*) {
  CellAngleChange(SBbeta, Lbeta);
}
void TForm1::SBgammaChange(QObject*) {
  CellAngleChange(SBgamma, Lgamma);
}

// The label has to be written before Update_HLKUVW, which reads the three angles from the labels
// and not from the bars.
void TForm1::EulerChange(QScrollBar* bar, QLabel* label) {
  if (Process.EulerFromMiller == 1) return;  // set by a Miller conversion, labels already written
  label->setText(QString::number(bar->value()));
  PanelRed(bar);
  // Without the flag each setText in Update_HLKUVW would enter HKLUVWChange as if typed, and so
  // disable the very bar being moved.
  Process.MillerFromEuler = 1;
  Update_HLKUVW();
  Process.MillerFromEuler = 0;
  if (Process.RedrawAlways == 1) RedrawClick(bar);
}

void TForm1::SBfi1Change(QObject*) {
  EulerChange(SBfi1, Lfi1);
}
void TForm1::SBFIChange(QObject*) {
  EulerChange(SBFI, LFI);
}
void TForm1::SBfi2Change(QObject*) {
  EulerChange(SBfi2, Lfi2);
}

// Mirrors an edge edit into its label and reports the cell as changed. "2.6x" beeps and is cut to
// "2.6"; the nested run for "2.6" then writes the label, so the outer one has nothing left to do.
// An empty edit also counts as a change of the cell.
void TForm1::abcChange(QLineEdit* edit, QLabel* label) {
  const QString text = edit->text();
  if (text.isEmpty()) {
    label->setText(QStringLiteral("???"));
    FitCaption(label);
    Cell_Changed(edit);
    return;
  }
  if (Check_Cell_Char(text.back())) {
    label->setText(text);
    FitCaption(label);
    Cell_Changed(edit);
  } else {
    platform_.Beep();
    edit->setText(text.chopped(1));  // runs this handler again for the shortened text
  }
}

void TForm1::EaChange(QObject*) {
  abcChange(Ea, La);
}
void TForm1::EbChange(QObject*) {
  abcChange(Eb, Lb);
}
void TForm1::EcChange(QObject*) {
  abcChange(Ec, Lc);
}

// A typed index starts Miller editing, or carries it on: the angles no longer belong to the
// indices until BToEulerClick has run.
void TForm1::HKLUVWChange(QLineEdit* edit) {
  if (Process.MillerFromEuler == 1) return;
  Disable_ALL();
  CBSimply->hide();
  const QString text = edit->text();
  // An empty edit must skip the check, as back() needs a character. It goes on to the derived
  // indices, which then show "?".
  if (!text.isEmpty() && !Check_Miller_Char(text.back())) {
    platform_.Beep();
    edit->setText(text.chopped(1));
    return;  // the shortened text came through here again
  }
  Update_Derived_Indices();
}

// Shows the redundant third indices, i = -(h + k) and t = -(u + v): h = 1 and k = 1 give "i = -2".
// Half-typed input such as "" or "-" fails toInt and shows "?" for its own pair, leaving the other
// pair as it is.
void TForm1::Update_Derived_Indices() {
  bool ok[4];
  const int h = EH->text().toInt(&ok[0]), k = EK->text().toInt(&ok[1]);
  const int u = EU->text().toInt(&ok[2]), v = EV->text().toInt(&ok[3]);
  Ei->setText(QStringLiteral("i = ") +
              (ok[0] && ok[1] ? QString::number(-(h + k)) : QStringLiteral("?")));
  Et->setText(QStringLiteral("t = ") +
              (ok[2] && ok[3] ? QString::number(-(u + v)) : QStringLiteral("?")));
  FitCaption(Ei);
  FitCaption(Et);
}

void TForm1::EHChange(QObject*) {
  HKLUVWChange(EH);
}
void TForm1::EKChange(QObject*) {
  HKLUVWChange(EK);
}
void TForm1::ELChange(QObject*) {
  HKLUVWChange(EL);
}
void TForm1::EUChange(QObject*) {
  HKLUVWChange(EU);
}
void TForm1::EVChange(QObject*) {
  HKLUVWChange(EV);
}
void TForm1::EWChange(QObject*) {
  HKLUVWChange(EW);
}

// The six index edits and BToEuler are not in the list, so they stay usable while the rest is
// locked.
void TForm1::Setup_ALL(bool enable) {
  // Whole captions: the subscripts of φ1 and φ2 grey out with their letters.
  QWidget* controls[] = {Label1,  Label2,  Label3,  Label4,  Label5,  Label6,  Label7,  Label8,
                         Label9,  Label10, Label11, Label12, Label13, Label14, Label15, Label16,
                         Label17, La,      Lb,      Lc,      Lalfa,   Lbeta,   Lgamma,  Lfi1,
                         Lfi2,    LFI,     SBalfa,  SBbeta,  SBgamma, SBfi1,   SBFI,    SBfi2,
                         Ea,      Eb,      Ec,      Redraw,  BClean,  Label25, Label26};
  for (QWidget* w : controls) w->setEnabled(enable);
}

void TForm1::Disable_ALL() {
  BToEuler->show();
  PanelRed(this);
  Setup_ALL(false);
}

void TForm1::Enable_ALL() {
  BToEuler->hide();
  Setup_ALL(true);
}

// Starts again from the Euler labels, not from the edits, so unticking the box brings the
// unreduced indices back. For a cell with four indices the box changes nothing, as that branch of
// Update_HLKUVW does not read it.
void TForm1::CBSimplyClick(QObject*) {
  Process.MillerFromEuler = 1;
  Update_HLKUVW();
  Process.MillerFromEuler = 0;
}

void TForm1::Update_HLKUVW() {
  const UnitCell cell = Window_Cell();
  if (Uses_Four_Indices(cell)) {
    // (hkil)[uvtw] of hexagonal axes, x along a1 and z along c; the edits hold h, k, l and u, v,
    // w, the labels beside them i and t.
    const HexMillerPair pair = Euler_To_Hex_Miller(Lfi1->text().toInt(), LFI->text().toInt(),
                                                   Lfi2->text().toInt(), cell.a, cell.c);
    // Elements 0, 1 and 3 go to the edits; element 2 of each quadruple is the derived i or t.
    EH->setText(QString::number(pair.hkil[0]));
    EK->setText(QString::number(pair.hkil[1]));
    EL->setText(QString::number(pair.hkil[3]));
    EU->setText(QString::number(pair.uvtw[0]));
    EV->setText(QString::number(pair.uvtw[1]));
    EW->setText(QString::number(pair.uvtw[3]));
    // Called directly, because HKLUVWChange returns at once while MillerFromEuler is set and never
    // gets to it.
    Update_Derived_Indices();
    return;
  }
  MillerTriple hkl, uvw;
  Euler_To_HKLUVW(Lfi1->text().toInt(), LFI->text().toInt(), Lfi2->text().toInt(), hkl, uvw);
  if (CBSimply->isChecked()) {
    Simplify_Miller(hkl);
    Simplify_Miller(uvw);
  }
  EH->setText(QString::number(hkl.p));
  EK->setText(QString::number(hkl.q));
  EL->setText(QString::number(hkl.r));
  EU->setText(QString::number(uvw.p));
  EV->setText(QString::number(uvw.q));
  EW->setText(QString::number(uvw.r));
}

// Enable_ALL switches on Redraw and BClean too, so the buttons whose "always" box is ticked have
// to be disabled again after it.
void TForm1::End_Miller_Editing() {
  Enable_ALL();
  if (CBPrzerysuj->isChecked()) Redraw->setEnabled(false);
  if (CBCzysc->isChecked()) BClean->setEnabled(false);
}

void TForm1::HKLUVWToEulerShowResult(QObject*, double phi1, double Phi, double phi2) {
  End_Miller_Editing();
  int degrees[3];
  const double angles[3] = {phi1, Phi, phi2};
  // The bars and labels hold whole degrees, so the angles shown can differ slightly from the
  // computed ones.
  for (int i = 0; i < 3; ++i) degrees[i] = Whole_Euler_Degrees(angles[i]);
  Lfi1->setText(QString::number(degrees[0]));
  LFI->setText(QString::number(degrees[1]));
  Lfi2->setText(QString::number(degrees[2]));
  // The bars' handlers must stay quiet here: EulerChange would recompute the indices from the
  // rounded angles and overwrite those the user typed. That is also why the labels are written by
  // hand above.
  Process.EulerFromMiller = 1;
  SBfi1->setValue(degrees[0]);
  SBFI->setValue(degrees[1]);
  SBfi2->setValue(degrees[2]);
  Process.EulerFromMiller = 0;
}

// Reads all six indices before it changes anything, so a bad one leaves the window as it was.
void TForm1::BToEulerClick(QObject* Sender) {
  int32_t v[6];
  QLineEdit* edits[6] = {EH, EK, EL, EU, EV, EW};
  for (int i = 0; i < 6; ++i) {
    bool ok = false;
    v[i] = edits[i]->text().toInt(&ok);
    if (!ok)  // stays in Miller editing
      throw HandlerError{QStringLiteral("'%1' is not a valid integer value").arg(edits[i]->text())};
  }
  EulerAngles angles;
  const UnitCell cell = Window_Cell();
  const bool hexagonal = Uses_Four_Indices(cell);
  // The four-index call gets i and t computed from the edits, not read from their labels: h = 1, k
  // = 0 passes i = -1.
  const int status =
      hexagonal ? Hex_Miller_To_Euler({v[0], v[1], -(v[0] + v[1]), v[2]},
                                      {v[3], v[4], -(v[3] + v[4]), v[5]}, cell.a, cell.c, angles)
                : HKLUVW_To_Euler(v[0], v[1], v[2], v[3], v[4], v[5], angles);
  switch (status) {
    case -1:
      platform_.MessageBox(this, MsgIcon::Error, QStringLiteral("Wektor HKL ma długość 0 !!!"),
                           MsgButton::Ok);
      break;
    case -2:
      platform_.MessageBox(this, MsgIcon::Error, QStringLiteral("Wektor UVW ma długość 0 !!!"),
                           MsgButton::Ok);
      break;
    case -4:  // i and t are derived, so only a cell without size
      platform_.MessageBox(this, MsgIcon::Error,
                           Process.LanguageFlag == 1
                               ? QStringLiteral("The hexagonal cell needs a and c above 0.")
                               : QString::fromUtf8("Komórka heksagonalna wymaga a i c > 0."),
                           MsgButton::Ok);
      break;
    default:
      // A status of -3 only warns; the angles are still shown, on the same path as a success.
      if (status == -3)
        platform_.MessageBox(this, MsgIcon::Warning, QStringLiteral("Wektor (UVW)*(HKL)<>0 !"),
                             MsgButton::Ignore);
      HKLUVWToEulerShowResult(Sender, angles.phi1, angles.Phi, angles.phi2);
      // Miller editing is over before the recomputation, which may fail and end this handler.
      CBSimply->show();
      if (Process.RedrawAlways == 1) RedrawClick(Sender);
      return;
  }
  // Reached after the error cases alone. BToEuler stays visible and the other controls stay
  // locked, so the indices can be corrected and converted again.
  CBSimply->show();
}
