#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>

#include "raster/Picture.h"

class QWidget;

// How many files, or sets of files opened together, the menu of files opened lately lists.
inline constexpr int kRecentFiles = 8;

enum class MsgIcon { Error, Warning, Information };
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
  // filters of moreFilters ("Name (patterns)"); returns the chosen files (one or several), or
  // none when cancelled.
  virtual QStringList OpenFileNames(QWidget* parent, const QString& initialName,
                                    const QString& filterName, const QString& filterPattern,
                                    const QStringList& moreFilters, const QString& defaultExt) = 0;
  // A modal question with one button per choice; returns the index of the choice, -1 when the
  // question was closed without one.
  virtual int AskChoice(QWidget* parent, const QString& question, const QStringList& choices) = 0;
  // A modal question answered by a line of text, the edit holding `initial` at start; returns
  // the text, or a null text when the question was cancelled.
  virtual QString AskText(QWidget* parent, const QString& question, const QString& initial) = 0;
  // Runs a file-save dialog that asks before replacing a file; returns the chosen file, or an
  // empty text when cancelled. filters are name filters, "Name (*.ext)", the first one selected at
  // start; chosenFilter is set to the one selected at the end. The selected filter's extension
  // (defaultExt at start) is added to a name typed without one.
  virtual QString SaveFileName(QWidget* parent, const QString& suggestedPath,
                               const QStringList& filters, const QString& defaultExt,
                               QString& chosenFilter) = 0;
  // Puts a picture on the desktop's clipboard.
  virtual void SetClipboardImage(const QImage& image) = 0;
  // Puts text on the desktop's clipboard: table cells, tab-separated, as spreadsheets paste them.
  virtual void SetClipboardText(const QString& text) = 0;
  // The hourglass for the whole screen while on, the default cursor after.
  virtual void SetHourglass(bool on) = 0;
  // The background colour of menus on this desktop.
  virtual Color MenuColor() = 0;
  // The window's language, for what the desktop shows on its behalf: the titles of message boxes
  // and file dialogs. Polish until told otherwise.
  virtual void SetLanguage(bool english) = 0;
  // The files opened lately, the latest first, as the system names them; kept for the session
  // unless the desktop keeps them longer.
  virtual QList<QList<QByteArray>> Recent_Files() const { return recent_; }
  virtual void Add_Recent_Files(const QList<QByteArray>& paths);

 protected:
  QList<QList<QByteArray>> recent_;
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
  QStringList OpenFileNames(QWidget* parent, const QString& initialName, const QString& filterName,
                            const QString& filterPattern, const QStringList& moreFilters,
                            const QString& defaultExt) override;
  int AskChoice(QWidget* parent, const QString& question, const QStringList& choices) override;
  QString AskText(QWidget* parent, const QString& question, const QString& initial) override;
  QString SaveFileName(QWidget* parent, const QString& suggestedPath, const QStringList& filters,
                       const QString& defaultExt, QString& chosenFilter) override;
  void SetClipboardImage(const QImage& image) override;
  void SetClipboardText(const QString& text) override;
  void SetHourglass(bool on) override;
  Color MenuColor() override;
  // Also puts Qt's own words (the file dialogs' buttons and labels, standard buttons) into the
  // window's language, from Qt's translations where the system has them (English otherwise).
  void SetLanguage(bool english) override;
  // Kept between sessions in the desktop's settings.
  QList<QList<QByteArray>> Recent_Files() const override;
  void Add_Recent_Files(const QList<QByteArray>& paths) override;
  ~QtPlatform() override;

 private:
  bool english_ = false;
  std::unique_ptr<QTranslator> qtPolish_;  // Qt's Polish words, loaded at the first switch
  bool qtPolishTried_ = false;
};
