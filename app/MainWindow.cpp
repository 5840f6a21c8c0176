#include "app/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <array>
#include <cerrno>
#include <cmath>
#include <utility>

#include "app/AboutWindow.h"
#include "app/AppState.h"
#include "app/NativeNames.h"
#include "app/ProgressGauge.h"
#include "compose/Compose.h"
#include "compose/Readout.h"
#include "files/FileNames.h"
#include "files/PictureFile.h"
#include "formats/FigureFile.h"
#include "formats/Layouts.h"
#include "geometry/Miller.h"
#include "poles/Poles.h"
#include "publish/PaperFigure.h"
#include "raster/PngEncoder.h"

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

// What the display controls ask of a composition of the measured figures.
ComposeSettings DisplaySettings(const TForm1& form, PlatformServices& platform) {
  ComposeSettings s;
  s.mode = form.RBShow1->isChecked()   ? DisplayMode::Cells
           : form.RBShow2->isChecked() ? DisplayMode::Shaded
                                       : DisplayMode::Contours;
  s.levels = form.TBContur->value();
  s.smooth = form.CBExact->isChecked();
  s.menuColor = platform.MenuColor();
  return s;
}

}  // namespace

bool Check_Cell_Char(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QString(c) == DecimalSeparator();
}

bool Check_Miller_Char(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

// ---------------------------------------------------------------------------------------------

FigureView::FigureView(const Picture& surface, TForm1* form)
    : QWidget(form), surface_(surface), form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool FigureView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QString text = form_->FigureTip(help->pos());
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, this);
  }
  return true;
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
  const QStringList chosen =
      platform_.OpenFileNames(owner_, FileName, FilterName, FilterPattern, MoreFilters, DefaultExt);
  if (chosen.isEmpty()) return false;
  Files = chosen;
  FileName = chosen.first();
  return true;
}

QStringList TOpenDialog::LayoutFilters() {
  QStringList filters;
  for (const PFLayout& layout : PF_Layouts()) {
    const QString filter = QString::fromUtf8(layout.filter);
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    filters << AnyCaseFilter(filter.left(open).trimmed(),
                             filter.mid(open + 1, filter.size() - open - 2));
  }
  return filters << QStringLiteral("All files (*)");
}

// ---------------------------------------------------------------------------------------------

TForm1::TForm1(PlatformServices& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform),
      surfaceCanvas_(surface_) {
  surface_.SetSize(PictureWidth, PictureHeight);
  BuildControls();
  ConnectHandlers();
  platform_.SetLanguage(Process.LanguageFlag == 1);
}

void TForm1::ShowTitle() {
  const QString title = Process.LanguageFlag == 1
                            ? QStringLiteral("Pole figures by O.P. (ver 1.0 Final)")
                            : QStringLiteral("Figury biegunowe - O.P. (ver 1.0 Final)");
  // The desktop's convention: the document first, then the program.
  setWindowTitle(titleFile_.isEmpty() ? title : titleFile_ + QStringLiteral(" - ") + title);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    Entry([this] { FormPaint(this); });
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (Form2 && Form2->isVisible()) {
    event->ignore();  // the About window is closed first, by its own button or frame
    return;
  }
  event->accept();
  if (Form2) Form2->hide();
  QCoreApplication::quit();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
  // Anywhere on the picture, the status panels lying on it included.
  if (!view_->geometry().contains(event->pos())) {
    event->ignore();
    return;
  }
  Update_Fit_Action();
  PictureMenu->popup(event->globalPos());
}

void TForm1::CopyPictureToWindow() {
  surfaceCanvas_.Draw(0, 0, Process.FigureBitmap);
  plotted_.clear();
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
  const std::vector<PlottedPole> poles = Plot_Simulated_Poles(
      surface_, Process.Crystal, !CBAll->isChecked(), Process.ShowSymmetric == 1);
  plotted_.insert(plotted_.end(), poles.begin(), poles.end());
  view_->update();
}

void TForm1::FormPaint(QObject* Sender) {
  if (Process.FrameReady == 1) {
    CopyPictureToWindow();
    if (Process.ClearAlways == 0) RedrawClick(Sender);
    return;
  }
  if (Process.MeasuredShown == 0) {
    Compose_Frames(Process.FigureBitmap);
  } else {
    Compose_Measured(Sender);
  }
  CopyPictureToWindow();
  Process.FrameReady = 1;
}

