#pragma once

// The small interfaces through which the window's rooms reach one another: each room implements
// one and is handed the others it needs, so no room's file calls another room's file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <utility>

#include "app/Platform.h"
#include "compose/Compose.h"
#include "formats/Corrections.h"
#include "geometry/Crystal.h"

class QObject;
class QWidget;

// A step that fails (a text that is no number) ends the whole chain of handlers that called it:
// it throws HandlerError, and the handler entered from the event loop catches it once and shows
// its message. Handlers called directly may throw it.
struct HandlerError {
  QString text;
};

// Runs one handler chain entered from the event loop.
template <class Step>
void Entry(PlatformServices& platform, QWidget* owner, Step&& step) {
  try {
    std::forward<Step>(step)();
  } catch (const HandlerError& e) {
    platform.MessageBox(owner, MsgIcon::Error, e.text, MsgButton::Ok);
  }
}

// The redraw cycle: when the picture is composed, copied and the poles plotted over it.
class PictureCycle {
 public:
  virtual void PanelRed(QObject* Sender) = 0;
  virtual void RedrawClick(QObject* Sender) = 0;
  virtual void FormPaint(QObject* Sender) = 0;
  // The picture composed again from the store, as after a load.
  virtual void Show_Store_Anew(QObject* Sender) = 0;
  // The clean picture copied to the window: the poles drawn so far are wiped.
  virtual void Wipe_Poles() = 0;

 protected:
  ~PictureCycle() = default;
};

// The editors of cell, orientation and Miller indices.
class CellSource {
 public:
  // The unit cell and orientation the edits and scroll bars hold; an edge that is no number ends
  // the handler (an edge shown as "???" is taken as 1, in its edit too).
  virtual CellOrientation Read_Cell() = 0;
  // The same with an edge that is no number taken as 1: what places figures and names families
  // while the user is still typing.
  virtual UnitCell Window_Cell() const = 0;
  // Puts an orientation (whole degrees) onto the Euler scroll bars as if the user had moved them;
  // typed Miller indices give way.
  virtual void Show_Orientation(const std::array<int, 3>& degrees) = 0;
  // The Miller edits rewritten from the Euler angles, in the cell's own notation.
  virtual void Rewrite_Indices() = 0;
  // The indices the edits show, "(h k l)[u v w]" or, for a hexagonal cell, "(h k i l)[u v t w]".
  virtual QString Indices_Text() const = 0;
  // Typed Miller indices wait for "<-- Euler".
  virtual bool Miller_Editing() const = 0;
  virtual void Set_Language(bool english) = 0;

 protected:
  ~CellSource() = default;
};

// Told of every change of the cell: the circles follow the crystal system.
class CellWatcher {
 public:
  // True when that placed the files shown anew (and so recomputed the poles where it does).
  virtual bool Cell_Changed(QObject* Sender) = 0;

 protected:
  ~CellWatcher() = default;
};

// Loading the files shown again.
class FileOpener {
 public:
  virtual void Open_PF_Files(QObject* Sender, const QList<QByteArray>& paths) = 0;
  // The files shown, loaded again under the circles' families and the cell as they are now,
  // placed as the user placed them last, without asking again.
  virtual void Reload_Shown(QObject* Sender) = 0;
  // The corrections of the session: the files shown are loaded again, corrected the new way.
  virtual void Set_Corrections(QObject* Sender, const PFCorrections& corrections) = 0;

 protected:
  ~FileOpener() = default;
};
