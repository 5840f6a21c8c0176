// Pictures out of the window (save, copy, the picture's menu) and the readout under the pointer.

#include "app/PicturesOut.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <cmath>
#include <utility>

#include "app/AppState.h"
#include "app/Document.h"
#include "app/FormControls.h"
#include "app/Language.h"
#include "app/Legend.h"
#include "app/NativeNames.h"
#include "app/OdfPictures.h"
#include "app/RedrawCycle.h"
#include "app/Widgets.h"
#include "compose/Readout.h"
#include "files/FileNames.h"
#include "files/PictureFile.h"
#include "geometry/PlaneFamily.h"
#include "poles/Poles.h"
#include "publish/PaperFigure.h"
#include "raster/PngEncoder.h"

PicturesOut::PicturesOut(PlatformServices& platform, FormControls& fc, WindowDocument& doc,
                         const RedrawCycle& cycle, QWidget* owner)
    : platform_(platform), fc_(fc), doc_(doc), cycle_(cycle), owner_(owner) {}

QImage PicturesOut::SurfaceImage() const {
  // The surface holds blue, green, red per pixel; the copy owns its pixels.
  const Picture& surface = cycle_.Surface();
  return QImage(surface.Bits(), surface.Width(), surface.Height(), surface.BytesPerLine(),
                QImage::Format_BGR888)
      .convertToFormat(QImage::Format_RGB888);
}

QString PicturesOut::SuggestedPictureName() const {
  const QFileInfo loaded(fc_.OpenDialog->FileName);
  if (Process.MeasuredShown == 1 && loaded.isFile())
    return loaded.dir().filePath(loaded.completeBaseName() + QStringLiteral(".png"));
  return QStringLiteral("pole-figures.png");
}

