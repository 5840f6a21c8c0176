#pragma once

#include <QObject>
#include <QString>

#include "app/Platform.h"
#include "geometry/Crystal.h"

class CellSource;
class FileOpener;
class QLabel;
class QStatusBar;
class QToolButton;
class WindowDocument;

// The state that changes what the figures show, in the window's status bar: the files shown, the
// cell and its crystal system with its Laue class, each correction in force (a click turns it
// off), a warning when the files were shown uncorrected, whether the figures are recalculated
// from the ODF, and how they are taken to mrd.
class StatusLine : public QObject {
  Q_OBJECT
 public:
  StatusLine(PlatformServices& platform, QStatusBar* bar, WindowDocument& doc, CellSource& cells,
             FileOpener& files, QWidget* owner);
  void Set_Language(bool english);
  // Everything shown again from the document and the cell.
  void Update();

  QLabel *Files, *Cell, *Recalculated, *Uncorrected, *Normalisation;
  // Each turns its correction off.
  QToolButton *Background, *Defocusing;

 private:
  PlatformServices& platform_;
  WindowDocument& doc_;
  CellSource& cells_;
  FileOpener& files_;
  QWidget* owner_;
  bool english_ = false;
};

// The crystal system of a cell with its Laue class, "cubic m-3m", in the language.
QString System_Text(const UnitCell& cell, bool english);
