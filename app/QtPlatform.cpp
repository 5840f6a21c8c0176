/*
 * Serves the program's desktop needs with Qt widgets: message boxes, file dialogs, questions, the
 * clipboard, the wait cursor, the menu colour and the list of recent files. The flag english_, set
 * by SetLanguage, picks the titles written here, and a translator installed with it covers Qt's
 * own words. A cancelled dialog is told by its result: an empty list, a null string or -1. The
 * recent files live in QSettings; adding one reads the stored list, lets the base class reorder it
 * and writes it back whole.
 */
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "app/Platform.h"

QString MessageTitle(MsgIcon icon, bool english) {
  if (icon == MsgIcon::Error) return english ? QStringLiteral("Error") : QString::fromUtf8("Błąd");
  if (icon == MsgIcon::Information)
    return english ? QStringLiteral("Information") : QString::fromUtf8("Informacja");
  return english ? QStringLiteral("Warning") : QString::fromUtf8("Ostrzeżenie");
}

QString OpenDialogTitle(bool english) {
  return english ? QStringLiteral("Open") : QString::fromUtf8("Otwórz");
}

QString SaveDialogTitle(bool english) {
  return english ? QStringLiteral("Save As") : QString::fromUtf8("Zapisz jako");
}

// Shows one button and blocks until the box is closed. A button other than Ok becomes Ignore,
// whose Polish label is set by hand here, so it does not depend on Qt's translation being found.
void QtPlatform::MessageBox(QWidget* parent, MsgIcon icon, const QString& text, MsgButton button) {
  const QMessageBox::StandardButton only =
      button == MsgButton::Ok ? QMessageBox::Ok : QMessageBox::Ignore;
  const QMessageBox::Icon kind = icon == MsgIcon::Error     ? QMessageBox::Critical
                                 : icon == MsgIcon::Warning ? QMessageBox::Warning
                                                            : QMessageBox::Information;
  QMessageBox box(kind, MessageTitle(icon, english_), text, only, parent);
  if (only == QMessageBox::Ignore && !english_)
    box.button(only)->setText(QString::fromUtf8("Ignoruj"));
  box.exec();
}

void QtPlatform::Beep() {
  QApplication::beep();
}

// Builds a name filter that also matches upper-case extensions where file names are
// case-sensitive: "Figures" with "*.pf *.txt" gives "Figures (*.pf *.txt *.PF *.TXT)". A pattern
// already in capitals is not listed twice.
QString AnyCaseFilter(const QString& name, const QString& patterns) {
  QStringList all = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Walks a second split of the patterns, because the list all grows inside the loop.
  for (const QString& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (!all.contains(p.toUpper())) all << p.toUpper();
  return QStringLiteral("%1 (%2)").arg(name, all.join(QLatin1Char(' ')));
}

// Only the first filter gets its upper-case forms from AnyCaseFilter; moreFilters must arrive as
// complete filter strings. Cancelling gives an empty list.
QStringList QtPlatform::OpenFileNames(QWidget* parent, const QString& initialName,
                                      const QString& filterName, const QString& filterPattern,
                                      const QStringList& moreFilters, const QString& defaultExt) {
  QFileDialog dialog(parent, OpenDialogTitle(english_));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(QStringList{AnyCaseFilter(filterName, filterPattern)} + moreFilters);
  dialog.setDefaultSuffix(defaultExt);
  // In the folder of the file named (the last one loaded), that file chosen; a pattern alone
  // ("*.pf") leaves the dialog where it is.
  if (!initialName.contains(QLatin1Char('*'))) {
    const QFileInfo last(initialName);
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

// Returns the index of the chosen answer in choices, or -1 when the question is cancelled.
int QtPlatform::AskChoice(QWidget* parent, const QString& question, const QStringList& choices) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("?"), question, QMessageBox::NoButton,
                  parent);
  // Filled in the order of choices, so a position here is the position there. Cancel is left out
  // of the list on purpose: indexOf does not find it and gives -1.
  QList<QAbstractButton*> buttons;
  for (const QString& choice : choices) buttons << box.addButton(choice, QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.exec();
  return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

QString QtPlatform::AskText(QWidget* parent, const QString& question, const QString& initial) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(parent, QStringLiteral("?"), question, QLineEdit::Normal, initial, &ok);
  // A null string means cancelled, an empty but non-null one means accepted with nothing typed.
  // Callers must tell them apart with isNull, since isEmpty is true for both.
  return ok ? (text.isNull() ? QStringLiteral("") : text) : QString();
}

// Returns an empty string on cancel, and chosenFilter is then left as the caller passed it.
QString QtPlatform::SaveFileName(QWidget* parent, const QString& suggestedPath,
                                 const QStringList& filters, const QString& defaultExt,
                                 QString& chosenFilter) {
  QFileDialog dialog(parent, SaveDialogTitle(english_));
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(defaultExt);
  // A name typed without an extension gets the one of the kind of file selected.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
    // For "Pictures (*.png *.bmp)" the text after the first "*." is "png *.bmp)"; cutting at the
    // bracket and then at the blank leaves "png". A filter without "*.", such as "All (*)", keeps
    // the suffix set before.
    const int star = f.indexOf(QLatin1String("*."));
    if (star >= 0)
      dialog.setDefaultSuffix(
          f.mid(star + 2).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0));
  });
  dialog.selectFile(suggestedPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  chosenFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles().first();
}