CellOrientation TForm1::Read_Cell() {
  const std::array<std::pair<QLabel*, QLineEdit*>, 3> edges{{{La, Ea}, {Lb, Eb}, {Lc, Ec}}};
  for (auto [label, edit] : edges) {
    if (label->text() == QLatin1String("???")) {
      edit->setText(QStringLiteral("1"));
      label->setText(QStringLiteral("1"));
      FitCaption(label);
    }
  }
  double len[3];
  for (int i = 0; i < 3; ++i) {
    const QString text = edges[i].second->text();
    // The cell, the poles and the panels stay as they were, and so does whatever the handler
    // that asked for this recomputation had still to do.
    if (!TextToFloat(text, len[i])) throw HandlerError{NotAFloat(text)};
  }
  return {len[0],
          len[1],
          len[2],
          static_cast<double>(SBalfa->value()),
          static_cast<double>(SBbeta->value()),
          static_cast<double>(SBgamma->value()),
          static_cast<double>(SBfi1->value()),
          static_cast<double>(SBFI->value()),
          static_cast<double>(SBfi2->value())};
}

void TForm1::RedrawClick(QObject* Sender) {
  const CellOrientation cell = Read_Cell();
  Orient_Crystal(Process.Crystal, cell);
  orientation_ = cell;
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
    FitCaption(label);
    return;
  }
  if (Check_Cell_Char(text.back())) {
    label->setText(text);
    FitCaption(label);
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

void TForm1::End_Miller_Editing() {
  Enable_ALL();
  if (CBPrzerysuj->isChecked()) Redraw->setEnabled(false);
  if (CBCzysc->isChecked()) BClean->setEnabled(false);
}

void TForm1::HKLUVWToEulerShowResult(QObject*, double phi1, double Phi, double phi2) {
  End_Miller_Editing();
  int degrees[3];
  const double angles[3] = {phi1, Phi, phi2};
  for (int i = 0; i < 3; ++i) degrees[i] = Whole_Euler_Degrees(angles[i]);
  Lfi1->setText(QString::number(degrees[0]));
  LFI->setText(QString::number(degrees[1]));
  Lfi2->setText(QString::number(degrees[2]));
  Process.EulerFromMiller = 1;
  SBfi1->setValue(degrees[0]);
  SBFI->setValue(degrees[1]);
  SBfi2->setValue(degrees[2]);
  Process.EulerFromMiller = 0;
}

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
      // Miller editing is over before the recomputation, which may fail and end this handler.
      CBSimply->show();
      if (Process.RedrawAlways == 1) RedrawClick(Sender);
      return;
  }
  CBSimply->show();
}

// --- Display modes and file loading ------------------------------------------------------------

void TForm1::Compose_Measured(QObject*) {
  Compose_Frames(Process.FigureBitmap);
  CopyPictureToWindow();  // the empty frames show while the figures are rendered
  platform_.SetHourglass(true);
  Progress->show();
  ProgressGauge gauge(*Progress);
  Compose_Measured_Figures(Process.FigureBitmap, Process.Store, DisplaySettings(*this, platform_),
                           Process.Contours, gauge);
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
  QList<QByteArray> paths;
  for (const QString& path : OpenDialog->Files) paths << Native_Path(path);
  Open_PF_Files(Sender, paths);
}

QString RefusalReason(const FigureLoad& result, bool english) {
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
    case PFRefusal::SystemError:
      // The common answers of the system in the window's own words, whatever the locale.
      switch (result.errorNumber) {
        case ENOENT:
          return english ? QStringLiteral("no such file")
                         : QString::fromUtf8("nie ma takiego pliku");
        case EACCES:
        case EPERM:
          return english ? QStringLiteral("permission denied")
                         : QString::fromUtf8("brak uprawnień do odczytu");
        case ENOTDIR:
          return english ? QStringLiteral("a part of the path is not a folder")
                         : QString::fromUtf8("część ścieżki nie jest katalogiem");
        case ENAMETOOLONG:
          return english ? QStringLiteral("the name is too long")
                         : QString::fromUtf8("nazwa jest za długa");
        default:
          break;
      }
      break;
    default:
      break;
  }
  if (!english && polish) return QString::fromUtf8(polish);
  return QString::fromLocal8Bit(result.error.c_str());
}

