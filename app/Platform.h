#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "raster/Picture.h"

class QWidget;

enum class MsgIcon { Error, Warning };
enum class MsgButton { Ok, Ignore };

// Everything the window asks of the desktop. The real one talks to Qt; tests pass a fake that
// records the calls and answers the dialogs, so nothing ever blocks on a modal window.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;
  // A modal message box with one button; returns when it is closed.
  virtual void MessageBox(QWidget* parent, MsgIcon icon, const QString& text, MsgButton button) = 0;
  virtual void Beep() = 0;
  // Runs a file-open dialog whose first filter is filterName (filterPattern), followed by the
  // filters of moreFilters ("Name (patterns)"); returns the chosen file, or an empty text when
  // cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& initialName,
                               const QString& filterName, const QString& filterPattern,
                               const QStringList& moreFilters, const QString& defaultExt) = 0;
  // Runs a file-save dialog that asks before replacing a file; returns the chosen file, or an
  // empty text when cancelled. filter is one name filter, "Name (*.ext)"; defaultExt is added
  // to a name typed without one.
  virtual QString SaveFileName(QWidget* parent, const QString& suggestedPath, const QString& filter,
                               const QString& defaultExt) = 0;
  // Puts a picture on the desktop's clipboard.
  virtual void SetClipboardImage(const QImage& image) = 0;
  // The hourglass for the whole screen while on, the default cursor after.
  virtual void SetHourglass(bool on) = 0;
  // The background colour of menus on this desktop.
  virtual Color MenuColor() = 0;
  // The window's language, for what the desktop shows on its behalf: the titles of message boxes
  // and file dialogs. Polish until told otherwise.
  virtual void SetLanguage(bool english) = 0;
};

// The title of a message box, and of the file dialogs, in the window's language.
QString MessageTitle(MsgIcon icon, bool english);
QString OpenDialogTitle(bool english);
QString SaveDialogTitle(bool english);

// A file-dialog filter "Name (patterns)" whose patterns also match upper-case names: desktop
// dialogs compare case-sensitively on Linux, and instruments write both popla.epf and POPLA.EPF.
QString AnyCaseFilter(const QString& name, const QString& patterns);

class QtPlatform : public PlatformServices {
 public:
  void MessageBox(QWidget* parent, MsgIcon icon, const QString& text, MsgButton button) override;
  void Beep() override;
  QString OpenFileName(QWidget* parent, const QString& initialName, const QString& filterName,
                       const QString& filterPattern, const QStringList& moreFilters,
                       const QString& defaultExt) override;
  QString SaveFileName(QWidget* parent, const QString& suggestedPath, const QString& filter,
                       const QString& defaultExt) override;
  void SetClipboardImage(const QImage& image) override;
  void SetHourglass(bool on) override;
  Color MenuColor() override;
  void SetLanguage(bool english) override { english_ = english; }

 private:
  bool english_ = false;
};
