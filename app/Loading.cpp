// The display modes and the loading of measured figures: the open dialog, the command line and a
// drop onto the window all end in Open_PF_Files.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QUrl>

#include "app/AppState.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/NativeNames.h"
#include "app/ProgressGauge.h"
#include "app/WindowShared.h"
#include "files/FileNames.h"
#include "formats/FigureFile.h"
#include "formats/Layouts.h"
#include "geometry/PlaneFamily.h"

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

void TForm1::Open_PF_File(QObject* Sender, const QString& path) {
  Open_PF_Files(Sender, {Native_Path(path)});
}

void TForm1::Open_PF_File(QObject* Sender, const QByteArray& path) {
  Open_PF_Files(Sender, {path});
}

void TForm1::Open_PF_Files(QObject* Sender, const QList<QByteArray>& paths) {
  if (paths.isEmpty()) return;
  Drop_Odf();
  OpenDialog->FileName = QFile::decodeName(paths.first());
  std::vector<std::string> files;
  QStringList names;  // as the user is shown them, in the title and the notes
  for (const QByteArray& path : paths) {
    files.push_back(path.toStdString());
    names << QFileInfo(Shown_Path(path)).fileName();
  }
  const QString shownNames = names.join(QStringLiteral(", "));
  const bool english = Process.LanguageFlag == 1;
  PFPlacing placing;
  placing.families = Process.Store.SlotFamily;  // the circles keep the families they show
  placing.cell = Window_Cell();  // whose crystal system decides which planes are one family
  // A reload of the same files places them as the user said last time, without asking again.
  const bool answered = placingHint_.has_value();
  if (answered) placing = *placingHint_;
  FigureLoad result = Load_Figure_Files(Process.Store, files, placing, corrections_);
  if (result.needsFamily && !answered) {
    // The file names the reflection nowhere: the user knows which it is. The question shows each
    // figure's 2-theta and, where the d-spacings fit a cubic structure, its families.
    QString question = english ? QStringLiteral("Which family is this figure?")
                               : QString::fromUtf8("Jaka to rodzina płaszczyzn?");
    QStringList angles;
    for (const FigureLoad::Unnamed& u : result.unnamed)
      if (u.twoTheta > 0) angles << QString::fromUtf8("%1°").arg(u.twoTheta, 0, 'f', 2);
    if (!angles.isEmpty()) question += QString::fromUtf8(" (2θ = %1)").arg(angles.join(", "));
    QStringList choices;
    const std::optional<CubicSuggestion> suggested = result.suggestion;
    if (suggested) {
      QStringList planes;
      for (const auto& f : suggested->families)
        planes << (f ? QString::fromStdString(Plane_Text(*f, UnitCell{})) : QStringLiteral("?"));
      choices << (english ? QStringLiteral("%1, a = %2 Å: %3")
                          : QString::fromUtf8("%1, a = %2 Å: %3"))
                     .arg(suggested->structure == Structure::Bcc ? QStringLiteral("bcc")
                                                                 : QStringLiteral("fcc"))
                     .arg(suggested->a, 0, 'f', 3)
                     .arg(planes.join(QStringLiteral(", ")));
    }
    for (const PlaneHkl& f : placing.families)
      choices << QString::fromStdString(Family_Text(f, placing.cell));
    const int offset = suggested ? 1 : 0;
    const int answer = platform_.AskChoice(this, question, choices);
    if (suggested && answer == 0) {
      placing.latticeA = suggested->a;  // indexed by the suggested lattice
      result = Load_Figure_Files(Process.Store, files, placing, corrections_);
    } else if (answer >= offset && answer < offset + 3) {
      placing.family = placing.families[answer - offset];
      result = Load_Figure_Files(Process.Store, files, placing, corrections_);
    }
  }
  loaded_ = result.opened ? paths : QList<QByteArray>();
  loadedPlacing_ = placing;
  familiesHeld_ = result.opened ? result.familiesHeld : std::vector<PlaneHkl>{};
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
    text = text.arg(named) + QLatin1Char('\n') +
           (english ? QStringLiteral("Layouts tried: %1")
                    : QString::fromUtf8("Sprawdzone układy plików: %1"))
               .arg(QString::fromStdString(PF_Layout_Names()));
    // Figures that were there but have no circle or were cut off are named; a header that
    // describes nothing is what any file of another kind gives, and says nothing more.
    const PFLoadNote& n = result.note;
    if (!n.otherFamily.empty() || !n.repeated.empty() || !n.cutOff.empty())
      text += QLatin1Char('\n') + QString::fromStdString(PF_Load_Note_Text(
                                      QFileInfo(named).fileName().toStdString(), result.note,
                                      english ? EnglishNoteWords() : PolishNoteWords()));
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
    // went where and what was left out. A load that drew every figure asks for no click: the
    // note is the picture's tooltip.
    info = QString::fromStdString(PF_Load_Note_Text(
        shownNames.toStdString(), result.note, english ? EnglishNoteWords() : PolishNoteWords()));
  }
  const bool shown = Any_PF_Loaded(Process.Store);
  titleFile_ = shown ? shownNames : QString();
  shownFiles_ = shown ? files : std::vector<std::string>{};
  loadNote_ = shown ? result.note : PFLoadNote{};
  corrected_.clear();
  if (shown)
    for (const std::string& line : result.corrected) corrected_ << QString::fromStdString(line);
  ShowTitle();
  PanelRed(Sender);  // the new figures wipe the poles drawn over the old ones
  Process.FrameReady = 0;
  Process.MeasuredShown = 1;
  Update_Fit_Action();
  FormPaint(Sender);
  if (Process.RedrawAlways == 1) RedrawClick(Sender);
  if (!info.isEmpty() && !quietReload_)
    platform_.MessageBox(this, MsgIcon::Information, info, MsgButton::Ok);
}

void TForm1::TBConturChange(QObject*) {
  EDContur->setText(QString::number(TBContur->value()));
}

void TForm1::BRedrawConturClick(QObject* Sender) {
  Process.FrameReady = 0;
  FormPaint(Sender);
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