// The words of the load note in Polish.
static const PFNoteWords& PolishNoteWords() {
  static const PFNoteWords words = [] {
    PFNoteWords w;
    w.in = " w ";
    w.nothingDrawn = "nic nie narysowano";
    w.notDrawnList = "nie narysowano: ";
    w.noCircleOne = " (brak koła dla tej rodziny)";
    w.noCircleMany = " (brak koła dla tych rodzin)";
    w.alreadyShows = " pokazuje już ";
    w.notDrawn = "; nie narysowano";
    w.cutOffInHeader = "urwana w nagłówku";
    w.cutOffAfterRing = "urwana po pierścieniu ";
    w.ringOf = " z ";
    w.damaged = ": nagłówek nie opisuje figury do narysowania";
    w.notNumbers = ": tekst wśród zliczeń, czytany kolumnami";
    w.empty = " puste";
    w.coincides = " ma tę samą odległość międzypłaszczyznową co ";
    w.orWord = " lub ";
    w.cubicByLabel = " w krysztale regularnym; umieszczona według etykiety";
    w.andMore = " i ";
    w.more = " więcej";
    return w;
  }();
  return words;
}

void TForm1::Open_PF_File(QObject* Sender, const QString& path) {
  Open_PF_Files(Sender, {Native_Path(path)});
}

void TForm1::Open_PF_File(QObject* Sender, const QByteArray& path) {
  Open_PF_Files(Sender, {path});
}

void TForm1::Open_PF_Files(QObject* Sender, const QList<QByteArray>& paths) {
  if (paths.isEmpty()) return;
  OpenDialog->FileName = QFile::decodeName(paths.first());
  std::vector<std::string> files;
  QStringList names;  // as the user is shown them, in the title and the notes
  for (const QByteArray& path : paths) {
    files.push_back(path.toStdString());
    names << QFileInfo(Shown_Path(path)).fileName();
  }
  const QString shownNames = names.join(QStringLiteral(", "));
  const bool english = Process.LanguageFlag == 1;
  FigureLoad result = Load_Figure_Files(Process.Store, files);
  if (result.needsFamily) {
    // The file names the reflection nowhere: the user knows which it is.
    const int family = platform_.AskChoice(
        this,
        english ? QStringLiteral("Which family is this figure?")
                : QString::fromUtf8("Jaka to rodzina płaszczyzn?"),
        {QStringLiteral("{111}"), QStringLiteral("{110}"), QStringLiteral("{100}")});
    if (family >= 0 && family < 3) result = Load_Figure_Files(Process.Store, files, family);
  }
  QString info;  // the note shown after the picture
  const QString named = Shown_Path(
      result.errorFile.empty() ? paths.first() : QByteArray::fromStdString(result.errorFile));
  if (result.needsFamily) {
    // Not answered: nothing is loaded, and the user knows why.
  } else if (!result.opened) {
    const QString reason = RefusalReason(result, english);
    const QString text = english ? QStringLiteral("Cannot open the file \"%1\": %2")
                                 : QStringLiteral("Nie można otworzyć pliku \"%1\": %2");
    platform_.MessageBox(this, MsgIcon::Warning, text.arg(named, reason), MsgButton::Ok);
  } else if (result.nothingDrawable) {
    // Opened, but nothing in it can be drawn: say so rather than clear the picture silently.
    QString text = english ? QStringLiteral("No pole figure could be read from the file \"%1\".")
                           : QString::fromUtf8(
                                 "Z pliku \"%1\" nie udało się odczytać żadnej figury "
                                 "biegunowej.");
    text = text.arg(named);
    // Figures that were there but have no circle or were cut off are named; a header that
    // describes nothing is what any file of another kind gives, and says nothing more.
    const PFLoadNote& n = result.note;
    if (!n.otherFamily.empty() || !n.repeated.empty() || !n.cutOff.empty())
      text += QLatin1Char('\n') + QString::fromStdString(PF_Load_Note_Text(
                                      QFileInfo(named).fileName().toStdString(), result.note,
                                      english ? PFNoteWords{} : PolishNoteWords()));
    platform_.MessageBox(this, MsgIcon::Warning, text, MsgButton::Ok);
  } else if (!result.error.empty()) {
    // A broken file of a known layout, or two files for one circle.
    const QString reason = QString::fromStdString(result.error);
    const QString text = result.errorFile.empty()
                             ? reason
                             : (english ? QStringLiteral("Cannot read the file \"%1\": %2")
                                        : QString::fromUtf8("Nie można odczytać pliku \"%1\": %2"))
                                   .arg(named, reason);
    platform_.MessageBox(this, MsgIcon::Warning, text, MsgButton::Ok);
  } else if (result.note.Left_Out()) {
    // Drawn, but not all of it: one message, once the picture shows what was drawn, says what
    // went where and what was left out.
    info = QString::fromStdString(PF_Load_Note_Text(shownNames.toStdString(), result.note,
                                                    english ? PFNoteWords{} : PolishNoteWords()));
  }
  titleFile_ = Any_PF_Loaded(Process.Store) ? shownNames : QString();
  ShowTitle();
  Process.FrameReady = 0;
  Process.MeasuredShown = 1;
  Update_Fit_Action();
  FormPaint(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
  if (!info.isEmpty()) platform_.MessageBox(this, MsgIcon::Information, info, MsgButton::Ok);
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
    QObject* control;
    const char* polish;
    const char* english;
  };
  const Caption table[] = {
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
      {SavePicture, "Zapisz obraz...", "Save picture..."},
      {CopyPicture, "Kopiuj obraz", "Copy picture"},
      {FitOrientation, "Dopasuj orientację", "Fit orientation"},
  };
  const bool toEnglish = Process.LanguageFlag == 0;
  for (const Caption& c : table) {
    const QString text = QString::fromUtf8(toEnglish ? c.english : c.polish);
    if (auto* label = qobject_cast<QLabel*>(c.control))
      label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(c.control))
      button->setText(text);
    else if (auto* action = qobject_cast<QAction*>(c.control))
      action->setText(text);
    if (auto* w = qobject_cast<QWidget*>(c.control)) FitCaption(w);
  }
  Process.LanguageFlag = toEnglish ? 1 : 0;
  ShowTitle();
  platform_.SetLanguage(toEnglish);
}

