#include "app/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <array>
#include <cmath>
#include <utility>

#include "app/AboutWindow.h"
#include "app/AppState.h"
#include "app/ProgressGauge.h"
#include "geometry/Miller.h"
#include "measured/Contour.h"
#include "measured/Render.h"
#include "poles/Figures.h"
#include "poles/Frames.h"
#include "poles/Poles.h"

namespace {

constexpr Color Red{255, 0, 0}, Lime{0, 255, 0};

QString DecimalSeparator() {
  return QLocale().decimalPoint();
}

// Text to real with the locale's decimal separator; false when the text is no number.
bool TextToFloat(const QString& text, double& value) {
  bool ok = false;
  value = QLocale().toDouble(text, &ok);
  return ok && std::isfinite(value);
}

QString NotAFloat(const QString& text) {
  return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

}  // namespace

bool Check_Cell_Char(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QString(c) == DecimalSeparator();
}

bool Check_Miller_Char(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

// ---------------------------------------------------------------------------------------------

FigureView::FigureView(const Picture& surface, QWidget* parent)
    : QWidget(parent), surface_(surface) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FigureView::paintEvent(QPaintEvent*) {
  if (surface_.Empty()) return;
  const QImage image(surface_.Bits(), surface_.Width(), surface_.Height(), surface_.BytesPerLine(),
                     QImage::Format_BGR888);
  QPainter painter(this);
  painter.drawImage(rect(), image);
}

void TPanel::SetColour(Color c) {
  colour_ = c;
  update();
}

void TPanel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(colour_.r, colour_.g, colour_.b));
  }
  QLabel::paintEvent(event);  // the raised frame and the caption
}

TOpenDialog::TOpenDialog(PlatformServices& platform, QWidget* owner)
    : QObject(owner), platform_(platform), owner_(owner) {
  setObjectName(QStringLiteral("OpenDialog"));
}

bool TOpenDialog::Execute() {
  const QString chosen =
      platform_.OpenFileName(owner_, FileName, FilterName, FilterPattern, DefaultExt);
  if (chosen.isEmpty()) return false;
  FileName = chosen;
  return true;
}

// ---------------------------------------------------------------------------------------------

TForm1::TForm1(PlatformServices& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform),
      bitmapCanvas_(Process.FigureBitmap),
      surfaceCanvas_(surface_) {
  surface_.SetSize(PictureWidth, PictureHeight);
  BuildControls();
  ConnectHandlers();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormPaint(this);
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  if (Form2) Form2->hide();
  QCoreApplication::quit();
}

void TForm1::CopyPictureToWindow() {
  surfaceCanvas_.Draw(0, 0, Process.FigureBitmap);
  view_->update();
}

// --- Redraw cycle and status panels ------------------------------------------------------------

void TForm1::PanelRed(QObject*) {
  for (TPanel* p : {Panel1, Panel2, Panel3}) p->SetColour(Red);
}

void TForm1::PanelGreen() {
  for (TPanel* p : {Panel1, Panel2, Panel3}) p->SetColour(Lime);
}

void TForm1::ReCalc_FB() {
  PlotPoles(surfaceCanvas_, Process.Crystal, CBAll->isChecked(), Process.ShowSymmetric == 1);
  view_->update();
}

void TForm1::FormPaint(QObject* Sender) {
  if (Process.FrameReady == 1) {
    CopyPictureToWindow();
    if (Process.ClearAlways == 0) RedrawClick(Sender);
    return;
  }
  if (Process.MeasuredShown == 0) {
    Process.FigureBitmap.SetSize(PictureWidth, PictureHeight);
    Paint_Clear(bitmapCanvas_);
  } else {
    Compose_Measured(Sender);
  }
  CopyPictureToWindow();
  Process.FrameReady = 1;
}

void TForm1::RedrawClick(QObject* Sender) {
  const std::array<std::pair<QLabel*, QLineEdit*>, 3> edges{{{La, Ea}, {Lb, Eb}, {Lc, Ec}}};
  for (auto [label, edit] : edges) {
    if (label->text() == QLatin1String("???")) {
      edit->setText(QStringLiteral("1"));
      label->setText(QStringLiteral("1"));
    }
  }
  double len[3];
  for (int i = 0; i < 3; ++i) {
    const QString text = edges[i].second->text();
    if (!TextToFloat(text, len[i])) {
      platform_.MessageBox(this, MsgIcon::Error, NotAFloat(text), MsgButton::Ok);
      return;  // the cell, the poles and the panels stay as they were
    }
  }
  Process.Crystal.ProjectionRadius = 99.5;
  BuildCell(Process.Crystal, len[0], len[1], len[2], SBalfa->value(), SBbeta->value(),
            SBgamma->value());
  OrientCell(Process.Crystal, SBfi1->value(), SBFI->value(), SBfi2->value());
  if (Process.ClearAlways == 1) FormPaint(Sender);
  ReCalc_FB();
  PanelGreen();
}