bool PicturesOut::WritePicture(const QString& path, const QByteArray& bytes,
                               QString& reason) const {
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

bool PicturesOut::PaperPicture(PaperFormat format, QByteArray& bytes, QString& reason) const {
  ComposeSettings settings = cycle_.Display_Settings();
  std::vector<PlottedPole> poles;
  if (doc_.Orientation() && !cycle_.Plotted().empty()) {
    // The poles of the orientation shown last, without the trail of earlier ones.
    settings.poles = PoleSettings{*doc_.Orientation(), !fc_.CBAll->isChecked(),
                                  Process.ShowSymmetric == 1, doc_.Store().SlotFamily};
    poles = Paper_Poles(settings);
  }
  const PoleFigureStore* store =
      Process.MeasuredShown == 1 && Any_PF_Loaded(Process.Store) ? &Process.Store : nullptr;
  PaperOutput out;
  std::string why;
  if (!Draw_Paper_Figure(format, store, settings, poles, Window_Paper_Settings(doc_.Recalculated()),
                         out, why)) {
    reason = QString::fromStdString(why);
    return false;
  }
  if (Paper_File_Bytes(format, out, bytes, why)) return true;
  reason = QString::fromStdString(why);
  return false;
}

void PicturesOut::SavePictureClick(QObject*, bool paper) {
  const QStringList all{QStringLiteral("PNG image (*.png)"),
                        QStringLiteral("PNG for print (*.png)"),
                        QStringLiteral("SVG figure (*.svg)"), QStringLiteral("PDF figure (*.pdf)")};
  // For paper the vector figures come first, PDF selected.
  const QStringList filters = paper ? QStringList{all[3], all[2], all[1], all[0]} : all;
  QString name = SuggestedPictureName();
  if (paper) name = name.left(name.size() - 3) + QStringLiteral("pdf");
  QString chosen;
  const QString path = platform_.SaveFileName(
      owner_, name, filters, paper ? QStringLiteral("pdf") : QStringLiteral("png"), chosen);
  if (path.isEmpty()) return;
  // The typed extension decides; a PNG name keeps the kind of PNG the filter names.
  const QString ext = QFileInfo(path).suffix().toLower();
  int kind = std::max<int>(0, static_cast<int>(all.indexOf(chosen)));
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
    bytes = PngBytes(Picture_To_Image(cycle_.Surface(), 1));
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
  platform_.MessageBox(owner_, MsgIcon::Warning, text.arg(QDir::toNativeSeparators(path), reason),
                       MsgButton::Ok);
}

void PicturesOut::CopyPictureClick(QObject*) {
  platform_.SetClipboardImage(SurfaceImage());
}

QString PicturesOut::LoadNoteText() const {
  const WindowDocument::Files& shown = doc_.Shown();
  if (shown.names.isEmpty()) return {};
  QString text = QString::fromStdString(
      PF_Load_Note_Text(shown.names.toStdString(), shown.note,
                        Process.LanguageFlag == 1 ? EnglishNoteWords() : PolishNoteWords()));
  // What was corrected in each figure of an instrument's measurement.
  for (const QString& line : shown.corrected)
    text += QLatin1Char('\n') + CorrectedLine(line.toStdString(), Process.LanguageFlag == 1);
  return text;
}

QString PicturesOut::FigureTip(QPoint at) const {
  if (at.x() < 0 || at.y() < 0 || at.x() >= PictureWidth || at.y() >= PictureHeight) return {};
  const Readout r = ReadAt(doc_.Store(), cycle_.Plotted(), at.x(), at.y());
  if (!r.inside) return LoadNoteText();  // off the figures: what the last load did
  const bool english = Process.LanguageFlag == 1;
  const QLocale locale;
  QStringList lines;
  lines << QString::fromUtf8("α = %1°, β = %2°")
               .arg(locale.toString(r.alpha, 'f', 1), locale.toString(r.beta, 'f', 1));
  if (r.measured && !doc_.Store().PFLabel[r.figure].empty())
    lines << (english ? QStringLiteral("figure %1") : QStringLiteral("figura %1"))
                 .arg(QString::fromStdString(doc_.Store().PFLabel[r.figure]));
  if (r.measured && doc_.Recalculated()) {
    // Values of the ODF, not counts of the file.
    lines << (english ? QStringLiteral("Value: %1 mrd, recalculated from the ODF")
                      : QString::fromUtf8("Wartość: %1 mrd, przeliczona z ODF"))
                 .arg(locale.toString(r.hasMrd ? r.mrd : r.intensity, 'f', 2));
  } else if (r.measured) {
    // Both: mrd to compare with other figures and programs, and the file's own value.
    const QString counts = locale.toString(r.intensity, 'g', 6);
    if (r.hasMrd)
      lines << (english ? QStringLiteral("Value: %1 mrd (%3), %2 counts")
                        : QString::fromUtf8("Wartość: %1 mrd (%3), zliczenia: %2"))
                   .arg(locale.toString(r.mrd, 'f', 2), counts,
                        Normalisation_Words(r.normalisation, english));
    else
      lines << (english ? QStringLiteral("Value: %1 counts")
                        : QString::fromUtf8("Wartość: zliczenia: %1"))
                   .arg(counts);
  }
  if (!r.planes.empty()) {
    QStringList planes;
    // As the cell of the poles writes them: (1-11), (10-11) for a hexagonal cell; indices above 9
    // apart.
    UnitCell cell;
    if (const auto& o = doc_.Orientation()) cell = {o->a, o->b, o->c, o->alpha, o->beta, o->gamma};
    for (const auto& p : r.planes)
      planes << QString::fromStdString(Plane_Text({p[0], p[1], p[2]}, cell));
    const bool one = planes.size() == 1;
    const QString caption =
        english ? (one ? QStringLiteral("Plane: ") : QStringLiteral("Planes: "))
                : (one ? QString::fromUtf8("Płaszczyzna: ") : QString::fromUtf8("Płaszczyzny: "));
    lines << caption + planes.join(QStringLiteral(", "));
  }
  return lines.join(QLatin1Char('\n'));
}