void TForm1::BAboutClick(QObject*) {
  if (!Form2) return;
  setEnabled(false);
  Form2->Fill(Process.LanguageFlag == 1);
  Form2->show();
}

// --- Pictures out, files in, the readout under the pointer -------------------------------------

QImage TForm1::SurfaceImage() const {
  // The surface holds blue, green, red per pixel; the copy owns its pixels.
  return QImage(surface_.Bits(), surface_.Width(), surface_.Height(), surface_.BytesPerLine(),
                QImage::Format_BGR888)
      .convertToFormat(QImage::Format_RGB888);
}

QString TForm1::SuggestedPictureName() const {
  const QFileInfo loaded(OpenDialog->FileName);
  if (Process.MeasuredShown == 1 && loaded.isFile())
    return loaded.dir().filePath(loaded.completeBaseName() + QStringLiteral(".png"));
  return QStringLiteral("pole-figures.png");
}

bool TForm1::WritePicture(const QString& path, const QByteArray& bytes, QString& reason) const {
  // Through the one writer of picture files: a device or a pipe chosen in the dialog is never
  // replaced, and a failed write leaves an existing file as it was.
  std::string error;
  if (Write_Picture_File(Native_Path(path).toStdString(),
                         reinterpret_cast<const uint8_t*>(bytes.constData()),
                         static_cast<size_t>(bytes.size()), error))
    return true;
  reason = QString::fromStdString(Shown_Name(error));
  return false;
}

namespace {

// Through the encoder `render` writes with, so the window's picture file is the command's, byte
// for byte.
QByteArray PngBytes(const PngImage& image) {
  std::vector<uint8_t> encoded;
  std::string error;
  if (!Encode_Png(image, encoded, error)) return {};
  return QByteArray(reinterpret_cast<const char*>(encoded.data()),
                    static_cast<qsizetype>(encoded.size()));
}

}  // namespace

