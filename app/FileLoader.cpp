// The loading of measured figures: the open dialog, the command line, a drop onto the window, the
// files opened lately and every reload all end in Open_PF_Files.

#include "app/FileLoader.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <utility>

#include "app/AppState.h"
#include "app/CorrectionsDialog.h"
#include "app/Document.h"
#include "app/FormControls.h"
#include "app/Language.h"
#include "app/NativeNames.h"
#include "app/Widgets.h"
#include "formats/Layouts.h"
#include "geometry/PlaneFamily.h"

namespace {

bool Shows_Figures(const FigureLoad& result) {
  return result.opened && !result.needsFamily && !result.nothingDrawable && result.error.empty();
}

}  // namespace

FileLoader::FileLoader(PlatformServices& platform, FormControls& fc, WindowDocument& doc,
                       PictureCycle& cycle, CellSource& cells, QWidget* owner)
    : platform_(platform), fc_(fc), doc_(doc), cycle_(cycle), cells_(cells), owner_(owner) {}

void FileLoader::BLoadClick(QObject* Sender) {
  if (!fc_.OpenDialog->Execute()) return;
  QList<QByteArray> paths;
  for (const QString& path : fc_.OpenDialog->Files) paths << Native_Path(path);
  Open_PF_Files(Sender, paths);
}

bool FileLoader::Report_Failure(const FigureLoad& result, const QList<QByteArray>& paths) {
  const bool english = Process.LanguageFlag == 1;
  const QString named = Shown_Path(
      result.errorFile.empty() ? paths.first() : QByteArray::fromStdString(result.errorFile));
  if (result.needsFamily) {
    // Not answered: nothing is loaded, and the user knows why.
    return true;
  }
  if (!result.opened) {
    const QString reason = RefusalReason(result, english);
    const QString text = english ? QStringLiteral("Cannot open the file \"%1\": %2")
                                 : QStringLiteral("Nie można otworzyć pliku \"%1\": %2");
    platform_.MessageBox(owner_, MsgIcon::Warning, text.arg(named, reason), MsgButton::Ok);
    return true;
  }
  if (result.nothingDrawable) {
    // Opened, but nothing in it can be drawn: say so rather than show nothing silently.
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
    platform_.MessageBox(owner_, MsgIcon::Warning, text, MsgButton::Ok);
    return true;
  }
  if (!result.error.empty()) {
    // A broken file of a known layout, or two files for one circle.
    const QString reason = QString::fromStdString(result.error);
    const QString text = result.errorFile.empty()
                             ? reason
                             : (english ? QStringLiteral("Cannot read the file \"%1\": %2")
                                        : QString::fromUtf8("Nie można odczytać pliku \"%1\": %2"))
                                   .arg(named, reason);
    platform_.MessageBox(owner_, MsgIcon::Warning, text, MsgButton::Ok);
    return true;
  }
  return false;
}

