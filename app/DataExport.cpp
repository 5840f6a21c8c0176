// The figures shown, written as data for other programs.

#include "app/DataExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "app/AppState.h"
#include "app/Document.h"
#include "app/Platform.h"
#include "files/PictureFile.h"
#include "formats/FigureWriters.h"
#include "measured/Normalise.h"
#include "odf/OdfFigures.h"

void Export_Data_Action(PlatformServices& platform, const WindowDocument& doc, QWidget* owner) {
  const bool english = Process.LanguageFlag == 1;
  const PoleFigureStore& store = doc.Store();
  std::vector<ExportFigure> figures;
  for (int slot = 0; slot < 3; ++slot) {
    const double factor = PF_Mrd_Factor(store, slot);
    if (store.PFLoaded[size_t(slot)] != 1 || !(factor > 0)) continue;
    ExportFigure e;
    e.figure = Store_Slot_Figure(store, slot);
    e.figure.label = store.PFLabel[size_t(slot)];
    for (auto& ring : e.figure.values)
      for (double& v : ring) v *= factor;
    e.normalisation = doc.Recalculated() ? "the ODF (recalculated, complete to 90°)"
                                         : PF_Normalise_Name(store.PFNormalisation[size_t(slot)]);
    figures.push_back(std::move(e));
  }
  if (figures.empty()) {
    platform.MessageBox(owner, MsgIcon::Information,
                        english ? QStringLiteral("No figure is shown: nothing to export.")
                                : QString::fromUtf8("Nie pokazano żadnej figury: nie ma czego "
                                                    "eksportować."),
                        MsgButton::Ok);
    return;
  }
  const QStringList filters{
      english ? QStringLiteral("popLA figures (*.epf)") : QStringLiteral("Figury popLA (*.epf)"),
      english ? QStringLiteral("Text columns (*.txt)") : QStringLiteral("Kolumny tekstu (*.txt)")};
  QString suggested;
  if (doc.Any_Files()) {
    const QFileInfo first(QFile::decodeName(doc.Shown().paths.front()));
    suggested = first.dir().filePath(first.completeBaseName() + QStringLiteral("_mrd.epf"));
  }
  QString chosen;
  const QString path =
      platform.SaveFileName(owner, suggested, filters, QStringLiteral("epf"), chosen);
  if (path.isEmpty()) return;
  const QString ext = QFileInfo(path).suffix().toLower();
  std::string bytes, error;
  if (ext == QLatin1String("txt") || (ext != QLatin1String("epf") && chosen == filters[1]))
    bytes = Write_Text_Figures(figures);
  else
    Write_Popla_Figures(figures, bytes, error);
  if (error.empty() &&
      Write_Picture_File(QFile::encodeName(path).toStdString(),
                         reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error))
    return;
  platform.MessageBox(owner, MsgIcon::Warning,
                      (english ? QStringLiteral("Cannot write \"%1\": %2")
                               : QString::fromUtf8("Nie można zapisać pliku \"%1\": %2"))
                          .arg(QDir::toNativeSeparators(path), QString::fromStdString(error)),
                      MsgButton::Ok);
}