bool TForm1::PaperPicture(PaperFormat format, QByteArray& bytes, QString& reason) const {
  ComposeSettings settings = DisplaySettings(*this, platform_);
  std::vector<PlottedPole> poles;
  if (orientation_ && !plotted_.empty()) {
    // The poles of the orientation shown last, without the trail of earlier ones.
    settings.poles = PoleSettings{*orientation_, !CBAll->isChecked(), Process.ShowSymmetric == 1};
    poles = Paper_Poles(settings);
  }
  const PoleFigureStore* store =
      Process.MeasuredShown == 1 && Any_PF_Loaded(Process.Store) ? &Process.Store : nullptr;
  PaperOutput out;
  std::string why;
  if (!Draw_Paper_Figure(format, store, settings, poles, PaperSettings{}, out, why)) {
    reason = QString::fromStdString(why);
    return false;
  }
  if (format != PaperFormat::Png) {
    bytes = QByteArray(reinterpret_cast<const char*>(out.bytes.data()),
                       static_cast<qsizetype>(out.bytes.size()));
    return true;
  }
  PngImage image;
  image.width = out.width;
  image.height = out.height;
  image.pixels = std::move(out.rgb);
  bytes = PngBytes(image);
  if (bytes.isEmpty()) reason = QStringLiteral("the PNG could not be written");
  return !bytes.isEmpty();
}

void TForm1::SavePictureClick(QObject*) {
  const QStringList filters{
      QStringLiteral("PNG image (*.png)"), QStringLiteral("PNG for print (*.png)"),
      QStringLiteral("SVG figure (*.svg)"), QStringLiteral("PDF figure (*.pdf)")};
  QString chosen;
  const QString path =
      platform_.SaveFileName(this, SuggestedPictureName(), filters, QStringLiteral("png"), chosen);
  if (path.isEmpty()) return;
  // The typed extension decides; a PNG name keeps the kind of PNG the filter names.
  const QString ext = QFileInfo(path).suffix().toLower();
  int kind = std::max<int>(0, static_cast<int>(filters.indexOf(chosen)));
  if (ext == QLatin1String("svg"))
    kind = 2;
  else if (ext == QLatin1String("pdf"))
    kind = 3;
  else if (ext == QLatin1String("png") && kind > 1)
    kind = 0;
  QByteArray bytes;
  QString reason;
  bool ok = true;
  if (kind == 0) {
    bytes = PngBytes(Picture_To_Image(surface_, 1));
    ok = !bytes.isEmpty();
    if (!ok) reason = QStringLiteral("the PNG could not be written");
  } else {
    platform_.SetHourglass(true);
    ok = PaperPicture(kind == 1   ? PaperFormat::Png
                      : kind == 2 ? PaperFormat::Svg
                                  : PaperFormat::Pdf,
                      bytes, reason);
    platform_.SetHourglass(false);
  }
  if (ok && WritePicture(path, bytes, reason)) return;
  const QString text = Process.LanguageFlag == 1
                           ? QStringLiteral("Cannot write the picture to \"%1\": %2")
                           : QStringLiteral("Nie można zapisać obrazu do pliku \"%1\": %2");
  platform_.MessageBox(this, MsgIcon::Warning, text.arg(QDir::toNativeSeparators(path), reason),
                       MsgButton::Ok);
}

void TForm1::CopyPictureClick(QObject*) {
  platform_.SetClipboardImage(SurfaceImage());
}

namespace {

// The local file a drag brings in: the first of its addresses, when that is a local file.
QList<QByteArray> DraggedFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  QList<QByteArray> files;
  for (const QUrl& url : data->urls()) {
    const QByteArray path = Dropped_Path(url);
    if (path.isEmpty()) return {};  // all or nothing: one picture of what was dropped
    files << path;
  }
  return files;
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DraggedFiles(event->mimeData()).isEmpty())
    event->ignore();
  else
    event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (DraggedFiles(event->mimeData()).isEmpty())
    event->ignore();
  else
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QByteArray> paths = DraggedFiles(event->mimeData());
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Loaded once the drop is over: the desktop's drag source is not kept waiting on a message
  // box or on the composition.
  QMetaObject::invokeMethod(
      this, [this, paths] { Entry([&] { Open_PF_Files(this, paths); }); }, Qt::QueuedConnection);
}