void QtPlatform::SetClipboardImage(const QImage& image) {
  QApplication::clipboard()->setImage(image);
}

void QtPlatform::SetClipboardText(const QString& text) {
  QApplication::clipboard()->setText(text);
}

// Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
// cursor stays.
void QtPlatform::SetHourglass(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

Color QtPlatform::MenuColor() {
  const QColor c = QApplication::palette("QMenu").color(QPalette::Window);
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
          static_cast<uint8_t>(c.blue())};
}

// The application holds only a plain pointer to the translator, so it is taken out before the
// member that owns it goes.
QtPlatform::~QtPlatform() {
  if (qtPolish_) QCoreApplication::removeTranslator(qtPolish_.get());
}

// Before the application object exists only the flag is kept; the translator is then installed by
// a later call. Switching to English removes the translator but keeps it loaded, so going back to
// Polish reads no file.
void QtPlatform::SetLanguage(bool english) {
  english_ = english;
  if (!QCoreApplication::instance()) return;
  if (english) {
    if (qtPolish_) QCoreApplication::removeTranslator(qtPolish_.get());
    return;
  }
  if (!qtPolish_ && !qtPolishTried_) {
    qtPolishTried_ = true;  // a system without Qt's translations is not asked again
    auto words = std::make_unique<QTranslator>();
    if (words->load(QStringLiteral("qtbase_pl"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      qtPolish_ = std::move(words);
  }
  if (qtPolish_) QCoreApplication::installTranslator(qtPolish_.get());
}

// An entry is a whole group of files opened together, and the same files in another order count as
// another entry. Removing the group before putting it in front moves a repeated one up instead of
// doubling it; past kRecentFiles the oldest drop off the end.
void PlatformServices::Add_Recent_Files(const QList<QByteArray>& paths) {
  if (paths.isEmpty()) return;
  recent_.removeAll(paths);
  recent_.prepend(paths);
  while (recent_.size() > kRecentFiles) recent_.removeLast();
}

namespace {

// Each entry one line of the files' names as the system's bytes, in hexadecimal (a name need not
// be valid UTF-8), separated by blanks.
QSettings RecentSettings() {
  // Built directly in the caller's expression, as a QSettings cannot be copied. It lives for one
  // statement, and its destructor stores what was changed.
  return QSettings(QStringLiteral("pole-figures"), QStringLiteral("pole-figures"));
}

}  // namespace

QList<QList<QByteArray>> QtPlatform::Recent_Files() const {
  QList<QList<QByteArray>> out;
  for (const QString& line : RecentSettings().value(QStringLiteral("recentFiles")).toStringList()) {
    QList<QByteArray> paths;
    // Hexadecimal digits hold no blank, so a file name with blanks still stays one item:
    // "612e7066" is read back as "a.pf".
    for (const QString& hex : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      paths << QByteArray::fromHex(hex.toLatin1());
    if (!paths.isEmpty()) out << paths;
  }
  return out;
}

void QtPlatform::Add_Recent_Files(const QList<QByteArray>& paths) {
  // Starts from the stored list rather than the one in memory, so entries written since the last
  // call are not lost when the whole list is saved below.
  recent_ = Recent_Files();
  PlatformServices::Add_Recent_Files(paths);
  QStringList lines;
  for (const QList<QByteArray>& entry : recent_) {
    QStringList hex;
    for (const QByteArray& path : entry) hex << QString::fromLatin1(path.toHex());
    lines << hex.join(QLatin1Char(' '));
  }
  RecentSettings().setValue(QStringLiteral("recentFiles"), lines);
}