void FileLoader::Open_PF_Files(QObject* Sender, const QList<QByteArray>& paths) {
  if (paths.isEmpty()) return;
  std::vector<std::string> files;
  QStringList names;  // as the user is shown them, in the title and the notes
  for (const QByteArray& path : paths) {
    files.push_back(path.toStdString());
    names << QFileInfo(Shown_Path(path)).fileName();
  }
  const QString shownNames = names.join(QStringLiteral(", "));
  const bool english = Process.LanguageFlag == 1;
  PFPlacing placing;
  placing.families = doc_.Store().SlotFamily;  // the circles keep the families they show
  placing.cell = cells_.Window_Cell();  // whose crystal system decides which planes are one family
  // A reload of the same files places them as the user said last time, without asking again.
  const bool answered = placingHint_.has_value();
  if (answered) placing = *placingHint_;
  // Into a store of its own: the figures shown stay until the new ones can be shown.
  PoleFigureStore store;
  PFCorrections corrections = doc_.Corrections();
  FigureLoad result = Load_Figure_Files(store, files, placing, corrections);
  QString uncorrected;
  if (!Shows_Figures(result) && !result.needsFamily && result.opened &&
      WindowDocument::Any_Correction(corrections)) {
    // A correction of the session that these files cannot take (no defocusing standard beside
    // them, a layout corrected already): they are shown as measured, with a warning.
    PoleFigureStore plain;
    FigureLoad asMeasured = Load_Figure_Files(plain, files, placing, PFCorrections{});
    if (Shows_Figures(asMeasured)) {
      uncorrected = QString::fromStdString(result.error);
      corrections = PFCorrections{};
      store = std::move(plain);
      result = std::move(asMeasured);
    }
  }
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
      choices << QString::fromUtf8("%1, a = %2 Å: %3")
                     .arg(suggested->structure == Structure::Bcc ? QStringLiteral("bcc")
                                                                 : QStringLiteral("fcc"))
                     .arg(suggested->a, 0, 'f', 3)
                     .arg(planes.join(QStringLiteral(", ")));
    }
    for (const PlaneHkl& f : placing.families)
      choices << QString::fromStdString(Family_Text(f, placing.cell));
    const int offset = suggested ? 1 : 0;
    const int answer = platform_.AskChoice(owner_, question, choices);
    if (suggested && answer == 0) {
      placing.latticeA = suggested->a;  // indexed by the suggested lattice
      result = Load_Figure_Files(store, files, placing, corrections);
    } else if (answer >= offset && answer < offset + 3) {
      placing.family = placing.families[answer - offset];
      result = Load_Figure_Files(store, files, placing, corrections);
    }
  }
  fc_.OpenDialog->FileName = QFile::decodeName(paths.first());
  if (Report_Failure(result, paths)) return;  // the picture stays as it was

  QString info;  // the note shown after the picture
  if (result.note.Left_Out()) {
    // Drawn, but not all of it: one message, once the picture shows what was drawn, says what
    // went where and what was left out. A load that drew every figure asks for no click: the
    // note is the picture's tooltip.
    info = QString::fromStdString(PF_Load_Note_Text(
        shownNames.toStdString(), result.note, english ? EnglishNoteWords() : PolishNoteWords()));
  }
  doc_.Drop_Odf();
  doc_.Store() = std::move(store);
  WindowDocument::Files shown;
  // Files read whose families no circle shows are the files shown too: a circle's choice away.
  shown.paths = paths;
  if (Any_PF_Loaded(doc_.Store())) {
    shown.names = shownNames;
    shown.note = result.note;
    for (const std::string& line : result.corrected)
      shown.corrected << QString::fromStdString(line);
  }
  shown.placing = placing;
  shown.familiesHeld = result.familiesHeld;
  shown.uncorrectedBecause = uncorrected;
  doc_.Set_Shown(std::move(shown));
  if (!quietReload_) platform_.Add_Recent_Files(paths);
  cycle_.PanelRed(Sender);  // the new figures wipe the poles drawn over the old ones
  Process.FrameReady = 0;
  Process.MeasuredShown = 1;
  cycle_.FormPaint(Sender);
  if (Process.RedrawAlways == 1) cycle_.RedrawClick(Sender);
  // A load again of the files shown (the corrections, the cell or a circle changed) told its note
  // when they were opened.
  if (answered) info.clear();
  if (!uncorrected.isEmpty() && !quietReload_) {
    // One box for one load: the warning first, then what went where.
    QString text = (english ? QStringLiteral("The corrections of the session do not apply to "
                                             "\"%1\" (%2): its figures are shown uncorrected.")
                            : QString::fromUtf8("Korekcje sesji nie pasują do \"%1\" (%2): figury "
                                                "pokazano bez korekcji."))
                       .arg(shownNames, uncorrected);
    if (!info.isEmpty()) text += QLatin1Char('\n') + info;
    platform_.MessageBox(owner_, MsgIcon::Warning, text, MsgButton::Ok);
  } else if (!info.isEmpty()) {
    platform_.MessageBox(owner_, MsgIcon::Information, info, MsgButton::Ok);
  }
}

void FileLoader::Reload_Shown(QObject* Sender) {
  if (!doc_.Any_Files()) {
    cycle_.Show_Store_Anew(Sender);
    return;
  }
  // As placed last (the family the user gave a figure included), under the circles and the cell
  // the window shows now, without asking again.
  PFPlacing placing = doc_.Shown().placing;
  placing.families = doc_.Store().SlotFamily;
  placing.cell = cells_.Window_Cell();
  placingHint_ = placing;
  quietReload_ = true;
  const QList<QByteArray> again = doc_.Shown().paths;
  try {
    Open_PF_Files(Sender, again);
  } catch (...) {
    placingHint_.reset();
    quietReload_ = false;
    throw;
  }
  placingHint_.reset();
  quietReload_ = false;
}

void FileLoader::Set_Corrections(QObject* Sender, const PFCorrections& corrections) {
  if (!doc_.Set_Corrections(corrections) || !doc_.Any_Files()) return;
  // The files shown, corrected the new way; the cell shown now decides the families' planes.
  placingHint_ = doc_.Shown().placing;
  placingHint_->cell = cells_.Window_Cell();
  const QList<QByteArray> again = doc_.Shown().paths;
  try {
    Open_PF_Files(Sender, again);
  } catch (...) {
    placingHint_.reset();
    throw;
  }
  placingHint_.reset();
}

void FileLoader::DefocusCorrectionClick(QObject* Sender) {
  for (auto* open : owner_->findChildren<TCorrectionsDialog*>())
    if (open->isVisible()) {  // one at a time
      open->raise();
      return;
    }
  auto* dialog =
      new TCorrectionsDialog(platform_, Process.LanguageFlag == 1, doc_.Corrections(), owner_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Shown over the window without waiting for it, so the event loop goes on (and tests can answer
  // it); what it chose is applied when it is accepted.
  QObject::connect(dialog, &QDialog::accepted, owner_, [this, dialog, Sender] {
    Entry(platform_, owner_, [&] { Set_Corrections(Sender, dialog->Chosen()); });
  });
  dialog->open();
}