QString TForm1::FigureTip(QPoint at) const {
  if (at.x() < 0 || at.y() < 0 || at.x() >= PictureWidth || at.y() >= PictureHeight) return {};
  const Readout r = ReadAt(Process.Store, plotted_, at.x(), at.y());
  if (!r.inside) return {};
  const bool english = Process.LanguageFlag == 1;
  const QLocale locale;
  QStringList lines;
  lines << QString::fromUtf8("α = %1°, β = %2°")
               .arg(locale.toString(r.alpha, 'f', 1), locale.toString(r.beta, 'f', 1));
  if (r.measured && !Process.Store.PFLabel[r.figure].empty())
    lines << (english ? QStringLiteral("figure %1") : QStringLiteral("figura %1"))
                 .arg(QString::fromStdString(Process.Store.PFLabel[r.figure]));
  if (r.measured) {
    // Both: mrd to compare with other figures and programs, and the file's own value.
    const QString counts = locale.toString(r.intensity, 'g', 6);
    if (r.hasMrd)
      lines << (english ? QStringLiteral("Value: %1 mrd, %2 counts")
                        : QString::fromUtf8("Wartość: %1 mrd, zliczenia: %2"))
                   .arg(locale.toString(r.mrd, 'f', 2), counts);
    else
      lines << (english ? QStringLiteral("Value: %1 counts")
                        : QString::fromUtf8("Wartość: zliczenia: %1"))
                   .arg(counts);
  }
  if (!r.planes.empty()) {
    QStringList planes;
    for (const auto& p : r.planes) {
      // Indices of one digit are written together, as in (1-11); longer ones apart.
      const bool wide = std::abs(p[0]) > 9 || std::abs(p[1]) > 9 || std::abs(p[2]) > 9;
      const QString gap = wide ? QStringLiteral(" ") : QString();
      planes << QLatin1Char('(') + QString::number(p[0]) + gap + QString::number(p[1]) + gap +
                    QString::number(p[2]) + QLatin1Char(')');
    }
    const bool one = planes.size() == 1;
    const QString caption =
        english ? (one ? QStringLiteral("Plane: ") : QStringLiteral("Planes: "))
                : (one ? QString::fromUtf8("Płaszczyzna: ") : QString::fromUtf8("Płaszczyzny: "));
    lines << caption + planes.join(QStringLiteral(", "));
  }
  return lines.join(QLatin1Char('\n'));
}

// --- Scroll bars as the old toolkit moved them ----------------------------------------------

bool TForm1::ScrollBarKey(QScrollBar* bar, QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  QAbstractSlider::SliderAction action;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      action = QAbstractSlider::SliderSingleStepSub;
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      action = QAbstractSlider::SliderSingleStepAdd;
      break;
    case Qt::Key_PageUp:
      action = QAbstractSlider::SliderPageStepSub;
      break;
    case Qt::Key_PageDown:
      action = QAbstractSlider::SliderPageStepAdd;
      break;
    case Qt::Key_Home:
      action = QAbstractSlider::SliderToMinimum;
      break;
    case Qt::Key_End:
      action = QAbstractSlider::SliderToMaximum;
      break;
    default:
      return false;
  }
  bar->triggerAction(action);
  event->accept();
  return true;
}

void TForm1::ScrollBarWheel(QScrollBar* bar, QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const int d = delta.y() != 0 ? delta.y() : delta.x();
  if (bar != wheelBar_) {
    wheelBar_ = bar;
    wheelRest_ = 0;
  }
  if (event->inverted())
    wheelRest_ -= d;
  else
    wheelRest_ += d;
  // One step per notch (120), toward the end when the wheel turns toward the user.
  while (wheelRest_ <= -120) {
    wheelRest_ += 120;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  while (wheelRest_ >= 120) {
    wheelRest_ -= 120;
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  }
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  auto* bar = qobject_cast<QScrollBar*>(watched);
  if (!bar || !bar->isEnabled()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) return ScrollBarKey(bar, static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::Wheel) {
    ScrollBarWheel(bar, static_cast<QWheelEvent*>(event));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