void TForm1::BCleanClick(QObject* Sender) {
  FormPaint(Sender);
  PanelRed(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
}

void TForm1::CBCzyscClick(QObject* Sender) {
  if (CBCzysc->isChecked()) {
    BClean->setEnabled(false);
    Process.ClearAlways = 1;
    BCleanClick(Sender);
  } else {
    BClean->setEnabled(true);
    Process.ClearAlways = 0;
  }
}

void TForm1::CBPrzerysujClick(QObject* Sender) {
  if (CBPrzerysuj->isChecked()) {
    Redraw->setEnabled(false);
    Process.RedrawAlways = 1;
    RedrawClick(Sender);
  } else {
    Redraw->setEnabled(true);
    Process.RedrawAlways = 0;
  }
}

void TForm1::CBSymmetryClick(QObject* Sender) {
  Process.ShowSymmetric = CBSymmetry->isChecked() ? 1 : 0;
  RedrawClick(Sender);
}

void TForm1::CBAllClick(QObject* Sender) {
  RedrawClick(Sender);
}

// --- Input editing and validation --------------------------------------------------------------

void TForm1::CellAngleChange(QScrollBar* bar, QLabel* label) {
  label->setText(QString::number(bar->value()));
  PanelRed(bar);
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

void TForm1::EulerChange(QScrollBar* bar, QLabel* label) {
  if (Process.EulerFromMiller == 1) return;  // set by a Miller conversion, labels already written
  label->setText(QString::number(bar->value()));
  PanelRed(bar);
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

void TForm1::abcChange(QLineEdit* edit, QLabel* label) {
  const QString text = edit->text();
  if (text.isEmpty()) {
    label->setText(QStringLiteral("???"));
    return;
  }
  if (Check_Cell_Char(text.back())) {
    label->setText(text);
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

void TForm1::HKLUVWChange(QLineEdit* edit) {
  if (Process.MillerFromEuler == 1) return;
  Disable_ALL();
  CBSimply->hide();
  const QString text = edit->text();
  if (text.isEmpty()) return;
  if (!Check_Miller_Char(text.back())) {
    platform_.Beep();
    edit->setText(text.chopped(1));
  }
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

void TForm1::Setup_ALL(bool enable) {
  QWidget* controls[] = {Label1,  Label2,  Label3,  Label4,  Label5,  Label6,  Label7,  Label8,
                         Label9,  Label10, Label11, Label12, Label13, Label14, Label15, Label16,
                         Label17, La,      Lb,      Lc,      Lalfa,   Lbeta,   Lgamma,  Lfi1,
                         Lfi2,    LFI,     SBalfa,  SBbeta,  SBgamma, SBfi1,   SBFI,    SBfi2,
                         Ea,      Eb,      Ec,      Redraw,  BClean};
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

void TForm1::CBSimplyClick(QObject*) {
  Process.MillerFromEuler = 1;
  Update_HLKUVW();
  Process.MillerFromEuler = 0;
}

void TForm1::Update_HLKUVW() {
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

void TForm1::HKLUVWToEulerShowResult(QObject*, double phi1, double Phi, double phi2) {
  Enable_ALL();
  int degrees[3];
  const double angles[3] = {phi1, Phi, phi2};
  for (int i = 0; i < 3; ++i) {
    const double a = (angles[i] > -0.001 && angles[i] < 0.001) ? 0.0 : angles[i];
    degrees[i] = Round_Int(a);
    if (degrees[i] >= 360) degrees[i] -= 360;  // a full turn is the scroll bars' 0
  }
  Lfi1->setText(QString::number(degrees[0]));
  LFI->setText(QString::number(degrees[1]));
  Lfi2->setText(QString::number(degrees[2]));
  Process.EulerFromMiller = 1;
  SBfi1->setValue(degrees[0]);
  SBFI->setValue(degrees[1]);
  SBfi2->setValue(degrees[2]);
  Process.EulerFromMiller = 0;
  if (CBPrzerysuj->isChecked()) Redraw->setEnabled(false);
  if (CBCzysc->isChecked()) BClean->setEnabled(false);
}

void TForm1::BToEulerClick(QObject* Sender) {
  int32_t v[6];
  QLineEdit* edits[6] = {EH, EK, EL, EU, EV, EW};
  for (int i = 0; i < 6; ++i) {
    bool ok = false;
    v[i] = edits[i]->text().toInt(&ok);
    if (!ok) {
      platform_.MessageBox(
          this, MsgIcon::Error,
          QStringLiteral("'%1' is not a valid integer value").arg(edits[i]->text()), MsgButton::Ok);
      return;  // stays in Miller editing
    }
  }
  EulerAngles angles;
  const int status = HKLUVW_To_Euler(v[0], v[1], v[2], v[3], v[4], v[5], angles);
  switch (status) {
    case -1:
      platform_.MessageBox(this, MsgIcon::Error, QStringLiteral("Wektor HKL ma długość 0 !!!"),
                           MsgButton::Ok);
      break;
    case -2:
      platform_.MessageBox(this, MsgIcon::Error, QStringLiteral("Wektor UVW ma długość 0 !!!"),
                           MsgButton::Ok);
      break;
    default:
      if (status == -3)
        platform_.MessageBox(this, MsgIcon::Warning, QStringLiteral("Wektor (UVW)*(HKL)<>0 !"),
                             MsgButton::Ignore);
      HKLUVWToEulerShowResult(Sender, angles.phi1, angles.Phi, angles.phi2);
      if (Process.RedrawAlways == 1) RedrawClick(Sender);
      break;
  }
  CBSimply->show();
}

// --- Display modes and file loading ------------------------------------------------------------

void TForm1::Compose_Measured(QObject*) {
  const bool cells = RBShow1->isChecked(), shaded = RBShow2->isChecked();
  const bool contours = RBShow3->isChecked();
  Paint_Clear(bitmapCanvas_);
  CopyPictureToWindow();
  platform_.SetHourglass(true);
  Progress->show();
  ProgressGauge gauge(*Progress);
  PoleFigureStore& store = Process.Store;
  Setup_Progress_for_PF(store, contours, gauge);
  for (int figure = 0; figure < 3; ++figure) {
    if (store.PFLoaded[figure] != 1) continue;
    const double cx = FigureCentre[figure].x, cy = FigureCentre[figure].y;
    if (cells) {
      Draw_NoInterpolated(Process.FigureBitmap, store, figure, cx, cy, gauge);
    } else if (shaded) {
      Draw_Interpolated(Process.FigureBitmap, store, figure, cx, cy, gauge);
    } else if (contours) {
      Draw_Interpolated(Process.FigureBitmap, store, figure, cx, cy, gauge);
      const int left = FigureLeft[figure];
      contour_plot(Process.FigureBitmap, bitmapCanvas_, Process.Contours, left, 10, left + 200, 210,
                   TBContur->value(), CBExact->isChecked(), platform_.MenuColor(), gauge);
    }
  }
  std::array<MeasuredRange, 3> ranges;
  for (int k = 0; k < 3; ++k)
    ranges[k] = {store.PFLoaded[k] == 1, store.AlphaMax[k], store.AlphaStep[k]};
  Paint_Clear2(bitmapCanvas_, ranges);
  Progress->hide();
  platform_.SetHourglass(false);
}

void TForm1::RBShowClick(QRadioButton* mode, QObject* Sender) {
  for (QRadioButton* rb : {RBShow1, RBShow2, RBShow3}) rb->setChecked(rb == mode);
  PanelRed(Sender);
  Process.FrameReady = 0;
  FormPaint(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
}

void TForm1::RBShow1Click(QObject* Sender) {
  RBShowClick(RBShow1, Sender);
}
void TForm1::RBShow2Click(QObject* Sender) {
  RBShowClick(RBShow2, Sender);
}
void TForm1::RBShow3Click(QObject* Sender) {
  RBShowClick(RBShow3, Sender);
}

void TForm1::BLoadClick(QObject* Sender) {
  if (!OpenDialog->Execute()) return;
  Open_PF_File(Sender, OpenDialog->FileName);
}

// Why a file was not read, in the window's language: the reader's own text for what the system
// said, a translation for the kinds of file it refuses.
static QString RefusalReason(const PFLoadResult& result, bool english) {
  const char* polish = nullptr;
  switch (result.refusal) {
    case PFRefusal::Directory:
      polish = "jest katalogiem";
      break;
    case PFRefusal::NamedPipe:
      polish = "jest potokiem nazwanym (FIFO)";
      break;
    case PFRefusal::CharacterDevice:
      polish = "jest urządzeniem znakowym";
      break;
    case PFRefusal::BlockDevice:
      polish = "jest urządzeniem blokowym";
      break;
    case PFRefusal::Socket:
      polish = "jest gniazdem";
      break;
    case PFRefusal::NotRegular:
      polish = "nie jest zwykłym plikiem";
      break;
    case PFRefusal::TooLarge:
      if (!english)
        return QStringLiteral("ma %1 MiB (%2 bajtów), więcej niż limit %3 MiB")
            .arg(static_cast<double>(result.fileSize) / (1024.0 * 1024.0), 0, 'f', 1)
            .arg(result.fileSize)
            .arg(kPFMaxFileBytes / (1024 * 1024));
      break;
    default:
      break;
  }
  if (!english && polish) return QString::fromUtf8(polish);
  return QString::fromLocal8Bit(result.error.c_str());
}

void TForm1::Open_PF_File(QObject* Sender, const QString& path) {
  OpenDialog->FileName = path;
  const PFLoadResult result = Load_PF_File(Process.Store, QFile::encodeName(path).toStdString());
  const bool english = Process.LanguageFlag == 1;
  if (!result.opened) {
    const QString reason = RefusalReason(result, english);
    const QString text = english ? QStringLiteral("Cannot open the file \"%1\": %2")
                                 : QStringLiteral("Nie można otworzyć pliku \"%1\": %2");
    platform_.MessageBox(this, MsgIcon::Warning, text.arg(OpenDialog->FileName, reason),
                         MsgButton::Ok);
  } else if (Process.Store.PFLoaded == std::array<uint8_t, 3>{0, 0, 0}) {
    // Opened, but nothing in it can be drawn: say so rather than clear the picture silently.
    const QString text = english
                             ? QStringLiteral("No pole figure could be read from the file \"%1\".")
                             : QString::fromUtf8(
                                   "Z pliku \"%1\" nie udało się odczytać żadnej figury "
                                   "biegunowej.");
    platform_.MessageBox(this, MsgIcon::Warning, text.arg(OpenDialog->FileName), MsgButton::Ok);
  }
  Process.FrameReady = 0;
  Process.MeasuredShown = 1;
  FormPaint(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
}

void TForm1::TBConturChange(QObject*) {
  EDContur->setText(QString::number(TBContur->value()));
}

void TForm1::BRedrawConturClick(QObject* Sender) {
  Process.FrameReady = 0;
  FormPaint(Sender);
}

// --- Language and About ------------------------------------------------------------------------

void TForm1::BLanguageClick(QObject*) {
  struct Caption {
    QWidget* control;
    const char* polish;
    const char* english;
  };
  const Caption table[] = {
      {this, "Figury biegunowe - O.P. (ver 1.0 Final)", "Pole figures by O.P. (ver 1.0 Final)"},
      {Label1, "Parametry komórki elementarnej.", "Select elementary cell parameters."},
      {Label11, "Podaj kąty Euler'a:", "Select Euler angles:"},
      {Label18, "Wskaźniki Millera:", "Muller's indexes:"},
      {Redraw, "Przerysuj", "Redraw"},
      {BClean, "Czyść", "Clear"},
      {BLoad, "Wczytaj Plik", "Load File"},
      {BRedrawContur, "<- Przerysuj", "<- Redraw"},
      {CBPrzerysuj, "Zawsze", "Always"},
      {CBCzysc, "Zawsze", "Always"},
      {CBAll, "Nie pokazuj refleksów od dolnej części sfery.",
       "Don't show reflex from down hemisphere."},
      {CBExact, "Wygładzaj kontury.", "Smooth contours."},
      {CBSymmetry, "Pokaż punkty symetryczne.", "Show symmetrical point."},
      {CBSimply, "Uprość wskaźniki Millera.", "Reduce Muller indexes."},
      {RBShow1, "Pola", "Areas"},
      {RBShow2, "Pola-Interpolowane", "Interpolated areas"},
      {RBShow3, "Kontury", "Contours"},
      {BAbout, "O programie", "About"},
      {BLanguage, "English", "Polski"},
  };
  const bool toEnglish = Process.LanguageFlag == 0;
  for (const Caption& c : table) {
    const QString text = QString::fromUtf8(toEnglish ? c.english : c.polish);
    if (c.control == this)
      setWindowTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(c.control))
      label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(c.control))
      button->setText(text);
  }
  Process.LanguageFlag = toEnglish ? 1 : 0;
}

void TForm1::BAboutClick(QObject*) {
  if (!Form2) return;
  setEnabled(false);
  Form2->Fill(Process.LanguageFlag == 1);
  Form2->show();
}
