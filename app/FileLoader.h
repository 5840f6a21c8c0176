#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "app/Platform.h"
#include "app/Rooms.h"
#include "formats/FigureFile.h"

struct FormControls;
class QObject;
class QWidget;
class WindowDocument;

// Loading measured figures: the open dialog, the command line, a drop, the files opened lately
// and every reload all end in Open_PF_Files. A load that fails leaves the picture as it was; a
// correction of the session that does not apply to the files loads them uncorrected, and says so.
class FileLoader : public FileOpener {
 public:
  FileLoader(PlatformServices& platform, FormControls& fc, WindowDocument& doc, PictureCycle& cycle,
             CellSource& cells, QWidget* owner);

  void BLoadClick(QObject* Sender);
  void Open_PF_Files(QObject* Sender, const QList<QByteArray>& paths) override;
  void Reload_Shown(QObject* Sender) override;
  // The corrections of the session: the files shown are loaded again, corrected the new way.
  void Set_Corrections(QObject* Sender, const PFCorrections& corrections) override;
  // "Korekcja rozogniskowania...": the corrections chosen in a dialog.
  void DefocusCorrectionClick(QObject* Sender);

 private:
  // Why a load gives nothing to show, told in a message box; false when it does.
  bool Report_Failure(const FigureLoad& result, const QList<QByteArray>& paths);

  PlatformServices& platform_;
  FormControls& fc_;
  WindowDocument& doc_;
  PictureCycle& cycle_;
  CellSource& cells_;
  QWidget* owner_;
  std::optional<PFPlacing> placingHint_;  // the placing a reload takes without asking again
  // A reload for a change of the circles or the cell: what went where is the picture's tooltip,
  // not a message box at every keystroke of an edge.
  bool quietReload_ = false;
};
