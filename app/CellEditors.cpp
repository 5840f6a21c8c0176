// Editing the unit cell, the Euler angles and the Miller indices, each kept in step with the
// others.

#include "app/CellEditors.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <array>
#include <cmath>
#include <utility>

#include "app/AppState.h"
#include "app/FormControls.h"
#include "app/FormView.h"
#include "geometry/Miller.h"
#include "geometry/PlaneFamily.h"

// Built from a default QLocale on every call, so the separator checked while typing is the one
// TextToFloat later parses with.
QString DecimalSeparator() {
  return QLocale().decimalPoint();
}

namespace {

// Text to real with the locale's decimal separator; false when the text is no number.
bool TextToFloat(const QString& text, double& value) {
  bool ok = false;
  value = QLocale().toDouble(text, &ok);
  // The finite check also refuses an infinity or NaN, which a successful conversion alone would
  // let through.
  return ok && std::isfinite(value);
}

QString NotAFloat(const QString& text) {
  return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

}  // namespace

// The platform, the controls and the picture cycle are held by reference and must outlive this
// object. The watcher is not passed here: it is null until Set_Cell_Watcher, and the cell handlers
// call it without a test, so it has to be set before the first cell change arrives.
CellEditors::CellEditors(PlatformServices& platform, FormControls& fc, PictureCycle& cycle,
                         QWidget* owner)
    : platform_(platform), fc_(fc), cycle_(cycle), owner_(owner) {}

// Judges one character, and abcChange passes only the last one of the text. A doubled separator or
// a pasted sign further left gets past this check and is left to TextToFloat.
bool Check_Cell_Char(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QString(c) == DecimalSeparator();
}

// A minus is accepted at any position, so "1-2" passes while typing; toInt refuses it when the
// indices are converted.
bool Check_Miller_Char(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

// The watcher is told before any recomputation because it may place the shown files anew. When it
// reports that it did, the poles are already up to date and a RedrawClick here would do the work
// twice.
void CellEditors::CellAngleChange(QScrollBar* bar, QLabel* label) {
  label->setText(QString::number(bar->value()));
  cycle_.PanelRed(bar);
  if (watcher_->Cell_Changed(bar)) return;  // the files shown placed anew, the poles with them
  if (Process.RedrawAlways == 1) cycle_.RedrawClick(bar);
}

void CellEditors::SBalfaChange(QObject*) {
  CellAngleChange(fc_.SBalfa, fc_.Lalfa);
}
void CellEditors::SBbetaChange(QObject*) {
  CellAngleChange(fc_.SBbeta, fc_.Lbeta);
}
void CellEditors::SBgammaChange(QObject*) {
  CellAngleChange(fc_.SBgamma, fc_.Lgamma);
}

// The label must be written before Update_HLKUVW, which takes the three angles from the label
// texts and not from the bars.
void CellEditors::EulerChange(QScrollBar* bar, QLabel* label) {
  if (Process.EulerFromMiller == 1) return;  // set by a Miller conversion, labels already written
  label->setText(QString::number(bar->value()));
  cycle_.PanelRed(bar);
  // While this flag is 1, HKLUVWChange returns at once. Without it the first index written below
  // would count as typing, open Miller editing and disable the very bar being moved.
  Process.MillerFromEuler = 1;
  Update_HLKUVW();
  Process.MillerFromEuler = 0;
  if (Process.RedrawAlways == 1) cycle_.RedrawClick(bar);
}

void CellEditors::SBfi1Change(QObject*) {
  EulerChange(fc_.SBfi1, fc_.Lfi1);
}
void CellEditors::SBFIChange(QObject*) {
  EulerChange(fc_.SBFI, fc_.LFI);
}
void CellEditors::SBfi2Change(QObject*) {
  EulerChange(fc_.SBfi2, fc_.Lfi2);
}

void CellEditors::abcChange(QLineEdit* edit, QLabel* label) {
  const QString text = edit->text();
  if (text.isEmpty() || Check_Cell_Char(text.back())) {
    label->setText(text.isEmpty() ? QStringLiteral("???") : text);
    FormView::FitCaption(label);
    // The poles shown are those of the old edge until the next recomputation.
    cycle_.PanelRed(edit);
    // Called for its effects alone. Unlike CellAngleChange, this handler does not consult
    // RedrawAlways, so the result decides nothing here.
    watcher_->Cell_Changed(edit);
  } else {
    platform_.Beep();
    edit->setText(text.chopped(1));  // runs this handler again for the shortened text
  }
}

void CellEditors::EaChange(QObject*) {
  abcChange(fc_.Ea, fc_.La);
}
void CellEditors::EbChange(QObject*) {
  abcChange(fc_.Eb, fc_.Lb);
}
void CellEditors::EcChange(QObject*) {
  abcChange(fc_.Ec, fc_.Lc);
}

// Any change that does not come from code switches the window to Miller editing: the cell and
// Euler controls stay disabled until the indices are converted or an orientation is set from code.
// Running again on each keystroke is harmless, as the switch only repeats the same settings.
void CellEditors::HKLUVWChange(QLineEdit* edit) {
  if (Process.MillerFromEuler == 1) return;
  Disable_ALL();
  // A click on this box recomputes the indices from the Euler labels, which would overwrite what
  // the user is typing.
  fc_.CBSimply->hide();
  const QString text = edit->text();
  if (!text.isEmpty() && !Check_Miller_Char(text.back())) {
    platform_.Beep();
    edit->setText(text.chopped(1));
    return;  // the shortened text came through here again
  }
  Update_Derived_Indices();
}

// Each label depends on its own pair only: h = 1 and k = 0 give "i = -1", whatever u and v hold.
// An empty edit or a lone "-" fails toInt and gives "?" instead of a wrong number.
void CellEditors::Update_Derived_Indices() {
  bool ok[4];
  const int h = fc_.EH->text().toInt(&ok[0]), k = fc_.EK->text().toInt(&ok[1]);
  const int u = fc_.EU->text().toInt(&ok[2]), v = fc_.EV->text().toInt(&ok[3]);
  fc_.Ei->setText(QStringLiteral("i = ") +
                  (ok[0] && ok[1] ? QString::number(-(h + k)) : QStringLiteral("?")));
  fc_.Et->setText(QStringLiteral("t = ") +
                  (ok[2] && ok[3] ? QString::number(-(u + v)) : QStringLiteral("?")));
  FormView::FitCaption(fc_.Ei);
  FormView::FitCaption(fc_.Et);
}

void CellEditors::EHChange(QObject*) {
  HKLUVWChange(fc_.EH);
}
void CellEditors::EKChange(QObject*) {
  HKLUVWChange(fc_.EK);
}
void CellEditors::ELChange(QObject*) {
  HKLUVWChange(fc_.EL);
}
void CellEditors::EUChange(QObject*) {
  HKLUVWChange(fc_.EU);
}
void CellEditors::EVChange(QObject*) {
  HKLUVWChange(fc_.EV);
}
void CellEditors::EWChange(QObject*) {
  HKLUVWChange(fc_.EW);
}

// Covers the cell and Euler controls with their captions, and the Redraw and BClean buttons. The
// Miller edits are left out on purpose of use: they must stay editable while the rest is disabled.
void CellEditors::Setup_ALL(bool enable) {
  // Whole captions: the subscripts of φ1 and φ2 grey out with their letters.
  QWidget* controls[] = {
      fc_.Label1,  fc_.Label2,  fc_.Label3,  fc_.Label4,  fc_.Label5,  fc_.Label6,  fc_.Label7,
      fc_.Label8,  fc_.Label9,  fc_.Label10, fc_.Label11, fc_.Label12, fc_.Label13, fc_.Label14,
      fc_.Label15, fc_.Label16, fc_.Label17, fc_.La,      fc_.Lb,      fc_.Lc,      fc_.Lalfa,
      fc_.Lbeta,   fc_.Lgamma,  fc_.Lfi1,    fc_.Lfi2,    fc_.LFI,     fc_.SBalfa,  fc_.SBbeta,
      fc_.SBgamma, fc_.SBfi1,   fc_.SBFI,    fc_.SBfi2,   fc_.Ea,      fc_.Eb,      fc_.Ec,
      fc_.Redraw,  fc_.BClean,  fc_.Label25, fc_.Label26};
  for (QWidget* w : controls) w->setEnabled(enable);
}

// Showing BToEuler is more than display: Miller_Editing reads the state back from that button, so
// it has to be shown and hidden together with the disabling and enabling.
void CellEditors::Disable_ALL() {
  fc_.BToEuler->show();
  cycle_.PanelRed(owner_);
  Setup_ALL(false);
}

void CellEditors::Enable_ALL() {
  fc_.BToEuler->hide();
  Setup_ALL(true);
}

// Computes the indices afresh from the angles instead of altering the ones shown, so clearing the
// box brings the unsimplified values back. For a cell with four indices the box has no influence.
void CellEditors::CBSimplyClick(QObject*) {
  Process.MillerFromEuler = 1;
  Update_HLKUVW();
  Process.MillerFromEuler = 0;
}

// Writes the indices of the orientation in the Euler labels into the six edits. Callers raise
// MillerFromEuler around it, since every setText here would otherwise be taken for typing. The
// cell comes from Window_Cell, which does not throw on a half-typed edge as Read_Cell does.
void CellEditors::Update_HLKUVW() {
  const UnitCell cell = Window_Cell();
  if (Uses_Four_Indices(cell)) {
    // (hkil)[uvtw] of hexagonal axes, x along a1 and z along c; the edits hold h, k, l and u, v,
    // w, the labels beside them i and t.
    const HexMillerPair pair =
        Euler_To_Hex_Miller(fc_.Lfi1->text().toInt(), fc_.LFI->text().toInt(),
                            fc_.Lfi2->text().toInt(), cell.a, cell.c);
    fc_.EH->setText(QString::number(pair.hkil[0]));
    fc_.EK->setText(QString::number(pair.hkil[1]));
    // Position 3 holds l, because position 2 is the dependent index i, which has no edit. For (1 0
    // -1 0) the edits receive 1, 0 and 0.
    fc_.EL->setText(QString::number(pair.hkil[3]));
    fc_.EU->setText(QString::number(pair.uvtw[0]));
    fc_.EV->setText(QString::number(pair.uvtw[1]));
    fc_.EW->setText(QString::number(pair.uvtw[3]));
    // Needed explicitly: with MillerFromEuler raised, HKLUVWChange returns before it would refresh
    // i and t.
    Update_Derived_Indices();
    return;
  }
  MillerTriple hkl, uvw;
  Euler_To_HKLUVW(fc_.Lfi1->text().toInt(), fc_.LFI->text().toInt(), fc_.Lfi2->text().toInt(), hkl,
                  uvw);
  if (fc_.CBSimply->isChecked()) {
    // The plane and the direction are simplified separately, so neither depends on the factors of
    // the other.
    Simplify_Miller(hkl);
    Simplify_Miller(uvw);
  }
  fc_.EH->setText(QString::number(hkl.p));
  fc_.EK->setText(QString::number(hkl.q));
  fc_.EL->setText(QString::number(hkl.r));
  fc_.EU->setText(QString::number(uvw.p));
  fc_.EV->setText(QString::number(uvw.q));
  fc_.EW->setText(QString::number(uvw.r));
}

void CellEditors::End_Miller_Editing() {
  Enable_ALL();
  // Has to follow Enable_ALL, which switches both buttons on regardless of the boxes.
  if (fc_.CBPrzerysuj->isChecked()) fc_.Redraw->setEnabled(false);
  if (fc_.CBCzysc->isChecked()) fc_.BClean->setEnabled(false);
}

// Takes the result of a conversion into the labels and bars, and leaves the typed indices as they
// are. The angles are brought to whole degrees first, as the bars hold integers.
void CellEditors::HKLUVWToEulerShowResult(QObject*, double phi1, double Phi, double phi2) {
  End_Miller_Editing();
  int degrees[3];
  const double angles[3] = {phi1, Phi, phi2};
  for (int i = 0; i < 3; ++i) degrees[i] = Whole_Euler_Degrees(angles[i]);
  fc_.Lfi1->setText(QString::number(degrees[0]));
  fc_.LFI->setText(QString::number(degrees[1]));
  fc_.Lfi2->setText(QString::number(degrees[2]));
  // With this flag EulerChange does nothing, which is why the labels are written above by hand.
  // Otherwise each bar would rewrite the Miller edits, the first of them from an orientation only
  // partly set.
  Process.EulerFromMiller = 1;
  fc_.SBfi1->setValue(degrees[0]);
  fc_.SBFI->setValue(degrees[1]);
  fc_.SBfi2->setValue(degrees[2]);
  Process.EulerFromMiller = 0;
}

// All six edits are parsed before anything is converted or shown, so a bad entry ends the handler
// with the window unchanged.
void CellEditors::BToEulerClick(QObject* Sender) {
  int32_t v[6];
  QLineEdit* edits[6] = {fc_.EH, fc_.EK, fc_.EL, fc_.EU, fc_.EV, fc_.EW};
  for (int i = 0; i < 6; ++i) {
    bool ok = false;
    v[i] = edits[i]->text().toInt(&ok);
    if (!ok)  // stays in Miller editing
      throw HandlerError{QStringLiteral("'%1' is not a valid integer value").arg(edits[i]->text())};
  }
  EulerAngles angles;
  const UnitCell cell = Window_Cell();
  const bool hexagonal = Uses_Four_Indices(cell);
  // The third index of each four is derived here, so it cannot contradict the others: h = 1, k =
  // 1, l = 0 is passed as {1, 1, -2, 0}.
  const int status =
      hexagonal ? Hex_Miller_To_Euler({v[0], v[1], -(v[0] + v[1]), v[2]},
                                      {v[3], v[4], -(v[3] + v[4]), v[5]}, cell.a, cell.c, angles)
                : HKLUVW_To_Euler(v[0], v[1], v[2], v[3], v[4], v[5], angles);
  // Statuses -1, -2 and -4 yield no orientation: the message is shown, and the Euler controls keep
  // their values and stay disabled. Status -3 only warns, then goes on with the computed angles
  // like a success.
  switch (status) {
    case -1:
      platform_.MessageBox(owner_, MsgIcon::Error, QStringLiteral("Wektor HKL ma długość 0 !!!"),
                           MsgButton::Ok);
      break;
    case -2:
      platform_.MessageBox(owner_, MsgIcon::Error, QStringLiteral("Wektor UVW ma długość 0 !!!"),
                           MsgButton::Ok);
      break;
    case -4:  // i and t are derived, so only a cell without size
      platform_.MessageBox(owner_, MsgIcon::Error,
                           Process.LanguageFlag == 1
                               ? QStringLiteral("The hexagonal cell needs a and c above 0.")
                               : QString::fromUtf8("Komórka heksagonalna wymaga a i c > 0."),
                           MsgButton::Ok);
      break;
    default:
      if (status == -3)
        platform_.MessageBox(owner_, MsgIcon::Warning, QStringLiteral("Wektor (UVW)*(HKL)<>0 !"),
                             MsgButton::Ignore);
      HKLUVWToEulerShowResult(Sender, angles.phi1, angles.Phi, angles.phi2);
      // Miller editing is over before the recomputation, which may fail and end this handler.
      fc_.CBSimply->show();
      if (Process.RedrawAlways == 1) cycle_.RedrawClick(Sender);
      return;
  }
  fc_.CBSimply->show();
}

CellOrientation CellEditors::Read_Cell() {
  const std::array<std::pair<QLabel*, QLineEdit*>, 3> edges{
      {{fc_.La, fc_.Ea}, {fc_.Lb, fc_.Eb}, {fc_.Lc, fc_.Ec}}};
  for (auto [label, edit] : edges) {
    if (label->text() == QLatin1String("???")) {
      edit->setText(QStringLiteral("1"));
      label->setText(QStringLiteral("1"));
      FormView::FitCaption(label);
    }
  }
  double len[3];
  for (int i = 0; i < 3; ++i) {
    const QString text = edges[i].second->text();
    // The cell, the poles and the panels stay as they were, and so does whatever the handler
    // that asked for this recomputation had still to do.
    if (!TextToFloat(text, len[i])) throw HandlerError{NotAFloat(text)};
  }
  // The angles are read from the bars, which hold whole degrees and need no parsing.
  return {len[0],
          len[1],
          len[2],
          static_cast<double>(fc_.SBalfa->value()),
          static_cast<double>(fc_.SBbeta->value()),
          static_cast<double>(fc_.SBgamma->value()),
          static_cast<double>(fc_.SBfi1->value()),
          static_cast<double>(fc_.SBFI->value()),
          static_cast<double>(fc_.SBfi2->value())};
}

// Does not fail, so it can be called in the middle of typing: an edge that is empty, unreadable or
// not above 0 counts as 1. Edges "3", "" and "5" give 3, 1 and 5, while the edits stay untouched.
UnitCell CellEditors::Window_Cell() const {
  double edge[3] = {1, 1, 1};
  const QLineEdit* edits[3] = {fc_.Ea, fc_.Eb, fc_.Ec};
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    if (TextToFloat(edits[i]->text(), v) && v > 0) edge[i] = v;
  }
  return {edge[0],
          edge[1],
          edge[2],
          static_cast<double>(fc_.SBalfa->value()),
          static_cast<double>(fc_.SBbeta->value()),
          static_cast<double>(fc_.SBgamma->value())};
}

void CellEditors::Show_Orientation(const std::array<int, 3>& degrees) {
  // A disabled bar is taken as the sign of Miller editing, which is ended first so that the new
  // orientation replaces the typed indices.
  if (!fc_.SBfi1->isEnabled()) {
    End_Miller_Editing();
    fc_.CBSimply->show();
  }
  // EulerFromMiller is not raised here, unlike in HKLUVWToEulerShowResult, so the bars' change
  // handlers do their full work on labels, indices and panels.
  fc_.SBfi1->setValue(degrees[0]);
  fc_.SBFI->setValue(degrees[1]);
  fc_.SBfi2->setValue(degrees[2]);
  Rewrite_Indices();  // also where a bar kept its value and raised no change
}

void CellEditors::Rewrite_Indices() {
  Process.MillerFromEuler = 1;
  Update_HLKUVW();
  Process.MillerFromEuler = 0;
}

// Quotes the edits as they stand, so half-typed text appears unchanged; only i and t are computed.
// Edits 1, 0, 0 and 1, -2, 0 give "(1 0 -1 0)[1 -2 1 0]" for a cell with four indices and "(1 0
// 0)[1 -2 0]" otherwise.
QString CellEditors::Indices_Text() const {
  const auto t = [](const QLineEdit* e) { return e->text(); };
  if (Uses_Four_Indices(Window_Cell())) {
    bool ok[4];
    const int h = fc_.EH->text().toInt(&ok[0]), k = fc_.EK->text().toInt(&ok[1]);
    const int u = fc_.EU->text().toInt(&ok[2]), v = fc_.EV->text().toInt(&ok[3]);
    const QString i = ok[0] && ok[1] ? QString::number(-(h + k)) : QStringLiteral("?");
    const QString tt = ok[2] && ok[3] ? QString::number(-(u + v)) : QStringLiteral("?");
    return QStringLiteral("(%1 %2 %3 %4)[%5 %6 %7 %8]")
        .arg(t(fc_.EH), t(fc_.EK), i, t(fc_.EL), t(fc_.EU), t(fc_.EV), tt, t(fc_.EW));
  }
  return QStringLiteral("(%1 %2 %3)[%4 %5 %6]")
      .arg(t(fc_.EH), t(fc_.EK), t(fc_.EL), t(fc_.EU), t(fc_.EV), t(fc_.EW));
}

bool CellEditors::Miller_Editing() const {
  // isHidden reports the button's own hide and show calls. isVisible would also be false while the
  // window itself is not shown, and so would miss Miller editing then.
  return !fc_.BToEuler->isHidden();
}

// The texts depend on the cell's notation as well as on the language, so this must run again when
// the cell becomes or ceases to be hexagonal.
void CellEditors::Set_Language(bool english) {
  const bool hexagonal = Uses_Four_Indices(Window_Cell());
  fc_.Label18->setText(hexagonal ? (english ? QString::fromUtf8("Indices (x ∥ a1, z ∥ c):")
                                            : QString::fromUtf8("Wskaźniki (x ∥ a1, z ∥ c):"))
                                 : (english ? QStringLiteral("Miller indices:")
                                            : QString::fromUtf8("Wskaźniki Millera:")));
  FormView::FitCaption(fc_.Label18);
  const QString tip =
      hexagonal
          ? (english ? QString::fromUtf8("Miller-Bravais indices (hkil)[uvtw], i = -(h + k), "
                                         "t = -(u + v); crystal axes x ∥ a1, z ∥ c")
                     : QString::fromUtf8("Wskaźniki Millera-Bravais (hkil)[uvtw], i = -(h + k), "
                                         "t = -(u + v); osie kryształu x ∥ a1, z ∥ c"))
          : QString();
  // The element type is spelled out because the list mixes widget classes, from which no common
  // type could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{fc_.Label18, fc_.EH, fc_.EK, fc_.EL, fc_.EU,
                                                    fc_.EV, fc_.EW, fc_.Ei, fc_.Et})
    w->setToolTip(tip);
  fc_.Ei->setVisible(hexagonal);
  fc_.Et->setVisible(hexagonal);
}
